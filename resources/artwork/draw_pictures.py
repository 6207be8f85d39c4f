#!/usr/bin/python3
"""Draws the editor's 28 pictures into the resources folder.

    resources/artwork/draw_pictures.py [--preview face.png]

Needs Debian's python3-cairo, python3-numpy and python3-pil, and the DejaVu
fonts of fonts-dejavu-core ("DejaVu Sans" Bold and Book) for every caption.
The output is the same on every run: all texture noise comes from fixed seeds.
--preview also writes the whole face as the editor shows it (background,
roller, keys and knobs at their places), for looking at the result.
"""

import math
import os
import sys

import cairo
import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(HERE)

FONT_FILES = (
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
)
SANS = "DejaVu Sans"

WIDTH, HEIGHT = 960, 512

# Where the editor puts each control (x, y, width, height).
ENABLE_KEY = (22, 18, 44, 44)
LOGO = (730, 2, 206, 83)
ROLLER = (84, 0, 405, 83)
STOP_ZONES = ((84, 140, "1/8"), (224, 142, "1/4"), (366, 123, "1/2"))
DISPLAY = (60, 430, 506, 60)
SECTION_PLATES = ((29, 112), (340, 112), (650, 112))
FILTER_LINKS = ((548, 156), (548, 296))
SLIDERS = (111, 421, 774)
SLIDER_TOP, SLIDER_HEIGHT, SLIDER_WIDTH = 105, 290, 78
REV_KEY = (654, 336, 50, 45)
HALF_KEY = (636, 415)
DOUBLE_KEY = (636, 457)
LINK_KEY = (692, 435)
NOTE_COLUMNS = (742, 792, 842, 892)
NOTE_ROWS = (415, 457)

DISTORTION_PANEL = (12, 98, 306, 314)
FILTER_PANEL = (324, 98, 296, 314)
DELAY_PANEL = (626, 98, 322, 408)

RED = ((0.62, 0.13, 0.14), (0.40, 0.07, 0.08))
BLUE = ((0.13, 0.36, 0.62), (0.07, 0.21, 0.40))
GREEN = ((0.17, 0.47, 0.28), (0.09, 0.29, 0.16))

ORANGE = (1.0, 0.55, 0.12)
VIOLET = (0.66, 0.36, 1.0)


# ---------------------------------------------------------------- plumbing


def surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    return s, cairo.Context(s)


