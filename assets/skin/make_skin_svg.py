#!/usr/bin/env python3
"""Writes the vector sources of the main window's skin next to this script.

background.svg is drawn for a window of 800 x 600 and is stretched over the whole window;
buttons/<name>-normal.svg and buttons/<name>-hover.svg are each button's two pictures at
their own sizes. The program renders them at the screen's device pixel ratio. The files are
committed; run this again only to change them.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# name: (left, top, width, height) in pixels of the 800 x 600 design window, and the glyph.
BUTTONS = {
    "openbtn": (56, 48, 54, 55, "open"),
    "option1": (168, 48, 54, 55, "options"),
    "btn3": (272, 56, 54, 55, "selection"),
    "btn2": (384, 64, 54, 55, "whole"),
    "resetbtn": (504, 56, 54, 55, "reset"),
    "yo": (608, 48, 54, 55, "help"),
    "btn1": (704, 48, 54, 55, "exit"),
    "min": (752, 72, 54, 55, "minimise"),
    "yin": (8, 80, 40, 41, "monitor"),
    "speakbtn": (304, 536, 54, 37, "play"),
    "pausebtn": (376, 536, 54, 37, "pause"),
    "stopbtn": (448, 536, 54, 37, "stop"),
    "man": (0, 536, 30, 31, "man"),
    "woman": (768, 536, 30, 31, "woman"),
}
SLIDERS = [(64, 544, 226, 16), (520, 544, 226, 16)]
BAND = (8, 108, 784, 420)  # the tree, the list and the pane

# Glyphs on a 24 x 24 grid. "s" strokes, "f" fills with the glyph colour, "a" fills with the
# accent colour.
GLYPHS = {
    "open": [
        ("s", "M3 8.5V18a1 1 0 0 0 1 1h14.5l2.5-8H7.5L5 18"),
        ("s", "M3 8.5V6a1 1 0 0 1 1-1h4.5l2 2H17a1 1 0 0 1 1 1v3"),
    ],
    "whole": [
        ("s", "M6 3h8.5L19 7.5V21H6z"),
        ("s", "M14.5 3v4.5H19"),
        ("f", "M10 10.5l5.5 3.5-5.5 3.5z"),
    ],
    "selection": [
        ("s", "M3 6h13"),
        ("a", "M2.5 10h10.5v4H2.5z"),
        ("s", "M3 18h9"),
        ("f", "M16 9.5l6 4-6 4z"),
    ],
    "options": [
        ("s", "M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1"
              "M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1"),
        ("s", "M12 6.5a5.5 5.5 0 1 0 0.01 0z"),
        ("s", "M12 10a2 2 0 1 0 0.01 0z"),
    ],
    "reset": [
        ("s", "M19.5 12a7.5 7.5 0 1 1-2.2-5.3"),
        ("f", "M20.5 3.5v6.5H14z"),
    ],
    "help": [
        ("s", "M12 3a9 9 0 1 0 0.01 0z"),
        ("s", "M9.3 9.5a2.8 2.8 0 1 1 4 2.5c-.9.5-1.3 1.1-1.3 2v.6"),
        ("f", "M12 16.3a1.2 1.2 0 1 0 0.01 0z"),
    ],
    "exit": [
        ("s", "M12 3v8"),
        ("s", "M7.2 6.2a7.5 7.5 0 1 0 9.6 0"),
    ],
    "minimise": [("s", "M6 18h12")],
    "monitor": [
        ("s", "M3 5h13v10H3z"),
        ("s", "M7 19h5M9.5 15v4"),
        ("s", "M18.5 8a4 4 0 0 1 0 4M20.5 6a7 7 0 0 1 0 8"),
    ],
    "play": [("f", "M8.5 5l11 7-11 7z")],
    "pause": [("f", "M7 5h3.5v14H7zM13.5 5H17v14h-3.5z")],
    "stop": [("f", "M6.5 6.5h11v11h-11z")],
    "man": [
        ("f", "M12 3.5a3.6 3.6 0 1 0 0.01 0z"),
        ("f", "M4.5 21v-2.5a5 5 0 0 1 5-5h5a5 5 0 0 1 5 5V21z"),
    ],
    "woman": [
        ("f", "M12 2.8c-2.9 0-4.6 2.2-4.4 5l.4 4.7c.9.4 2.3.7 4 .7s3.1-.3 4-.7l.4-4.7"
              "c.2-2.8-1.5-5-4.4-5z"),
        ("f", "M12 13.5l-6.5 7.5h13z"),
    ],
}

# Normal and hover looks: tile top and bottom, rim, glyph, accent.
LOOKS = {
    "normal": ("#3b3494", "#1f1a5c", "#7f76e6", "#e4e1ff", "#f2a93b"),
    "hover": ("#6a5cf0", "#3b2fb4", "#d8d2ff", "#ffffff", "#ffc55c"),
}
VOICE_ACCENT = {"man": "#5cc8ff", "woman": "#ff8ac8"}


def glyph_svg(name, look, size):
    top, bottom, rim, ink, accent = LOOKS[look]
    if name in VOICE_ACCENT:
        ink = VOICE_ACCENT[name] if look == "normal" else "#ffffff"
    w, h = size
    scale = min(w, h) * 0.62 / 24
    ox, oy = (w - 24 * scale) / 2, (h - 24 * scale) / 2
    parts = []
    for kind, d in GLYPHS[name]:
        if kind == "s":
            parts.append(f'<path d="{d}" fill="none" stroke="{ink}" stroke-width="2" '
                         'stroke-linecap="round" stroke-linejoin="round"/>')
        else:
            parts.append(f'<path d="{d}" fill="{ink if kind == "f" else accent}"/>')
    return (f'<g transform="translate({ox:.2f} {oy:.2f}) scale({scale:.4f})">'
            + "".join(parts) + "</g>")


def button_svg(name, look):
    _, _, w, h, glyph = BUTTONS[name]
    top, bottom, rim, _, _ = LOOKS[look]
    r = min(w, h) * 0.22
    glow = ""
    if look == "hover":
        glow = (f'<rect x="0.5" y="0.5" width="{w - 1}" height="{h - 1}" rx="{r + 1:.1f}" '
                'fill="none" stroke="#b6acff" stroke-opacity="0.55" stroke-width="1"/>')
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">
<defs>
<linearGradient id="face" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>
</linearGradient>
<linearGradient id="shine" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="#ffffff" stop-opacity="0.28"/><stop offset="1" stop-color="#ffffff" stop-opacity="0"/>
</linearGradient>
</defs>
{glow}
<rect x="2" y="2" width="{w - 4}" height="{h - 4}" rx="{r:.1f}" fill="url(#face)" stroke="{rim}" stroke-width="1.2"/>
<rect x="4" y="3.5" width="{w - 8}" height="{(h - 8) * 0.45:.1f}" rx="{r * 0.8:.1f}" fill="url(#shine)"/>
{glyph_svg(glyph, look, (w, h))}
</svg>
"""


