#!/usr/bin/env python3
"""Writes assets/Prefabs/SetPanel.json: the settings panel in the dialogs' style.

A rounded panel over a dimming mask: the title, the version line ("ShowPanel/Version"), three
rows with a sliding switch each (sound effects, music, vibration), the audio-offset row (a typed
field between a − and a + button), four lane-key rows (the key of each lane, chosen by pressing
it), three pill buttons (feedback by mail, privacy policy, terms of use) and the round close
button. Each switch is a track with a
knob at its "off" end and an empty child "moveTo" marking the knob's "on" place.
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
ROW_W, ROW_H = 780, 106
ROW_STEP = 120
FIELD_W = 170
TRACK_W, TRACK_H, KNOB = 170, 76, 62
KNOB_TRAVEL = (TRACK_W - KNOB) // 2 - 8


def switch_row(name, y, label_key, fallback):
    base = f"Panel/{name}/Switch"
    track = node("Switch", size=[TRACK_W, TRACK_H], position=[ROW_W // 2 - TRACK_W // 2 - 24, 0],
                 components=[image(rounded(TRACK_W, TRACK_H, TRACK_H // 2, TEXT, "setting_switch_track"),
                                   color=SECONDARY, raycast=True),
                             {"type": "Button", "targetGraphic": {"$node": base}},
                             {"type": "OnOff", "img": {"$node": base + "/Knob"}, "button": {"$node": base},
                              "track": {"$node": base}, "onColor": ACCENT, "offColor": SECONDARY}],
                 children=[
                     node("OnMark", size=[TRACK_W - KNOB - 8, TRACK_H], position=[-40, 0],
                          components=[text("ON", 28), localized("setting_on")]),
                     node("OffMark", size=[TRACK_W - KNOB - 8, TRACK_H], position=[40, 0],
                          components=[text("OFF", 28, TEXT_DIM), localized("setting_off")]),
                     node("Knob", size=[KNOB, KNOB], position=[-KNOB_TRAVEL, 0],
                          components=[image(circle(KNOB, TEXT, "setting_switch_knob"))]),
                     node("moveTo", size=[KNOB, KNOB], position=[KNOB_TRAVEL, 0]),
                 ])
    return node(name, size=[ROW_W, ROW_H], position=[0, y],
                components=[image(rounded(ROW_W, ROW_H, 30, PANEL_DEEP, "setting_row"))],
                children=[
                    node("Label", size=[480, ROW_H], position=[-ROW_W // 2 + 40 + 240, 0],
                         components=[text(fallback, 44, TEXT, "left"), localized(label_key)]),
                    track,
                ])


def offset_row(y):
    """The audio-output offset: a label, then a typed field with its unit between a − and a +."""
    base = "Panel/OffsetRow"

    def step(name, x, glyph):
        return node(name, size=[80, 80], position=[x, 0],
                    components=[image(circle(80, SECONDARY, "setting_step"), raycast=True),
                                {"type": "Button", "targetGraphic": {"$node": f"{base}/{name}"}}],
                    children=[node("Label", **FULL, components=[text(glyph, 46)])])

    return node("OffsetRow", size=[ROW_W, ROW_H], position=[0, y],
                components=[image(rounded(ROW_W, ROW_H, 30, PANEL_DEEP, "setting_row")),
                            {"type": "OffsetEntry", "minusButton": {"$node": base + "/Minus"},
                             "plusButton": {"$node": base + "/Plus"},
                             "valueField": {"$node": base + "/Field/Value"},
                             "fieldBox": {"$node": base + "/Field"}, "focusColor": ACCENT}],
                children=[
                    node("Label", size=[360, ROW_H], position=[-ROW_W // 2 + 40 + 180, 0],
                         components=[text("Audio offset", 42, TEXT, "left"), localized("setting_audio_offset")]),
                    step("Minus", 60, "\u2212"),
                    node("Field", size=[FIELD_W, 76], position=[195, 0],
                         components=[image(rounded(FIELD_W, 76, 16, TEXT, "setting_field"), color=SECONDARY,
                                           raycast=True)],
                         children=[
                             node("Value", size=[100, 76], position=[-32, 0],
                                  components=[text("0", 38, TEXT, "right"), {"type": "TextField"}]),
                             node("Unit", size=[50, 76], position=[58, 0],
                                  components=[text("ms", 30, TEXT_DIM, "left")]),
                         ]),
                    step("Plus", 330, "+"),
                ])


def lane_row(lane, y):
    """One lane's key: "Lane N" (set by the code) and the key in a cap; tapped, it waits for a key."""
    name = f"LaneRow{lane}"
    path = f"Panel/{name}"
    return node(name, size=[ROW_W, ROW_H], position=[0, y],
                components=[image(rounded(ROW_W, ROW_H, 30, PANEL_DEEP, "setting_row"), raycast=True),
                            {"type": "Button", "targetGraphic": {"$node": path}}],
                children=[
                    node("Focus", size=[12, ROW_H - 36], position=[-ROW_W // 2 + 16, 0], active=False,
                         components=[image(rounded(12, ROW_H - 36, 6, ACCENT, "setting_focus_bar"))]),
                    node("Label", size=[400, ROW_H], position=[-ROW_W // 2 + 40 + 200, 0],
                         components=[text(f"Lane {lane}", 42, TEXT, "left")]),
                    node("Key", size=[260, 76], position=[ROW_W // 2 - 130 - 24, 0],
                         components=[image(rounded(260, 76, 16, TEXT, "setting_key_cap"), color=SECONDARY)],
                         children=[node("Value", **FULL, components=[text("", 34)])]),
                ])


def pill(name, y, label_key, fallback, color=SECONDARY, sprite="setting_button"):
    path = f"Panel/Buttons/{name}"
    return node(name, size=[ROW_W, 100], position=[0, y],
                components=[image(rounded(ROW_W, 100, 50, color, sprite), raycast=True),
                            {"type": "Button", "targetGraphic": {"$node": path}}],
                children=[node("Label", **FULL, components=[text(fallback, 42), localized(label_key)])])


ROWS_TOP = 620

panel = node("Panel", size=[PANEL_W, PANEL_H],
             components=[image(rounded(PANEL_W, PANEL_H, 44, PANEL, "dialog_panel"), raycast=True),
                         {"type": "LaneKeyRows",
                          **{f"row{lane}": {"$node": f"Panel/LaneRow{lane}"} for lane in range(1, 5)}}],
             children=[
                 node("Accent", size=[PANEL_W, 12], position=[0, PANEL_H // 2 - 12],
                      components=[image(rounded(PANEL_W, 12, 6, ACCENT, "dialog_accent"))]),
                 node("Title", size=[700, 90], position=[0, PANEL_H // 2 - 80],
                      components=[text("Settings", 56), localized("setting_title")]),
                 switch_row("EffectRow", ROWS_TOP, "setting_sound_effect", "Sound effects"),
                 switch_row("VoiceRow", ROWS_TOP - ROW_STEP, "setting_music", "Music"),
                 switch_row("ShakeRow", ROWS_TOP - 2 * ROW_STEP, "setting_vibration", "Vibration"),
                 offset_row(ROWS_TOP - 3 * ROW_STEP),
                 *[lane_row(lane, ROWS_TOP - (3 + lane) * ROW_STEP) for lane in range(1, 5)],
                 node("Buttons", size=[ROW_W, 360], position=[0, -478], children=[
                     pill("FeedbackButton", 118, "setting_feedback", "Feedback by mail", ACCENT,
                          "dialog_button_primary_wide"),
                     pill("PolicyButton", 0, "setting_privacy_policy", "Privacy policy"),
                     pill("TermsButton", -118, "setting_terms_of_use", "Terms of use"),
                 ]),
                 node("CloseButton", size=[96, 96], position=[PANEL_W // 2 - 52, PANEL_H // 2 - 52],
                      components=[image(circle(96, SECONDARY, "dialog_close"), raycast=True),
                                  {"type": "Button", "targetGraphic": {"$node": "Panel/CloseButton"}}],
                      children=[node("Cross", **FULL, components=[text("\u00d7", 52, "#E8EAF4")])]),
             ])

show = node("ShowPanel", size=[PANEL_W, 60], position=[0, -PANEL_H // 2 + 80],
            children=[node("Version", **FULL, components=[text("", 34, TEXT_DIM)])])

prefab = node("SetPanel", **FULL,
              components=[{"type": "Setting",
                           "effectOnOff": {"$node": "Panel/EffectRow/Switch"},
                           "voiceOnOff": {"$node": "Panel/VoiceRow/Switch"},
                           "shakeOnOff": {"$node": "Panel/ShakeRow/Switch"},
                           "feedbackButton": {"$node": "Panel/Buttons/FeedbackButton"},
                           "policyButton": {"$node": "Panel/Buttons/PolicyButton"},
                           "termsButton": {"$node": "Panel/Buttons/TermsButton"},
                           "closeButton": {"$node": "Panel/CloseButton"},
                           "laneKeys": {"$node": "Panel"},
                           "offsetEntry": {"$node": "Panel/OffsetRow"}}],
              children=[node("Mask", **FULL, components=[image(color="#0A0C14B8", raycast=True)]), panel, show])

pathlib.Path("assets/Prefabs/SetPanel.json").write_text(json.dumps(prefab, indent=1, ensure_ascii=False) + "\n")
