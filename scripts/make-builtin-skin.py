#!/usr/bin/env python3
"""Draws the skin images of redoz3uduruv and writes them as 24-bit BMP files.

Writes the built-in skin (resources/skin/builtin/main.bmp 280x120, list.bmp 280x140:
black with one-pixel outlines in 30,225,30, the buttons and switches at the default
rectangles of the skin layout) and the second shipped skin "yozora" (its own sizes,
colours, skin.ini and icon.ico). Standard library only; run from anywhere:

    python3 scripts/make-builtin-skin.py
"""

import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# 3x5 capitals for the switch labels, one string of 15 bits per letter (rows top down).
FONT = {
    "A": "010101111101101", "E": "111100110100111", "F": "111100110100100",
    "H": "101101111101101", "L": "100100100100111", "P": "110101110100100",
    "R": "110101110101101", "S": "011100010001110", "T": "111010010010010",
    "U": "101101101101111",
}


class Canvas:
    def __init__(self, width, height, background):
        self.w, self.h = width, height
        self.px = [[background] * width for _ in range(height)]

    def set(self, x, y, color):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = color

    def hline(self, x0, x1, y, color):
        for x in range(min(x0, x1), max(x0, x1) + 1):
            self.set(x, y, color)

    def vline(self, x, y0, y1, color):
        for y in range(min(y0, y1), max(y0, y1) + 1):
            self.set(x, y, color)

    def rect(self, l, t, r, b, color):
        """One-pixel outline; all four coordinates inclusive."""
        self.hline(l, r, t, color)
        self.hline(l, r, b, color)
        self.vline(l, t, b, color)
        self.vline(r, t, b, color)

    def fill(self, l, t, r, b, color):
        for y in range(t, b + 1):
            self.hline(l, r, y, color)

    def line(self, x0, y0, x1, y1, color):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, color)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def triangle_right(self, cx, cy, size, color):
        """Filled triangle pointing right, centred on (cx, cy)."""
        half = size // 2
        for i in range(size):
            self.vline(cx - half + i, cy - half + i // 2, cy + half - i // 2, color)

    def triangle_left(self, cx, cy, size, color):
        half = size // 2
        for i in range(size):
            self.vline(cx + half - i, cy - half + i // 2, cy + half - i // 2, color)

    def triangle_up(self, cx, cy, size, color):
        half = size // 2
        for i in range(size):
            self.hline(cx - half + i // 2, cx + half - i // 2, cy + half - i, color)

    def triangle_down(self, cx, cy, size, color):
        half = size // 2
        for i in range(size):
            self.hline(cx - half + i // 2, cx + half - i // 2, cy - half + i, color)

    def text(self, x, y, label, color, scale=1):
        for ch in label:
            bits = FONT[ch]
            for row in range(5):
                for col in range(3):
                    if bits[row * 3 + col] == "1":
                        self.fill(x + col * scale, y + row * scale,
                                  x + col * scale + scale - 1, y + row * scale + scale - 1, color)
            x += 4 * scale

    def save_bmp(self, path):
        row_bytes = (self.w * 3 + 3) // 4 * 4
        image_size = row_bytes * self.h
        header = b"BM" + struct.pack("<IHHI", 54 + image_size, 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, image_size, 2835, 2835, 0, 0)
        rows = []
        for y in range(self.h - 1, -1, -1):  # BMP rows run bottom-up
            row = b"".join(bytes((b, g, r)) for (r, g, b) in self.px[y])
            rows.append(row + b"\0" * (row_bytes - len(row)))
        with open(path, "wb") as f:
            f.write(header + info + b"".join(rows))


def centre(r):
    return (r[0] + r[2]) // 2, (r[1] + r[3]) // 2


def label_in(c, r, label, color):
    width = len(label) * 4 - 1
    c.text(r[0] + (r[2] - r[0] + 1 - width) // 2, r[1] + (r[3] - r[1] + 1 - 5) // 2, label, color)


def draw_main(lay, bg, fg):
    c = Canvas(lay["width"], lay["height"], bg)
    c.rect(0, 0, lay["width"] - 1, lay["height"] - 1, fg)
    sl, st, sr, sb = lay["seekbar"]
    c.rect(sl - 1, st - 1, sr + 1, sb + 1, fg)  # the fill runs inside the frame
    for key in ("back", "play", "pause", "stop", "next", "open"):
        c.rect(*lay[key], fg)
    size = min(lay["play"][2] - lay["play"][0], lay["play"][3] - lay["play"][1]) // 2
    size -= size % 2 == 0
    x, y = centre(lay["play"])
    c.triangle_right(x + 1, y, size, fg)
    x, y = centre(lay["back"])
    c.triangle_left(x + 1, y, size, fg)
    c.fill(x - size // 2 - 2, y - size // 2, x - size // 2 - 1, y + size // 2, fg)
    x, y = centre(lay["next"])
    c.triangle_right(x - 1, y, size, fg)
    c.fill(x + size // 2 + 1, y - size // 2, x + size // 2 + 2, y + size // 2, fg)
    x, y = centre(lay["pause"])
    c.fill(x - size // 2, y - size // 2, x - 2, y + size // 2, fg)
    c.fill(x + 2, y - size // 2, x + size // 2, y + size // 2, fg)
    x, y = centre(lay["stop"])
    c.fill(x - size // 2, y - size // 2, x + size // 2, y + size // 2, fg)
    # Folder: a tab on top of a box.
    x, y = centre(lay["open"])
    h = size // 2
    c.rect(x - size // 2 - 1, y - h + 2, x + size // 2 + 1, y + h + 1, fg)
    c.hline(x - size // 2 - 1, x - 1, y - h, fg)
    c.vline(x - size // 2 - 1, y - h, y - h + 2, fg)
    c.line(x - 1, y - h, x + 1, y - h + 2, fg)
    c.rect(*lay["shuffle"], fg)
    label_in(c, lay["shuffle"], "SHUFFLE", fg)
    c.rect(*lay["repeat"], fg)
    label_in(c, lay["repeat"], "REPEAT", fg)
    l, t, r, b = lay["close"]
    c.rect(l, t, r, b, fg)
    c.line(l + 2, t + 2, r - 2, b - 2, fg)
    c.line(l + 2, b - 2, r - 2, t + 2, fg)
    return c


def draw_list(lay, bg, fg):
    c = Canvas(lay["width"], lay["height"], bg)
    c.rect(0, 0, lay["width"] - 1, lay["height"] - 1, fg)
    l, t, r, b = lay["list"]
    c.rect(l - 1, t - 1, r + 1, b + 1, fg)
    for key in ("scrollup", "scrolldown", "scrollbar"):
        c.rect(*lay[key], fg)
    x, y = centre(lay["scrollup"])
    c.triangle_up(x, y, 7, fg)
    x, y = centre(lay["scrolldown"])
    c.triangle_down(x, y, 7, fg)
    return c


BUILTIN_MAIN = {
    "width": 280, "height": 120,
    "play": (46, 85, 71, 110), "stop": (118, 85, 143, 110), "pause": (82, 85, 107, 110),
    "back": (10, 85, 35, 110), "next": (154, 85, 179, 110), "open": (190, 85, 215, 110),
    "shuffle": (226, 85, 262, 95), "repeat": (226, 100, 262, 110),
    "seekbar": (11, 59, 268, 76), "close": (265, 3, 276, 14),
}
BUILTIN_LIST = {
    "width": 280, "height": 140, "list": (11, 21, 253, 119),
    "scrollbar": (255, 37, 269, 103), "scrollup": (255, 21, 269, 35),
    "scrolldown": (255, 105, 269, 119),
}

# "yozora": a wider, lower main window with the buttons on one row and a taller list.
YOZORA_MAIN = {
    "width": 320, "height": 96,
    "back": (12, 66, 35, 85), "play": (42, 66, 65, 85), "pause": (72, 66, 95, 85),
    "stop": (102, 66, 125, 85), "next": (132, 66, 155, 85), "open": (162, 66, 185, 85),
    "shuffle": (200, 66, 240, 76), "repeat": (200, 78, 240, 88),
    "seekbar": (12, 52, 307, 59), "close": (302, 4, 313, 15),
}
YOZORA_LIST = {
    "width": 320, "height": 200, "list": (10, 10, 290, 177),
    "scrollbar": (294, 26, 309, 161), "scrollup": (294, 10, 309, 24),
    "scrolldown": (294, 163, 309, 177),
}
YOZORA_EXTRA = {
    "mainwindow": {
        "infoleft": 12, "infotop": 14, "inforight": 296, "musicinfoleft": 12,
        "musicinfotop": 32, "musicinforight": 307, "infofontsize": 13, "musicinfofontsize": 13,
        "textcolor": (255, 204, 96), "seekbarcolor": (110, 160, 255),
    },
    "listwindow": {
        "listselectcolor": (40, 56, 120), "listtextcolor": (200, 215, 255),
        "playtextcolor": (255, 204, 96), "movebarcolor": (255, 204, 96),
        "scrollbarcolor": (110, 160, 255), "totalinfoleft": 180, "totalinfotop": 183,
        "listfontsize": 12, "totalfontsize": 11,
    },
}


def write_skin_ini(path, main, lst, extra):
    lines = []
    for section, lay in (("mainwindow", main), ("listwindow", lst)):
        lines.append("[%s]" % section)
        for key, value in list(lay.items()) + list(extra[section].items()):
            if isinstance(value, tuple) and len(value) == 4:
                names = ("left", "top", "right", "dpwnbottom" if key == "scrolldown" else "bottom")
                for name, v in zip(names, value):
                    lines.append("%s%s=%d" % (key if name != "dpwnbottom" else "scroll", name, v))
            elif isinstance(value, tuple):
                for name, v in zip("RGB", value):
                    lines.append("%s%s=%d" % (key, name, v))
            else:
                lines.append("%s=%d" % (key, value))
        lines.append("")
    with open(path, "w", newline="\r\n") as f:
        f.write("\n".join(lines))


def write_icon(path, bg, fg, accent):
    """A 32x32 ICO with one 32-bit image: a note on a rounded tile."""
    n = 32
    c = Canvas(n, n, None)
    c.fill(2, 2, 29, 29, bg)
    c.rect(2, 2, 29, 29, fg)
    c.fill(18, 7, 19, 22, accent)         # stem
    c.fill(18, 7, 24, 8, accent)          # flag
    c.fill(13, 20, 18, 24, accent)        # head
    xor = b""
    for y in range(n - 1, -1, -1):
        for x in range(n):
            p = c.px[y][x]
            xor += bytes((0, 0, 0, 0)) if p is None else bytes((p[2], p[1], p[0], 255))
    mask = b"\0" * (4 * n)
    info = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + xor + mask
    header = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(image), 22)
    with open(path, "wb") as f:
        f.write(header + image)


def main():
    green, black = (30, 225, 30), (0, 0, 0)
    out = os.path.join(ROOT, "resources", "skin", "builtin")
    os.makedirs(out, exist_ok=True)
    draw_main(BUILTIN_MAIN, black, green).save_bmp(os.path.join(out, "main.bmp"))
    draw_list(BUILTIN_LIST, black, green).save_bmp(os.path.join(out, "list.bmp"))

    navy, sky, amber = (10, 16, 48), (110, 160, 255), (255, 204, 96)
    out = os.path.join(ROOT, "resources", "skin", "yozora")
    os.makedirs(out, exist_ok=True)
    draw_main(YOZORA_MAIN, navy, sky).save_bmp(os.path.join(out, "main.bmp"))
    draw_list(YOZORA_LIST, navy, sky).save_bmp(os.path.join(out, "list.bmp"))
    write_skin_ini(os.path.join(out, "skin.ini"), YOZORA_MAIN, YOZORA_LIST, YOZORA_EXTRA)
    write_icon(os.path.join(out, "icon.ico"), navy, sky, amber)


if __name__ == "__main__":
    main()
