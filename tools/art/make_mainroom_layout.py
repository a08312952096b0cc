#!/usr/bin/env python3
"""Writes assets/Scenes/MainRoom.json: the holder shown in place of the song list.

A card in the dialogs' style says the song list is coming and offers a pill button that starts
the guide (the tutorial stage). The "MainRoomHolder" component on the canvas binds the button.
Run from the repository root; the output is committed.
"""
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from layout_common import (ACCENT, BACKGROUND, PANEL, PANEL_DEEP, TEXT, TEXT_DIM, circle, image,  # noqa: E402
                           localized, node, rounded, text)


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

# The settings panel opens from a round button in the top right corner.
settings = node("SettingsButton", size=[120, 120], position=[440, 860],
                components=[image(circle(120, PANEL, "main_holder_settings"), raycast=True),
                            {"type": "Button", "targetGraphic": {"$node": "Canvas/SettingsButton"}}],
                children=[node("Label", **FULL, components=[text("\u2261", 64, TEXT_DIM)])])

scene = {"nodes": [node("Canvas", **FULL,
                        components=[{"type": "MainRoomHolder",
                                     "guideButton": {"$node": "Canvas/Card/GuideButton"},
                                     "settingsButton": {"$node": "Canvas/SettingsButton"}}],
                        children=[node("Background", **FULL, components=[image(color=BACKGROUND)]), card,
                                  settings])]}

pathlib.Path("assets/Scenes/MainRoom.json").write_text(json.dumps(scene, indent=1, ensure_ascii=False) + "\n")
