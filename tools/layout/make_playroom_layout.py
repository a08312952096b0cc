#!/usr/bin/env python3
"""Writes the play room scene (assets/Scenes/PlayRoom.json), its two cell templates
(assets/Prefabs/PlayRoom/SingleHitCell.json, SingleHoldCell.json) and the animator controllers
of the lane effects (assets/Animations/PlayRoom/*.json).

The stage's coordinates are those of the lane geometry: the cells hang under
"Stage/BasicBgUI/CellNodes" whose origin is the middle of a 1080 x 1920 portrait canvas, the key
row is at y = -383 and the lanes run from their start points near y = 530 towards their end
points at y = -1100. Edit this script, not the JSON, and re-run it:
    python3 tools/layout/make_playroom_layout.py
"""
import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

KEY_ROW_Y = -383.0
# Lane start and end points (stage units), lanes First..Forth; they match GameDetailConstant.
LANE_START = [(-115.0, 530.0), (-38.0, 530.0), (38.0, 530.0), (115.0, 530.0)]
LANE_END = [(-448.28, -1100.0), (-148.5, -1100.0), (148.5, -1100.0), (448.28, -1100.0)]
# Key nodes sit on the lane centre lines at the key row.
KEY_X = [-302.0, -100.0, 100.0, 302.0]

# The progress track: a racetrack loop of half-lines, half circles and a long line whose shares
# of the loop are the segment shares the HUD component uses (long line : radius = 9.584).
TRACK_RADIUS = 46.0
TRACK_LINE = 0.3765575248666402 / 0.12344247513335982 * math.pi * TRACK_RADIUS  # the long line
TRACK_Y = 800.0
TRACK_THICKNESS = 10.0


def node(name, *, position=None, size=None, scale=None, rotation=None, anchors=None, pivot=None,
         active=None, components=None, children=None):
    n = {"name": name}
    if active is not None:
        n["active"] = active
    if position is not None:
        n["position"] = [round(v, 2) for v in position]
    if scale is not None:
        n["scale"] = scale
    if rotation is not None:
        n["rotation"] = round(rotation, 3)
    if size is not None:
        n["size"] = size
    if anchors is not None:
        n["anchorMin"], n["anchorMax"] = anchors
    if pivot is not None:
        n["pivot"] = pivot
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def image(sprite=None, color=None, raycast=False, **extra):
    c = {"type": "Image", "raycastTarget": raycast}
    if sprite is not None:
        c["sprite"] = sprite
    if color is not None:
        c["color"] = color
    c.update(extra)
    return c


def text(value, size, color="#FFFFFF", alignment="center"):
    return {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": alignment,
            "raycastTarget": False}


def localized(key, value, size, color="#FFFFFF"):
    # The layout's text is the English; the table's text for `key` replaces it when shown.
    return [text(value, size, color), {"type": "PlayRoomLocalizedText", "key": key}]


def sp(name):
    return "PlayRoom/" + name


def ref(path):
    return {"$node": path}


FULL = ([0, 0], [1, 1])


def button(name, sprite, size, position, label=None, label_size=44, active=None, label_key=None):
    label_components = localized(label_key, label, label_size) if label_key else [text(label, label_size)]
    children = [node("Label", size=size, components=label_components)] if label else None
    return node(name, position=position, size=size, active=active,
                components=[image(sp(sprite), raycast=True), {"type": "Button"}],
                children=children)


# ----------------------------------------------------------------------------- lanes
def lane_angle(i):
    (sx, sy), (ex, ey) = LANE_START[i], LANE_END[i]
    # Rotation (degrees, counter-clockwise) that turns "up" into the lane's upward direction.
    return -math.degrees(math.atan2(sx - ex, sy - ey))


