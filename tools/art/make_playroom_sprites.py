#!/usr/bin/env python3
"""Draws the play room's sprites (HUD digits, judgement badges, lane keys, tracks, stars, blood
bar, revive panel, cell heads) into assets/Sprites/PlayRoom/ as PNG files.

Pure standard library: shapes are signed distance functions sampled per pixel with a one-pixel
soft edge, letters and digits are a small stroke font. Run from anywhere:
    python3 tools/art/make_playroom_sprites.py
The output is deterministic, so re-running it only changes files whose drawing changed.
"""
import math
import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "assets", "Sprites", "PlayRoom")


# ----------------------------------------------------------------------------- PNG output
def write_png(path, w, h, px):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            r, g, b, a = px[y * w + x]
            raw += bytes((clamp8(r), clamp8(g), clamp8(b), clamp8(a)))

    def chunk(tag, data):
        c = tag + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def clamp8(v):
    return max(0, min(255, int(round(v * 255))))


# ----------------------------------------------------------------------------- canvas
class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [(0.0, 0.0, 0.0, 0.0)] * (w * h)

    def paint(self, sdf, color, bbox=None):
        """Composites `color(x, y)` (r, g, b, a) wherever sdf(x, y) < 0, soft over one pixel."""
        x0, y0, x1, y1 = bbox or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        for y in range(y0, y1):
            for x in range(x0, x1):
                cx, cy = x + 0.5, y + 0.5
                cov = max(0.0, min(1.0, 0.5 - sdf(cx, cy)))
                if cov <= 0:
                    continue
                r, g, b, a = color(cx, cy)
                a *= cov
                i = y * self.w + x
                dr, dg, db, da = self.px[i]
                oa = a + da * (1 - a)
                if oa <= 0:
                    continue
                self.px[i] = ((r * a + dr * da * (1 - a)) / oa, (g * a + dg * da * (1 - a)) / oa,
                              (b * a + db * da * (1 - a)) / oa, oa)

    def save(self, name):
        write_png(os.path.join(OUT, name + ".png"), self.w, self.h, self.px)


def solid(c):
    return lambda x, y: c


def vgrad(top, bottom, y0, y1):
    def f(x, y):
        t = max(0.0, min(1.0, (y - y0) / max(1e-6, y1 - y0)))
        return tuple(top[i] * (1 - t) + bottom[i] * t for i in range(4))
    return f


def rgba(hexstr, a=1.0):
    hexstr = hexstr.lstrip("#")
    return (int(hexstr[0:2], 16) / 255, int(hexstr[2:4], 16) / 255, int(hexstr[4:6], 16) / 255, a)


# ----------------------------------------------------------------------------- shapes
def sd_round_rect(cx, cy, hw, hh, r):
    def f(x, y):
        qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return f


def sd_circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def sd_ring(cx, cy, r, half_width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - half_width


def sd_polygon(pts):
    def f(x, y):
        d = float("inf")
        inside = False
        n = len(pts)
        for i in range(n):
            ax, ay = pts[i]
            bx, by = pts[(i + 1) % n]
            d = min(d, seg_dist(x, y, ax, ay, bx, by))
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                inside = not inside
        return -d if inside else d
    return f


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / l2))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def star_points(cx, cy, r_out, r_in):
    pts = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        r = r_out if k % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# ----------------------------------------------------------------------------- stroke font
