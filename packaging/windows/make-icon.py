#!/usr/bin/env python3
"""Draws the Windows icon tumbra.ico from packaging/tumbra.svg.

The picture is made of rectangles (rounded, filled with a colour or a vertical gradient, with
an optional stroke and opacity) and paths of straight lines (M, h, v, z); the script draws
exactly those and stops on anything else, so that the icon never silently differs from the
picture. Each size is drawn with 4 x 4 samples a pixel. Sizes up to 64 are stored as 32-bit
bitmaps, 256 as PNG, as Windows expects them.

    python3 packaging/windows/make-icon.py packaging/tumbra.svg packaging/windows/tumbra.ico
"""

import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

NS = "{http://www.w3.org/2000/svg}"
SIZES = (16, 24, 32, 48, 64, 256)
SAMPLES = 4


def colour(text):
    match = re.fullmatch(r"#([0-9a-fA-F]{6})", text)
    if not match:
        sys.exit(f"make-icon: colour {text!r} is not #rrggbb")
    value = int(match.group(1), 16)
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255)


def gradients(root):
    found = {}
    for gradient in root.iter(NS + "linearGradient"):
        if (gradient.get("x1"), gradient.get("x2"), gradient.get("y1"), gradient.get("y2")) != (
            "0", "0", "0", "1"):
            sys.exit("make-icon: only vertical gradients are drawn")
        stops = [(float(stop.get("offset")), colour(stop.get("stop-color")))
                 for stop in gradient.iter(NS + "stop")]
        found[gradient.get("id")] = stops
    return found


def paint_of(text, known):
    """A function of (y within the shape, 0 to 1) giving the colour."""
    match = re.fullmatch(r"url\(#(.+)\)", text)
    if match:
        stops = known[match.group(1)]

        def along(t):
            for (o0, c0), (o1, c1) in zip(stops, stops[1:]):
                if t <= o1:
                    f = 0.0 if o1 == o0 else max(0.0, (t - o0) / (o1 - o0))
                    return tuple(a + (b - a) * f for a, b in zip(c0, c1))
            return stops[-1][1]

        return along
    fixed = colour(text)
    return lambda t: fixed


def rounded(x, y, w, h, r):
    """Tests whether a point lies in the rectangle with corners of radius r."""

    def inside(px, py):
        if px < x or px > x + w or py < y or py > y + h:
            return False
        cx = min(max(px, x + r), x + w - r)
        cy = min(max(py, y + r), y + h - r)
        return (px - cx) ** 2 + (py - cy) ** 2 <= r * r

    return inside


def polygon(points):
    def inside(px, py):
        hit = False
        for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
            if (y0 > py) != (y1 > py) and px < x0 + (py - y0) * (x1 - x0) / (y1 - y0):
                hit = not hit
        return hit

    return inside


def path_points(d):
    points, x, y = [], 0.0, 0.0
    tokens = re.findall(r"[MmHhVvZz]|-?[0-9.]+", d)
    i = 0
    while i < len(tokens):
        op = tokens[i]
        if op in "Zz":
            i += 1
            continue
        value = float(tokens[i + 1])
        if op == "M":
            x, y = value, float(tokens[i + 2])
            i += 3
        elif op in "Hh":
            x = value if op == "H" else x + value
            i += 2
        elif op in "Vv":
            y = value if op == "V" else y + value
            i += 2
        else:
            sys.exit(f"make-icon: path command {op!r} is not drawn")
        points.append((x, y))
    return points


def shapes(root):
    """(inside-test, paint, top, height, opacity) in painting order."""
    known = gradients(root)
    found = []
    for element in root:
        tag = element.tag.replace(NS, "")
        if tag == "defs":
            continue
        opacity = float(element.get("opacity", "1"))
        if tag == "rect":
            x, y, w, h = (float(element.get(k)) for k in ("x", "y", "width", "height"))
            r = float(element.get("rx", "0"))
            found.append((rounded(x, y, w, h, r), paint_of(element.get("fill"), known), y, h,
                          opacity))
            if element.get("stroke"):
                half = float(element.get("stroke-width", "1")) / 2
                outer = rounded(x - half, y - half, w + 2 * half, h + 2 * half, r + half)
                inner = rounded(x + half, y + half, w - 2 * half, h - 2 * half, max(0.0, r - half))
                found.append((lambda px, py, o=outer, i=inner: o(px, py) and not i(px, py),
                              paint_of(element.get("stroke"), known), y, h, opacity))
        elif tag == "path":
            points = path_points(element.get("d"))
            top = min(p[1] for p in points)
            height = max(p[1] for p in points) - top
            found.append((polygon(points), paint_of(element.get("fill"), known), top, height,
                          opacity))
        else:
            sys.exit(f"make-icon: element {tag!r} is not drawn")
    return found


def draw(view, found, size):
    """Rows top first, each pixel (red, green, blue, alpha)."""
    scale = view / size
    rows = []
    for row in range(size):
        pixels = []
        for column in range(size):
            total = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    px = (column + (sx + 0.5) / SAMPLES) * scale
                    py = (row + (sy + 0.5) / SAMPLES) * scale
                    r = g = b = a = 0.0
                    for inside, paint, top, height, opacity in found:
                        if inside(px, py):
                            cr, cg, cb = paint((py - top) / height if height else 0.0)
                            r = cr * opacity + r * (1 - opacity)
                            g = cg * opacity + g * (1 - opacity)
                            b = cb * opacity + b * (1 - opacity)
                            a = opacity + a * (1 - opacity)
                    total[0] += r
                    total[1] += g
                    total[2] += b
                    total[3] += a
            n = SAMPLES * SAMPLES
            alpha = total[3] / n
            if alpha == 0:
                pixels.append((0, 0, 0, 0))
            else:
                pixels.append(tuple(round(c / n / alpha) for c in total[:3]) +
                              (round(alpha * 255),))
        rows.append(pixels)
    return rows


def bitmap(rows):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(struct.pack("BBBB", b, g, r, a) for row in reversed(rows)
                      for r, g, b, a in row)
    mask_row = ((size + 31) // 32) * 4
    return header + pixels + bytes(mask_row * size)


def png(rows):
    size = len(rows)
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make-icon.py PICTURE.svg OUTPUT.ico")
    root = ET.parse(sys.argv[1]).getroot()
    view = float(root.get("viewBox").split()[2])
    found = shapes(root)
    images = []
    for size in SIZES:
        rows = draw(view, found, size)
        images.append((size, png(rows) if size >= 256 else bitmap(rows)))
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for size, data in images:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data),
                                 offset)
        offset += len(data)
    with open(sys.argv[2], "wb") as output:
        output.write(directory + b"".join(data for size, data in images))


if __name__ == "__main__":
    main()