def lane_nodes():
    tracks, keys, drums, flashes, hits, spreads = [], [], [], [], [], []
    for i in range(4):
        n = i + 1
        x = KEY_X[i]
        tracks.append(node(f"Track{n}", active=False, position=[x, KEY_ROW_Y - 40], size=[210, 980],
                           pivot=[0.5, 0.0], rotation=lane_angle(i), components=[image(sp("lane_track"))]))
        keys.append(node(f"KeyBoard{n}", position=[x, KEY_ROW_Y], size=[196, 64],
                         components=[image(sp("lane_key"))]))
        drums.append(node(f"Drum{n}", active=False, position=[x, KEY_ROW_Y], size=[240, 240],
                          components=[image(sp("drum_glow"))]))
        flashes.append(node(f"FlashRotationEffect{n}", active=False, position=[x, KEY_ROW_Y], size=[220, 220],
                            components=[image(sp("flash_rotation")),
                                        {"type": "Animator", "controller": "Animations/PlayRoom/FlashRotation"}]))
        hits.append(node(f"HitEffect{n}", position=[x, KEY_ROW_Y], size=[260, 260],
                         components=[{"type": "Animator", "controller": "Animations/PlayRoom/HitEffect"}],
                         children=[node("Ring", size=[260, 260], components=[image(sp("hit_ring"), [1, 1, 1, 0])])]))
        spreads.append(node(f"SpreadEffect{n}", position=[x, KEY_ROW_Y], size=[320, 320],
                            components=[{"type": "Animator", "controller": "Animations/PlayRoom/SpreadEffect"}],
                            children=[node("Burst", size=[320, 320],
                                           components=[image(sp("spread_burst"), [1, 1, 1, 0])]),
                                      node("Dual", size=[320, 320],
                                           components=[image(sp("hit_ring"), [1, 0.85, 0.45, 0])])]))
    return tracks, keys, drums, flashes, hits, spreads


# ----------------------------------------------------------------------------- HUD
def health():
    return node("Health", position=[0, 700], size=[520, 44],
                components=[{"type": "PlayRoomHealth"}],
                children=[node("HealthBack", size=[520, 44], components=[image(sp("health_back"))]),
                          node("HealthProgressFront", position=[-250, 0], size=[500, 28], pivot=[0, 0.5],
                               components=[image(sp("health_front"))]),
                          node("HPCountLabel", position=[0, -52], size=[300, 48],
                               components=[text("100/100", 34, "#FFD9E0")])])


def score():
    # The score sits inside the progress loop, clear of the stars on its top and bottom lines.
    return node("Score", position=[0, TRACK_Y], size=[600, 100],
                children=[node("ScoreNumLabel", position=[0, -2], size=[500, 64],
                               components=[text("0", 56, "#FFFFFF")])])


def progress_track():
    half = TRACK_LINE / 2
    r = TRACK_RADIUS
    t = TRACK_THICKNESS
    ring = 2 * r + t

    def line(name, sprite, start, length, rotation, scale_x):
        return node(name, position=start, size=[length, t], pivot=[0, 0.5], rotation=rotation,
                    scale=[scale_x, 1, 1], components=[image(sp(sprite))])

    def circle(name, sprite, x, rotation, fill):
        return node(name, position=[x, 0], size=[ring, ring], rotation=rotation,
                    components=[image(sp(sprite), imageType="filled", fillAmount=fill, fillClockwise=True)])

    back = node("TrackBack", children=[
        line("TopBack", "progress_line_back", [-half, r], TRACK_LINE, 0, 1),
        line("BottomBack", "progress_line_back", [-half, -r], TRACK_LINE, 0, 1),
        circle("RightBack", "progress_ring_back", half, 0, 0.5),
        circle("LeftBack", "progress_ring_back", -half, 180, 0.5)])
    # Drawing order: top line from the middle to the right, the right half circle from the top
    # down, the bottom line right to left, the left half circle from the bottom up, the top line
    # from the left back to the middle. Each segment grows from its start.
    segments = [
        line("FirstLine", "progress_line", [0, r], half, 0, 0),
        circle("RightCircle", "progress_ring", half, 0, 0),
        line("SecondLine", "progress_line", [half, -r], TRACK_LINE, 180, 0),
        circle("LeftCircle", "progress_ring", -half, 180, 0),
        line("ThirdLine", "progress_line", [-half, r], half, 0, 0)]

    def point_at(p):
        first, right, second, left = 0.1882787624333201, 0.3117212375666799, 0.6882787624333201, 0.8117212375666799
        if p < first:
            return [p / first * half, r]
        if p < right:
            a = (p - first) / (right - first) * math.pi
            return [half + r * math.sin(a), r * math.cos(a)]
        if p < second:
            return [half - (p - right) / (second - right) * TRACK_LINE, -r]
        if p < left:
            a = (p - second) / (left - second) * math.pi
            return [-half - r * math.sin(a), -r * math.cos(a)]
        return [-half + (p - left) / (1 - left) * half, r]

    stars, slots = [], []
    for k, name in enumerate(["FirstStar", "SecondStar", "ThirdStar"]):
        pos = point_at((k + 1) / 3.0 if k < 2 else 0.0)
        slots.append(node(name + "Slot", position=pos, size=[64, 64], components=[image(sp("star_off"))]))
        stars.append(node(name, active=False, position=pos, size=[72, 72], components=[image(sp("star_on"))]))
    comp = {"type": "PlayRoomTime"}
    base = "PlayRoom/Stage/Time/"
    for field, child in [("firstStar", "FirstStar"), ("secondStar", "SecondStar"), ("thirdStar", "ThirdStar"),
                         ("firstLine", "FirstLine"), ("secondLine", "SecondLine"), ("thirdLine", "ThirdLine"),
                         ("rightCircle", "RightCircle"), ("leftCircle", "LeftCircle")]:
        comp[field] = ref(base + child)
    return node("Time", position=[0, TRACK_Y], size=[TRACK_LINE + ring, ring], components=[comp],
                children=[back] + segments + slots + stars)


