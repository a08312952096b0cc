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


# ----------------------------------------------------------------------------- sprites
def digits():
    for d in "0123456789":
        cv = Canvas(62, 84)
        draw_text(cv, d, 11, 0, 4.2, vgrad(rgba("ffffff"), rgba("8fe3ff"), 12, 72), rgba("1a2a6c"), 3.2)
        cv.save("digit_" + d)
    Canvas(62, 84).save("digit_empty")


def badges():
    styles = {
        "perfect": ("PERFECT", rgba("fff6b0"), rgba("ffb43a"), rgba("ffcc33", 0.25)),
        "great": ("GREAT", rgba("e2c6ff"), rgba("a05cff"), rgba("b07cff", 0.25)),
        "good": ("GOOD", rgba("c8ffe0"), rgba("39d98a"), rgba("39d98a", 0.22)),
        "miss": ("MISS", rgba("e0e0e8"), rgba("8a8fa3"), rgba("606070", 0.2)),
    }
    for name, (text, top, bottom, glow) in styles.items():
        cv = Canvas(420, 110)
        draw_text(cv, text, 12, 56, 4.6, vgrad(top, bottom, 20, 90), rgba("20123a"), 3.5, slant=0.18, glow=glow)
        cv.save("judge_" + name)
    Canvas(420, 110).save("judge_none")


def lane_parts():
    # Key at the bottom of a lane: a glassy pill with a bright rim.
    cv = Canvas(200, 64)
    cv.paint(sd_round_rect(100, 32, 96, 28, 28), vgrad(rgba("5fd0ff", 0.95), rgba("2a5cff", 0.95), 4, 60))
    cv.paint(sd_round_rect(100, 24, 84, 12, 12), solid(rgba("ffffff", 0.35)))
    cv.paint(lambda x, y: abs(sd_round_rect(100, 32, 96, 28, 28)(x, y)) - 1.5, solid(rgba("dff6ff")))
    cv.save("lane_key")
    # Lit track: a beam that is brightest at the key row and fades towards the horizon.
    cv = Canvas(64, 512)
    cv.paint(lambda x, y: -1, lambda x, y: (0.45, 0.85, 1.0, (y / 512) ** 1.6 * 0.55 * (1 - abs(x - 32) / 34)))
    cv.save("lane_track")
    # Finger glow and hit effects.
    cv = Canvas(160, 160)
    cv.paint(sd_circle(80, 80, 78), lambda x, y: (0.55, 0.9, 1.0, max(0.0, 1 - math.hypot(x - 80, y - 80) / 78) ** 1.5))
    cv.save("drum_glow")
    cv = Canvas(200, 200)
    cv.paint(sd_ring(100, 100, 80, 8), solid(rgba("bff0ff", 0.9)))
    cv.paint(sd_ring(100, 100, 80, 18), solid(rgba("5fd0ff", 0.25)))
    cv.save("hit_ring")
    cv = Canvas(200, 200)
    for k in range(8):
        a = k * math.pi / 4
        pts = [(100 + 14 * math.cos(a - 0.35), 100 + 14 * math.sin(a - 0.35)),
               (100 + 96 * math.cos(a), 100 + 96 * math.sin(a)),
               (100 + 14 * math.cos(a + 0.35), 100 + 14 * math.sin(a + 0.35))]
        cv.paint(sd_polygon(pts), solid(rgba("ffffff", 0.75)))
    cv.paint(sd_circle(100, 100, 22), solid(rgba("e8fbff")))
    cv.save("flash_rotation")
    cv = Canvas(240, 240)
    cv.paint(sd_circle(120, 120, 118), lambda x, y: (1.0, 0.85, 0.45, max(0.0, 1 - math.hypot(x - 120, y - 120) / 118) * 0.8))
    cv.save("spread_burst")