def to_array(s):
    """Premultiplied RGBA floats of a cairo surface."""
    s.flush()
    h, w, stride = s.get_height(), s.get_width(), s.get_stride()
    raw = np.frombuffer(s.get_data(), dtype=np.uint8).reshape(h, stride // 4, 4)[:, :w, :]
    return raw[..., [2, 1, 0, 3]].astype(np.float64) / 255.0


def from_array(a):
    """A cairo surface from premultiplied RGBA floats."""
    h, w = a.shape[:2]
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    stride = s.get_stride()
    buf = np.zeros((h, stride // 4, 4), dtype=np.uint8)
    buf[:, :w, :] = np.clip(np.round(a[..., [2, 1, 0, 3]] * 255.0), 0, 255).astype(np.uint8)
    s.get_data()[:] = buf.tobytes()
    s.mark_dirty()
    return s


def save(a, name, mode):
    """Writes premultiplied RGBA floats as an 8-bit PNG, RGB or RGBA."""
    alpha = a[..., 3:4]
    rgb = np.where(alpha > 0, a[..., :3] / np.maximum(alpha, 1e-9), 0.0)
    if mode == "RGB":
        assert np.all(alpha > 0.999), name + " must be opaque"
        pixels = np.round(np.clip(rgb, 0, 1) * 255).astype(np.uint8)
    else:
        pixels = np.round(np.clip(np.concatenate([rgb, alpha], axis=2), 0, 1) * 255).astype(np.uint8)
        pixels[pixels[..., 3] == 0] = 0
    Image.fromarray(pixels, mode).save(os.path.join(OUT, name + ".png"), optimize=True)


def rng(seed):
    return np.random.RandomState(seed)


def box_blur(a, radius, axis):
    if radius <= 0:
        return a
    k = 2 * radius + 1
    pad = [(0, 0)] * a.ndim
    pad[axis] = (radius, radius)
    p = np.pad(a, pad, mode="edge")
    c = np.cumsum(p, axis=axis)
    c = np.insert(c, 0, 0, axis=axis)
    n = a.shape[axis]
    return (np.take(c, range(k, k + n), axis=axis) - np.take(c, range(0, n), axis=axis)) / k


def noise_overlay(ctx, x, y, w, h, seed, strength, streak=0):
    """Fine grain (or brushed streaks) over an area, as a soft-light layer."""
    n = rng(seed).rand(h, w)
    if streak:
        n = box_blur(n, streak, axis=1)
        n = (n - n.mean()) / (n.std() + 1e-9) * 0.18 + 0.5
    a = np.zeros((h, w, 4))
    grey = np.clip(n, 0, 1)
    a[..., 0] = a[..., 1] = a[..., 2] = grey * strength
    a[..., 3] = strength
    ctx.save()
    ctx.set_operator(cairo.OPERATOR_SOFT_LIGHT)
    ctx.set_source_surface(from_array(a), x, y)
    ctx.rectangle(x, y, w, h)
    ctx.clip()
    ctx.paint()
    ctx.restore()


def rounded(ctx, x, y, w, h, r):
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def vgrad(y0, y1, stops):
    g = cairo.LinearGradient(0, y0, 0, y1)
    for offset, colour in stops:
        if len(colour) == 4:
            g.add_color_stop_rgba(offset, *colour)
        else:
            g.add_color_stop_rgb(offset, *colour)
    return g


def mix(c1, c2, t):
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


def font(ctx, size, bold=True):
    ctx.select_font_face(SANS, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)


def text_width(ctx, text, spacing):
    return sum(ctx.text_extents(ch).x_advance for ch in text) + spacing * (len(text) - 1)


def text_path(ctx, text, x, y, spacing=0.0, align="left"):
    """Adds the text's outline to the path; y is the baseline."""
    if align != "left":
        w = text_width(ctx, text, spacing)
        x -= w if align == "right" else w / 2
    for ch in text:
        ctx.move_to(x, y)
        ctx.text_path(ch)
        x += ctx.text_extents(ch).x_advance + spacing


def caption(ctx, text, x, y, size, colour, spacing=0.0, align="left", bold=True, emboss=0.35):
    """Printed lettering with a faint shadow below, so it sits on the panel."""
    font(ctx, size, bold)
    ctx.new_path()
    text_path(ctx, text, x, y + 1, spacing, align)
    ctx.set_source_rgba(0, 0, 0, emboss)
    ctx.fill()
    text_path(ctx, text, x, y, spacing, align)
    ctx.set_source_rgb(*colour)
    ctx.fill()


def screw(ctx, cx, cy, r=4.5, angle=0.6):
    ctx.arc(cx, cy + 0.8, r + 0.8, 0, 2 * math.pi)
    ctx.set_source_rgba(0, 0, 0, 0.5)
    ctx.fill()
    g = cairo.RadialGradient(cx - r * 0.4, cy - r * 0.5, 0.5, cx, cy, r)
    g.add_color_stop_rgb(0, 0.92, 0.93, 0.94)
    g.add_color_stop_rgb(0.6, 0.62, 0.63, 0.65)
    g.add_color_stop_rgb(1, 0.33, 0.34, 0.36)
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.set_source(g)
    ctx.fill()
    ctx.set_line_width(1.3)
    ctx.set_source_rgba(0.12, 0.12, 0.13, 0.85)
    dx, dy = math.cos(angle) * r * 0.75, math.sin(angle) * r * 0.75
    ctx.move_to(cx - dx, cy - dy)
    ctx.line_to(cx + dx, cy + dy)
    ctx.stroke()


def recess(ctx, x, y, w, h, r, depth=0.55):
    """A dark pocket cut into the surface: shade along the top, light lip below."""
    rounded(ctx, x - 1, y - 1, w + 2, h + 2, r + 1)
    ctx.set_source(vgrad(y - 1, y + h + 1, ((0, (0, 0, 0, depth)), (1, (1, 1, 1, 0.16)))))
    ctx.fill()
    rounded(ctx, x, y, w, h, r)
    ctx.set_source(vgrad(y, y + h, ((0, (0.02, 0.02, 0.025)), (0.25, (0.055, 0.055, 0.06)), (1, (0.08, 0.08, 0.085)))))
    ctx.fill()


# ---------------------------------------------------------------- background


def draw_chassis(ctx):
    ctx.set_source(vgrad(0, HEIGHT, ((0, (0.17, 0.175, 0.185)), (0.5, (0.13, 0.135, 0.145)), (1, (0.09, 0.095, 0.1)))))
    ctx.paint()
    noise_overlay(ctx, 0, 0, WIDTH, HEIGHT, 11, 0.35, streak=40)


def draw_top_rail(ctx):
    # The machined rail that carries the stop roller along the top edge.
    ctx.rectangle(0, 0, WIDTH, 92)
    ctx.set_source(vgrad(0, 92, ((0, (0.10, 0.105, 0.11)), (0.85, (0.16, 0.165, 0.175)), (1, (0.07, 0.07, 0.075)))))
    ctx.fill()
    noise_overlay(ctx, 0, 0, WIDTH, 92, 12, 0.45, streak=60)
    ctx.rectangle(0, 91, WIDTH, 1)
    ctx.set_source_rgba(1, 1, 1, 0.12)
    ctx.fill()
    ctx.rectangle(0, 92, WIDTH, 2)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.fill()

    # Roller bay: a deep slot the roller sits in, with the stop labels under it.
    x, y, w, h = ROLLER
    recess(ctx, x - 3, y, w + 6, h + 3, 3, depth=0.8)
    for zx, zw, label in STOP_ZONES:
        caption(ctx, label + " STOP", zx + zw / 2, 96, 8.5, (0.80, 0.80, 0.78), spacing=0.8, align="center")
    for zx, zw, _ in STOP_ZONES[1:]:
        ctx.rectangle(zx - 0.5, 86, 1, 10)
        ctx.set_source_rgba(1, 1, 1, 0.18)
        ctx.fill()

    # Power key well with its label.
    kx, ky, kw, kh = ENABLE_KEY
    recess(ctx, kx - 3, ky - 3, kw + 6, kh + 6, 7, depth=0.7)
    caption(ctx, "POWER", kx + kw / 2, ky + kh + 14, 8.5, (0.78, 0.78, 0.76), spacing=1.0, align="center")
    screw(ctx, 9, 9, 3.5, 0.3)
    screw(ctx, 9, 80, 3.5, 1.2)

    # Name plate behind the logo button.
    lx, ly, lw, lh = LOGO
    rounded(ctx, lx + 2, ly + 4, lw - 4, lh - 6, 6)
    ctx.set_source(vgrad(ly, ly + lh, ((0, (0.06, 0.06, 0.065)), (1, (0.12, 0.12, 0.13)))))
    ctx.fill()
    rounded(ctx, lx + 2.5, ly + 4.5, lw - 5, lh - 7, 6)
    ctx.set_line_width(1)
    ctx.set_source_rgba(1, 1, 1, 0.10)
    ctx.stroke()
    screw(ctx, 951, 9, 3.5, 2.0)
    screw(ctx, 951, 80, 3.5, 0.9)

    # Between the roller and the name plate: the stop section's legend.
    caption(ctx, "TAPE STOP", 610, 36, 19, (0.90, 0.90, 0.88), spacing=2.5, align="center")
    ctx.rectangle(512, 44, 196, 1)
    ctx.set_source_rgba(0.95, 0.55, 0.12, 0.9)
    ctx.fill()
    caption(ctx, "CLICK THE ROLLER TO STOP", 610, 60, 7.5, (0.68, 0.68, 0.66), spacing=1.0, align="center", bold=False)
    for i in range(3):
        cx = 574 + i * 36
        ctx.arc(cx, 74, 2.2, 0, 2 * math.pi)
        ctx.set_source_rgba(0.95, 0.55, 0.12, 0.35 + 0.3 * i)
        ctx.fill()
    # Arrow pointing at the roller.
    ctx.move_to(500, 36)
    ctx.line_to(506, 31)
    ctx.line_to(506, 41)
    ctx.close_path()
    ctx.set_source_rgba(0.95, 0.55, 0.12, 0.9)
    ctx.fill()


def draw_panel(ctx, rect, colours, seed):
    x, y, w, h = rect
    top, bottom = colours
    rounded(ctx, x + 1, y + 3, w, h, 8)
    ctx.set_source_rgba(0, 0, 0, 0.55)
    ctx.fill()
    rounded(ctx, x, y, w, h, 8)
    ctx.set_source(vgrad(y, y + h, ((0, mix(top, (1, 1, 1), 0.08)), (0.08, top), (1, bottom))))
    ctx.fill_preserve()
    ctx.save()
    ctx.clip()
    noise_overlay(ctx, x, y, w, h, seed, 0.14, streak=2)
    ctx.restore()
    rounded(ctx, x + 0.5, y + 0.5, w - 1, h - 1, 8)
    ctx.set_line_width(1)
    ctx.set_source(vgrad(y, y + h, ((0, (1, 1, 1, 0.35)), (0.1, (1, 1, 1, 0.08)), (1, (0, 0, 0, 0.4)))))
    ctx.stroke()
    for sx, sy in ((x + 9, y + 9), (x + w - 9, y + 9), (x + 9, y + h - 9), (x + w - 9, y + h - 9)):
        screw(ctx, sx, sy, 3.6, (sx * 7 + sy * 3) % 3)


def draw_slot(ctx, x, labels, label_side=-1):
    """The dark channel a slider's knob runs in, with its scale either side."""
    y, h, w = SLIDER_TOP, SLIDER_HEIGHT, SLIDER_WIDTH
    recess(ctx, x + 4, y, w - 8, h, 7, depth=0.65)
    # Centre slit along the knob's travel.
    cx = x + w / 2
    ctx.rectangle(cx - 3, y + 18, 6, h - 36)
    ctx.set_source_rgb(0.0, 0.0, 0.0)
    ctx.fill()
    ctx.rectangle(cx - 3, y + h - 18, 6, 1)
    ctx.set_source_rgba(1, 1, 1, 0.12)
    ctx.fill()
    # Scale: the knob's centre line runs from 142 (top) to 352 (bottom).
    top, bottom = y + 37.5, y + 247.5
    for i in range(11):
        ty = top + (bottom - top) * i / 10
        major = i % 5 == 0
        length = 7 if major else 4
        for side in (-1, 1):
            x0 = x - 2 if side < 0 else x + w + 2
            ctx.rectangle(x0 - (length if side < 0 else 0), ty - 0.75, length, 1.5)
            ctx.set_source_rgba(1, 1, 1, 0.85 if major else 0.55)
            ctx.fill()
    for ty, text in labels:
        if label_side < 0:
            caption(ctx, text, x - 11, ty + 3, 8, (0.95, 0.95, 0.93), align="right")
        else:
            caption(ctx, text, x + SLIDER_WIDTH + 11, ty + 3, 8, (0.95, 0.95, 0.93))


def draw_plate_pad(ctx, px, py):
    rounded(ctx, px + 1, py + 2, 58, 45, 7)
    ctx.set_source_rgba(0, 0, 0, 0.3)
    ctx.fill()


def draw_vents(ctx, x, width):
    """Eight vent slots down a panel's left column, each with a faint lower lip."""
    for i in range(8):
        rounded(ctx, x, 200 + i * 22, width, 8, 4)
        ctx.set_source_rgba(0, 0, 0, 0.45)
        ctx.fill()
        ctx.rectangle(x + 4, 208 + i * 22, width - 8, 1)
        ctx.set_source_rgba(1, 1, 1, 0.12)
        ctx.fill()


def draw_distortion(ctx):
    draw_panel(ctx, DISTORTION_PANEL, RED, 21)
    draw_plate_pad(ctx, *SECTION_PLATES[0])
    caption(ctx, "DISTORTION", 256, 130, 15, (0.98, 0.95, 0.92), spacing=1.2, align="center")
    ctx.rectangle(204, 138, 104, 1.5)
    ctx.set_source_rgba(1, 1, 1, 0.55)
    ctx.fill()
    caption(ctx, "LEVEL", 256, 152, 8.5, (0.98, 0.85, 0.82), spacing=2.0, align="center")
    draw_slot(ctx, SLIDERS[0], ((142.5, "10"), (247.5, "5"), (352.5, "0")))
    # The two modes, chosen by clicking the signal display: a rounded
    # overdrive wave and a stepped crush wave.
    ctx.set_line_width(2)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgba(1, 1, 1, 0.3)
    ctx.move_to(208, 262)
    for i in range(41):
        t = i / 40
        ctx.line_to(208 + 36 * t, 262 - 12 * math.tanh(2.5 * math.sin(2 * math.pi * t)))
    ctx.stroke()
    ctx.move_to(268, 262)
    for i in range(8):
        t = (i + 0.5) / 8
        level = 262 - 12 * round(math.sin(2 * math.pi * t) * 2) / 2
        ctx.line_to(268 + 36 * i / 8, level)
        ctx.line_to(268 + 36 * (i + 1) / 8, level)
    ctx.stroke()
    caption(ctx, "DRIVE", 226, 292, 7.5, (0.98, 0.85, 0.82), spacing=1.2, align="center")
    caption(ctx, "CRUSH", 286, 292, 7.5, (0.98, 0.85, 0.82), spacing=1.2, align="center")
    ctx.rectangle(255.5, 250, 1, 46)
    ctx.set_source_rgba(1, 1, 1, 0.25)
    ctx.fill()
    caption(ctx, "MODE: CLICK THE SCREEN", 256, 312, 6.5, (0.9, 0.75, 0.72), spacing=0.6, align="center", bold=False)
    # Left column under the ON plate: vent slots.
    draw_vents(ctx, 36, 38)


def draw_filter(ctx):
    draw_panel(ctx, FILTER_PANEL, BLUE, 22)
    draw_plate_pad(ctx, *SECTION_PLATES[1])
    caption(ctx, "FILTER", 568, 130, 15, (0.94, 0.97, 1.0), spacing=1.5, align="center")
    ctx.rectangle(520, 138, 96, 1.5)
    ctx.set_source_rgba(1, 1, 1, 0.55)
    ctx.fill()
    draw_slot(ctx, SLIDERS[1], ((142.5, "HP"), (247.5, "OFF"), (352.5, "LP")), label_side=1)
    # Windows of the two delay-send link switches, each with its legend.
    for (wx, wy), side in zip(FILTER_LINKS, ("HP", "LP")):
        recess(ctx, wx - 4, wy - 4, 48, 47, 6, depth=0.75)
        caption(ctx, side + " \u2192 DELAY", wx + 20, wy + 58, 8, (0.90, 0.94, 1.0), spacing=0.6, align="center")
        caption(ctx, "SEND LINK", wx + 20, wy + 69, 7, (0.72, 0.80, 0.92), spacing=0.8, align="center", bold=False)
    # Vent slots in the left column, as on the distortion panel.
    draw_vents(ctx, 347, 36)


def draw_delay(ctx):
    draw_panel(ctx, DELAY_PANEL, GREEN, 23)
    draw_plate_pad(ctx, *SECTION_PLATES[2])
    caption(ctx, "DELAY", 902, 130, 15, (0.94, 1.0, 0.95), spacing=1.8, align="center")
    ctx.rectangle(862, 138, 80, 1.5)
    ctx.set_source_rgba(1, 1, 1, 0.55)
    ctx.fill()
    caption(ctx, "SEND", 902, 152, 8.5, (0.85, 0.97, 0.88), spacing=2.0, align="center")
    draw_slot(ctx, SLIDERS[2], ((142.5, "10"), (247.5, "5"), (352.5, "0")))
    for i in range(6):
        rounded(ctx, 661, 190 + i * 22, 38, 8, 4)
        ctx.set_source_rgba(0, 0, 0, 0.45)
        ctx.fill()
        ctx.rectangle(665, 198 + i * 22, 30, 1)
        ctx.set_source_rgba(1, 1, 1, 0.12)
        ctx.fill()
    # Reverse key label above its key.
    rx, ry, rw, rh = REV_KEY
    caption(ctx, "REVERSE", rx + rw / 2, ry - 8, 7.5, (0.85, 0.97, 0.88), spacing=1.0, align="center")
    # The note grid: a tray holding the time keys, the link and the two rows.
    rounded(ctx, 632, 408, 312, 94, 7)
    ctx.set_source_rgba(0, 0, 0, 0.22)
    ctx.fill()
    rounded(ctx, 632.5, 408.5, 311, 93, 7)
    ctx.set_line_width(1)
    ctx.set_source_rgba(1, 1, 1, 0.14)
    ctx.stroke()
    caption(ctx, "NOTE TIME", 788, 401, 8, (0.85, 0.97, 0.88), spacing=2.0, align="left")
    caption(ctx, "TIME", 660, 401, 8, (0.85, 0.97, 0.88), spacing=2.0, align="center")
    lx, ly = LINK_KEY
    caption(ctx, "L", lx + 24, ly - 6, 16, (1, 1, 1), align="center")
    caption(ctx, "R", lx + 24, ly + 40 + 20, 16, (1, 1, 1), align="center")
    for column in NOTE_COLUMNS[1:]:
        ctx.rectangle(column - 1.5, 418, 1, 76)
        ctx.set_source_rgba(0, 0, 0, 0.25)
        ctx.fill()


def draw_display_bay(ctx):
    x, y, w, h = DISPLAY
    rounded(ctx, 12, 418, 608, 88, 8)
    ctx.set_source_rgba(0, 0, 0, 0.25)
    ctx.fill()
    # Bezel around the signal display.
    rounded(ctx, x - 8, y - 8, w + 16, h + 16, 8)
    ctx.set_source(vgrad(y - 8, y + h + 8, ((0, (0.42, 0.43, 0.45)), (0.5, (0.22, 0.225, 0.235)), (1, (0.34, 0.35, 0.36)))))
    ctx.fill()
    noise_overlay(ctx, x - 8, y - 8, w + 16, h + 16, 31, 0.3, streak=30)
    rounded(ctx, x - 2, y - 2, w + 4, h + 4, 4)
    ctx.set_source_rgb(0.0, 0.0, 0.0)
    ctx.fill()
    # The screen: dark glass with a faint grid and the centre line.
    ctx.rectangle(x, y, w, h)
    ctx.set_source(vgrad(y, y + h, ((0, (0.035, 0.05, 0.075)), (0.5, (0.05, 0.07, 0.1)), (1, (0.03, 0.04, 0.06)))))
    ctx.fill()
    ctx.set_line_width(1)
    for gx in range(x + 23, x + w, 46):
        ctx.rectangle(gx, y, 1, h)
    for gy in (y + 10, y + 20, y + 40, y + 50):
        ctx.rectangle(x, gy, w, 1)
    ctx.set_source_rgba(0.4, 0.6, 0.9, 0.07)
    ctx.fill()
    ctx.rectangle(x, y + 30, w, 1)
    ctx.set_source_rgba(0.4, 0.6, 0.9, 0.16)
    ctx.fill()
    # Glass sheen across the upper half.
    ctx.rectangle(x, y, w, h / 2)
    ctx.set_source(vgrad(y, y + h / 2, ((0, (1, 1, 1, 0.06)), (1, (1, 1, 1, 0.0)))))
    ctx.fill()
    caption(ctx, "SIGNAL", 24, 458, 8, (0.75, 0.75, 0.73), spacing=0.8)
    caption(ctx, "MODE", 577, 446, 6.5, (0.55, 0.55, 0.53), spacing=0.5, bold=False)
    caption(ctx, "DRIVE", 577, 460, 7, (0.75, 0.75, 0.73), spacing=0.3)
    caption(ctx, "CRUSH", 577, 473, 7, (0.75, 0.75, 0.73), spacing=0.3)


def draw_background():
    s, ctx = surface(WIDTH, HEIGHT)
    draw_chassis(ctx)
    draw_top_rail(ctx)
    draw_distortion(ctx)
    draw_filter(ctx)
    draw_delay(ctx)
    draw_display_bay(ctx)
    return to_array(s)


# ---------------------------------------------------------------- roller


def chrome_row(s):
    """Brightness of a polished cylinder at height s (-1 top .. 1 bottom)."""
    highlight = 0.62 * np.exp(-(((s + 0.42) / 0.2) ** 2))
    bounce = 0.22 * np.exp(-(((s - 0.58) / 0.22) ** 2))
    rim = np.sqrt(np.clip(1 - s * s, 0, 1))
    return (0.16 + highlight + bounce) * (0.45 + 0.55 * rim)


def cylinder(width, radius, cy, height, tint, ridges, phase, ridge_depth, marks=(), samples=8):
    """A ridged cylinder seen side-on, turning about the horizontal axis.

    marks are painted stripes along the axis: (x0, x1, angle, half width, rgb).
    """
    ys = (np.arange(height * samples) + 0.5) / samples
    s = (ys - cy) / radius
    inside = np.abs(s) < 1
    theta = np.arcsin(np.clip(s, -1, 1))
    depth = np.sqrt(np.clip(1 - s * s, 0, 1))
    base = chrome_row(s)
    u = ((theta - phase) * ridges / (2 * math.pi)) % 1.0
    # Raised crests catch the light from above-front; the grooves between stay dark.
    facing = np.clip(-0.6 * s + 0.8 * depth, 0, 1)
    crest = np.clip(1 - np.abs(u - 0.15) / 0.12, 0, 1)
    groove = np.clip(1 - np.abs(u - 0.62) / 0.2, 0, 1)
    shade = base * (1 - 0.6 * ridge_depth * groove * depth) + 0.5 * ridge_depth * crest * facing ** 2
    rows = shade[:, None] * np.array(tint)[None, :]
    rgb = np.repeat(rows[:, None, :], width, axis=1)
    for x0, x1, angle, half, colour in marks:
        delta = (theta - phase - angle + math.pi) % (2 * math.pi) - math.pi
        on = (np.abs(delta) < half) & inside
        lit = (0.35 + 0.75 * facing)[:, None] * np.array(colour)[None, :]
        rgb[on, x0:x1] = lit[on][:, None, :]
    rgb = rgb.reshape(height, samples, width, 3).mean(axis=1)
    cover = inside.reshape(height, samples).mean(axis=1)
    return rgb, np.repeat(cover[:, None], width, axis=1)


def draw_roller(phase, blur):
    w, h = ROLLER[2], ROLLER[3]
    cy = h / 2
    img = np.zeros((h, w, 3))

    # Cavity behind the mechanism.
    yy = (np.arange(h) + 0.5) / h
    cavity = 0.035 + 0.05 * np.sin(yy * math.pi) ** 2
    img[:] = cavity[:, None, None] * np.array([1.0, 1.0, 1.05])[None, None, :]

    def put(x0, x1, rgb, cover):
        img[:, x0:x1] = img[:, x0:x1] * (1 - cover[..., None]) + rgb * cover[..., None]

    def spun(x0, x1, radius, tint, ridges, depth, marks=(), ratio=1.0):
        # Motion blur averages the surface over the travel of one frame.
        offsets = np.linspace(0, 2 * math.pi / 9, 24) if blur else [0.0]
        acc, cover = 0, None
        for o in offsets:
            rgb, cover = cylinder(x1 - x0, radius, cy, h, tint, ridges, (phase + o) * ratio, depth, marks)
            acc = acc + rgb
        put(x0, x1, acc / len(offsets), cover)

    steel = (0.92, 0.94, 0.98)
    brass = (1.0, 0.78, 0.42)
    dark_brass = (0.85, 0.6, 0.3)

    # Shaft running the whole length.
    rgb, cover = cylinder(w, 5.5, cy, h, (0.8, 0.82, 0.85), 1, 0, 0.0)
    put(0, w, rgb, cover)

    drums = ((20, 128), (152, 270), (294, 385))
    for i, (x0, x1) in enumerate(drums):
        # Two bands of lacquered index stripes on each drum show it turning.
        n = x1 - x0
        marks = [(4, 14, k * math.pi / 3 + i * 0.4, 0.11, ORANGE) for k in range(6)]
        marks += [(n - 14, n - 4, k * math.pi / 3 + i * 0.4, 0.11, ORANGE) for k in range(6)]
        spun(x0, x1, 33.5, steel, 30, 0.55, marks)
        # Brass flanges at both ends of each drum.
        spun(x0 - 4, x0, 36.5, brass, 60, 0.25)
        spun(x1, x1 + 4, 36.5, brass, 60, 0.25)
    # Gears between the drums: coarse brass teeth.
    for x0, x1 in ((132, 148), (274, 290)):
        spun(x0, x1, 39.5, dark_brass, 24, 0.9, ratio=0.25)
        # Hub collar on the shaft beside each gear.
    for x0 in (128, 148, 270, 290):
        spun(x0, x0 + 4, 16, (0.75, 0.77, 0.8), 8, 0.3)

    # Soft edges of each part against its neighbours.
    for x in (20, 128, 132, 148, 152, 270, 274, 290, 294, 385):
        for dx, a in ((-1, 0.25), (0, 0.35)):
            if 0 <= x + dx < w:
                img[:, x + dx] *= 1 - a

    # End brackets bolted to the rail, fixed.
    out = np.concatenate([img, np.ones((h, w, 1))], axis=2)
    s = from_array(out)
    ctx = cairo.Context(s)
    for bx in (0, w - 14):
        ctx.rectangle(bx, 0, 14, h)
        g = cairo.LinearGradient(bx, 0, bx + 14, 0)
        g.add_color_stop_rgb(0, 0.20, 0.205, 0.215)
        g.add_color_stop_rgb(0.5, 0.36, 0.365, 0.38)
        g.add_color_stop_rgb(1, 0.16, 0.165, 0.175)
        ctx.set_source(g)
        ctx.fill()
        screw(ctx, bx + 7, 12, 3.6, 0.4)
        screw(ctx, bx + 7, h - 12, 3.6, 1.4)
        # Bearing boss round the shaft.
        ctx.arc(bx + 7, cy, 7, 0, 2 * math.pi)
        ctx.set_source_rgb(0.08, 0.08, 0.085)
        ctx.fill()
        ctx.arc(bx + 7, cy, 4, 0, 2 * math.pi)
        ctx.set_source_rgb(0.55, 0.56, 0.58)
        ctx.fill()
    # Shade at the top and bottom edges where the rail overhangs the bay.
    ctx.rectangle(0, 0, w, 8)
    ctx.set_source(vgrad(0, 8, ((0, (0, 0, 0, 0.55)), (1, (0, 0, 0, 0)))))
    ctx.fill()
    ctx.rectangle(0, h - 6, w, 6)
    ctx.set_source(vgrad(h - 6, h, ((0, (0, 0, 0, 0)), (1, (0, 0, 0, 0.5)))))
    ctx.fill()
    return to_array(s)


# ---------------------------------------------------------------- logo and knob


def draw_logo():
    s, ctx = surface(*LOGO[2:])
    w, h = LOGO[2], LOGO[3]
    ctx.select_font_face(SANS, cairo.FONT_SLANT_OBLIQUE, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(50)
    ctx.new_path()
    text_path(ctx, "Kesmo", w / 2 - 2, 58, spacing=-1.0, align="center")
    letters = ctx.copy_path()
    # Drop shadow.
    ctx.save()
    ctx.translate(1.5, 3)
    ctx.append_path(letters)
    ctx.set_source_rgba(0, 0, 0, 0.6)
    ctx.fill()
    ctx.restore()
    # Dark outline, then the chrome: sky above the horizon, ground below.
    ctx.new_path()
    ctx.append_path(letters)
    ctx.set_line_width(3)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgb(0.05, 0.05, 0.06)
    ctx.stroke_preserve()
    ctx.set_source(vgrad(20, 60, ((0, (0.98, 0.99, 1.0)), (0.42, (0.62, 0.66, 0.72)), (0.5, (0.22, 0.24, 0.27)),
                                  (0.62, (0.45, 0.47, 0.5)), (1, (0.93, 0.94, 0.95)))))
    ctx.fill()
    ctx.new_path()
    ctx.append_path(letters)
    ctx.set_line_width(0.8)
    ctx.set_source(vgrad(20, 60, ((0, (1, 1, 1, 0.9)), (0.5, (1, 1, 1, 0.1)), (1, (1, 1, 1, 0.6)))))
    ctx.stroke()
    # An orange underline ties the logo to the lit keys.
    ctx.rectangle(42, 66, 122, 2)
    ctx.set_source_rgba(*ORANGE, 0.9)
    ctx.fill()
    return to_array(s)


def draw_knob():
    s, ctx = surface(78, 55)
    rounded(ctx, 1, 2, 76, 51, 7)
    body = ctx.copy_path()
    ctx.set_source(vgrad(2, 53, ((0, (0.97, 0.97, 0.98)), (0.45, (0.70, 0.71, 0.73)), (0.5, (0.36, 0.37, 0.39)),
                                 (0.55, (0.55, 0.56, 0.58)), (1, (0.85, 0.86, 0.87)))))
    ctx.fill()
    # Grip lines on both wings.
    for y in range(7, 50, 4):
        if abs(y - 27) < 4:
            continue
        for x0, x1 in ((5, 28), (50, 73)):
            ctx.rectangle(x0, y, x1 - x0, 1)
            ctx.set_source_rgba(0, 0, 0, 0.35)
            ctx.fill()
            ctx.rectangle(x0, y + 1, x1 - x0, 1)
            ctx.set_source_rgba(1, 1, 1, 0.45)
            ctx.fill()
    # The centre well, concave: shaded at the top, lit at the bottom.
    rounded(ctx, 30, 5, 18, 45, 5)
    ctx.set_source(vgrad(5, 50, ((0, (0.30, 0.31, 0.33)), (0.5, (0.62, 0.63, 0.65)), (1, (0.94, 0.94, 0.95)))))
    ctx.fill()
    rounded(ctx, 30.5, 5.5, 17, 44, 5)
    ctx.set_line_width(1)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.stroke()
    # Indicator line across the whole cap.
    ctx.rectangle(2, 26, 74, 3)
    ctx.set_source_rgb(0.08, 0.08, 0.09)
    ctx.fill()
    ctx.rectangle(2, 27, 74, 1)
    ctx.set_source_rgb(1.0, 0.6, 0.2)
    ctx.fill()
    # Rim: light along the top edge, dark along the bottom.
    ctx.new_path()
    ctx.append_path(body)
    ctx.set_line_width(1.5)
    ctx.set_source(vgrad(2, 53, ((0, (1, 1, 1, 0.9)), (0.5, (0.2, 0.2, 0.2, 0.6)), (1, (0, 0, 0, 0.8)))))
    ctx.stroke()
    return to_array(s)


def draw_knob_shadow(bottom):
    a = np.zeros((55, 78, 4))
    rows = np.arange(12)
    fade = ((12 - rows) / 12.0) ** 1.5
    cols = np.arange(16)
    across = 0.35 + 0.65 * np.sin(math.pi * (cols + 1) / 17)
    alpha = np.round(156 * fade[:, None] * across[None, :]) / 255.0
    if bottom:
        a[36:48, 31:47, 3] = alpha[::-1]
    else:
        a[6:18, 31:47, 3] = alpha
    return a


# ---------------------------------------------------------------- keys


def bolt(ctx, cx, cy, scale):
    pts = ((2, -11), (-6, 1), (-0.5, 1), (-3, 11), (6, -2), (0.5, -2), (3, -11))
    ctx.move_to(cx + pts[0][0] * scale, cy + pts[0][1] * scale)
    for px, py in pts[1:]:
        ctx.line_to(cx + px * scale, cy + py * scale)
    ctx.close_path()


def glow(ctx, path, colour, width, alpha):
    for i in range(4, 0, -1):
        ctx.new_path()
        ctx.append_path(path)
        ctx.set_line_width(width * i)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_source_rgba(*colour, alpha / i)
        ctx.stroke()


def key_body(ctx, x, y, w, h, r, lit, colour, off=(0.36, 0.37, 0.39)):
    rounded(ctx, x, y + 1.5, w, h, r)
    ctx.set_source_rgba(0, 0, 0, 0.55)
    ctx.fill()
    rounded(ctx, x, y, w, h, r)
    if lit:
        top, bottom = mix(colour, (1, 1, 1), 0.35), mix(colour, (0, 0, 0), 0.3)
    else:
        top, bottom = mix(off, (1, 1, 1), 0.25), mix(off, (0, 0, 0), 0.35)
    ctx.set_source(vgrad(y, y + h, ((0, top), (1, bottom))))
    ctx.fill()
    rounded(ctx, x + 0.5, y + 0.5, w - 1, h - 1, r)
    ctx.set_line_width(1)
    ctx.set_source(vgrad(y, y + h, ((0, (1, 1, 1, 0.55)), (0.5, (1, 1, 1, 0.05)), (1, (0, 0, 0, 0.5)))))
    ctx.stroke()
    # Top face, slightly domed.
    rounded(ctx, x + 3, y + 3, w - 6, h - 7, max(r - 2, 1))
    face = mix(colour, (1, 1, 1), 0.15) if lit else off
    ctx.set_source(vgrad(y + 3, y + h - 4, ((0, mix(face, (1, 1, 1), 0.18)), (1, mix(face, (0, 0, 0), 0.12)))))
    ctx.fill()


def strip(frame_w, frame_h, draw):
    s, ctx = surface(frame_w, frame_h * 2)
    for lit in (False, True):
        ctx.save()
        ctx.translate(0, frame_h if lit else 0)
        ctx.rectangle(0, 0, frame_w, frame_h)
        ctx.clip()
        draw(ctx, lit)
        ctx.restore()
    return to_array(s)


def draw_enable_strip():
    def draw(ctx, lit):
        key_body(ctx, 2, 2, 40, 39, 6, lit, ORANGE)
        bolt(ctx, 22, 21, 1.15)
        path = ctx.copy_path()
        if lit:
            glow(ctx, path, (1, 0.95, 0.6), 1.5, 0.35)
            ctx.new_path()
            ctx.append_path(path)
            ctx.set_source_rgb(1, 0.98, 0.85)
        else:
            ctx.set_source_rgb(0.2, 0.2, 0.22)
        ctx.fill()

    return strip(44, 44, draw)


def word_on(ctx, cx, baseline, size, lit, lit_colour, off_colour):
    font(ctx, size)
    ctx.new_path()
    text_path(ctx, "ON", cx, baseline, 1.0, "center")
    path = ctx.copy_path()
    if lit:
        glow(ctx, path, lit_colour, 1.2, 0.35)
        ctx.new_path()
        ctx.append_path(path)
        ctx.set_source_rgb(1, 1, 0.96)
    else:
        ctx.set_source_rgb(*off_colour)
    ctx.fill()


def draw_section_strip():
    def draw(ctx, lit):
        key_body(ctx, 3, 4, 54, 39, 5, lit, ORANGE)
        word_on(ctx, 30, 30, 15, lit, (1, 0.9, 0.5), (0.2, 0.2, 0.22))

    return strip(60, 48, draw)


def draw_delay_link_strip():
    def draw(ctx, lit):
        key_body(ctx, 2, 2, 36, 34, 5, lit, VIOLET, off=(0.17, 0.17, 0.19))
        word_on(ctx, 20, 24, 12, lit, (0.9, 0.8, 1.0), (0.42, 0.42, 0.46))

    return strip(40, 39, draw)


def note(ctx, cx, cy, flags, dotted):
    """A note head with stem and flags, drawn as one filled shape."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.save()
    ctx.rotate(-0.45)
    ctx.scale(5.2, 3.7)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.fill()
    ctx.rectangle(3.5, -22, 1.9, 21)
    ctx.fill()
    for i in range(flags):
        y = -22 + i * 6.5
        ctx.move_to(5.3, y)
        ctx.curve_to(5.6, y + 4, 12.5, y + 5, 11, y + 13)
        ctx.curve_to(11.2, y + 8.5, 8, y + 6.6, 5.3, y + 5.6)
        ctx.close_path()
        ctx.fill()
    if dotted:
        ctx.arc(9.5, 1, 1.9, 0, 2 * math.pi)
        ctx.fill()
    ctx.restore()


def green_key_strip(background, position, draw_symbol, frame=(48, 40)):
    """A key printed on the delay panel: the panel itself shows round it."""
    fw, fh = frame
    x, y = position
    patch = background[y:y + fh, x:x + fw]

    def draw(ctx, lit):
        ctx.set_source_surface(from_array(patch), 0, 0)
        ctx.paint()
        rounded(ctx, 3, 3, fw - 6, fh - 6, 6)
        ctx.set_source(vgrad(3, fh - 3, ((0, (1, 1, 1, 0.10)), (1, (0, 0, 0, 0.12)))) if not lit else vgrad(3, fh - 3, ((0, (0, 0, 0, 0.3)), (1, (0, 0, 0, 0.15)))))
        ctx.fill()
        rounded(ctx, 3.5, 3.5, fw - 7, fh - 7, 6)
        ctx.set_line_width(1)
        ctx.set_source(vgrad(3, fh - 3, ((0, (1, 1, 1, 0.3)), (1, (0, 0, 0, 0.45)))) if not lit else vgrad(3, fh - 3, ((0, (0, 0, 0, 0.5)), (1, (1, 1, 1, 0.3)))))
        ctx.stroke()
        if lit:
            rounded(ctx, 4, 4, fw - 8, fh - 8, 5)
            g = cairo.RadialGradient(fw / 2, fh / 2, 2, fw / 2, fh / 2, fw / 1.8)
            g.add_color_stop_rgba(0, 0.75, 1.0, 0.8, 0.35)
            g.add_color_stop_rgba(1, 0.75, 1.0, 0.8, 0.0)
            ctx.set_source(g)
            ctx.fill()
        ctx.new_path()
        ctx.push_group()
        ctx.set_source_rgb(1, 1, 1)
        draw_symbol(ctx, fw, fh)
        symbol = ctx.pop_group()
        if lit:
            blurred = box_blur(box_blur(to_array(pattern_surface(symbol, fw, fh)), 2, 0), 2, 1)
            ctx.set_source_surface(from_array(blurred * np.array([0.7, 1.0, 0.75, 1.0]) * 0.9), 0, 0)
            ctx.paint()
            ctx.set_source_rgb(1, 1, 1)
            ctx.mask(symbol)
        else:
            ctx.save()
            ctx.translate(0, 1)
            ctx.set_source_rgba(1, 1, 1, 0.16)
            ctx.mask(symbol)
            ctx.restore()
            ctx.set_source_rgba(0.02, 0.08, 0.04, 0.9)
            ctx.mask(symbol)

    return strip(fw, fh, draw)


def pattern_surface(pattern, w, h):
    s, ctx = surface(w, h)
    ctx.set_source(pattern)
    ctx.paint()
    return s


def symbol_text(text, size, dy=0.0):
    def draw(ctx, fw, fh):
        font(ctx, size)
        ext = ctx.text_extents(text)
        ctx.move_to(fw / 2 - ext.x_bearing - ext.width / 2, fh / 2 - ext.y_bearing - ext.height / 2 + dy)
        ctx.text_path(text)
        ctx.fill()

    return draw


def symbol_link(ctx, fw, fh):
    ctx.save()
    ctx.translate(fw / 2, fh / 2)
    ctx.rotate(-math.pi / 4)
    ctx.set_line_width(3.2)
    for dx in (-6, 6):
        rounded(ctx, dx - 8, -4.5, 16, 9, 4.5)
        ctx.stroke()
    ctx.restore()


def symbol_note(flags, dotted):
    def draw(ctx, fw, fh):
        note(ctx, fw / 2 - 4, fh / 2 + 9, flags, dotted)

    return draw


def draw_rev_strip(background):
    x, y, w, h = REV_KEY
    patch = background[y:y + h, x:x + w]

    def draw(ctx, lit):
        ctx.set_source_surface(from_array(patch), 0, 0)
        ctx.paint()
        key_body(ctx, 3, 3, 44, 37, 6, lit, (1.0, 0.42, 0.25), off=(0.15, 0.16, 0.17))
        font(ctx, 14)
        ctx.new_path()
        text_path(ctx, "REV", 25, 27, 0.5, "center")
        path = ctx.copy_path()
        if lit:
            glow(ctx, path, (1, 0.85, 0.6), 1.2, 0.3)
            ctx.new_path()
            ctx.append_path(path)
            ctx.set_source_rgb(1, 0.98, 0.92)
        else:
            ctx.set_source_rgb(0.45, 0.46, 0.48)
        ctx.fill()

    return strip(w, h, draw)


# ---------------------------------------------------------------- output


def transparent(w, h):
    return np.zeros((h, w, 4))


def composite(dst, src, x, y):
    h, w = src.shape[:2]
    region = dst[y:y + h, x:x + w]
    region[:] = src + region * (1 - src[..., 3:4])


def preview(pictures, path, lit=True, knob_values=(0.7, 0.5, 0.3)):
    face = pictures["backgroundImage"].copy()
    composite(face, pictures["rollerFrame1Image"], ROLLER[0], ROLLER[1])

    def frame(name, x, y, on):
        p = pictures[name]
        fh = p.shape[0] // 2
        composite(face, p[fh:] if on else p[:fh], x, y)

    frame("enableButtonStrip", 22, 18, lit)
    for x, y in SECTION_PLATES:
        frame("sectionEnableButtonStrip", x, y, lit)
    for (x, y), on in zip(FILTER_LINKS, (lit, not lit)):
        frame("delayLinkButtonStrip", x, y, on)
    frame("revButtonStrip", REV_KEY[0], REV_KEY[1], lit)
    frame("halfButtonStrip", *HALF_KEY, lit)
    frame("doubleButtonStrip", *DOUBLE_KEY, not lit)
    frame("linkButtonStrip", *LINK_KEY, lit)
    for i, x in enumerate(NOTE_COLUMNS):
        frame("noteL%dButtonStrip" % (i + 1), x, NOTE_ROWS[0], i == 2)
        frame("noteR%dButtonStrip" % (i + 1), x, NOTE_ROWS[1], i == 3)
    for x, v in zip(SLIDERS, knob_values):
        top = int(210 * (1 - v) + 10) + SLIDER_TOP
        composite(face, pictures["knobImage"], x, top)
        composite(face, pictures["knobShadowTopImage"], x, top)
        composite(face, pictures["knobShadowBottomImage"], x, top)
    composite(face, pictures["logoImage"], LOGO[0], LOGO[1])
    save_preview(face, path)


def save_preview(a, path):
    rgb = np.round(np.clip(a[..., :3], 0, 1) * 255).astype(np.uint8)
    Image.fromarray(rgb, "RGB").save(path)


def main():
    for f in FONT_FILES:
        if not os.path.exists(f):
            sys.exit("missing font " + f + " (Debian package fonts-dejavu-core)")

    background = draw_background()
    pictures = {
        "backgroundImage": (background, "RGB"),
        "logoImage": (draw_logo(), "RGBA"),
        "rollerFrame1Image": (draw_roller(0.0, False), "RGB"),
        "rollerFrame2Image": (draw_roller(math.pi / 6, False), "RGB"),
        "rollerBlurFrame1Image": (draw_roller(0.0, True), "RGB"),
        "rollerBlurFrame2Image": (draw_roller(math.pi / 6, True), "RGB"),
        "knobImage": (draw_knob(), "RGBA"),
        "knobShadowTopImage": (draw_knob_shadow(False), "RGBA"),
        "knobShadowBottomImage": (draw_knob_shadow(True), "RGBA"),
        "enableButtonStrip": (draw_enable_strip(), "RGBA"),
        "sectionEnableButtonStrip": (draw_section_strip(), "RGBA"),
        "delayLinkButtonStrip": (draw_delay_link_strip(), "RGBA"),
        "revButtonStrip": (draw_rev_strip(background), "RGB"),
        "halfButtonStrip": (green_key_strip(background, HALF_KEY, symbol_text("\u00bd", 24)), "RGB"),
        "doubleButtonStrip": (green_key_strip(background, DOUBLE_KEY, symbol_text("\u00d72", 17)), "RGB"),
        "linkButtonStrip": (green_key_strip(background, LINK_KEY, symbol_link), "RGB"),
        "stop1_8HitImage": (transparent(140, 83), "RGBA"),
        "stop1_4HitImage": (transparent(142, 83), "RGBA"),
        "stop1_2HitImage": (transparent(123, 83), "RGBA"),
        "distortionModeHitImage": (transparent(510, 69), "RGBA"),
    }
    notes = ((2, False), (1, False), (1, True), (0, False))
    for row, y in zip("LR", NOTE_ROWS):
        for i, (x, (flags, dotted)) in enumerate(zip(NOTE_COLUMNS, notes)):
            pictures["note%s%dButtonStrip" % (row, i + 1)] = (green_key_strip(background, (x, y), symbol_note(flags, dotted)), "RGB")

    for name, (a, mode) in sorted(pictures.items()):
        save(a, name, mode)

    if "--preview" in sys.argv:
        preview({k: v[0] for k, v in pictures.items()}, sys.argv[sys.argv.index("--preview") + 1])


if __name__ == "__main__":
    main()
