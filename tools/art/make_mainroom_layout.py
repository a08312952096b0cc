#!/usr/bin/env python3
"""Writes assets/Scenes/MainRoom.json: the holder shown in place of the song list.

A card in the dialogs' style says the song list is coming and offers a pill button that starts
the guide (the tutorial stage). The "MainRoomHolder" component on the canvas binds the button.
Run from the repository root; the output is committed.
"""
import json
import pathlib

PANEL = "#1E2236"
BACKGROUND = "#0E1020"
ACCENT = "#FF5C8A"
TEXT = "#FFFFFF"
TEXT_DIM = "#C8CCDA"


def rounded(w, h, r, color, name):
    return {"generate": "roundedRect", "size": [w, h], "radius": r, "color": color, "name": name}


def image(sprite=None, color="#FFFFFF", raycast=False):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite is not None:
        c["sprite"] = sprite
    return c


def text(value, size, color=TEXT):
    return {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": "center",
            "raycastTarget": False}


def localized(key):
    return {"type": "LocalizedText", "key": key}


def node(name, size=None, position=None, components=None, children=None, **extra):
    n = {"name": name}
    if position is not None:
        n["position"] = position
    if size is not None:
        n["size"] = size
    n.update(extra)
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


FULL = {"anchorMin": [0, 0], "anchorMax": [1, 1]}

card = node("Card", size=[880, 760], position=[0, 80],
            components=[image(rounded(880, 760, 44, PANEL, "main_holder_card"))],
            children=[
                node("Accent", size=[200, 12], position=[0, 348],
                     components=[image(rounded(200, 12, 6, ACCENT, "main_holder_accent"))]),
                node("Title", size=[760, 80], position=[0, 260],
                     components=[text("Songs", 58), localized("main_holder_title")]),
                node("Message", size=[760, 260], position=[0, 60],
                     components=[text("", 42, TEXT_DIM), localized("main_holder_message")]),
                node("GuideButton", size=[520, 130], position=[0, -230],
                     components=[image(rounded(520, 130, 65, ACCENT, "main_holder_button"), raycast=True),
                                 {"type": "Button", "targetGraphic": {"$node": "Canvas/Card/GuideButton"}}],
                     children=[node("Label", **FULL,
                                    components=[text("", 46), localized("main_start_guide")])]),
            ])

scene = {"nodes": [node("Canvas", **FULL,
                        components=[{"type": "MainRoomHolder",
                                     "guideButton": {"$node": "Canvas/Card/GuideButton"}}],
                        children=[node("Background", **FULL, components=[image(color=BACKGROUND)]), card])]}

pathlib.Path("assets/Scenes/MainRoom.json").write_text(json.dumps(scene, indent=1, ensure_ascii=False) + "\n")
