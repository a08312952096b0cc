#!/usr/bin/env python3
"""Writes assets/Scenes/Loading.json: the loading scene in the dark rounded style of the dialogs.

Every picture is drawn from generated sprites (rounded rectangles and circles), so the scene
needs no image files: a title, a hint card with one of two pictures (a single tile reaching the
key row under a finger, or a long tile held down) and its text, and the progress bar with its
percentage. Run from the repository root; the output is committed.
"""
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from layout_common import (ACCENT, BACKGROUND, PANEL, PANEL_DEEP, TEXT, TEXT_DIM, circle, image,  # noqa: E402
                           localized, node, rounded, text)

ACCENT_SOFT = "#FF5C8A55"
SECONDARY = "#3A4062"
LANE = "#262B45"
LANE_EDGE = "#3A4062"


LANE_W = 120
LANES_X = [-195, -65, 65, 195]
PIC_W, PIC_H = 560, 600
KEY_Y = -220


def lanes_and_keys(lit_lane):
    """Four lanes narrowing into the distance and the key row; `lit_lane` glows as pressed."""
    out = []
    for i, x in enumerate(LANES_X):
        out.append(node(f"Lane{i + 1}", size=[LANE_W, PIC_H - 60], position=[x, 0],
                        components=[image(rounded(LANE_W, PIC_H - 60, 24, LANE, "loading_lane"))]))
    for i, x in enumerate(LANES_X):
        lit = i == lit_lane
        out.append(node(f"Key{i + 1}", size=[100, 100], position=[x, KEY_Y],
                        components=[image(circle(100, ACCENT if lit else LANE_EDGE,
                                                 "loading_key_lit" if lit else "loading_key"))],
                        children=[node("Ring", size=[70, 70],
                                       components=[image(circle(70, PANEL_DEEP, "loading_key_core"))])]))
    return out


def finger(x, y):
    # A fingertip: a soft halo with a solid pad.
    return node("Finger", size=[150, 150], position=[x, y],
                components=[image(circle(150, "#FFFFFF33", "loading_finger_halo"))],
                children=[node("Pad", size=[84, 84],
                               components=[image(circle(84, "#FFFFFFDD", "loading_finger_pad"))])])


def hold_picture():
    # A long tile on the second lane, its head on the key, a finger holding it down.
    x = LANES_X[1]
    body_h = 360
    children = lanes_and_keys(1)
    children.append(node("HoldBody", size=[LANE_W - 24, body_h], position=[x, KEY_Y + body_h / 2],
                         components=[image(rounded(LANE_W - 24, body_h, 40, ACCENT_SOFT, "loading_hold_body"))]))
    children.append(node("HoldHead", size=[LANE_W - 8, 56], position=[x, KEY_Y],
                         components=[image(rounded(LANE_W - 8, 56, 28, ACCENT, "loading_tile"))]))
    children.append(node("HoldTail", size=[LANE_W - 8, 56], position=[x, KEY_Y + body_h],
                         components=[image(rounded(LANE_W - 8, 56, 28, ACCENT, "loading_tile"))]))
    children.append(finger(x + 20, KEY_Y - 40))
    return children


def hit_picture():
    # A single tile on the third lane arriving at the key under a tapping finger, with two more
    # tiles still on their way.
    children = lanes_and_keys(2)
    for name, lane, y in (("Tile", 2, KEY_Y), ("Next1", 0, 40), ("Next2", 3, 200)):
        children.append(node(name, size=[LANE_W - 8, 56], position=[LANES_X[lane], y],
                             components=[image(rounded(LANE_W - 8, 56, 28, ACCENT if lane == 2 else "#FF8FB0",
                                                       "loading_tile" if lane == 2 else "loading_tile_next"))]))
    children.append(finger(LANES_X[2] + 20, KEY_Y - 40))
    return children


def picture(name, children):
    return node(name, size=[PIC_W, PIC_H], position=[0, 90],
                components=[image(rounded(PIC_W, PIC_H, 36, PANEL_DEEP, "loading_picture"))],
                children=children)


BAR_W, BAR_H = 800, 28

scene = {"nodes": [
    node("Canvas", anchorMin=[0, 0], anchorMax=[1, 1], components=[
        {"type": "LoadingPresenter",
         "loadingText": {"$node": "Canvas/Progress/LoadingText"},
         "tipText": {"$node": "Canvas/Card/TipText"},
         "loadingSlider": {"$node": "Canvas/Progress/Slider"},
         "loadingFill": {"$node": "Canvas/Progress/Slider/Fill"},
         "tipImg0": {"$node": "Canvas/Card/TipImg0"},
         "tipImg1": {"$node": "Canvas/Card/TipImg1"}}],
        children=[
            node("Background", anchorMin=[0, 0], anchorMax=[1, 1], components=[image(color=BACKGROUND)]),
            node("Card", size=[880, 1160], position=[0, 160],
                 components=[image(rounded(880, 1160, 44, PANEL, "loading_card"))],
                 children=[
                     node("Accent", size=[200, 12], position=[0, 548],
                          components=[image(rounded(200, 12, 6, ACCENT, "loading_accent"))]),
                     node("Title", size=[760, 80], position=[0, 480],
                          components=[text("Tip", 58), {"type": "LocalizedText", "key": "loading_tip_title"}]),
                     picture("TipImg0", hold_picture()),
                     picture("TipImg1", hit_picture()),
                     node("TipText", size=[760, 240], position=[0, -390],
                          components=[text("", 42, TEXT_DIM)]),
                 ]),
            node("Progress", size=[880, 200], position=[0, -640], children=[
                node("LoadingText", size=[800, 70], position=[0, 60], components=[text("", 46)]),
                node("Slider", size=[BAR_W, BAR_H], position=[0, -30],
                     components=[image(rounded(BAR_W, BAR_H, BAR_H / 2, SECONDARY, "loading_track")),
                                 {"type": "Slider", "interactable": False, "minValue": 0, "maxValue": 1,
                                  "value": 0}],
                     children=[node("Fill", anchorMin=[0, 0], anchorMax=[0, 1], pivot=[0, 0.5],
                                    components=[image(rounded(BAR_W, BAR_H, BAR_H / 2, ACCENT, "loading_fill"))])]),
            ]),
        ]),
]}

out = pathlib.Path("assets/Scenes/Loading.json")
out.parent.mkdir(parents=True, exist_ok=True)
out.write_text(json.dumps(scene, indent=1, ensure_ascii=False) + "\n", encoding="utf-8")
print(f"wrote {out}")