def cells():
    def disc(name, top, bottom, rim):
        cv = Canvas(128, 128)
        cv.paint(sd_circle(64, 64, 60), vgrad(top, bottom, 8, 120))
        cv.paint(sd_ring(64, 64, 56, 3), solid(rim))
        cv.paint(sd_circle(52, 44, 16), solid(rgba("ffffff", 0.35)))
        cv.save(name)
    disc("cell_head", rgba("aef0ff"), rgba("2b8cff"), rgba("ffffff"))
    disc("cell_head_dual", rgba("ffe9a8"), rgba("ff9b2b"), rgba("ffffff"))
    disc("hold_head", rgba("a8f7ff"), rgba("1fb4d9"), rgba("ffffff"))
    disc("hold_head_missing", rgba("b8c2cc"), rgba("5e6b78"), rgba("d0d6dc"))
    cv = Canvas(128, 40)
    cv.paint(sd_round_rect(64, 20, 60, 16, 16), solid(rgba("ffffff")))
    cv.save("hold_tail")


def stage_parts():
    cv = Canvas(96, 96)
    cv.paint(sd_polygon(star_points(48, 50, 44, 19)), vgrad(rgba("fff3a0"), rgba("ffb020"), 6, 90))
    cv.paint(lambda x, y: abs(sd_polygon(star_points(48, 50, 44, 19))(x, y)) - 1.5, solid(rgba("8a4b00")))
    cv.save("star_on")
    cv = Canvas(96, 96)
    cv.paint(sd_polygon(star_points(48, 50, 44, 19)), solid(rgba("3a3f5c", 0.85)))
    cv.paint(lambda x, y: abs(sd_polygon(star_points(48, 50, 44, 19))(x, y)) - 1.5, solid(rgba("6c7396")))
    cv.save("star_off")
    cv = Canvas(64, 16)
    cv.paint(sd_round_rect(32, 8, 32, 5, 5), solid(rgba("ffd54a")))
    cv.save("progress_line")
    cv = Canvas(160, 160)
    cv.paint(sd_ring(80, 80, 74, 5), solid(rgba("ffd54a")))
    cv.save("progress_ring")
    cv = Canvas(160, 160)
    cv.paint(sd_ring(80, 80, 74, 5), solid(rgba("2a2f4a", 0.8)))
    cv.save("progress_ring_back")
    cv = Canvas(64, 16)
    cv.paint(sd_round_rect(32, 8, 32, 5, 5), solid(rgba("2a2f4a", 0.8)))
    cv.save("progress_line_back")
    # Blood bar.
    cv = Canvas(520, 44)
    cv.paint(sd_round_rect(260, 22, 258, 20, 20), solid(rgba("151a33", 0.9)))
    cv.paint(lambda x, y: abs(sd_round_rect(260, 22, 258, 20, 20)(x, y)) - 1.5, solid(rgba("5a6391")))
    cv.save("health_back")
    cv = Canvas(500, 28)
    cv.paint(sd_round_rect(250, 14, 248, 12, 12), vgrad(rgba("ff8fa3"), rgba("e0234e"), 2, 26))
    cv.paint(sd_round_rect(250, 9, 238, 4, 4), solid(rgba("ffffff", 0.35)))
    cv.save("health_front")
    cv = Canvas(1080, 1920)
    cv.paint(lambda x, y: -1, lambda x, y: (0.04 + 0.06 * y / 1920, 0.05 + 0.02 * y / 1920, 0.14 + 0.12 * y / 1920, 1.0))
    cv.save("stage_background")
    # The four lanes as one perspective trapezoid band, with dividers.
    cv = Canvas(1080, 1700)
    top_y, bot_y, cx = 80, 1690, 540

    def lane_x(edge, y):  # edge -2..2 across the four lanes
        t = (y - top_y) / (bot_y - top_y)
        return cx + edge * (77 * (1 - t) + 298 * t)
    band = [(lane_x(-2, top_y), top_y), (lane_x(2, top_y), top_y), (lane_x(2, bot_y), bot_y), (lane_x(-2, bot_y), bot_y)]
    cv.paint(sd_polygon(band), vgrad(rgba("101633", 0.2), rgba("1b2350", 0.85), top_y, bot_y))
    for e in (-2, -1, 0, 1, 2):
        cv.paint(sd_strokes([((lane_x(e, top_y), top_y), (lane_x(e, bot_y), bot_y))], 2.0 if abs(e) == 2 else 1.2),
                 vgrad(rgba("5fd0ff", 0.1), rgba("8fe3ff", 0.8), top_y, bot_y))
    cv.save("lanes")