def spot(x, y, w, h):
    """A painted spot: a soft pool of light under what sits there. It has no edge, so it
    still looks right when the stretched background makes it larger than the button."""
    cx, cy = x + w / 2, y + h / 2
    return (f'<ellipse cx="{cx}" cy="{cy}" rx="{w * 0.8:.1f}" ry="{h * 0.8:.1f}" '
            'fill="url(#spot)"/>')


def background_svg():
    spots = []
    for name, (x, y, w, h, _) in BUTTONS.items():
        spots.append(spot(x, y, w, h))
    for x, y, w, h in SLIDERS:
        spots.append(spot(x, y, w, h))
    bx, by, bw, bh = BAND
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="800" height="600" viewBox="0 0 800 600">
<defs>
<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="#2a1f7a"/><stop offset="0.5" stop-color="#1a1457"/><stop offset="1" stop-color="#100c3a"/>
</linearGradient>
<radialGradient id="glow" cx="0.5" cy="0" r="0.8">
<stop offset="0" stop-color="#7d6bff" stop-opacity="0.45"/><stop offset="1" stop-color="#7d6bff" stop-opacity="0"/>
</radialGradient>
<radialGradient id="spot" cx="0.5" cy="0.5" r="0.5">
<stop offset="0" stop-color="#a89cff" stop-opacity="0.42"/><stop offset="0.55" stop-color="#8f80ff" stop-opacity="0.16"/><stop offset="1" stop-color="#8f80ff" stop-opacity="0"/>
</radialGradient>
<linearGradient id="bar" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="#2c2380"/><stop offset="1" stop-color="#17124a"/>
</linearGradient>
</defs>
<rect width="800" height="600" fill="url(#sky)"/>
<rect width="800" height="300" fill="url(#glow)"/>
<path d="M0 0H800V40C600 30 200 30 0 40Z" fill="#ffffff" fill-opacity="0.05"/>
<text x="400" y="30" text-anchor="middle" font-family="DejaVu Sans" font-size="20" font-weight="bold" fill="#e8e4ff" fill-opacity="0.9" letter-spacing="2">Varedida</text>
<rect x="0" y="526" width="800" height="74" fill="url(#bar)"/>
<rect x="0" y="526" width="800" height="1.5" fill="#9b90ff" fill-opacity="0.45"/>
<rect x="{bx - 4}" y="{by - 4}" width="{bw + 8}" height="{bh + 8}" rx="6" fill="#08062a" fill-opacity="0.6" stroke="#8c82ff" stroke-opacity="0.4"/>
{"".join(spots)}
</svg>
"""


def main():
    with open(os.path.join(HERE, "background.svg"), "w") as f:
        f.write(background_svg())
    for name in BUTTONS:
        for look in LOOKS:
            with open(os.path.join(HERE, "buttons", f"{name}-{look}.svg"), "w") as f:
                f.write(button_svg(name, look))


if __name__ == "__main__":
    main()