def result_nodes():
    slots = [node(f"Num{i}", size=[62, 84], components=[image(sp("digit_empty"))]) for i in range(5)]
    base = "PlayRoom/Stage/ResultNodes/"
    comp = {
        "type": "PlayRoomResultNodes",
        "numberLayout": ref(base + "NumberLayout"),
        "numberImages": [ref(base + f"NumberLayout/Num{i}") for i in range(5)],
        "resultImage": ref(base + "ResultImage"),
        "numberSprites": [sp(f"digit_{d}") for d in range(10)],
        "resultSprites": [sp("judge_perfect"), sp("judge_great"), sp("judge_good"), sp("judge_miss"),
                          sp("judge_none")],
        "emptySprite": sp("digit_empty"),
        "singleNumWidth": 62,
    }
    return node("ResultNodes", position=[0, 40], size=[600, 260], components=[comp], children=[
        node("NumberLayout", position=[124, 50], size=[310, 84],
             components=[{"type": "LayoutGroup", "axis": "horizontal", "spacing": 0, "alignment": "start"}],
             children=slots),
        node("ResultImage", active=False, position=[0, -58.5], size=[420, 110],
             components=[image(sp("judge_perfect"))])])


# ----------------------------------------------------------------------------- overlays
def veil(name="Veil", alpha="#000000B0"):
    return node(name, anchors=FULL, size=[0, 0], components=[image(None, alpha, raycast=True)])


def pause_node():
    # Shown while the play is paused: the play control (or Space, Enter, Escape) resumes, the
    # other two restart or leave the play.
    return node("StartButton", active=False, anchors=FULL, size=[0, 0], children=[
        veil(),
        node("PausedTitle", position=[0, 380], size=[800, 100],
             components=localized("pause_title", "PAUSED", 84, "#8FE3FF")),
        button("PlayButton", "play_button", [220, 220], [0, 80]),
        button("RestartButton", "button_secondary", [440, 110], [0, -110], "RESTART", 40, label_key="pause_restart"),
        button("QuitButton", "button_primary", [440, 110], [0, -250], "QUIT", 40, label_key="pause_quit"),
        node("KeysHint", position=[0, 265], size=[800, 56],
             components=localized("pause_keys_hint", "Space / Enter / Esc: resume", 34, "#C8D2FF"))])


START_KEY_X = [-279.0, -93.0, 93.0, 279.0]


def start_panel():
    # What a play room opens with: the song, its difficulty, the four lane keys as configured
    # (the controller writes them in) and the start control; Space or Enter starts too.
    base = "PlayRoom/StartPanel/"
    comp = {"type": "PlayRoomStartPanel",
            "songText": ref(base + "SongTitle"), "artistText": ref(base + "Artist"),
            "difficultyImage": ref(base + "DifficultyImage"),
            "keyLabels": [ref(base + f"Keys/Key{n}/Label") for n in range(1, 5)],
            "easySprite": sp("difficulty_easy"), "normalSprite": sp("difficulty_normal"),
            "hardSprite": sp("difficulty_hard")}
    keys = [node(f"Key{n}", position=[START_KEY_X[n - 1], 0], size=[170, 64],
                 components=[image(sp("lane_key"))],
                 children=[node("Label", size=[170, 64], components=[text(d, 40, "#E6FBFF")])])
            for n, d in zip(range(1, 5), "DFJK")]
    return node("StartPanel", anchors=FULL, size=[0, 0], components=[comp], children=[
        veil(),
        node("Panel", size=[860, 1000], components=[image(sp("revive_panel"))]),
        node("SongTitle", position=[0, 390], size=[760, 80], components=[text("", 58, "#FFFFFF")]),
        node("Artist", position=[0, 310], size=[760, 56], components=[text("", 36, "#C8D2FF")]),
        node("DifficultyImage", position=[0, 220], size=[240, 72], components=[image(sp("difficulty_normal"))]),
        node("LanesHint", position=[0, 110], size=[760, 56],
             components=localized("start_lanes_hint", "Play the lanes with", 34, "#8FE3FF")),
        node("Keys", position=[0, 30], size=[760, 64], children=keys),
        button("PlayButton", "button_primary", [440, 110], [0, -170], "START", 44, label_key="start_play"),
        node("KeysHint", position=[0, -290], size=[760, 56],
             components=localized("start_keys_hint", "Space / Enter: start", 34, "#C8D2FF"))])