def panels():
    cv = Canvas(860, 1000)
    cv.paint(sd_round_rect(430, 500, 426, 496, 48), vgrad(rgba("1d2452", 0.97), rgba("0e1230", 0.97), 0, 1000))
    cv.paint(lambda x, y: abs(sd_round_rect(430, 500, 426, 496, 48)(x, y)) - 3, solid(rgba("6fd6ff")))
    cv.save("revive_panel")
    cv = Canvas(560, 140)
    cv.paint(sd_round_rect(280, 70, 276, 66, 66), vgrad(rgba("ffd36b"), rgba("ff8a1f"), 4, 136))
    cv.paint(sd_round_rect(280, 44, 250, 22, 22), solid(rgba("ffffff", 0.3)))
    draw_text(cv, "REVIVE", 9, 44, 3.6, solid(rgba("ffffff")), rgba("8a3b00"), 2.5)
    cv.save("revive_ad_button")
    # Label-less buttons for controls whose text comes from the layout.
    for name, top, bottom in (("button_primary", "ffd36b", "ff8a1f"), ("button_secondary", "7fd8ff", "2f6cff")):
        cv = Canvas(440, 110)
        cv.paint(sd_round_rect(220, 55, 216, 51, 51), vgrad(rgba(top), rgba(bottom), 4, 106))
        cv.paint(sd_round_rect(220, 34, 192, 16, 16), solid(rgba("ffffff", 0.3)))
        cv.save(name)
    cv = Canvas(96, 96)
    cv.paint(sd_circle(48, 48, 44), solid(rgba("2a2f55", 0.95)))
    cv.paint(sd_strokes([((30, 30), (66, 66)), ((66, 30), (30, 66))], 5), solid(rgba("d8defc")))
    cv.save("close_button")
    cv = Canvas(320, 320)
    cv.paint(sd_ring(160, 160, 148, 10), solid(rgba("6fd6ff")))
    cv.save("countdown_ring")
    cv = Canvas(320, 320)
    cv.paint(sd_ring(160, 160, 148, 10), solid(rgba("2a2f4a", 0.9)))
    cv.save("countdown_ring_back")
    for name, text, top, bottom in (("easy", "EASY", "8effc1", "1fb86a"), ("normal", "NORMAL", "9fd8ff", "2f7cff"),
                                    ("hard", "HARD", "ffa3b8", "e02450")):
        cv = Canvas(240, 72)
        cv.paint(sd_round_rect(120, 36, 116, 32, 32), vgrad(rgba(top), rgba(bottom), 4, 68))
        draw_text(cv, text, 6.5, 34, 2.6, solid(rgba("ffffff")), rgba("1a1f3a"), 2.0)
        cv.save("difficulty_" + name)
    cv = Canvas(420, 420)
    cv.paint(sd_round_rect(210, 210, 206, 206, 36), vgrad(rgba("3a4aa0"), rgba("1a1f4a"), 0, 420))
    cv.paint(sd_polygon(star_points(210, 214, 90, 38)), solid(rgba("ffffff", 0.18)))
    cv.save("cover_default")
    # Pause control and the pause veil.
    cv = Canvas(120, 120)
    cv.paint(sd_circle(60, 60, 56), solid(rgba("1d2452", 0.9)))
    cv.paint(sd_polygon([(46, 36), (46, 84), (86, 60)]), solid(rgba("ffffff")))
    cv.save("play_button")
    cv = Canvas(96, 96)
    cv.paint(sd_circle(48, 48, 44), solid(rgba("1d2452", 0.8)))
    cv.paint(sd_round_rect(36, 48, 6, 20, 3), solid(rgba("ffffff")))
    cv.paint(sd_round_rect(60, 48, 6, 20, 3), solid(rgba("ffffff")))
    cv.save("pause_button")
    for d in "0123456789":
        cv = Canvas(150, 200)
        draw_text(cv, d, 26, 0, 9, vgrad(rgba("ffffff"), rgba("9fe6ff"), 20, 180), rgba("10163a"), 6)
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
