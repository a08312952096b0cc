#!/usr/bin/env python3
"""Writes the main list: assets/Scenes/MainRoom.json and its prefabs (the header row, a song row,
the footer row under Prefabs/MainRoom/, and the difficulty chooser Prefabs/ChoiceLevel.json).
The scene has the "Add your music" button in the corner facing the back-to-top button, and a row
of a song of My music has its remove button (the panel they open: make_my_music_layout.py).

The look is the play room's: the starry stage background, dark rounded panels with the accent
colour, the HUD's stars, difficulty badges, play button and close button. The canvas is the
1080x1920 reference; the window letterboxes it. Run from the repository root; the output is
committed.
"""
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from layout_common import (ACCENT, BACKGROUND, PANEL, PANEL_DEEP, TEXT, TEXT_DIM, circle, image,  # noqa: E402
                           localized, node, rounded, text)

FULL = {"anchorMin": [0, 0], "anchorMax": [1, 1]}
HOT = "#FF7A2F"
NEW = "#2FD38A"
SECONDARY = "#3A4062"
GLOW = "#5FE3FF"
STAR_ON = "PlayRoom/star_on"
STAR_OFF = "PlayRoom/star_off"
DIFFICULTIES = ["PlayRoom/difficulty_easy", "PlayRoom/difficulty_normal", "PlayRoom/difficulty_hard"]


def ref(path):
    return {"$node": path}


def button(target):
    return {"type": "Button", "targetGraphic": ref(target)}


def write(path, doc):
    p = pathlib.Path(path)
    p.parent.mkdir(parents=True, exist_ok=True)
    p.write_text(json.dumps(doc, indent=1, ensure_ascii=False) + "\n")


# ---- A song row: 1080 x 220 ----

ROW_W, ROW_H = 1000, 196
# Up to nine stars (three a difficulty) to the right of the difficulty badges.
stars = [node("Star%d" % (k + 1), size=[26, 26], position=[80 + k * 28, 0],
              components=[image(STAR_OFF)]) for k in range(9)]
song_row = node(
    "SongCellView",
    components=[{
        "type": "SongCellView",
        "songText": ref("Panel/Title"), "artistText": ref("Panel/Artist"), "coverImage": ref("Panel/Cover"),
        "starList": [ref("Panel/Stars/Star%d" % (k + 1)) for k in range(9)],
        "difficultyImages": [ref("Panel/Marks/Easy"), ref("Panel/Marks/Normal"), ref("Panel/Marks/Hard")],
        "starDescText": ref("Panel/Stars/Desc"),
        "difficultySprites": DIFFICULTIES,
        "starLight": STAR_ON, "starDark": STAR_OFF,
        "tagImage": ref("Panel/Tag"), "tagText": ref("Panel/Tag/Label"),
        "hotTagSprite": rounded(104, 44, 22, HOT, "main_tag_hot"),
        "newTagSprite": rounded(104, 44, 22, NEW, "main_tag_new"),
        "rowButton": ref("Panel"), "highlight": ref("Highlight"), "removeButton": ref("Panel/RemoveButton"),
    }],
    children=[
        # The keyboard's highlight: an accent frame just outside the panel.
        node("Highlight", size=[ROW_W + 14, ROW_H + 14],
             components=[image(rounded(ROW_W + 14, ROW_H + 14, 40, ACCENT, "main_row_highlight"))]),
        node("Panel", size=[ROW_W, ROW_H],
             components=[image(rounded(ROW_W, ROW_H, 34, PANEL, "main_row_panel"), raycast=True),
                         {"type": "Button", "targetGraphic": ref("Panel")}],
             children=[
                 node("CoverFrame", size=[172, 172], position=[-400, 0],
                      components=[image(rounded(172, 172, 26, PANEL_DEEP, "main_row_cover_frame"))]),
                 node("Cover", size=[160, 160], position=[-400, 0],
                      components=[image("PlayRoom/cover_default")]),
                 node("Tag", size=[104, 44], position=[-440, 66],
                      components=[image(rounded(104, 44, 22, HOT, "main_tag_hot"))],
                      children=[node("Label", **FULL, components=[text("", 26)])]),
                 node("Title", size=[560, 60], position=[-12, 54],
                      components=[text("", 44, TEXT, "left")]),
                 node("Artist", size=[440, 44], position=[-72, 4],
                      components=[text("", 30, TEXT_DIM, "left")]),
                 node("Marks", size=[560, 40], position=[-12, -56], children=[
                     node("Easy", size=[110, 34], position=[-225, 0], components=[image(DIFFICULTIES[0])]),
                     node("Normal", size=[110, 34], position=[-105, 0], components=[image(DIFFICULTIES[1])]),
                     node("Hard", size=[110, 34], position=[15, 0], components=[image(DIFFICULTIES[2])]),
                 ]),
                 node("Stars", size=[0, 40], position=[0, -56], children=[
                     *stars,
                     node("Desc", size=[130, 40], position=[215, 60],
                          components=[text("", 28, TEXT_DIM, "right")]),
                 ]),
                 node("PlayButton", size=[124, 124], position=[400, 0],
                      components=[image("PlayRoom/play_button")]),
                 node("ADButton", size=[150, 76], position=[395, 0], active=False,
                      components=[image(rounded(150, 76, 38, HOT, "main_row_ad_button"))],
                      children=[node("Label", **FULL,
                                     components=[text("AD", 36), localized("main_ad_unlock")])]),
                 # A song of My music only: above the play button, clear of the title and stars.
                 node("RemoveButton", size=[60, 60], position=[300, 58], active=False,
                      components=[image(circle(60, SECONDARY, "main_row_remove"), raycast=True),
                                  button("Panel/RemoveButton")],
                      children=[node("Cross", **FULL, components=[text("\u00d7", 40, TEXT_DIM)])]),
             ]),
    ])