def countdown_nodes():
    number = node("ContinueCountDownNumber", active=False, size=[300, 400], children=[
        node("SpriteImage", size=[150, 200], components=[image(sp("countdown_3"))])])
    digits = node("CountDownDigits", active=False, children=[
        node(f"CountDown{d}", size=[150, 200], components=[image(sp(f"countdown_{d}"))]) for d in (3, 2, 1)])
    revive_digits = node("ReviveCountDownDigits", active=False, children=[
        node(f"ReviveCountDown{d}", size=[150, 200], components=[image(sp(f"countdown_{d}"))]) for d in range(10)])
    return number, digits, revive_digits


def revive_countdown():
    return node("ReviveCountdownContainer", active=False, anchors=FULL, size=[0, 0], children=[
        veil(),
        node("Panel", size=[860, 1000], components=[image(sp("revive_panel"))]),
        node("Title", position=[0, 380], size=[760, 90],
             components=localized("revive_continue_title", "CONTINUE?", 64)),
        node("CountdownRingBack", position=[0, 80], size=[320, 320], components=[image(sp("countdown_ring_back"))]),
        # Must stay a direct child of the container: the ring drains while the container is shown.
        node("CountdownRing", position=[0, 80], size=[320, 320],
             components=[image(sp("countdown_ring"), imageType="filled", fillAmount=1, fillClockwise=False)]),
        node("Countdown", position=[0, 80], size=[300, 300], children=[
            node("CountdownNum", size=[150, 200], components=[image(sp("countdown_9"))])]),
        node("Hint", position=[0, -180], size=[760, 60],
             components=localized("revive_hint", "Watch a video to refill your blood", 34, "#C8D2FF")),
        button("ContinueButton", "revive_ad_button", [560, 140], [0, -320]),
        button("CloseButton", "close_button", [96, 96], [370, 440])])


def revive_alert():
    base = "PlayRoom/ReviveAlertContainer/"
    comp = {"type": "PlayRoomReviveAlertContainer",
            "coverImage": ref(base + "CoverImage"), "difficultyImage": ref(base + "DifficultyImage"),
            "songText": ref(base + "SongText"), "adButton": ref(base + "AdButton"),
            "easySprite": sp("difficulty_easy"), "normalSprite": sp("difficulty_normal"),
            "hardSprite": sp("difficulty_hard")}
    return node("ReviveAlertContainer", active=False, anchors=FULL, size=[0, 0], components=[comp], children=[
        veil(),
        node("Panel", size=[860, 1000], components=[image(sp("revive_panel"))]),
        node("Title", position=[0, 400], size=[760, 80],
             components=localized("revive_out_of_blood", "OUT OF BLOOD", 58, "#FF8FA3")),
        node("CoverImage", position=[0, 110], size=[420, 420], components=[image(sp("cover_default"))]),
        node("DifficultyImage", position=[0, -140], size=[240, 72], components=[image(sp("difficulty_easy"))]),
        node("SongText", position=[0, -225], size=[760, 70], components=[text("", 44, "#FFFFFF")]),
        button("AdButton", "revive_ad_button", [560, 140], [0, -360]),
        button("CloseButton", "close_button", [96, 96], [370, 440])])


def scene():
    tracks, keys, drums, flashes, hits, spreads = lane_nodes()
    basic = node("BasicBgUI", size=[1080, 1920], children=[
        node("Lanes", position=[0, -240], size=[1080, 1700], components=[image(sp("lanes"))]),
        node("StageTrack", children=tracks),
        # The judgement line across the four lanes (they are 806 units wide at the key row).
        node("KeyRow", position=[0, KEY_ROW_Y], size=[812, 6], components=[image(None, "#3FE0FFB0")]),
        *keys, *drums,
        node("CellNodes"),
        *flashes, *hits, *spreads,
        health(), score()])
    stage = node("Stage", size=[1080, 1920], children=[basic, progress_track(), result_nodes()])
    number, digits, revive_digits = countdown_nodes()
    # The finger tracker sits beside the controller on the root, which it reports to.
    root = node("PlayRoom", anchors=FULL, size=[0, 0], components=[{"type": "PlayRoomLeanTouches"}], children=[
        node("BGMPlayer"),
        node("Background", anchors=FULL, size=[0, 0], components=[image(sp("stage_background"))]),
        stage,
        button("PauseButton", "pause_button", [96, 96], [460, 860]),
        pause_node(), start_panel(), number, digits, revive_digits, revive_countdown(), revive_alert(),
        node("ReviveCountdownAperture", components=[{
            "type": "CountdownAperture",
            "countDownImage": ref("PlayRoom/ReviveCountdownContainer/CountdownRing"),
            "countDownTime": 10}])])
    return {"nodes": [root]}


