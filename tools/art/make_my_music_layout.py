#!/usr/bin/env python3
"""Writes the panels of My music in the dialogs' dark rounded style, run from the repository
root; the output is committed:
- assets/Prefabs/MyMusicProgress.json, shown while a song is being added: the title, the song's
  name, a progress bar and its percentage. It stands above the toasts and lets the scene under
  it be played.
- assets/Prefabs/MyMusicAdd.json, the "Add your music" panel of the main list: the path field,
  the "Add" button, the line about dropping a file on the window and the close button, over a
  dimmed screen.
"""
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from layout_common import (ACCENT, PANEL, TEXT_DIM, circle, image, localized, node,  # noqa: E402
                           rounded, text)

SECONDARY = "#3A4062"
RIM = "#4A5280"
W, H = 760, 300
BAR_W, BAR_H = 600, 24

prefab = node("MyMusicProgress", anchorMin=[0, 0], anchorMax=[1, 1], components=[
    {"type": "MyMusicProgressPanel",
     "titleText": {"$node": "Panel/Title"},
     "nameText": {"$node": "Panel/SongName"},
     "percentText": {"$node": "Panel/Percent"},
     "barFill": {"$node": "Panel/Bar/Fill"}},
    {"type": "CanvasGroup", "alpha": 1, "blocksRaycasts": False}],
    children=[
        # At the top edge, with a lighter rim: it stands over any scene, the loading card included.
        node("Panel", size=[W + 8, H + 8], position=[0, 760],
             components=[image(rounded(W + 8, H + 8, 48, RIM, "my_music_rim"))],
             children=[
                 node("Body", size=[W, H], components=[image(rounded(W, H, 44, PANEL, "my_music_panel"))]),
                 node("Accent", size=[160, 10], position=[0, H / 2 - 26],
                      components=[image(rounded(160, 10, 5, ACCENT, "my_music_accent"))]),
                 node("Title", size=[680, 64], position=[0, 72], components=[text("Adding your music", 44)]),
                 node("SongName", size=[680, 52], position=[0, 10], components=[text("", 34, TEXT_DIM)]),
                 node("Bar", size=[BAR_W, BAR_H], position=[-50, -74],
                      components=[image(rounded(BAR_W, BAR_H, BAR_H / 2, SECONDARY, "my_music_track"))],
                      children=[node("Fill", anchorMin=[0, 0], anchorMax=[0, 1], pivot=[0, 0.5],
                                     components=[image(rounded(BAR_W, BAR_H, BAR_H / 2, ACCENT,
                                                                "my_music_fill"))])]),
                 node("Percent", size=[110, 52], position=[315, -74], components=[text("0%", 34, align="right")]),
             ]),
    ])



def write(path, doc):
    out = pathlib.Path(path)
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(json.dumps(doc, indent=1, ensure_ascii=False) + "\n", encoding="utf-8")
    print(f"wrote {out}")


write("assets/Prefabs/MyMusicProgress.json", prefab)

# ---- The "Add your music" panel: 900 x 760 in the upper half, clear of the list's buttons ----

FULL = {"anchorMin": [0, 0], "anchorMax": [1, 1]}
AW, AH = 900, 760
FIELD_W, FIELD_H = 800, 150


def button(target):
    return {"type": "Button", "targetGraphic": {"$node": target}}


add_panel = node("MyMusicAdd", **FULL, components=[
    {"type": "MyMusicAddPanel",
     "addButton": {"$node": "Panel/AddButton"},
     "closeButton": {"$node": "Panel/CloseButton"},
     "pathField": {"$node": "Panel/Field/Path"},
     "message": {"$node": "Panel/Message"}}],
    children=[
        node("Mask", **FULL, components=[image(color="#0A0C14B8", raycast=True)]),
        node("Panel", size=[AW, AH], position=[0, 300],
             components=[image(rounded(AW, AH, 44, PANEL, "my_music_add_panel"), raycast=True)],
             children=[
                 node("Accent", size=[AW, 12], position=[0, AH / 2 - 12],
                      components=[image(rounded(AW, 12, 6, ACCENT, "dialog_accent"))]),
                 node("Title", size=[700, 90], position=[0, 270],
                      components=[text("Add your music", 58), localized("my_music_add_title")]),
                 node("Prompt", size=[800, 60], position=[0, 175],
                      components=[text("Type or paste the path of an MP3 file", 36, TEXT_DIM),
                                  localized("my_music_add_prompt")]),
                 node("Field", size=[FIELD_W, FIELD_H], position=[0, 50],
                      components=[image(rounded(FIELD_W, FIELD_H, 24, SECONDARY, "my_music_add_field"),
                                        raycast=True)],
                      children=[node("Path", size=[-56, -20], anchorMin=[0, 0], anchorMax=[1, 1],
                                     components=[text("", 34, align="left")])]),
                 node("Message", size=[800, 56], position=[0, -62], components=[text("", 32, ACCENT)]),
                 node("AddButton", size=[780, 110], position=[0, -160],
                      components=[image(rounded(780, 110, 55, ACCENT, "dialog_button_primary_wide"), raycast=True),
                                  button("Panel/AddButton")],
                      children=[node("Label", **FULL, components=[text("Add", 42), localized("my_music_add")])]),
                 node("DropHint", size=[800, 90], position=[0, -290],
                      components=[text("You can also drop an MP3 file on the window", 32, TEXT_DIM),
                                  localized("my_music_add_drop_hint")]),
                 node("CloseButton", size=[96, 96], position=[AW / 2 - 52, AH / 2 - 52],
                      components=[image(circle(96, SECONDARY, "dialog_close"), raycast=True),
                                  button("Panel/CloseButton")],
                      children=[node("Cross", **FULL, components=[text("\u00d7", 52, "#E8EAF4")])]),
             ]),
    ])
write("assets/Prefabs/MyMusicAdd.json", add_panel)
