#!/usr/bin/env python3
"""Turns the files of a built content library into seeds for the fuzz targets.

Usage: gather_seeds.py LIBRARY_DIR OUT_DIR [TARGET=MAX_LEN...]

Writes OUT_DIR/<target>/lib-<name> for each target. The shipped files are far larger than
what a fuzzer mutates well, so each is cut down to a whole, smaller file of its kind:
  slif             terrain cut to a few rows and columns, then tracks dropped until it fits
  xml              track plans, configuration and model files, cut to the length limit
  trackconfig      Config/TrackMngr.xml
  scenery          Config/SceneryMngr.xml behind the fuzz body's 16-byte terrain header
                   (no terrain, and a small terrain taken from a track plan)
  trains           Config/TrainCarMngr.xml as shipped, and with its track numbers moved onto
                   the fuzz body's small network so the trains are placed and run
  polygongeometry  Trains/*.xml and layout models, polygons and vertices dropped until it fits
  rawtexture       every texture cropped to a small one (and one cut short)
  sound            every WAV file with its samples cut, its sizes written to match
Each TARGET=MAX_LEN sets a length limit in bytes; no seed is longer than its target's limit.
Standard library only; the output is the same for the same library.
"""
import hashlib
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

DECL = '<?xml version="1.0" encoding="UTF-8"?>\n'
DEFAULT_MAX = {
    "xml": 8192, "slif": 16384, "trackconfig": 4096, "scenery": 4096, "trains": 4096,
    "polygongeometry": 8192, "rawtexture": 4096, "sound": 4096, "design": 8192,
}


def slug(path, lib):
    rel = os.path.relpath(path, lib)
    s = re.sub(r"[^A-Za-z0-9]+", "-", rel).strip("-")
    return s[-80:]


def files(lib, pattern):
    rx = re.compile(pattern)
    found = []
    for root, _, names in os.walk(lib):
        for n in names:
            p = os.path.join(root, n)
            if rx.search(os.path.relpath(p, lib).replace(os.sep, "/")):
                found.append(p)
    return sorted(found)


def serialise(root):
    return (DECL + ET.tostring(root, encoding="unicode") + "\n").encode()


