"""Shared pieces of the scene generators in this folder: the dark rounded palette of the
dialogs and the helpers that write nodes and components in the engine's layout format."""

PANEL = "#1E2236"
PANEL_DEEP = "#151826"
BACKGROUND = "#0E1020"
ACCENT = "#FF5C8A"
TEXT = "#FFFFFF"
TEXT_DIM = "#C8CCDA"


def rounded(w, h, r, color, name):
    return {"generate": "roundedRect", "size": [w, h], "radius": r, "color": color, "name": name}


def circle(d, color, name):
    return {"generate": "circle", "size": [d, d], "color": color, "name": name}


def image(sprite=None, color="#FFFFFF", raycast=False):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite is not None:
        c["sprite"] = sprite
    return c


def text(value, size, color=TEXT, align="center"):
    return {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align,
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