# Glyphs on a 4 x 6 grid, y down; each glyph is a list of polylines.
_O = [(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)]
_C = [(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5)]
_P = [(0, 6), (0, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)]
GLYPHS = {
    "A": [[(0, 6), (2, 0), (4, 6)], [(0.8, 3.8), (3.2, 3.8)]],
    "C": [_C],
    "D": [[(0, 0), (0, 6), (2.5, 6), (4, 4.5), (4, 1.5), (2.5, 0), (0, 0)]],
    "E": [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]],
    "F": [[(4, 0), (0, 0), (0, 6)], [(0, 3), (3, 3)]],
    "G": [_C[:-1] + [(4, 5), (4, 3.5), (2.2, 3.5)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "I": [[(2, 0), (2, 6)], [(1, 0), (3, 0)], [(1, 6), (3, 6)]],
    "L": [[(0, 0), (0, 6), (4, 6)]],
    "M": [[(0, 6), (0, 0), (2, 3), (4, 0), (4, 6)]],
    "N": [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    "O": [_O],
    "P": [_P],
    "R": [_P, [(2, 3), (4, 6)]],
    "S": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 2), (1, 3), (3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "T": [[(0, 0), (4, 0)], [(2, 0), (2, 6)]],
    "V": [[(0, 0), (2, 6), (4, 0)]],
    "Y": [[(0, 0), (2, 3), (4, 0)], [(2, 3), (2, 6)]],
    "0": [_O, [(3.2, 1.2), (0.8, 4.8)]],
    "1": [[(1, 1), (2, 0), (2, 6)], [(1, 6), (3, 6)]],
    "2": [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (0, 6), (4, 6)]],
    "3": [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (3, 3), (1.5, 3)], [(3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "4": [[(3, 6), (3, 0), (0, 4), (4, 4)]],
    "5": [[(4, 0), (0, 0), (0, 3), (3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "6": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3)]],
    "7": [[(0, 0), (4, 0), (1.5, 6)]],
    "8": [[(1, 3), (0, 2), (0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (3, 3), (1, 3), (0, 4), (0, 5), (1, 6), (3, 6),
           (4, 5), (4, 4), (3, 3)]],
    "9": [[(4, 3), (1, 3), (0, 2), (0, 1), (1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5)]],
}


def text_segments(text, x0, y0, cell, advance, slant=0.0):
    """Segments of `text` laid out from (x0, y0) with `cell` pixels per grid unit."""
    segs = []
    for i, ch in enumerate(text):
        for line in GLYPHS.get(ch, []):
            pts = [(x0 + i * advance + (gx + slant * (6 - gy)) * cell, y0 + gy * cell) for gx, gy in line]
            segs += [(pts[k], pts[k + 1]) for k in range(len(pts) - 1)]
    return segs


def sd_strokes(segs, half_width):
    def f(x, y):
        return min(seg_dist(x, y, a[0], a[1], b[0], b[1]) for a, b in segs) - half_width
    return f


def draw_text(cv, text, cell, advance, stroke, fill, outline, outline_w, slant=0.0, glow=None):
    width = (len(text) - 1) * advance + (4 + slant * 6) * cell
    x0 = (cv.w - width) / 2
    y0 = (cv.h - 6 * cell) / 2
    segs = text_segments(text, x0, y0, cell, advance, slant)
    if glow:
        cv.paint(sd_strokes(segs, stroke + outline_w + 6), solid(glow))
    cv.paint(sd_strokes(segs, stroke + outline_w), solid(outline))
    cv.paint(sd_strokes(segs, stroke), fill)


# ----------------------------------------------------------------------------- palette
# One palette for the whole play room: a deep night-blue stage, cyan as the playing colour (keys,
# taps, holds, hits), gold for the best things (perfect, stars, dual pressure, revive), coral for
# blood and danger, soft violet for secondary text; every sprite takes its colours from here.
NIGHT = "080a22"        # stage, top
DUSK = "1c1147"         # stage, bottom
INK = "0d1030"          # outlines and panel ground
GLASS = "182057"        # keys, buttons, panels
CYAN = "3fe0ff"
CYAN_DEEP = "1a7dff"
CYAN_PALE = "c8f6ff"
GOLD = "ffd24a"
GOLD_DEEP = "ff8a1f"
CORAL = "ff4d6d"
CORAL_PALE = "ffb3c1"
VIOLET = "b38cff"
MINT = "5dffb0"
STEEL = "8a93b8"


def glow(sdf, radius, color):
    """A soft halo outside a shape: full `color` alpha at its edge, fading over `radius` px."""
    r, g, b, a = color
    return (lambda x, y: sdf(x, y) - radius,
            lambda x, y: (r, g, b, a * max(0.0, 1.0 - max(0.0, sdf(x, y)) / radius) ** 2))


def paint_glow(cv, sdf, radius, color):
    f, c = glow(sdf, radius, color)
    cv.paint(f, c)


def outline(sdf, half):
    return lambda x, y: abs(sdf(x, y)) - half


def radial(center, edge, cx, cy, r):
    def f(x, y):
        t = min(1.0, math.hypot(x - cx, y - cy) / r)
        return tuple(center[i] * (1 - t) + edge[i] * t for i in range(4))
    return f


# ----------------------------------------------------------------------------- sprites
def digits():
    # Combo digits: white to pale cyan, a dark outline so they read over any lane.
    for d in "0123456789":
        cv = Canvas(62, 84)
        draw_text(cv, d, 11, 0, 4.6, vgrad(rgba("ffffff"), rgba(CYAN_PALE), 12, 72), rgba(INK), 3.6)
        cv.save("digit_" + d)
    Canvas(62, 84).save("digit_empty")


def badges():
    styles = {
        "perfect": ("PERFECT", rgba("fffbe0"), rgba(GOLD), rgba(GOLD_DEEP, 0.35)),
        "great": ("GREAT", rgba("f3e8ff"), rgba(VIOLET), rgba(VIOLET, 0.32)),
        "good": ("GOOD", rgba("e6fff3"), rgba(MINT), rgba(MINT, 0.28)),
        "miss": ("MISS", rgba("e4e7f2"), rgba(STEEL), rgba("4a506e", 0.3)),
    }
    for name, (text, top, bottom, halo) in styles.items():
        cv = Canvas(420, 110)
        draw_text(cv, text, 12, 56, 5.0, vgrad(top, bottom, 22, 88), rgba(INK), 4.0, slant=0.18, glow=halo)
        cv.save("judge_" + name)
    Canvas(420, 110).save("judge_none")


def lane_parts():
    # Key at the bottom of a lane: dark glass with a cyan rim, so the bright cells read over it.
    cv = Canvas(200, 64)
    pill = sd_round_rect(100, 32, 94, 26, 26)
    paint_glow(cv, pill, 4, rgba(CYAN, 0.35))
    cv.paint(pill, vgrad(rgba("26307a", 0.92), rgba(GLASS, 0.92), 6, 58))
    cv.paint(sd_round_rect(100, 22, 80, 8, 8), solid(rgba("ffffff", 0.12)))
    cv.paint(outline(pill, 2.0), vgrad(rgba(CYAN_PALE), rgba(CYAN), 6, 58))
    cv.save("lane_key")
    # Lit track: a cyan beam brightest at the key row, fading towards the horizon and the edges.
    cv = Canvas(64, 512)
    cv.paint(lambda x, y: -1, lambda x, y: (0.25, 0.88, 1.0, (y / 512) ** 1.4 * 0.6 * (1 - abs(x - 31.5) / 33) ** 0.7))
    cv.save("lane_track")
    # Finger glow: a white core in a cyan halo.
    cv = Canvas(160, 160)
    cv.paint(sd_circle(80, 80, 79), lambda x, y: (0.6 + 0.4 * max(0.0, 1 - math.hypot(x - 80, y - 80) / 30),
                                                  0.92, 1.0, max(0.0, 1 - math.hypot(x - 80, y - 80) / 79) ** 1.6))
    cv.save("drum_glow")
    # Hit: a bright ring with a halo on both sides.
    cv = Canvas(200, 200)
    ring = sd_ring(100, 100, 76, 5)
    paint_glow(cv, ring, 16, rgba(CYAN, 0.55))
    cv.paint(ring, solid(rgba(CYAN_PALE)))
    cv.paint(sd_ring(100, 100, 56, 1.5), solid(rgba(CYAN, 0.6)))
    cv.save("hit_ring")
    # Rotating flash of a held hold: four long and four short rays around a white core.
    cv = Canvas(200, 200)
    for k in range(8):
        a = k * math.pi / 4
        reach = 96 if k % 2 == 0 else 62
        pts = [(100 + 12 * math.cos(a - 0.32), 100 + 12 * math.sin(a - 0.32)),
               (100 + reach * math.cos(a), 100 + reach * math.sin(a)),
               (100 + 12 * math.cos(a + 0.32), 100 + 12 * math.sin(a + 0.32))]
        cv.paint(sd_polygon(pts), lambda x, y: (0.8, 0.97, 1.0, 0.85 * max(0.0, 1 - math.hypot(x - 100, y - 100) / 100) ** 0.6))
    paint_glow(cv, sd_circle(100, 100, 16), 18, rgba(CYAN, 0.6))
    cv.paint(sd_circle(100, 100, 16), solid(rgba("ffffff")))
    cv.save("flash_rotation")
    # Explosion of a finished hold: a gold burst with sparks.
    cv = Canvas(240, 240)
    cv.paint(sd_circle(120, 120, 118), lambda x, y: (1.0, 0.82 + 0.18 * max(0.0, 1 - math.hypot(x - 120, y - 120) / 50),
                                                     0.3 + 0.5 * max(0.0, 1 - math.hypot(x - 120, y - 120) / 40),
                                                     max(0.0, 1 - math.hypot(x - 120, y - 120) / 118) ** 1.3 * 0.85))
    for k in range(12):
        a = k * math.pi / 6 + 0.26
        r0, r1 = 70 + 8 * (k % 3), 104 + 6 * (k % 2)
        cv.paint(sd_strokes([((120 + r0 * math.cos(a), 120 + r0 * math.sin(a)),
                              (120 + r1 * math.cos(a), 120 + r1 * math.sin(a)))], 3.0), solid(rgba("fff4c2", 0.9)))
    cv.save("spread_burst")


def cells():
    def orb(name, top, bottom, rim, halo, mark=None):
        cv = Canvas(128, 128)
        body = sd_circle(64, 64, 50)
        paint_glow(cv, body, 13, halo)
        cv.paint(body, vgrad(top, bottom, 14, 114))
        cv.paint(outline(sd_circle(64, 64, 47), 3.5), solid(rim))
        if mark == "hold":
            # Hold heads carry an inner ring, so a hold is told from a tap before its body shows.
            cv.paint(outline(sd_circle(64, 64, 26), 4.5), solid(rgba("ffffff", 0.9)))
        else:
            cv.paint(sd_circle(64, 64, 17), radial(rgba("ffffff"), rgba("ffffff", 0.55), 64, 64, 17))
        cv.paint(sd_round_rect(64, 36, 26, 7, 7), solid(rgba("ffffff", 0.45)))
        cv.save(name)
    orb("cell_head", rgba(CYAN_PALE), rgba(CYAN_DEEP), rgba("ffffff"), rgba(CYAN, 0.7))
    orb("cell_head_dual", rgba("fff3c4"), rgba(GOLD_DEEP), rgba("ffffff"), rgba(GOLD, 0.75))
    orb("hold_head", rgba(CYAN_PALE), rgba("14a9d6"), rgba("ffffff"), rgba(CYAN, 0.7), mark="hold")
    orb("hold_head_missing", rgba("aab2c8"), rgba("4d5673"), rgba("c4cadb"), rgba(STEEL, 0.25), mark="hold")
    # Tail cap: white, tinted by the layout in the body's colour.
    cv = Canvas(128, 40)
    cap = sd_round_rect(64, 20, 58, 12, 12)
    paint_glow(cv, cap, 6, rgba("ffffff", 0.5))
    cv.paint(cap, solid(rgba("ffffff")))
    cv.save("hold_tail")


def stage_parts():
    star = star_points(48, 50, 42, 18)
    cv = Canvas(96, 96)
    paint_glow(cv, sd_polygon(star), 5, rgba(GOLD, 0.5))
    cv.paint(sd_polygon(star), vgrad(rgba("fff6c8"), rgba(GOLD_DEEP), 8, 88))
    cv.paint(outline(sd_polygon(star), 1.6), solid(rgba("7a3a00")))
    cv.save("star_on")
    cv = Canvas(96, 96)
    cv.paint(sd_polygon(star), solid(rgba(GLASS, 0.9)))
    cv.paint(outline(sd_polygon(star), 1.6), solid(rgba(STEEL, 0.8)))
    cv.save("star_off")
    # Progress track: gold over a dark groove.
    cv = Canvas(64, 16)
    cv.paint(sd_round_rect(32, 8, 32, 5, 5), vgrad(rgba("fff0a8"), rgba(GOLD), 3, 13))
    cv.save("progress_line")
    cv = Canvas(160, 160)
    cv.paint(sd_ring(80, 80, 74, 5), solid(rgba(GOLD)))
    cv.save("progress_ring")
    cv = Canvas(160, 160)
    cv.paint(sd_ring(80, 80, 74, 5), solid(rgba(GLASS, 0.85)))
    cv.save("progress_ring_back")
    cv = Canvas(64, 16)
    cv.paint(sd_round_rect(32, 8, 32, 5, 5), solid(rgba(GLASS, 0.85)))
    cv.save("progress_line_back")
    # Blood bar: coral in a dark groove with a light rim.
    cv = Canvas(520, 44)
    groove = sd_round_rect(260, 22, 257, 19, 19)
    cv.paint(groove, solid(rgba(INK, 0.92)))
    cv.paint(outline(groove, 1.6), solid(rgba(STEEL, 0.9)))
    cv.save("health_back")
    cv = Canvas(500, 28)
    cv.paint(sd_round_rect(250, 14, 248, 12, 12), vgrad(rgba(CORAL_PALE), rgba(CORAL), 2, 22))
    cv.paint(sd_round_rect(250, 8, 238, 3, 3), solid(rgba("ffffff", 0.4)))
    cv.save("health_front")
    # The stage: night blue to dusk violet, a glow where the lanes meet the horizon, and a few
    # faint stars (placed by a fixed sequence, so the picture never changes between runs).
    cv = Canvas(1080, 1920)
    top, bottom = rgba(NIGHT), rgba(DUSK)

    def sky(x, y):
        t = y / 1920
        h = max(0.0, 1 - math.hypot((x - 540) / 700, (y - 700) / 420)) ** 2 * 0.35
        return (top[0] * (1 - t) + bottom[0] * t + h * 0.55, top[1] * (1 - t) + bottom[1] * t + h * 0.12,
                top[2] * (1 - t) + bottom[2] * t + h * 0.6, 1.0)
    cv.paint(lambda x, y: -1, sky)
    seed = 12345
    for _ in range(70):
        seed = (seed * 1103515245 + 12345) % 2147483648
        sx = seed % 1080
        seed = (seed * 1103515245 + 12345) % 2147483648
        sy = seed % 900
        seed = (seed * 1103515245 + 12345) % 2147483648
        r = 1.0 + (seed % 100) / 60
        cv.paint(sd_circle(sx + 0.5, sy + 0.5, r), solid(rgba("ffffff", 0.25 + (seed % 50) / 120)),
                 (sx - 4, sy - 4, sx + 5, sy + 5))
    cv.save("stage_background")
    # The four lanes as one perspective band: alternating lane shades, glowing cyan rails at the
    # outside, thin dividers, all fading out towards the horizon.
    cv = Canvas(1080, 1700)
    top_y, bot_y, cx = 80, 1700, 540

    def lane_x(edge, y):  # edge -2..2 across the four lanes
        t = (y - top_y) / (bot_y - top_y)
        return cx + edge * (76.75 * (1 - t) + 299.5 * t)

    def fade(y):
        return max(0.0, min(1.0, (y - top_y) / 700)) ** 1.2

    for lane in range(4):
        e0, e1 = lane - 2, lane - 1
        quad = [(lane_x(e0, top_y), top_y), (lane_x(e1, top_y), top_y), (lane_x(e1, bot_y), bot_y),
                (lane_x(e0, bot_y), bot_y)]
        shade = 0.16 if lane % 2 == 0 else 0.22
        cv.paint(sd_polygon(quad), lambda x, y, s=shade: (0.09, 0.12, 0.33, 0.85 * fade(y) * (0.6 + s * 2)))
    for e in (-1, 0, 1):
        cv.paint(sd_strokes([((lane_x(e, top_y), top_y), (lane_x(e, bot_y), bot_y))], 1.1),
                 lambda x, y: (0.75, 0.93, 1.0, 0.45 * fade(y)))
    for e in (-2, 2):
        rail = sd_strokes([((lane_x(e, top_y), top_y), (lane_x(e, bot_y), bot_y))], 2.5)
        f, c = glow(rail, 14, rgba(CYAN, 0.5))
        cv.paint(f, lambda x, y, c=c: (c(x, y)[0], c(x, y)[1], c(x, y)[2], c(x, y)[3] * fade(y)))
        cv.paint(rail, lambda x, y: (0.6, 0.95, 1.0, fade(y)))
    cv.save("lanes")


def panel(w, h, radius, header=None):
    cv = Canvas(w, h)
    shape = sd_round_rect(w / 2, h / 2, w / 2 - 8, h / 2 - 8, radius)
    paint_glow(cv, shape, 8, rgba(CYAN, 0.4))
    cv.paint(shape, vgrad(rgba("222b6e", 0.97), rgba(INK, 0.97), 0, h))
    if header:
        cv.paint(lambda x, y: max(shape(x, y), y - header), vgrad(rgba(CYAN, 0.25), rgba(CYAN, 0.05), 0, header))
    cv.paint(outline(shape, 2.5), vgrad(rgba(CYAN_PALE), rgba(CYAN), 0, h))
    return cv


def pill_button(name, w, h, top, bottom, label=None, label_cell=9, label_advance=44):
    cv = Canvas(w, h)
    shape = sd_round_rect(w / 2, h / 2, w / 2 - 4, h / 2 - 4, h / 2 - 4)
    cv.paint(sd_round_rect(w / 2, h / 2 + 3, w / 2 - 4, h / 2 - 5, h / 2 - 5), solid(rgba(INK, 0.7)))
    cv.paint(shape, vgrad(rgba(top), rgba(bottom), 4, h - 4))
    cv.paint(sd_round_rect(w / 2, h * 0.32, w / 2 - 28, h * 0.14, h * 0.14), solid(rgba("ffffff", 0.3)))
    cv.paint(outline(shape, 1.5), solid(rgba("ffffff", 0.6)))
    if label:
        draw_text(cv, label, label_cell, label_advance, 3.8, solid(rgba("ffffff")), rgba(INK), 2.8)
    cv.save(name)


def panels():
    panel(860, 1000, 48, header=150).save("revive_panel")
    pill_button("revive_ad_button", 560, 140, "ffe38a", GOLD_DEEP, "REVIVE")
    # Label-less buttons for controls whose text comes from the layout.
    pill_button("button_primary", 440, 110, "ffe38a", GOLD_DEEP)
    pill_button("button_secondary", 440, 110, "8ff0ff", CYAN_DEEP)
    cv = Canvas(96, 96)
    cv.paint(sd_circle(48, 48, 42), solid(rgba(GLASS, 0.95)))
    cv.paint(outline(sd_circle(48, 48, 42), 2), solid(rgba(CYAN)))
    cv.paint(sd_strokes([((33, 33), (63, 63)), ((63, 33), (33, 63))], 5), solid(rgba("ffffff")))
    cv.save("close_button")
    # Revive countdown ring: a cyan arc with a halo over a dark groove.
    cv = Canvas(320, 320)
    ring = sd_ring(160, 160, 140, 11)
    paint_glow(cv, ring, 10, rgba(CYAN, 0.5))
    cv.paint(ring, vgrad(rgba(CYAN_PALE), rgba(CYAN), 0, 320))
    cv.save("countdown_ring")
    cv = Canvas(320, 320)
    cv.paint(sd_ring(160, 160, 140, 11), solid(rgba(INK, 0.95)))
    cv.paint(outline(sd_ring(160, 160, 140, 11), 1), solid(rgba(STEEL, 0.5)))
    cv.save("countdown_ring_back")
    for name, text, top, bottom in (("easy", "EASY", "b6ffd9", "1fb86a"), ("normal", "NORMAL", "b8ecff", CYAN_DEEP),
                                    ("hard", "HARD", CORAL_PALE, "d61f47")):
        cv = Canvas(240, 72)
        badge = sd_round_rect(120, 36, 114, 30, 30)
        cv.paint(badge, vgrad(rgba(top), rgba(bottom), 6, 66))
        cv.paint(outline(badge, 1.5), solid(rgba("ffffff", 0.7)))
        draw_text(cv, text, 6.5, 34, 2.8, solid(rgba("ffffff")), rgba(INK), 2.2)
        cv.save("difficulty_" + name)
    # Default cover: a night sky square with a gold note star.
    cv = Canvas(420, 420)
    sq = sd_round_rect(210, 210, 204, 204, 36)
    cv.paint(sq, vgrad(rgba("2c3a9a"), rgba(DUSK), 0, 420))
    cv.paint(sd_circle(210, 214, 120), radial(rgba(CYAN, 0.35), rgba(CYAN, 0.0), 210, 214, 120))
    cv.paint(sd_polygon(star_points(210, 214, 92, 38)), vgrad(rgba("fff6c8", 0.9), rgba(GOLD_DEEP, 0.9), 120, 300))
    cv.paint(outline(sq, 2), solid(rgba(CYAN, 0.8)))
    cv.save("cover_default")
    # Start control of the pause screen and the pause control of the stage.
    cv = Canvas(120, 120)
    disc = sd_circle(60, 60, 54)
    paint_glow(cv, disc, 5, rgba(GOLD, 0.5))
    cv.paint(disc, vgrad(rgba("ffe38a"), rgba(GOLD_DEEP), 6, 114))
    cv.paint(sd_polygon([(48, 36), (48, 84), (88, 60)]), solid(rgba("ffffff")))
    cv.paint(outline(disc, 1.5), solid(rgba("ffffff", 0.7)))
    cv.save("play_button")
    cv = Canvas(96, 96)
    disc = sd_circle(48, 48, 42)
    cv.paint(disc, solid(rgba(GLASS, 0.85)))
    cv.paint(outline(disc, 2), solid(rgba(CYAN, 0.9)))
    cv.paint(sd_round_rect(37, 48, 6, 18, 3), solid(rgba("ffffff")))
    cv.paint(sd_round_rect(59, 48, 6, 18, 3), solid(rgba("ffffff")))
    cv.save("pause_button")
    # Countdown digits (3-2-1 before play goes on, 9..0 on the revive panel): big, gold-white.
    for d in "0123456789":
        cv = Canvas(150, 200)
        draw_text(cv, d, 26, 0, 10, vgrad(rgba("ffffff"), rgba(GOLD), 30, 170), rgba(INK), 7,
                  glow=rgba(GOLD_DEEP, 0.3))
        cv.save("countdown_" + d)


def main():
    os.makedirs(OUT, exist_ok=True)
    digits()
    badges()
    lane_parts()
    cells()
    stage_parts()
    panels()


if __name__ == "__main__":
    main()
