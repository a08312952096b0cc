#!/usr/bin/env python3
"""Writes the main list's search bar: assets/Prefabs/Search/SearchView.json and the category button
Prefabs/Search/FilterButton.json.

The look is the play room's and the dialogs': a dark rounded bar, pink for the chosen category and
the search button, round dark buttons with light marks for close, clear and settings. The bar is
1040 x 96 on the 1080x1920 canvas, anchored to the top of its parent; the list moves it. Run from
the repository root; the output is committed.
"""
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from layout_common import (ACCENT, PANEL, PANEL_DEEP, TEXT, TEXT_DIM, circle, image,  # noqa: E402
                           localized, node, rounded, text)

BUTTON_DARK = "#3A4062"
CHIP = "#2A2F4A"
FULL = {"anchorMin": [0, 0], "anchorMax": [1, 1]}
RIGHT = {"anchorMin": [1, 0.5], "anchorMax": [1, 0.5]}
LEFT = {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5]}
BAR_H = 104


def ref(path):
    return {"$node": path}


def write(path, doc):
    p = pathlib.Path(path)
    p.parent.mkdir(parents=True, exist_ok=True)
    p.write_text(json.dumps(doc, indent=1, ensure_ascii=False) + "\n")


def lens(name, d, color, hole_color, **extra):
    """A magnifier drawn from shapes: a ring and a handle (no glyph a font may lack)."""
    return node(name, size=[d, d], **extra, children=[
        node("Ring", size=[d * 0.62, d * 0.62], position=[-d * 0.08, d * 0.08],
             components=[image(circle(round(d * 0.62), color, "search_lens_%d" % d))],
             children=[node("Hole", size=[d * 0.4, d * 0.4],
                            components=[image(circle(round(d * 0.4), hole_color, "search_hole_%d_%s" % (d, hole_color[1:])))])]),
        node("Handle", size=[d * 0.34, d * 0.12], position=[d * 0.24, -d * 0.24], rotation=-45,
             components=[image(rounded(round(d * 0.34), round(d * 0.12), round(d * 0.06), color, "search_handle_%d" % d))]),
    ])


def round_button(name, path, d, color, sprite_name, children, **extra):
    return node(name, size=[d, d], **extra,
                components=[image(circle(d, color, sprite_name), raycast=True),
                            {"type": "Button", "targetGraphic": ref(path)}],
                children=children)


filter_button = node(
    "FilterButton", size=[148, 72],
    components=[image(rounded(148, 72, 36, CHIP, "search_filter_normal"), raycast=True),
                {"type": "Button", "targetGraphic": ref("")}],
    children=[node("Text", size=[-16, 0], **FULL, components=[text("", 30, TEXT)])])
write("assets/Prefabs/Search/FilterButton.json", filter_button)

field = node(
    "InputField", size=[-500, 80], position=[500, 0], anchorMin=[0, 0.5], anchorMax=[1, 0.5], active=False,
    components=[image(rounded(900, 80, 40, PANEL_DEEP, "search_field"), raycast=True)],
    children=[
        lens("Lens", 44, TEXT_DIM, PANEL_DEEP, position=[44, 0], **LEFT),
        node("Text", size=[-170, 80], position=[-5, 0], anchorMin=[0, 0.5], anchorMax=[1, 0.5],
             components=[{"type": "Text", "text": "", "fontSize": 38, "color": TEXT, "alignment": "left",
                          "raycastTarget": True}, {"type": "TextField"}]),
        round_button("ClearButton", "Bar/FieldArea/InputField/ClearButton", 56, BUTTON_DARK, "search_clear",
                     [node("Cross", **FULL, components=[text("\u00d7", 40, "#E8EAF4")])],
                     position=[-44, 0], **RIGHT),
    ])

bar = node(
    "Bar", size=[-40, -8], **FULL,
    components=[image(rounded(1040, 96, 44, PANEL, "search_bar"), raycast=True)],
    children=[
        node("Filters", size=[-230, 90], position=[-105, 0], anchorMin=[0, 0.5], anchorMax=[1, 0.5], children=[
            node("Holder", size=[845, 90], position=[0, 0], anchorMin=[0, 1], anchorMax=[0, 1], pivot=[0, 1],
                 components=[{"type": "LayoutGroup", "axis": "horizontal", "spacing": 12,
                              "padding": [20, 37, 9, 9], "alignment": "start"}])]),
        # The field slides within the room left of the round buttons.
        node("FieldArea", size=[-190, 0], position=[-115, 0], **FULL, children=[field]),
        round_button("SearchButton", "Bar/SearchButton", 80, ACCENT, "search_open",
                     [lens("Lens", 50, TEXT, ACCENT)], position=[-150, 0], **RIGHT),
        round_button("CloseButton", "Bar/CloseButton", 80, BUTTON_DARK, "search_close",
                     [node("Cross", **FULL, components=[text("\u00d7", 52, "#E8EAF4")])],
                     position=[-150, 0], active=False, **RIGHT),
        round_button("SettingButton", "Bar/SettingButton", 80, BUTTON_DARK, "search_setting",
                     [node("Mark", **FULL, components=[text("\u2261", 56, TEXT_DIM)])],
                     position=[-54, 0], **RIGHT),
    ])

no_search = node(
    "NoSearchView", size=[-40, 96], position=[0, -BAR_H - 4], anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1],
    active=False,
    components=[image(rounded(1040, 96, 36, PANEL_DEEP, "search_no_result"))],
    children=[
        node("Title", size=[-60, 48], position=[0, 18], anchorMin=[0, 0.5], anchorMax=[1, 0.5],
             components=[text("No songs found. Try another word.", 30, TEXT), localized("search_no_result")]),
        node("Hint", size=[-60, 36], position=[0, -24], anchorMin=[0, 0.5], anchorMax=[1, 0.5],
             components=[text("Here are all the songs of this category.", 24, TEXT_DIM),
                         localized("search_no_result_hint")]),
    ])

view = node(
    # The list places the bar's pivot: 600 px down on the header at rest, 40 px from the top when it
    # sticks; the pivot sits so that the bar then ends at the header's edge and at the screen's top.
    "SearchView", size=[0, BAR_H], position=[0, -40], anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 0.62],
    components=[{
        "type": "SearchView",
        "searchClearButton": ref("Bar/FieldArea/InputField/ClearButton"),
        "searchInputField": ref("Bar/FieldArea/InputField/Text"),
        "searchInputBox": ref("Bar/FieldArea/InputField"),
        "searchButton": ref("Bar/SearchButton"),
        "searchCloseButton": ref("Bar/CloseButton"),
        "settingButton": ref("Bar/SettingButton"),
        "noSearchView": ref("NoSearchView"),
        "filterTransform": ref("Bar/Filters/Holder"),
        "filterButton": "Prefabs/Search/FilterButton",
        "ChoiceSprite": rounded(148, 72, 36, ACCENT, "search_filter_choice"),
        "NormalSprite": rounded(148, 72, 36, CHIP, "search_filter_normal"),
    }],
    children=[bar, no_search])
write("assets/Prefabs/Search/SearchView.json", view)