write("assets/Prefabs/MainRoom/SongCellView.json", song_row)

# ---- The header row: 1080 x 650 (770 when a search finds nothing) ----

header = node(
    "CellViewMainHeader",
    components=[{"type": "CellViewMainHeader", "smallRing": ref("Mark/SmallRing"), "bigRing": ref("Mark/BigRing"),
                 "potRing": ref("Mark/PotRing"), "smallSpeed": 97, "bigSpeed": 186, "potSpeed": 250}],
    children=[
        # The header's own area: it fills the row, and while a search finds nothing the search bar
        # raises its bottom edge to leave the row's lowest 150 to the no-result view.
        node("Frame", **FULL),
        node("Mark", size=[420, 420], anchorMin=[0.5, 1], anchorMax=[0.5, 1], position=[0, -215], children=[
            node("Glow", size=[420, 420], components=[image("PlayRoom/spread_burst", color="#FFFFFF80")]),
            node("BigRing", size=[380, 380], components=[image("PlayRoom/countdown_ring_back")]),
            node("PotRing", size=[320, 320], components=[image("PlayRoom/countdown_ring", color=GLOW)]),
            node("SmallRing", size=[230, 230], components=[image("PlayRoom/hit_ring")]),
            node("Core", size=[150, 150], components=[image(circle(150, ACCENT, "main_header_core"))]),
            node("Play", size=[150, 150], components=[image("PlayRoom/play_button")]),
        ]),
        node("Title", size=[900, 90], anchorMin=[0.5, 1], anchorMax=[0.5, 1], position=[0, -445],
             components=[text("QUORLIN", 76)]),
        node("Subtitle", size=[900, 50], anchorMin=[0.5, 1], anchorMax=[0.5, 1], position=[0, -505],
             components=[text("", 34, TEXT_DIM), localized("main_subtitle")]),
    ])
write("assets/Prefabs/MainRoom/CellViewMainHeader.json", header)

write("assets/Prefabs/MainRoom/CellViewFooter.json",
      node("CellViewFooter", components=[{"type": "CellViewFooter"}]))

# ---- The difficulty chooser ----


def level_panel(name, y, badge, label_key):
    path = "Dialog/" + name
    return node(name, size=[860, 230], position=[0, y],
                components=[image(rounded(860, 230, 36, PANEL_DEEP, "choice_panel"), raycast=True), button(path)],
                children=[
                    node("Highlight", size=[876, 246], active=False,
                         components=[image(rounded(876, 246, 44, ACCENT, "choice_highlight"))]),
                    node("Face", size=[860, 230],
                         components=[image(rounded(860, 230, 36, PANEL_DEEP, "choice_panel"))]),
                    node("BgButton", size=[180, 180], position=[-315, 0],
                         components=[image("PlayRoom/cover_default", raycast=True), button(path + "/BgButton")]),
                    node("Badge", size=[220, 66], position=[-50, 50], components=[image(badge)]),
                    node("Label", size=[300, 50], position=[-40, -10],
                         components=[text("", 32, TEXT_DIM, "left"), localized(label_key)]),
                    node("Stars", size=[240, 70], position=[-40, -62], children=[
                        node("Star%d" % (k + 1), size=[62, 62], position=[-80 + k * 72, 0],
                             components=[image(STAR_OFF)]) for k in range(3)]),
                    node("Go", size=[110, 110], position=[330, 0], components=[image("PlayRoom/play_button")]),
                ])