def halve_largest(root, tags):
    """Halves the longest run of children with one of the given tags; False when none left."""
    best, best_kids = None, []
    for el in root.iter():
        kids = [c for c in el if c.tag in tags]
        if len(kids) > 1 and len(kids) > len(best_kids):
            best, best_kids = el, kids
    if best is None:
        return False
    for c in best_kids[(len(best_kids) + 1) // 2:]:
        best.remove(c)
    return True


def shrink_tree(data, tags, limit, fixups=None):
    """The file with repeated elements halved until it fits, or None when it cannot be read."""
    try:
        root = ET.fromstring(data)
    except ET.ParseError:
        return None
    if fixups:
        fixups(root)
    out = serialise(root)
    while len(out) > limit and halve_largest(root, tags):
        if fixups:
            fixups(root)
        out = serialise(root)
    return out if len(out) <= limit else None


def slif_terrain(rows, cols):
    def fix(root):
        terrain = root.find("Terrain")
        if terrain is not None:
            row_els = terrain.findall("Row")
            for r in row_els[rows:]:
                terrain.remove(r)
            for r in terrain.findall("Row"):
                for p in r.findall("P")[cols:]:
                    r.remove(p)
            kept = terrain.findall("Row")
            width = min((len(r.findall("P")) for r in kept), default=0)
            for tag, value in (("RowCount", len(kept)), ("ColumnCount", width)):
                el = terrain.find(tag)
                if el is not None:
                    el.text = str(value)
        count = root.find("TrackCount")
        if count is not None:
            count.text = str(len(root.findall("Track")))
    return fix


def terrain_heights(slif_data, rows, cols):
    """Heights of the first rows x cols points of a track plan's terrain, as signed bytes."""
    try:
        root = ET.fromstring(slif_data)
    except ET.ParseError:
        return None
    out = []
    for r in root.findall("Terrain/Row")[:rows]:
        for p in r.findall("P")[:cols]:
            z = float(p.text.split(",")[2])
            out.append(max(-128, min(127, int(round(z / 37.5)))) & 0xFF)
    return bytes(out) if len(out) == rows * cols else None


def crop_texture(data, size, at_x, at_y):
    if len(data) < 4:
        return None
    w, h = struct.unpack("<hh", data[:4])
    if w <= 0 or h <= 0 or len(data) < 4 + w * h * 3:
        return None
    cw, ch = min(size, w), min(size, h)
    x0, y0 = min(at_x, w - cw), min(at_y, h - ch)
    rows = []
    for y in range(y0, y0 + ch):
        start = 4 + (y * w + x0) * 3
        rows.append(data[start:start + cw * 3])
    return struct.pack("<hh", cw, ch) + b"".join(rows)


def cut_wav(data, limit):
    """The WAV image with its data chunk cut so the whole file fits, sizes rewritten."""
    if len(data) < 12 or data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        return None
    at = 12
    while at + 8 <= len(data):
        cid = data[at:at + 4]
        body = struct.unpack("<I", data[at + 4:at + 8])[0]
        if cid == b"data":
            keep = max(0, min(body, limit - at - 8)) & ~3
            head = bytearray(data[:at + 8])
            struct.pack_into("<I", head, 4, at + keep)
            struct.pack_into("<I", head, at + 4, keep)
            return bytes(head) + data[at + 8:at + 8 + keep]
        at += 8 + body + (body & 1)
    return None


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    lib, out_dir = sys.argv[1], sys.argv[2]
    max_len = dict(DEFAULT_MAX)
    for arg in sys.argv[3:]:
        name, _, value = arg.partition("=")
        max_len[name] = int(value)
    if not os.path.isdir(lib):
        sys.exit(f"gather_seeds: no library folder at {lib}")
    counts = {t: 0 for t in max_len}

    def put(target, name, data):
        if data is None or len(data) == 0:
            return
        data = data[:max_len[target]]
        folder = os.path.join(out_dir, target)
        os.makedirs(folder, exist_ok=True)
        digest = hashlib.sha1(data).hexdigest()[:8]
        with open(os.path.join(folder, f"lib-{name}-{digest}"), "wb") as f:
            f.write(data)
        counts[target] += 1

    def read(p):
        with open(p, "rb") as f:
            return f.read()

    slifs = files(lib, r"\.slif$")
    models = files(lib, r"^Trains/.*\.xml$") + files(lib, r"^Layouts/.*/Models/.*\.xml$")
    configs = files(lib, r"(^|/)Config/[^/]+\.xml$")
    textures = files(lib, r"^Textures/.*\.raw$")
    wavs = files(lib, r"^WavData/.*\.wav$")

    for p in slifs:
        data, name = read(p), slug(p, lib)
        for rows, cols in ((3, 4), (6, 6)):
            put("slif", f"{name}-{rows}x{cols}",
                shrink_tree(data, {"Track", "Junction"}, max_len["slif"], slif_terrain(rows, cols)))
        put("xml", name, data)  # the scanner over the head of a whole plan
        heights = terrain_heights(data, 4, 5)
        if heights is not None:
            for q in configs:
                if os.path.basename(q) == "SceneryMngr.xml" and \
                        os.path.dirname(os.path.dirname(q)) == os.path.dirname(p):
                    header = bytes([4, 5]) + struct.pack("<fff", 100.0, 150.0, 250.0) + b"\0\0"
                    put("scenery", f"{slug(q, lib)}-terrain", header + heights + read(q))

    for p in configs:
        data, name, base = read(p), slug(p, lib), os.path.basename(p)
        put("xml", name, data)
        if base == "TrackMngr.xml":
            put("trackconfig", name, data)
        elif base == "SceneryMngr.xml":
            put("scenery", name, bytes(16) + data)
        elif base == "TrainCarMngr.xml":
            put("trains", name, data)
            # Track numbers onto the fuzz network's tracks 1 to 4, each keeping its sign.
            seen = {}

            def onto_network(m):
                value = int(m.group(2))
                mapped = seen.setdefault(abs(value), len(seen) % 4 + 1)
                return f"{m.group(1)}{'-' if value < 0 else ''}{mapped}{m.group(3)}"
            text = data.decode("utf-8", "replace")
            moved = re.sub(r"(<TrackID>)\s*(-?\d+)\s*(</TrackID>)", onto_network, text).encode()
            if moved != data:
                put("trains", f"{name}-on-network", moved)

    for p in models:
        data, name = read(p), slug(p, lib)
        put("polygongeometry", name,
            shrink_tree(data, {"Polygon", "VertexList", "Vertex"}, max_len["polygongeometry"]))
        put("xml", name, data)

    side = 1
    while 4 + (side * 2) * (side * 2) * 3 <= max_len["rawtexture"]:
        side *= 2  # the largest power-of-two square that fits
    for i, p in enumerate(textures):
        data, name = read(p), slug(p, lib)
        small = 4 if i % 2 else side
        put("rawtexture", f"{name}-{small}", crop_texture(data, small, 3 * i, 5 * i))
        if i % 8 == 0:
            whole = crop_texture(data, side, 0, 0)
            if whole:
                put("rawtexture", f"{name}-short", whole[:len(whole) // 2])

    for p in wavs:
        data, name = read(p), slug(p, lib)
        put("sound", name, cut_wav(data, max_len["sound"]))
        put("sound", f"{name}-small", cut_wav(data, 256))

    # The shipped designs whole (cut to the limit: a cut design is a broken one, also a seed).
    for p in files(lib, r"^Designs/.*\.design$"):
        put("design", slug(p, lib), read(p))

    print("seeds from " + lib + ": " +
          ", ".join(f"{t} {n}" for t, n in sorted(counts.items())))


if __name__ == "__main__":
    main()
