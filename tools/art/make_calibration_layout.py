#!/usr/bin/env python3
"""Writes assets/Prefabs/Calibration.json: the calibration panel in the dialogs' style.

A rounded panel over a dimming mask: the title, the instructions ("Message"), the beat marker
(a ring with a disc that lights on every beat), the readout of the last press ("Readout"), three
pill buttons (the audio test, the visual test, the live check), the two offsets as typed fields
with their units (the panel adds the text fields to their "Value" nodes), the hint line for refused text ("Hint") and the round close button.
Run from the repository root; the output is committed.
"""
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from layout_common import (ACCENT, PANEL, PANEL_DEEP, TEXT, TEXT_DIM, circle, image,  # noqa: E402
                           localized, node, rounded, text)

FULL = {"anchorMin": [0, 0], "anchorMax": [1, 1]}
SECONDARY = "#3A4062"
PANEL_W, PANEL_H = 900, 1640
ROW_W, ROW_H = 780, 130
FIELD_W = 220
P = "Panel"


def pill(name, y, label_key, fallback, color=SECONDARY, sprite="setting_button"):
    path = f"{P}/Buttons/{name}"
    return node(name, size=[ROW_W, 110], position=[0, y],
                components=[image(rounded(ROW_W, 110, 55, color, sprite), raycast=True),
                            {"type": "Button", "targetGraphic": {"$node": path}}],
                children=[node("Label", **FULL, components=[text(fallback, 42), localized(label_key)])])


def field_row(name, y, label_key, fallback):
    """A label, then the value as a typed field with "ms" after it."""
    return node(name, size=[ROW_W, ROW_H], position=[0, y],
                components=[image(rounded(ROW_W, ROW_H, 30, PANEL_DEEP, "setting_row"))],
                children=[
                    node("Label", size=[400, ROW_H], position=[-ROW_W // 2 + 40 + 200, 0],
                         components=[text(fallback, 44, TEXT, "left"), localized(label_key)]),
                    node("Field", size=[FIELD_W, 88], position=[160, 0],
                         components=[image(rounded(FIELD_W, 88, 20, SECONDARY, "calibration_field"), raycast=True)],
                         children=[node("Value", **FULL,
                                        components=[text("0", 42, TEXT)])]),
                    node("Unit", size=[80, ROW_H], position=[320, 0], components=[text("ms", 38, TEXT_DIM)]),
                ])


marker = node("Marker", size=[240, 240], position=[0, 385],
              components=[image(circle(240, SECONDARY, "calibration_ring"))],
              children=[
                  node("Inner", size=[200, 200], components=[image(circle(200, PANEL_DEEP, "calibration_ring_inner"))]),
                  node("Beat", size=[200, 200], components=[image(circle(200, ACCENT, "calibration_beat"),
                                                                  color="#FFFFFF00")]),
                  node("Count", **FULL, components=[text("", 64, TEXT)]),
              ])

panel = node(P, size=[PANEL_W, PANEL_H],
             components=[image(rounded(PANEL_W, PANEL_H, 44, PANEL, "calibration_panel"), raycast=True)],
             children=[
                 node("Accent", size=[PANEL_W, 12], position=[0, PANEL_H // 2 - 12],
                      components=[image(rounded(PANEL_W, 12, 6, ACCENT, "dialog_accent"))]),
                 node("Title", size=[700, 90], position=[0, 700],
                      components=[text("Calibration", 58), localized("calibration_title")]),
                 node("Message", size=[800, 150], position=[0, 570],
                      components=[text("", 38, TEXT_DIM)]),
                 marker,
                 node("Readout", size=[800, 80], position=[0, 212], components=[text("", 46, TEXT)]),
                 node("Buttons", size=[ROW_W, 400], position=[0, -20], children=[
                     pill("AudioButton", 125, "calibration_audio_test", "Audio test", ACCENT,
                          "dialog_button_primary_wide"),
                     pill("VisualButton", 0, "calibration_visual_test", "Visual test"),
                     pill("CheckButton", -125, "calibration_check", "Live check"),
                 ]),
                 field_row("AudioRow", -340, "calibration_audio_offset", "Audio offset"),
                 field_row("InputRow", -490, "calibration_input_offset", "Input offset"),
                 node("Hint", size=[800, 110], position=[0, -640], components=[text("", 34, TEXT_DIM)]),
                 node("CloseButton", size=[96, 96], position=[PANEL_W // 2 - 52, PANEL_H // 2 - 52],
                      components=[image(circle(96, SECONDARY, "dialog_close"), raycast=True),
                                  {"type": "Button", "targetGraphic": {"$node": f"{P}/CloseButton"}}],
                      children=[node("Cross", **FULL, components=[text("\u00d7", 52, "#E8EAF4")])]),
             ])

prefab = node("Calibration", **FULL,
              components=[{"type": "CalibrationPanel",
                           "audioButton": {"$node": f"{P}/Buttons/AudioButton"},
                           "visualButton": {"$node": f"{P}/Buttons/VisualButton"},
                           "checkButton": {"$node": f"{P}/Buttons/CheckButton"},
                           "closeButton": {"$node": f"{P}/CloseButton"},
                           "audioField": {"$node": f"{P}/AudioRow/Field/Value"},
                           "inputField": {"$node": f"{P}/InputRow/Field/Value"},
                           "message": {"$node": f"{P}/Message"},
                           "readout": {"$node": f"{P}/Readout"},
                           "hint": {"$node": f"{P}/Hint"},
                           "beat": {"$node": f"{P}/Marker/Beat"},
                           "count": {"$node": f"{P}/Marker/Count"}}],
              children=[node("Mask", **FULL, components=[image(color="#0A0C14B8", raycast=True)]), panel])

pathlib.Path("assets/Prefabs/Calibration.json").write_text(json.dumps(prefab, indent=1, ensure_ascii=False) + "\n")
