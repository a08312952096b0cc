#!/usr/bin/env python3
"""Writes assets/Prefabs/MyMusicProgress.json: the panel shown while a song is being added to
My music, in the dialogs' dark rounded style: the title, the song's name, a progress bar and
its percentage. It stands above the toasts and lets the scene under it be played. Run from the
repository root; the output is committed.
"""
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from layout_common import ACCENT, PANEL, TEXT_DIM, image, node, rounded, text  # noqa: E402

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

out = pathlib.Path("assets/Prefabs/MyMusicProgress.json")
out.parent.mkdir(parents=True, exist_ok=True)
out.write_text(json.dumps(prefab, indent=1, ensure_ascii=False) + "\n", encoding="utf-8")
print(f"wrote {out}")