chooser = node(
    "ChoiceLevel", **FULL,
    components=[{"type": "ChoiceLevelItem", "lightStarSprite": STAR_ON, "darkStarSprite": STAR_OFF,
                 "songText": ref("Dialog/Title"), "artistText": ref("Dialog/Artist"),
                 "easyObj": ref("Dialog/Easy"), "normalObj": ref("Dialog/Normal"), "hardObj": ref("Dialog/Hard"),
                 "closeButton": ref("Dialog/Close")}],
    children=[
        # Dims the list and takes every touch that misses the panel.
        node("Mask", **FULL, components=[image(color="#000000B8", raycast=True)]),
        node("Dialog", size=[960, 1100], children=[
            node("Frame", size=[968, 1108], components=[image(rounded(968, 1108, 56, GLOW, "choice_frame"))]),
            node("Back", size=[960, 1100], components=[image(rounded(960, 1100, 52, PANEL, "choice_back"))]),
            node("Heading", size=[860, 70], position=[0, 465],
                 components=[text("", 52), localized("choose_difficulty")]),
            node("Title", size=[860, 60], position=[0, 390], components=[text("", 42)]),
            node("Artist", size=[860, 44], position=[0, 338], components=[text("", 30, TEXT_DIM)]),
            level_panel("Easy", 175, DIFFICULTIES[0], "difficulty_easy"),
            level_panel("Normal", -75, DIFFICULTIES[1], "difficulty_normal"),
            level_panel("Hard", -325, DIFFICULTIES[2], "difficulty_hard"),
            node("Hint", size=[860, 44], position=[0, -492],
                 components=[text("", 28, TEXT_DIM), localized("choose_difficulty_keys")]),
            node("Close", size=[96, 96], position=[430, 500],
                 components=[image("PlayRoom/close_button", raycast=True), button("Dialog/Close")]),
        ]),
    ])
write("assets/Prefabs/ChoiceLevel.json", chooser)

# ---- The scene ----

# The search bar (Prefabs/Search/SearchView, tools/art/make_search_layout.py): the list moves it.
search_bar = node("SearchBar", prefab="Prefabs/Search/SearchView", position=[0, -600])

scene = {"nodes": [node(
    "Canvas", **FULL,
    components=[{"type": "MainViewController", "scrollView": ref("Canvas/List"),
                 "headerTemplate": "Prefabs/MainRoom/CellViewMainHeader",
                 "rowTemplate": "Prefabs/MainRoom/SongCellView",
                 "footerTemplate": "Prefabs/MainRoom/CellViewFooter",
                 "scrollToUpButton": ref("Canvas/ScrollToTop"), "loadingObj": ref("Canvas/Loading"),
                 "referenceHeight": 1920, "searchBar": ref("Canvas/SearchBar"),
                 "addMusicButton": ref("Canvas/AddMusicButton")}],
    children=[
        node("Background", **FULL, components=[image("PlayRoom/stage_background", color="#FFFFFFD0")]),
        node("Shade", **FULL, components=[image(color=BACKGROUND + "60")]),
        node("List", **FULL),
        search_bar,
        node("ScrollToTop", size=[120, 120], position=[-90, 110], anchorMin=[1, 0], anchorMax=[1, 0], active=False,
             components=[image(circle(120, ACCENT, "main_top_button"), raycast=True), button("Canvas/ScrollToTop")],
             children=[node("Arrow", size=[56, 56], position=[0, 4], rotation=-90,
                            components=[image("PlayRoom/play_button", color="#FFFFFF")])]),
        # Opens the "Add your music" panel (Prefabs/MyMusicAdd).
        node("AddMusicButton", size=[360, 100], position=[210, 110], anchorMin=[0, 0], anchorMax=[0, 0],
             components=[image(rounded(360, 100, 50, ACCENT, "main_add_music_button"), raycast=True),
                         button("Canvas/AddMusicButton")],
             children=[node("Plus", size=[60, 100], position=[-130, 2], components=[text("+", 52)]),
                       node("Label", size=[280, 100], position=[30, 0],
                            components=[text("Add your music", 34), localized("my_music_add_button")])]),
        node("Loading", prefab="Prefabs/Dialogs/LoadingIndicator", active=False),
    ])]}
write("assets/Scenes/MainRoom.json", scene)