# ----------------------------------------------------------------------------- cells
def single_hit_cell():
    return node("SingleHitCell", size=[180, 180], components=[{
        "type": "SingleHitBeatmapCell",
        "normalPressureImage": sp("cell_head"),
        "dualPressureImage": sp("cell_head_dual")}], children=[
        node("HeadNode", size=[180, 180], components=[image(sp("cell_head"))])])


def single_hold_cell():
    return node("SingleHoldCell", size=[180, 180], components=[{
        "type": "SingleHoldBeatmapCell",
        "tailNode": {"$node": "TailNode"},
        "headNode": {"$node": "HeadNode"},
        "headShapeChangedNode": {"$node": "HeadShapeChangedNode"},
        "normalLinePloygon": {"$node": "NormalLinePloygon"},
        "shapeChangedLinePloygon": {"$node": "ShapeChangedLinePloygon"},
        "headNormalSprite": sp("hold_head"),
        "headMissingSprite": sp("hold_head_missing")}], children=[
        node("NormalLinePloygon", components=[{"type": "PolygonGraphic", "color": [0.44, 0.835, 1, 0.85],
                                                "raycastTarget": False}]),
        node("ShapeChangedLinePloygon", active=False,
             components=[{"type": "PolygonGraphic", "color": [0.44, 0.835, 1, 0.85], "raycastTarget": False}]),
        node("TailNode", size=[170, 48], components=[image(sp("hold_tail"), [0.44, 0.835, 1, 1])]),
        node("HeadNode", size=[180, 180], components=[image(sp("hold_head"))]),
        node("HeadShapeChangedNode", active=False, size=[180, 180], components=[image(sp("hold_head"))])])


# ----------------------------------------------------------------------------- animations
def animations():
    def fade_scale(path, duration, s0, s1, a0=1.0):
        return [{"path": path, "property": "active", "keys": [[0, 1]]},
                {"path": path, "property": "scale", "keys": [[0, [s0, s0]], [duration, [s1, s1]]]},
                {"path": path, "property": "alpha", "keys": [[0, a0], [duration, 0]]}]

    def hidden(*paths):
        return {"duration": 0, "tracks": [{"path": p, "property": "alpha", "keys": [[0, 0]]} for p in paths]}

    hit = {"defaultState": "Idle", "states": [
        {"name": "Idle", "clip": hidden("Ring")},
        {"name": "Hit", "next": "Idle", "clip": {"duration": 0.3, "tracks": fade_scale("Ring", 0.3, 0.6, 1.3)}}],
        "transitions": [{"from": "*", "trigger": "Play", "to": "Hit"},
                        {"from": "*", "trigger": "Stop", "to": "Idle"}]}
    spread = {"defaultState": "Idle", "states": [
        {"name": "Idle", "clip": hidden("Burst", "Dual")},
        {"name": "Explosion", "next": "Idle",
         "clip": {"duration": 0.45, "tracks": fade_scale("Burst", 0.45, 0.5, 1.6)}},
        {"name": "DualPressure", "next": "Idle",
         "clip": {"duration": 0.35, "tracks": fade_scale("Dual", 0.35, 0.7, 1.5)}}],
        "transitions": [{"from": "*", "trigger": "PlayExplosion", "to": "Explosion"},
                        {"from": "*", "trigger": "PlayDualPressure", "to": "DualPressure"},
                        {"from": "*", "trigger": "Stop", "to": "Idle"}]}
    flash = {"defaultState": "Spin", "states": [
        {"name": "Spin", "clip": {"duration": 0.6, "loop": True, "tracks": [
            {"property": "rotation", "keys": [[0, 0], [0.6, -360]]}]}}], "transitions": []}
    return {"HitEffect": hit, "SpreadEffect": spread, "FlashRotation": flash}


def write(rel, doc):
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def main():
    write("Scenes/PlayRoom.json", scene())
    write("Prefabs/PlayRoom/SingleHitCell.json", single_hit_cell())
    write("Prefabs/PlayRoom/SingleHoldCell.json", single_hold_cell())
    for name, doc in animations().items():
        write(f"Animations/PlayRoom/{name}.json", doc)


if __name__ == "__main__":
    main()
