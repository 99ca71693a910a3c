#!/usr/bin/env python3
"""make_layouts: writes the layouts and track plans that Ferrovane ships with.

Usage: make_layouts.py <library folder>

Writes, under the library folder:
  Layouts/<name>.layout/   Layout.slif (track plan and terrain), Config/TrackMngr.xml,
                           Config/SceneryMngr.xml, Config/TrainCarMngr.xml, and the scenery
                           models in Models/, Models/Set-1/, Models/Dynamic-x1/ and
                           Models/Dynamic-x2/ (PolygonGeometry files);
  SLIF/<name>.slif         single track plans;
  Config/                  the default train-car (no trains) and scenery (sand valley) files.

The showcase is the second layout in byte order of the folder names, because the program opens
the layout at index 1 of the sorted list when it starts.

How the track is drawn. A small planner walks a cursor (x, y, z, heading) and emits exact SLIF
pieces: straight(length), curve(radius, angle, side) and turnouts whose straight and curved
components start at the same switch point. Every piece begins where the previous one ended, in
double precision, and is printed with four decimals, so pieces meet within 0.0001; where two
walks meet (the two ends of a siding, a crossover) the planner asserts that the cursors match.
Angles: headings are measured from +x towards +y; on an arc, the program's angle a puts the point
at centre + r * (sin a, cos a) and a curve runs from StartAngle to StartAngle + ArcAngle
(increasing), so a left-hand curve is written from its far end.

Before writing, the generator builds the network the way the program does (pieces into 5-degree
chords, turnout straights cut where a curve leaves them, segment ends filed into junctions,
branches where three or more ends meet along one line) to check that every turnout becomes one
switch (two for a double slip) and to learn the labels the program will give them; turnouts that
start thrown are named by those labels in Config/TrackMngr.xml.

Terrain: heights on a grid (rows along y, columns along x) written 5 higher than meant, since the
program lowers them by 5 on reading. The ground near the track follows it 13 below the track's
end points (the ballast reaches 14 below), never higher, so no track is buried; away from the
track the ground is shaped by each layout's design (hills, a lake, a creek gully under a
trestle) and the heights near an elevated track form an embankment.

Deterministic: no clock, fixed seeds for the scattering of trees and rocks, fixed formatting of
every number; two runs give byte-identical trees of files.
"""
import math
import os
import random
import shutil
import sys

# ----------------------------------------------------------------------------------------------
# Numbers and text


def num(v, nd=4):
    """A float with nd decimals; never "-0.0...".

    Values that print as zero are written as zero so that the output does not depend on the sign
    of a rounding residue.
    """
    s = "%.*f" % (nd, v)
    if s.startswith("-") and float(s) == 0.0:
        s = s[1:]
    return s


def rad(a):
    return math.radians(a)


def deg(a):
    return math.degrees(a)


def round_half_away(v):
    return int(math.floor(abs(v) + 0.5)) * (1 if v >= 0 else -1)


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


XML_HEAD = '<?xml version="1.0" encoding="UTF-8"?>\n'

# ----------------------------------------------------------------------------------------------
# Track planner

TURN_R = 800.0     # radius of a turnout's diverging curve
TURN_A = 12.0      # its angle, degrees
TURN_LS = 200.0    # length of a turnout's straight component
CLEAR_BELOW = 13   # ground near the track lies this far below its end points


class Cur:
    """A point on the track with the heading of travel (degrees from +x towards +y)."""

    __slots__ = ("x", "y", "z", "h")

    def __init__(self, x, y, z=0.0, h=0.0):
        self.x, self.y, self.z, self.h = float(x), float(y), float(z), float(h)

    def pos(self):
        return (self.x, self.y, self.z)

    def back(self):
        return Cur(self.x, self.y, self.z, self.h + 180.0)

    def __repr__(self):
        return "Cur(%.4f, %.4f, %.2f, %.3f)" % (self.x, self.y, self.z, self.h % 360.0)


def step_straight(c, length, z1=None):
    z1 = c.z if z1 is None else z1
    return Cur(c.x + length * math.cos(rad(c.h)), c.y + length * math.sin(rad(c.h)), z1, c.h)


def curve_geometry(c, radius, angle, side):
    """The arc that leaves c turning left ("L") or right ("R") by angle degrees.

    Returns the centre, the arc angle at c and at the far end (program convention), and the far
    end's cursor (without z).
    """
    sgn = 1.0 if side == "L" else -1.0
    hn = c.h + sgn * 90.0
    cx = c.x + radius * math.cos(rad(hn))
    cy = c.y + radius * math.sin(rad(hn))
    a0 = deg(math.atan2(c.x - cx, c.y - cy))
    a1 = a0 - sgn * angle  # a left turn runs against the arc angle
    ex = cx + radius * math.sin(rad(a1))
    ey = cy + radius * math.cos(rad(a1))
    return (cx, cy), a0, a1, Cur(ex, ey, c.z, c.h + sgn * angle)


def same_place(a, b, tol=1e-6):
    return abs(a.x - b.x) < tol and abs(a.y - b.y) < tol and abs(a.z - b.z) < tol


def headings_opposite(a, b, tol=1e-6):
    d = (a.h - b.h - 180.0) % 360.0
    return min(d, 360.0 - d) < tol


def meet(a, b, what):
    """Two walks that end at one joint: same place, opposite headings."""
    if not (same_place(a, b) and headings_opposite(a, b)):
        raise AssertionError("%s: walks do not meet: %r and %r" % (what, a, b))


def diag_for_offset(offset, radius=TURN_R, angle=TURN_A):
    """Length of the straight between two opposite curves that shift a track sideways."""
    return (offset - 2.0 * radius * (1.0 - math.cos(rad(angle)))) / math.sin(rad(angle))


def run_for_offset(offset, radius=TURN_R, angle=TURN_A):
    """Distance along the track that such a shift takes."""
    return 2.0 * radius * math.sin(rad(angle)) + diag_for_offset(offset, radius, angle) * math.cos(rad(angle))


class Piece:
    """One SLIF piece: its XML text and the chords the program will cut it into."""

    def __init__(self, kind, xml, chords, start, end):
        self.kind = kind      # "straight", "curve" or "flex"
        self.xml = xml
        self.chords = chords  # [(p, q)] in the program's order
        self.start = start    # the file's start point
        self.end = end        # the file's end point


def piece_head(start, end):
    return ("<StartPosX>%s</StartPosX><StartPosY>%s</StartPosY><StartPosZ>%s</StartPosZ>"
            "<EndPosX>%s</EndPosX><EndPosY>%s</EndPosY><EndPosZ>%s</EndPosZ>"
            "<StartConnectsTo>1</StartConnectsTo><EndConnectsTo>1</EndConnectsTo>"
            % (num(start[0]), num(start[1]), num(start[2]), num(end[0]), num(end[1]), num(end[2])))


def straight_piece(p, q):
    xml = "<StraightTrack>%s<Length>%s</Length></StraightTrack>" % (
        piece_head(p, q), num(math.hypot(q[0] - p[0], q[1] - p[1])))
    return Piece("straight", xml, [(p, q)], p, q)


def curve_piece(center, radius, start_angle, arc, start, end):
    """A curve from start_angle to start_angle + arc (arc > 0); start lies at start_angle."""
    n = round_half_away(arc / 5.0)
    pts = []
    for i in range(n + 1):
        a = start_angle + i * arc / n
        f = (a - start_angle) / arc
        pts.append((center[0] + radius * math.sin(rad(a)), center[1] + radius * math.cos(rad(a)),
                    f * end[2] + (1.0 - f) * start[2]))
    chords = [(pts[i], pts[i + 1]) for i in range(n)]
    xml = ("<CurvedTrack>%s<StartAngle>%s</StartAngle><ArcAngle>%s</ArcAngle><Radius>%s</Radius>"
           "<CurveCenter>%s,%s,%s</CurveCenter><Length>%s</Length></CurvedTrack>"
           % (piece_head(start, end), num(start_angle % 360.0, 6), num(arc, 6), num(radius),
              num(center[0]), num(center[1]), num(0.0), num(radius * rad(arc))))
    return Piece("curve", xml, chords, start, end)


def flex_chords(pts):
    out = []

    def split(first, last):
        if last - first > 7:
            mid = (first + last) // 2
            split(first, mid)
            split(mid, last)
        else:
            out.append((pts[first], pts[last]))

    split(0, len(pts) - 1)
    return out


def flex_piece(pts):
    body = "".join("<P>%s,%s,%s</P>" % (num(p[0]), num(p[1]), num(p[2])) for p in pts)
    xml = ("<FlexTrack>%s<BezierCurvePoints><PointCount>%d</PointCount>%s</BezierCurvePoints>"
           "</FlexTrack>" % (piece_head(pts[0], pts[-1]), len(pts), body))
    return Piece("flex", xml, flex_chords(pts), pts[0], pts[-1])


class Element:
    """A Track or Junction element of the SLIF file."""

    def __init__(self, kind, ident, name, jtype=None):
        self.kind = kind  # "track" or "junction"
        self.ident = ident
        self.name = name
        self.jtype = jtype
        self.pieces = []


class Plan:
    """A track plan: the SLIF elements in file order, the track names, the turnouts."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.elements = []
        self.next_id = 1
        self.tracks = {}      # name -> track ID
        self.turnouts = {}    # name -> junction element
        self.thrown = []      # names of turnouts that start thrown
        self.bridges = []     # (x0, y0, x1, y1): track over these boxes stands on a trestle
        self.terrain = None

    def new_element(self, kind, name, jtype=None):
        e = Element(kind, self.next_id, name, jtype)
        self.next_id += 1
        self.elements.append(e)
        if name is not None:
            table = self.tracks if kind == "track" else self.turnouts
            if name in table:
                raise AssertionError("name used twice: " + name)
            table[name] = e.ident if kind == "track" else e
        return e

    # A train's TrackID names the track it starts on and, by its sign, the direction: the
    # program places a positive ID at the far end of the track's first piece, travelling back
    # towards the piece's start, and a negative one at that start, travelling along the piece.
    def start_along(self, name):
        """Starts at the beginning of the track's first piece, running the way it was drawn."""
        return -self.tracks[name]

    def start_against(self, name):
        """Starts at the far end of the track's first piece, running back towards its start."""
        return self.tracks[name]

    # Sample points along every piece, every 10 units or so: (x, y, z).
    def samples(self, spacing=10.0):
        out = []
        for e in self.elements:
            for p in e.pieces:
                for a, b in p.chords:
                    n = max(1, int(math.ceil(math.hypot(b[0] - a[0], b[1] - a[1]) / spacing)))
                    for i in range(n + 1):
                        f = i / n
                        out.append((a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]),
                                    a[2] + f * (b[2] - a[2])))
        return out

    def slif(self):
        out = [XML_HEAD, "<SimpleLayoutInterchangeFormat>\n<FileVersion>1</FileVersion>\n",
               "<TrackCount>%d</TrackCount>\n" % sum(1 for e in self.elements if e.pieces),
               "<Dimension><Width>%s</Width><Height>%s</Height></Dimension>\n"
               % (num(self.width, 1), num(self.height, 1))]
        if self.terrain is not None:
            out.append(self.terrain.xml())
        for e in self.elements:
            if not e.pieces:
                continue
            if e.kind == "track":
                out.append("<Track><ID>%d</ID>\n" % e.ident)
                out.extend(p.xml + "\n" for p in e.pieces)
                out.append("</Track>\n")
            else:
                out.append("<Junction><Type>%s</Type><ID>%d</ID><ComponentCount>%d</ComponentCount>\n"
                           % (e.jtype, e.ident, len(e.pieces)))
                out.extend(p.xml + "\n" for p in e.pieces)
                out.append("</Junction>\n")
        out.append("</SimpleLayoutInterchangeFormat>\n")
        return "".join(out)


class Walker:
    """Walks a cursor along new track, emitting pieces into the plan.

    Plain pieces go into the current Track element, which begins on the first piece after
    track(name) or after a turnout. With plan None the walker only computes where it goes.
    """

    def __init__(self, plan, cur, name=None):
        self.plan = plan
        self.cur = cur
        self.element = None
        self.pending = name

    def track(self, name=None):
        self.element = None
        self.pending = name

    def _emit(self, piece):
        if self.plan is None:
            return
        if self.element is None:
            self.element = self.plan.new_element("track", self.pending)
            self.pending = None
        self.element.pieces.append(piece)

    def straight(self, length, z1=None):
        if length < 1.0:
            raise AssertionError("straight of length %.3f at %r" % (length, self.cur))
        c = self.cur
        n = step_straight(c, length, z1)
        self._emit(straight_piece(c.pos(), n.pos()))
        self.cur = n
        return n

    def straight_to(self, coord, axis):
        """A straight along the current heading up to x (axis 0) or y (axis 1) = coord."""
        u = (math.cos(rad(self.cur.h)), math.sin(rad(self.cur.h)))
        here = self.cur.x if axis == 0 else self.cur.y
        return self.straight((coord - here) / u[axis])

    def curve(self, radius, angle, side, z1=None):
        piece, self.cur = make_curve(self.cur, radius, angle, side, z1)
        self._emit(piece)
        return self.cur

    def flex(self, forward, left, count):
        """A smooth S (a cubic Bezier) to the point forward and left of here, same heading."""
        c = self.cur
        u = (math.cos(rad(c.h)), math.sin(rad(c.h)))
        v = (-u[1], u[0])
        p0 = (c.x, c.y)
        p3 = (c.x + forward * u[0] + left * v[0], c.y + forward * u[1] + left * v[1])
        k = forward / 3.0
        p1 = (p0[0] + k * u[0], p0[1] + k * u[1])
        p2 = (p3[0] - k * u[0], p3[1] - k * u[1])
        pts = []
        for i in range(count):
            t = i / (count - 1)
            s = 1.0 - t
            pts.append((s ** 3 * p0[0] + 3 * s * s * t * p1[0] + 3 * s * t * t * p2[0] + t ** 3 * p3[0],
                        s ** 3 * p0[1] + 3 * s * s * t * p1[1] + 3 * s * t * t * p2[1] + t ** 3 * p3[1],
                        c.z))
        pts[0] = c.pos()
        self._emit(flex_piece(pts))
        self.cur = Cur(p3[0], p3[1], c.z, c.h)
        return self.cur

    def _junction(self, name, jtype):
        if self.plan is None:
            return None
        return self.plan.new_element("junction", name, jtype)

    def turnout(self, name, side, facing=True, radius=TURN_R, angle=TURN_A, ls=TURN_LS):
        """A plain turnout on the track being walked.

        Facing: the switch point is here and the diverging curve leaves forwards to the given
        side. Trailing: the switch point is ls ahead and the curve leaves backwards, its side
        taken as seen from the switch point looking back. The walker continues on the straight
        component; the diverging route's far end is returned, heading away from the turnout.
        """
        c = self.cur
        far = step_straight(c, ls)
        sw = c if facing else far.back()
        other = far if facing else c
        div_piece, div = make_curve(sw, radius, angle, side)
        j = self._junction(name, "TurnoutTypePlain")
        if j is not None:
            j.pieces.append(straight_piece(sw.pos(), other.pos()))
            j.pieces.append(div_piece)
        self.cur = far
        self.track()
        return div

    def triple(self, name, radius=TURN_R, angle=TURN_A, ls=TURN_LS):
        """A three-way turnout facing forwards; returns the left and right routes' far ends."""
        c = self.cur
        far = step_straight(c, ls)
        left_piece, left = make_curve(c, radius, angle, "L")
        right_piece, right = make_curve(c, radius, angle, "R")
        j = self._junction(name, "TurnoutTypeTriple")
        if j is not None:
            j.pieces.extend([straight_piece(c.pos(), far.pos()), left_piece, right_piece])
        self.cur = far
        self.track()
        return left, right

    def double_slip(self, name, side, before, after, radius=TURN_R, angle=TURN_A):
        """A double slip with its centre `before` ahead of here.

        The second track comes in from the side opposite to `side`, touches this one at the
        centre and leaves to `side`; all four routes meet there. Returns the second track's two
        far ends, each heading away from the slip (the near one first).
        """
        c = self.cur
        centre = step_straight(c, before)
        far = step_straight(centre, after)
        in_piece, in_end = make_curve(centre.back(), radius, angle, side)
        out_piece, out_end = make_curve(centre, radius, angle, side)
        j = self._junction(name, "TurnoutTypeDoubleSlip")
        if j is not None:
            j.pieces.extend([straight_piece(c.pos(), far.pos()), in_piece, out_piece])
        self.cur = far
        self.track()
        return in_end, out_end


def make_curve(c, radius, angle, side, z1=None):
    """The SLIF piece of a curve leaving c, and the cursor at its far end."""
    z1 = c.z if z1 is None else z1
    center, a0, a1, end = curve_geometry(c, radius, angle, side)
    end.z = z1
    if side == "R":
        piece = curve_piece(center, radius, a0, angle, c.pos(), end.pos())
    else:
        piece = curve_piece(center, radius, a1, angle, end.pos(), c.pos())
    return piece, end


def solve_length(build, target):
    """The length d for which build(d) (a value linear in d) equals target."""
    v0 = build(0.0)
    v1 = build(100.0)
    return (target - v0) * 100.0 / (v1 - v0)


# ----------------------------------------------------------------------------------------------
# The network as the program builds it: chords, cut turnout straights, junctions, branches.


def predict_branches(plan):
    """Returns the branches in the program's order: [(turnout element, path count)]."""
    segs = []       # [p0, p1, element]
    sections = []   # (element, piece, index of its first chord)
    for e in plan.elements:
        for p in e.pieces:
            sections.append((e, p, len(segs)))
            for a, b in p.chords:
                segs.append([a, b, e])
    # A turnout's straight is cut where one of its curves starts or ends on it.
    for e in plan.elements:
        if e.kind != "junction":
            continue
        mine = [s for s in sections if s[0] is e]
        for _, cp, _ in [s for s in mine if s[1].kind == "curve"]:
            for _, _, gi in [s for s in mine if s[1].kind == "straight"]:
                g = segs[gi]
                for pt in (cp.start, cp.end):
                    a, b = g[0], g[1]
                    d = [b[i] - a[i] for i in range(3)]
                    l2 = sum(v * v for v in d)
                    t = sum((pt[i] - a[i]) * d[i] for i in range(3)) / l2
                    foot = [a[i] + t * d[i] for i in range(3)]
                    dist = math.sqrt(sum((foot[i] - pt[i]) ** 2 for i in range(3)))
                    if 0.01 <= t <= 0.99 and dist < 1.0:
                        segs.append([pt, g[1], e])
                        g[1] = pt

    def unit(a, b):
        d = [b[i] - a[i] for i in range(3)]
        n = math.sqrt(sum(v * v for v in d))
        return [v / n for v in d]

    # Segment ends filed into junctions: close (2.0 on each axis) and along one line.
    junctions = []   # [point, dir, [(segment index, end)]]
    cells = {}
    for si, s in enumerate(segs):
        sd = unit(s[0], s[1])
        for end in (0, 1):
            pt = s[end]
            key = (int(math.floor(pt[0] / 4.0)), int(math.floor(pt[1] / 4.0)))
            found = None
            cands = []
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    cands.extend(cells.get((key[0] + dx, key[1] + dy), []))
            for ji in sorted(cands):
                j = junctions[ji]
                if all(abs(pt[i] - j[0][i]) <= 2.0 for i in range(3)) and \
                        abs(sum(sd[i] * j[1][i] for i in range(3))) > 0.96:
                    found = ji
                    break
            if found is None:
                junctions.append([pt, sd, [(si, end)]])
                cells.setdefault(key, []).append(len(junctions) - 1)
            else:
                junctions[found][2].append((si, end))
    branches = []
    for pt, _, ends in junctions:
        if len(ends) < 3:
            continue
        paths = []
        for si, end in ends:
            a, b = segs[si][end], segs[si][1 - end]
            paths.append(([b[i] - a[i] for i in range(3)], si))
        ref = paths[0][0]
        group_a = [p for p in paths if sum(ref[i] * p[0][i] for i in range(3)) >= 0.0]
        group_b = [p for p in paths if sum(ref[i] * p[0][i] for i in range(3)) < 0.0]
        for group in (group_a, group_b):
            if len(group) > 1:
                owners = {id(segs[si][2]): segs[si][2] for _, si in group}
                if len(owners) != 1 or len(group) > 3:
                    raise AssertionError("a switch at (%.1f, %.1f) mixes tracks" % (pt[0], pt[1]))
                branches.append((list(owners.values())[0], len(group)))
    return branches


def branch_labels(plan):
    """Checks that every turnout is a switch (a double slip two) and returns name -> labels."""
    branches = predict_branches(plan)
    count = len(branches)
    form = "%1d" if count <= 9 else ("%02d" if count <= 99 else "%03d")
    labels = {}
    for i, (e, paths) in enumerate(branches):
        labels.setdefault(e.name, []).append(form % (i + 1))
        want = 3 if e.jtype == "TurnoutTypeTriple" else 2
        if paths != want:
            raise AssertionError("turnout %s has %d paths" % (e.name, paths))
    for name, e in plan.turnouts.items():
        want = 2 if e.jtype == "TurnoutTypeDoubleSlip" else 1
        if len(labels.get(name, [])) != want:
            raise AssertionError("turnout %s makes %d switches" % (name, len(labels.get(name, []))))
    return labels


# ----------------------------------------------------------------------------------------------
# Terrain


class SampleGrid:
    """Track sample points in square cells, for finding the track near a point."""

    def __init__(self, samples, cell=100.0):
        self.cell = cell
        self.cells = {}
        for s in samples:
            key = (int(math.floor(s[0] / cell)), int(math.floor(s[1] / cell)))
            self.cells.setdefault(key, []).append(s)

    def near(self, x, y, radius):
        r = int(math.ceil(radius / self.cell))
        kx, ky = int(math.floor(x / self.cell)), int(math.floor(y / self.cell))
        out = []
        for i in range(kx - r, kx + r + 1):
            for j in range(ky - r, ky + r + 1):
                for s in self.cells.get((i, j), ()):
                    d = math.hypot(s[0] - x, s[1] - y)
                    if d <= radius:
                        out.append((d, s))
        return out

    def distance(self, x, y, limit=1000.0):
        near = self.near(x, y, limit)
        return min(d for d, _ in near) if near else limit


class Terrain:
    """The height grid: heights[r][c] at x = c * grid, y = r * grid, as the program stores them."""

    def __init__(self, width, height, grid):
        self.grid = grid
        self.cols = int(width // grid) + 2   # the last column only shapes normals
        self.rows = int(height // grid) + 1
        self.heights = [[0] * self.cols for _ in range(self.rows)]

    def shape(self, plan, design, carve=None):
        """Ground = design, raised into embankments along the track, carved (gullies, lakes),
        and held CLEAR_BELOW under the track within reach of it."""
        samples = [(x, y, z, any(b[0] <= x <= b[2] and b[1] <= y <= b[3] for b in plan.bridges))
                   for x, y, z in plan.samples(20.0)]
        near_grid = SampleGrid(samples)
        reach = 60.0 + self.grid
        for r in range(self.rows):
            for c in range(self.cols):
                x, y = c * self.grid, r * self.grid
                h = design(x, y)
                if carve is not None:
                    h = min(h, carve(x, y))
                near = near_grid.near(x, y, 420.0)
                bank = -1e9
                cap = 1e9
                for d, s in near:
                    if d < 200.0 and not s[3]:
                        bank = max(bank, s[2] - CLEAR_BELOW - 0.5 * max(0.0, d - 45.0))
                    cap = min(cap, s[2] - CLEAR_BELOW + 0.8 * max(0.0, d - reach))
                h = min(max(h, bank), cap)
                self.heights[r][c] = int(math.floor(h))

    def height_at(self, r, c):
        r = min(max(r, 0), self.rows - 1)
        c = min(max(c, 0), self.cols - 1)
        return self.heights[r][c]

    def ground(self, x, y):
        """The height of the drawn ground (within the triangles of the strips)."""
        g = self.grid
        c, r = int(math.floor(x / g)), int(math.floor(y / g))
        fx, fy = x / g - c, y / g - r
        h00, h10 = self.height_at(r, c), self.height_at(r, c + 1)
        h01, h11 = self.height_at(r + 1, c), self.height_at(r + 1, c + 1)
        # The strips split each cell along the diagonal from (r+1, c) to (r, c+1).
        if fx + fy <= 1.0:
            return h00 + fx * (h10 - h00) + fy * (h01 - h00)
        return h11 + (1.0 - fx) * (h01 - h11) + (1.0 - fy) * (h10 - h11)

    def ground_min(self, x, y, radius):
        """The lowest grid height under a round footprint (with the cells it touches)."""
        g = self.grid
        c0, c1 = int(math.floor((x - radius) / g)), int(math.floor((x + radius) / g)) + 1
        r0, r1 = int(math.floor((y - radius) / g)), int(math.floor((y + radius) / g)) + 1
        return min(self.height_at(r, c) for r in range(r0, r1 + 1) for c in range(c0, c1 + 1))

    def xml(self):
        out = ["<Terrain><GridSize>%s</GridSize><RowCount>%d</RowCount><ColumnCount>%d</ColumnCount>\n"
               % (num(self.grid, 1), self.rows, self.cols)]
        for r in range(self.rows):
            out.append("<Row>")
            for c in range(self.cols):
                # Written 5 higher: the program lowers every height by 5 when it reads it.
                out.append("<P>%d,%d,%d</P>" % (c * self.grid, r * self.grid, self.heights[r][c] + 5))
            out.append("</Row>\n")
        out.append("</Terrain>\n")
        return "".join(out)


def smoothstep(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3.0 - 2.0 * t)


def bump(x, y, cx, cy, radius, height):
    d = math.hypot(x - cx, y - cy) / radius
    return height * smoothstep(1.0 - d)


def edge_rise(x, y, width, height, front=200.0, sides=500.0, top=160.0):
    """Ground that rises towards the table's edges (less at the front, where the camera is)."""
    u = max(0.0, (front - y) / front) * 0.4
    for d in (x, width - x, height - y):
        u = max(u, (sides - d) / sides)
    return top * smoothstep(u)


# ----------------------------------------------------------------------------------------------
# Models: meshes of triangle strips (GLMode 5) and fans (GLMode 6) with normals and colours.

STRIP, FAN = 5, 6


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(v):
    n = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])
    return (v[0] / n, v[1] / n, v[2] / n) if n > 0 else (0.0, 0.0, 1.0)


def shade(c, f):
    return (min(1.0, c[0] * f), min(1.0, c[1] * f), min(1.0, c[2] * f), c[3])


def rgb(r, g, b, a=1.0):
    return (r, g, b, a)


class Mesh:
    """Polygons in the coordinates of one model: [(mode, [(pnt, nrm, clr, tex)])]."""

    def __init__(self):
        self.polys = []

    def vertex_count(self):
        return sum(len(v) for _, v in self.polys)

    def add(self, mode, verts):
        self.polys.append((mode, verts))

    def face(self, pts, color):
        """A flat convex polygon, corners counter-clockwise seen from outside, as a fan."""
        n = norm(cross(sub(pts[1], pts[0]), sub(pts[2], pts[0])))
        verts = []
        for p in pts:
            # Planar texture coordinates on the face's dominant plane.
            if abs(n[2]) > 0.7:
                t = (p[0] / 64.0, p[1] / 64.0)
            elif abs(n[0]) > abs(n[1]):
                t = (p[1] / 64.0, p[2] / 64.0)
            else:
                t = (p[0] / 64.0, p[2] / 64.0)
            verts.append((p, n, color, t))
        self.add(FAN, verts)

    def box(self, x0, x1, y0, y1, z0, z1, color, bottom=False, top=True):
        c_side = color
        self.face([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], c_side)      # -y
        self.face([(x1, y1, z0), (x0, y1, z0), (x0, y1, z1), (x1, y1, z1)], c_side)      # +y
        self.face([(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)], c_side)      # +x
        self.face([(x0, y1, z0), (x0, y0, z0), (x0, y0, z1), (x0, y1, z1)], c_side)      # -x
        if top:
            self.face([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], color)
        if bottom:
            self.face([(x0, y1, z0), (x1, y1, z0), (x1, y0, z0), (x0, y0, z0)], color)

    def beam(self, a, b, w, color):
        """A square beam of width w from point a to point b."""
        d = norm(sub(b, a))
        up = (0.0, 0.0, 1.0) if abs(d[2]) < 0.9 else (1.0, 0.0, 0.0)
        s = norm(cross(d, up))
        t = cross(s, d)
        h = w / 2.0
        corners = []
        for cs, ct in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            corners.append((s[0] * cs * h + t[0] * ct * h, s[1] * cs * h + t[1] * ct * h,
                            s[2] * cs * h + t[2] * ct * h))
        for i in range(4):
            c0, c1 = corners[i], corners[(i + 1) % 4]
            p = [(a[0] + c0[0], a[1] + c0[1], a[2] + c0[2]), (a[0] + c1[0], a[1] + c1[1], a[2] + c1[2]),
                 (b[0] + c1[0], b[1] + c1[1], b[2] + c1[2]), (b[0] + c0[0], b[1] + c0[1], b[2] + c0[2])]
            self.face(p, color)

    def gable_roof(self, x0, x1, y0, y1, z0, z1, color, end_color):
        """A ridge along x at height z1 over eaves at z0 along y0 and y1."""
        ym = (y0 + y1) / 2.0
        self.face([(x0, y0, z0), (x1, y0, z0), (x1, ym, z1), (x0, ym, z1)], color)
        self.face([(x1, y1, z0), (x0, y1, z0), (x0, ym, z1), (x1, ym, z1)], color)
        self.face([(x1, y0, z0), (x1, y1, z0), (x1, ym, z1)], end_color)
        self.face([(x0, y1, z0), (x0, y0, z0), (x0, ym, z1)], end_color)

    def hip_roof(self, x0, x1, y0, y1, z0, z1, inset, color):
        ym = (y0 + y1) / 2.0
        a, b = (x0 + inset, ym, z1), (x1 - inset, ym, z1)
        self.face([(x0, y0, z0), (x1, y0, z0), b, a], color)
        self.face([(x1, y1, z0), (x0, y1, z0), a, b], color)
        self.face([(x1, y0, z0), (x1, y1, z0), b], shade(color, 0.92))
        self.face([(x0, y1, z0), (x0, y0, z0), a], shade(color, 0.92))

    def cylinder(self, cx, cy, z0, z1, r, color, n=12, top=True, top_color=None):
        verts = []
        for i in range(n + 1):
            a = 2.0 * math.pi * i / n
            nx, ny = math.cos(a), math.sin(a)
            verts.append(((cx + r * nx, cy + r * ny, z1), (nx, ny, 0.0), color, (i / n, 1.0)))
            verts.append(((cx + r * nx, cy + r * ny, z0), (nx, ny, 0.0), color, (i / n, 0.0)))
        self.add(STRIP, verts)
        if top:
            self.disc(cx, cy, z1, r, top_color or color, n)

    def disc(self, cx, cy, z, r, color, n=12, up=True):
        pts = []
        for i in range(n):
            a = 2.0 * math.pi * i / n
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a), z))
        self.face(pts if up else pts[::-1], color)

    def cone(self, cx, cy, z0, z1, r, color, n=12, tip_color=None):
        slope = r / (z1 - z0)
        verts = []
        for i in range(n + 1):
            a = 2.0 * math.pi * i / n
            am = 2.0 * math.pi * (i + 0.5) / n
            nrm = norm((math.cos(a), math.sin(a), slope))
            nrm_tip = norm((math.cos(am), math.sin(am), slope))
            verts.append(((cx, cy, z1), nrm_tip, tip_color or color, (i / n, 1.0)))
            verts.append(((cx + r * math.cos(a), cy + r * math.sin(a), z0), nrm, color, (i / n, 0.0)))
        self.add(STRIP, verts)

    def frustum(self, cx, cy, z0, z1, r0, r1, color, n=12):
        slope = (r0 - r1) / (z1 - z0)
        verts = []
        for i in range(n + 1):
            a = 2.0 * math.pi * i / n
            nrm = norm((math.cos(a), math.sin(a), slope))
            verts.append(((cx + r1 * math.cos(a), cy + r1 * math.sin(a), z1), nrm, color, (i / n, 1.0)))
            verts.append(((cx + r0 * math.cos(a), cy + r0 * math.sin(a), z0), nrm, color, (i / n, 0.0)))
        self.add(STRIP, verts)

    def ellipsoid(self, cx, cy, cz, rx, ry, rz, colors, n=16, m=10, lat0=-90.0, lat1=90.0):
        """Bands of latitude, each a strip; colors is a function of (band, sector) or a colour."""
        for j in range(m):
            la0 = rad(lat0 + (lat1 - lat0) * j / m)
            la1 = rad(lat0 + (lat1 - lat0) * (j + 1) / m)
            verts = []
            for i in range(n + 1):
                lo = 2.0 * math.pi * i / n
                col = colors(j, i % n) if callable(colors) else colors
                for la in (la1, la0):
                    ux, uy, uz = math.cos(la) * math.cos(lo), math.cos(la) * math.sin(lo), math.sin(la)
                    p = (cx + rx * ux, cy + ry * uy, cz + rz * uz)
                    nrm = norm((ux / rx, uy / ry, uz / rz))
                    verts.append((p, nrm, col, (i / n, (la + math.pi / 2) / math.pi)))
            self.add(STRIP, verts)

    def tube_x(self, x0, x1, cy, cz, r, color, n=12, caps=True):
        """A cylinder lying along x."""
        verts = []
        for i in range(n + 1):
            a = 2.0 * math.pi * i / n
            ny, nz = math.cos(a), math.sin(a)
            verts.append(((x0, cy + r * ny, cz + r * nz), (0.0, ny, nz), color, (0.0, i / n)))
            verts.append(((x1, cy + r * ny, cz + r * nz), (0.0, ny, nz), color, (1.0, i / n)))
        self.add(STRIP, verts)
        if caps:
            for x, sgn in ((x0, -1.0), (x1, 1.0)):
                pts = [(x, cy + r * math.cos(2 * math.pi * i / n), cz + r * math.sin(2 * math.pi * i / n))
                       for i in range(n)]
                self.face(pts if sgn > 0 else pts[::-1], shade(color, 0.85))

    def rock(self, cx, cy, z0, size, color, rng):
        """A chunky rock: a jittered octahedron-like lump with flat faces."""
        n = 7
        ring = []
        for i in range(n):
            a = 2.0 * math.pi * (i + rng.random() * 0.5) / n
            r = size * (0.75 + 0.5 * rng.random())
            ring.append((cx + r * math.cos(a), cy + r * math.sin(a), z0 + size * (0.25 + 0.3 * rng.random())))
        top = (cx + size * 0.1 * (rng.random() - 0.5), cy + size * 0.1 * (rng.random() - 0.5),
               z0 + size * (0.8 + 0.5 * rng.random()))
        for i in range(n):
            a, b = ring[i], ring[(i + 1) % n]
            col = shade(color, 0.85 + 0.3 * rng.random())
            self.face([a, b, top], col)
            self.face([(a[0], a[1], z0 - size * 0.3), (b[0], b[1], z0 - size * 0.3), b, a], shade(col, 0.9))


class ModelFile:
    """One PolygonGeometry file: models, each placed by a group transform."""

    def __init__(self):
        self.parts = []

    def add(self, mesh, x=0.0, y=0.0, z=0.0, zang=0.0, xang=0.0, yang=0.0, scale=1.0):
        self.parts.append(((x, y, z, xang, yang, zang, scale), mesh))

    def vertex_count(self):
        return sum(m.vertex_count() for _, m in self.parts)

    def xml(self):
        out = [XML_HEAD, "<PolygonGeometry>\n",
               "<ObjectTransform><xTran>0</xTran><yTran>0</yTran><zTran>0</zTran><xAng>0</xAng>"
               "<yAng>0</yAng><zAng>0</zAng><scale>1</scale></ObjectTransform>\n"]
        for (x, y, z, xa, ya, za, s), mesh in self.parts:
            out.append("<GroupTransform><xTran>%s</xTran><yTran>%s</yTran><zTran>%s</zTran>"
                       "<xAng>%s</xAng><yAng>%s</yAng><zAng>%s</zAng><xScale>%s</xScale>"
                       "<yScale>%s</yScale><zScale>%s</zScale></GroupTransform>\n"
                       % (num(x, 2), num(y, 2), num(z, 2), num(xa, 2), num(ya, 2), num(za % 360.0, 2),
                          num(s, 3), num(s, 3), num(s, 3)))
            out.append("<PolygonList>\n")
            for mode, verts in mesh.polys:
                out.append("<Polygon><GLMode>%d</GLMode><VertexList>\n" % mode)
                for p, n, c, t in verts:
                    out.append("<Vertex><pnt>%s,%s,%s</pnt><nrm>%s,%s,%s</nrm><clr>%s,%s,%s,%s</clr>"
                               "<tex>%s,%s</tex></Vertex>\n"
                               % (num(p[0], 2), num(p[1], 2), num(p[2], 2), num(n[0]), num(n[1]),
                                  num(n[2]), num(c[0], 3), num(c[1], 3), num(c[2], 3), num(c[3], 3),
                                  num(t[0]), num(t[1])))
                out.append("</VertexList></Polygon>\n")
            out.append("</PolygonList>\n")
        out.append("</PolygonGeometry>\n")
        return "".join(out)


# Colours of the models.
WHITE = rgb(0.95, 0.95, 0.92)
CREAM = rgb(0.93, 0.87, 0.70)
BRICK = rgb(0.62, 0.25, 0.18)
RED_BARN = rgb(0.60, 0.14, 0.10)
SLATE = rgb(0.30, 0.32, 0.38)
ROOF_RED = rgb(0.55, 0.18, 0.12)
ROOF_GREEN = rgb(0.20, 0.38, 0.25)
TIMBER = rgb(0.42, 0.28, 0.16)
DARK_TIMBER = rgb(0.28, 0.18, 0.10)
CONCRETE = rgb(0.66, 0.66, 0.62)
ASPHALT = rgb(0.25, 0.25, 0.27)
GLASS = rgb(0.35, 0.50, 0.62)
DOOR = rgb(0.30, 0.20, 0.12)
STEEL = rgb(0.45, 0.47, 0.50)
RUST = rgb(0.55, 0.30, 0.16)


def windows_on_x_faces(m, x0, x1, y0, y1, z, count, w=16.0, h=20.0):
    """Windows on the two long faces (y0 and y1) of a box along x."""
    for i in range(count):
        xc = x0 + (x1 - x0) * (i + 0.5) / count
        m.face([(xc - w / 2, y0 - 0.6, z), (xc + w / 2, y0 - 0.6, z), (xc + w / 2, y0 - 0.6, z + h),
                (xc - w / 2, y0 - 0.6, z + h)], GLASS)
        m.face([(xc + w / 2, y1 + 0.6, z), (xc - w / 2, y1 + 0.6, z), (xc - w / 2, y1 + 0.6, z + h),
                (xc + w / 2, y1 + 0.6, z + h)], GLASS)


def house(wall, roof, width=140.0, depth=100.0, height=70.0, chimney=True):
    """A house along x, its front door on the -y side; origin at the middle of its floor."""
    m = Mesh()
    x0, x1, y0, y1 = -width / 2, width / 2, -depth / 2, depth / 2
    m.box(x0, x1, y0, y1, -25.0, 0.0, CONCRETE, top=False)     # foundation reaching into the ground
    m.box(x0, x1, y0, y1, 0.0, height, wall, top=False)
    m.gable_roof(x0 - 8, x1 + 8, y0 - 10, y1 + 10, height, height + depth * 0.45, roof, wall)
    windows_on_x_faces(m, x0, x1, y0, y1, height * 0.45, 3)
    m.face([(-10, y0 - 0.7, 0), (10, y0 - 0.7, 0), (10, y0 - 0.7, 36), (-10, y0 - 0.7, 36)], DOOR)
    if chimney:
        m.box(x1 - 35, x1 - 20, 5, 20, height, height + depth * 0.55, BRICK)
    return m


def station_building():
    """A station: brick building with a hipped roof, awning on the track side (+y)."""
    m = Mesh()
    m.box(-180, 180, -55, 55, -25, 0, CONCRETE, top=False)
    m.box(-180, 180, -55, 55, 0, 95, BRICK, top=False)
    m.hip_roof(-195, 195, -70, 70, 95, 150, 50, SLATE)
    m.box(-60, 60, -40, 40, 150, 175, BRICK)                 # clock tower base
    m.cone(0, 0, 175, 235, 45, SLATE, n=4)
    windows_on_x_faces(m, -180, 180, -55, 55, 40, 6, w=20, h=34)
    for y in (-55.7, 55.7):
        sgn = 1 if y > 0 else -1
        pts = [(-14, y, 0), (14, y, 0), (14, y, 52), (-14, y, 52)]
        m.face(pts if sgn < 0 else pts[::-1], DOOR)
    # Awning towards the platform.
    m.face([(-170, 55, 88), (170, 55, 88), (170, 105, 72), (-170, 105, 72)][::-1], ROOF_GREEN)
    for x in (-160, -80, 0, 80, 160):
        m.beam((x, 100, -20), (x, 100, 74), 5, WHITE)
    return m


def platform(length, width, top):
    """An island platform along x: concrete slab with a canopy; origin at its middle on the ground."""
    m = Mesh()
    m.box(-length / 2, length / 2, -width / 2, width / 2, -30, top, CONCRETE)
    m.face([(-length / 2, -width / 2 - 0.3, top - 3), (length / 2, -width / 2 - 0.3, top - 3),
            (length / 2, -width / 2 - 0.3, top), (-length / 2, -width / 2 - 0.3, top)], WHITE)
    m.face([(length / 2, width / 2 + 0.3, top - 3), (-length / 2, width / 2 + 0.3, top - 3),
            (-length / 2, width / 2 + 0.3, top), (length / 2, width / 2 + 0.3, top)], WHITE)
    canopy = length * 0.55
    for i in range(6):
        x = -canopy / 2 + canopy * i / 5
        m.beam((x, 0, top), (x, 0, top + 78), 5, ROOF_GREEN)
    m.gable_roof(-canopy / 2 - 10, canopy / 2 + 10, -width / 2 + 2, width / 2 - 2, top + 78, top + 90,
                 ROOF_GREEN, ROOF_GREEN)
    for x in (-canopy / 4, canopy / 4):
        m.box(x - 20, x + 20, -4, 4, top, top + 14, TIMBER)    # benches
    return m


def water_tower():
    m = Mesh()
    m.box(-40, 40, -40, 40, -20, 6, CONCRETE)
    for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
        m.beam((sx * 34, sy * 34, 0), (sx * 26, sy * 26, 120), 7, DARK_TIMBER)
    m.beam((-30, -30, 60), (30, 30, 60), 4, DARK_TIMBER)
    m.beam((-30, 30, 60), (30, -30, 60), 4, DARK_TIMBER)
    m.cylinder(0, 0, 120, 200, 45, TIMBER, n=16, top=False)
    m.disc(0, 0, 120, 45, DARK_TIMBER, n=16, up=False)
    m.cone(0, 0, 200, 240, 50, SLATE, n=16)
    m.beam((0, 44, 150), (0, 80, 110), 6, STEEL)               # spout
    return m


def tree_into(m, x, y, z, size, rng, kind):
    """A tree at (x, y) on the ground z: a trunk with a cone (conifer) or a ball (leafy) crown."""
    trunk_h = 40.0 * size
    m.cylinder(x, y, z - 8, z + trunk_h, 7.0 * size, TIMBER, n=6, top=False)
    g = 0.28 + 0.2 * rng.random()
    if kind == 0:
        green = rgb(0.10, g + 0.05, 0.12)
        m.cone(x, y, z + trunk_h * 0.6, z + trunk_h + 190.0 * size, 62.0 * size, green, n=9,
               tip_color=shade(green, 1.3))
        m.disc(x, y, z + trunk_h * 0.6, 62.0 * size, shade(green, 0.6), n=9, up=False)
    else:
        green = rgb(0.22 + 0.1 * rng.random(), g + 0.12, 0.10)
        m.ellipsoid(x, y, z + trunk_h + 55.0 * size, 62.0 * size, 62.0 * size, 70.0 * size, green, n=9, m=5)


def trestle(track_pts, terrain, gap=8.0):
    """Bents under a track that crosses a gully: at each point the track's centre (x, y, z),
    posts from the ground to the deck 14 below it, caps, braces and two stringers."""
    m = Mesh()
    deck = []
    for (x, y, z) in track_pts:
        top = z - 14.0
        g = min(terrain.ground(x, y - 26), terrain.ground(x, y + 26), terrain.ground(x, y))
        if top - g < gap:
            continue
        deck.append((x, y, top))
        base = g - 12.0
        for sy in (-30.0, -12.0, 12.0, 30.0):
            lean = 8.0 if abs(sy) > 20 else 0.0
            m.beam((x, y + sy + math.copysign(lean, sy), base), (x, y + sy, top), 5, DARK_TIMBER)
        m.beam((x, y - 36, top - 4), (x, y + 36, top - 4), 6, TIMBER)
        mid = (base + top) / 2.0
        m.beam((x, y - 34, base + 8), (x, y + 34, mid), 3, TIMBER)
        m.beam((x, y + 34, base + 8), (x, y - 34, mid), 3, TIMBER)
        m.beam((x, y - 34, mid), (x, y + 34, top - 8), 3, TIMBER)
    if deck:
        for sy in (-20.0, 20.0):
            m.beam((deck[0][0], deck[0][1] + sy, deck[0][2] - 1), (deck[-1][0], deck[-1][1] + sy, deck[-1][2] - 1),
                   8, DARK_TIMBER)
    return m, len(deck)


def mill():
    """A lumber mill: long shed with a sawtooth roof, a tall stack, a log pile."""
    m = Mesh()
    m.box(-220, 220, -80, 80, -25, 0, CONCRETE, top=False)
    m.box(-220, 220, -80, 80, 0, 90, RED_BARN, top=False)
    for i in range(4):
        x0 = -220 + 110 * i
        m.face([(x0, -80, 90), (x0 + 110, -80, 90), (x0 + 110, -80, 130)], RED_BARN)
        m.face([(x0 + 110, 80, 90), (x0, 80, 90), (x0 + 110, 80, 130)], RED_BARN)
        m.face([(x0, -80, 90), (x0 + 110, -80, 130), (x0 + 110, 80, 130), (x0, 80, 90)][::-1], SLATE)
        m.face([(x0 + 110, -80, 90), (x0 + 110, 80, 90), (x0 + 110, 80, 130), (x0 + 110, -80, 130)], GLASS)
    windows_on_x_faces(m, -220, 220, -80, 80, 40, 7, w=22, h=26)
    m.cylinder(180, 40, 0, 260, 16, BRICK, n=10)
    for row in range(3):
        for i in range(5 - row):
            y = -150 + i * 26 + row * 13
            z = 13 + row * 22
            m.tube_x(-180, -20, y, z, 12, TIMBER, n=8)
    return m


def freight_shed():
    m = Mesh()
    m.box(-260, 260, -70, 70, -25, 20, CONCRETE)              # loading dock
    m.box(-240, 240, -55, 55, 20, 100, CREAM, top=False)
    m.gable_roof(-255, 255, -80, 80, 100, 140, ROOF_RED, CREAM)
    for i in range(5):
        x = -200 + 100 * i
        m.face([(x - 24, -55.7, 20), (x + 24, -55.7, 20), (x + 24, -55.7, 80), (x - 24, -55.7, 80)], DOOR)
        m.face([(x + 24, 55.7, 20), (x - 24, 55.7, 20), (x - 24, 55.7, 80), (x + 24, 55.7, 80)], DOOR)
    return m


def warehouse(color):
    m = Mesh()
    m.box(-200, 200, -110, 110, -25, 0, CONCRETE, top=False)
    m.box(-200, 200, -110, 110, 0, 130, color, top=True)
    m.box(-205, 205, -115, 115, 130, 138, shade(color, 0.7))
    windows_on_x_faces(m, -200, 200, -110, 110, 80, 8, w=26, h=20)
    m.box(120, 170, -60, -10, 138, 170, STEEL)
    m.cylinder(-150, 60, 138, 220, 14, STEEL, n=10)
    return m


def silo_group():
    m = Mesh()
    for i, x in enumerate((-70, 0, 70)):
        m.cylinder(x, 0, -20, 250, 32, CONCRETE if i != 1 else shade(CONCRETE, 0.9), n=14, top=False)
        m.cone(x, 0, 250, 280, 34, STEEL, n=14)
    m.box(-110, 110, -12, 12, 250, 268, STEEL)
    m.box(100, 170, -50, 50, -20, 120, RUST)
    return m


def fence_into(m, x0, y0, x1, y1, z, color=WHITE):
    n = max(1, int(math.hypot(x1 - x0, y1 - y0) / 40.0))
    for i in range(n + 1):
        f = i / n
        x, y = x0 + f * (x1 - x0), y0 + f * (y1 - y0)
        m.beam((x, y, z - 5), (x, y, z + 22), 3, color)
    m.beam((x0, y0, z + 18), (x1, y1, z + 18), 2.5, color)
    m.beam((x0, y0, z + 9), (x1, y1, z + 9), 2.5, color)


def plane():
    """A small high-wing plane, nose towards +x, about 330 long and 460 across the wings."""
    m = Mesh()
    body = rgb(0.85, 0.12, 0.10)
    m.tube_x(-120, 110, 0, 0, 26, WHITE, n=12, caps=False)
    m.ellipsoid(110, 0, 0, 60, 26, 26, body, n=12, m=6, lat0=-90, lat1=90)
    m.ellipsoid(-120, 0, 0, 100, 26, 26, WHITE, n=12, m=6)
    m.box(-220, -110, -4, 4, 0, 60, body)          # fin
    m.box(-215, -170, -90, 90, -3, 3, body)        # tailplane
    m.box(-20, 55, -230, 230, 26, 33, WHITE)       # wing
    m.box(-20, 55, -232, -200, 25, 34, body)
    m.box(-20, 55, 200, 232, 25, 34, body)
    m.box(30, 70, -22, 22, 8, 30, GLASS)           # windscreen
    m.box(168, 172, -70, 70, -8, 8, DARK_TIMBER)   # propeller
    m.beam((20, -18, -26), (20, -60, -58), 4, STEEL)
    m.beam((20, 18, -26), (20, 60, -58), 4, STEEL)
    m.cylinder(20, -60, -72, -50, 13, ASPHALT, n=8)
    m.cylinder(20, 60, -72, -50, 13, ASPHALT, n=8)
    return m


def balloon(colors):
    """A hot-air balloon: striped envelope, ropes, a wicker basket; about 260 tall."""
    m = Mesh()
    m.ellipsoid(0, 0, 170, 95, 95, 110, lambda j, i: colors[i % len(colors)], n=16, m=10, lat0=-60, lat1=90)
    m.frustum(0, 0, 60, 170 - 95.3, 22, 47.5, colors[0], n=16)
    m.box(-22, 22, -22, 22, 0, 30, TIMBER)
    for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
        m.beam((sx * 20, sy * 20, 30), (sx * 40, sy * 40, 78), 1.5, DARK_TIMBER)
    return m


def blimp():
    m = Mesh()
    m.ellipsoid(0, 0, 0, 300, 70, 70, rgb(0.80, 0.80, 0.84), n=16, m=10)
    for a in (0, 90, 180, 270):
        ca, sa = math.cos(rad(a)), math.sin(rad(a))
        m.face([(-220, 40 * ca, 40 * sa), (-300, 120 * ca, 120 * sa), (-330, 120 * ca, 120 * sa),
                (-290, 30 * ca, 30 * sa)], rgb(0.8, 0.15, 0.1))
    m.box(-60, 60, -20, 20, -95, -65, rgb(0.2, 0.2, 0.25))
    return m


def gull():
    """A big seabird: body and two bent wings."""
    m = Mesh()
    m.ellipsoid(0, 0, 0, 60, 16, 16, WHITE, n=10, m=6)
    m.cone(60, 0, -4, 4, 6, rgb(0.9, 0.7, 0.1), n=6)
    for s in (-1, 1):
        m.face([(20, s * 10, 4), (-20, s * 10, 4), (-10, s * 90, 30), (25, s * 90, 30)][::(1 if s > 0 else -1)], WHITE)
        m.face([(25, s * 90, 30), (-10, s * 90, 30), (-40, s * 190, 10), (-10, s * 190, 10)][::(1 if s > 0 else -1)],
               rgb(0.3, 0.3, 0.32))
    m.face([(-55, -12, 2), (-55, 12, 2), (-90, 20, 4), (-90, -20, 4)][::-1], WHITE)
    return m


# Mars models
MARS_WHITE = rgb(0.90, 0.90, 0.88)
MARS_PANEL = rgb(0.15, 0.20, 0.45)
MARS_ORANGE = rgb(0.85, 0.45, 0.15)
MARS_ROCK = rgb(0.55, 0.27, 0.16)


def dome(radius):
    m = Mesh()
    m.cylinder(0, 0, -20, 12, radius, CONCRETE, n=20, top=False)
    m.ellipsoid(0, 0, 12, radius, radius, radius * 0.85,
                lambda j, i: GLASS if (i % 4 == 0 and j < 3) else MARS_WHITE, n=20, m=7, lat0=0, lat1=90)
    m.box(radius - 10, radius + 50, -20, 20, 0, 45, MARS_WHITE)   # airlock
    return m


def habitat():
    m = Mesh()
    m.tube_x(-160, 160, 0, 55, 50, MARS_WHITE, n=14)
    for x in (-120, 120):
        m.box(x - 10, x + 10, -45, 45, -20, 12, STEEL)
    m.box(-150, 150, -51, -49, 60, 72, MARS_ORANGE)
    m.box(-150, 150, 49, 51, 60, 72, MARS_ORANGE)
    return m


def antenna():
    m = Mesh()
    m.box(-30, 30, -30, 30, -20, 10, CONCRETE)
    m.cylinder(0, 0, 10, 200, 8, STEEL, n=8)
    m.frustum(0, 0, 200, 230, 12, 95, MARS_WHITE, n=16)
    m.cylinder(0, 0, 200, 280, 3, STEEL, n=6)
    return m


def solar_array(count):
    m = Mesh()
    for i in range(count):
        x = (i - (count - 1) / 2.0) * 90
        m.beam((x, 0, -15), (x, 0, 30), 6, STEEL)
        a = rad(25)
        dy, dz = 40 * math.cos(a), 40 * math.sin(a)
        m.face([(x - 40, -dy, 30 - dz), (x + 40, -dy, 30 - dz), (x + 40, dy, 30 + dz), (x - 40, dy, 30 + dz)],
               MARS_PANEL)
        m.face([(x + 40, -dy, 29 - dz), (x - 40, -dy, 29 - dz), (x - 40, dy, 29 + dz), (x + 40, dy, 29 + dz)],
               STEEL)
    return m


def lander():
    """A shuttle for orbit X1: body with delta wings, nose towards +x."""
    m = Mesh()
    m.tube_x(-150, 120, 0, 0, 40, MARS_WHITE, n=12, caps=False)
    m.ellipsoid(120, 0, 0, 80, 40, 40, MARS_WHITE, n=12, m=6, lat0=-90, lat1=90)
    m.face([(80, 0, -5), (-150, -170, -5), (-150, 170, -5)][::-1], rgb(0.2, 0.2, 0.22))
    m.face([(80, 0, -4), (-150, 170, -4), (-150, -170, -4)][::-1], MARS_WHITE)
    m.box(-150, -60, -4, 4, 20, 120, MARS_WHITE)
    for y in (-20, 20):
        m.frustum(-150 - 0.001, y, -10, 10, 15, 15, STEEL, n=8)
    m.box(60, 110, -25, 25, 20, 38, GLASS)
    return m


def satellite():
    m = Mesh()
    m.box(-40, 40, -40, 40, -40, 40, rgb(0.85, 0.70, 0.20))
    for s in (-1, 1):
        m.beam((0, s * 40, 0), (0, s * 70, 0), 6, STEEL)
        m.face([(-50, s * 70, -2), (50, s * 70, -2), (50, s * 300, -2), (-50, s * 300, -2)][::(1 if s > 0 else -1)],
               MARS_PANEL)
    m.frustum(0, 0, 40, 80, 10, 60, MARS_WHITE, n=14)
    return m


# ----------------------------------------------------------------------------------------------
# Placing models


class Scene:
    """The models of one layout, placed on its terrain away from its track."""

    def __init__(self, plan, terrain, seed):
        self.plan = plan
        self.terrain = terrain
        self.track = SampleGrid(plan.samples(10.0))
        self.rng = random.Random(seed)
        self.taken = []                     # (x, y, radius) of what stands already
        self.files = {}                     # (folder, name) -> ModelFile

    def file(self, folder, name):
        key = (folder, name)
        if key not in self.files:
            self.files[key] = ModelFile()
        return self.files[key]

    def clear_of_track(self, x, y, radius, margin):
        return self.track.distance(x, y, 1000.0) >= radius + margin

    def rect_clear_of_track(self, x, y, half, zang, margin):
        """True when the track stays margin away from a rectangle of half sizes half, centred
        at (x, y) and turned by zang degrees."""
        ca, sa = math.cos(rad(zang)), math.sin(rad(zang))
        for _, (sx, sy, _z) in self.track.near(x, y, math.hypot(half[0], half[1]) + margin):
            lx = (sx - x) * ca + (sy - y) * sa
            ly = -(sx - x) * sa + (sy - y) * ca
            if math.hypot(max(0.0, abs(lx) - half[0]), max(0.0, abs(ly) - half[1])) < margin:
                return False
        return True

    def free(self, x, y, radius):
        return all(math.hypot(x - tx, y - ty) >= radius + tr for tx, ty, tr in self.taken)

    def place(self, folder, name, mesh, x, y, zang, half, margin=45.0, z=None):
        """Places a model whose footprint is the rectangle of half sizes half (along its own x
        and y); it must stand margin clear of the track. Its origin goes on the lowest ground
        under it, so it never floats (models reach into the ground by their foundations)."""
        if not self.rect_clear_of_track(x, y, half, zang, margin):
            raise AssertionError("%s at (%.0f, %.0f) stands too close to the track" % (name, x, y))
        radius = math.hypot(half[0], half[1])
        if z is None:
            z = self.terrain.ground_min(x, y, radius)
        self.file(folder, name).add(mesh, x, y, z, zang)
        self.taken.append((x, y, radius))
        return z

    def billboard(self, x, y):
        """The billboard's place: its frame is 40 across x and 302 along y (the program turns
        its pictures towards +x and -x); it stands on the lowest ground under it."""
        if not self.rect_clear_of_track(x, y, (20.0, 151.0), 0.0, 40.0):
            raise AssertionError("the billboard at (%.0f, %.0f) stands too close to the track" % (x, y))
        self.taken.append((x, y, 160.0))
        return (x, y, self.terrain.ground_min(x, y, 30.0))

    def scatter_trees(self, folder, name, count, area, min_track=110.0, lowest=-20.0, density=None):
        """Trees at random (fixed seed) places of area (x0, y0, x1, y1), on dry ground."""
        m = Mesh()
        placed = 0
        tries = 0
        x0, y0, x1, y1 = area
        while placed < count and tries < count * 60:
            tries += 1
            x = x0 + (x1 - x0) * self.rng.random()
            y = y0 + (y1 - y0) * self.rng.random()
            size = 0.7 + 0.6 * self.rng.random()
            kind = 0 if self.rng.random() < 0.6 else 1
            keep = self.rng.random()
            if density is not None and keep > density(x, y):
                continue
            if not self.clear_of_track(x, y, 70.0 * size, min_track - 70.0 * size):
                continue
            if not self.free(x, y, 60.0 * size):
                continue
            z = self.terrain.ground(x, y)
            if self.terrain.ground_min(x, y, 20.0) < lowest:
                continue
            tree_into(m, x, y, z, size, self.rng, kind)
            self.taken.append((x, y, 45.0 * size))
            placed += 1
        self.file(folder, name).add(m)
        return placed

    def check_capacity(self):
        """The program keeps all layout models in one vertex table and each folder's models in
        a set: at most 25 files a folder, 1000 entries a set, and the table's room."""
        groups = polygons = vertices = 0
        for folder in sorted({f for f, _ in self.files}):
            mine = [mf for (f, _), mf in self.files.items() if f == folder]
            entries = sum(len(mf.parts) for mf in mine)
            if len(mine) > 25 or entries > 1000:
                raise AssertionError("model folder '%s' is too full" % folder)
            groups += entries
            polygons += sum(len(m.polys) for mf in mine for _, m in mf.parts)
            vertices += sum(mf.vertex_count() for mf in mine)
        if groups > 2000 or polygons > 10000 or vertices > 200000:
            raise AssertionError("the models need %d groups, %d polygons, %d vertices" % (groups, polygons, vertices))

    def write(self, layout_folder):
        self.check_capacity()
        for (folder, name), mf in sorted(self.files.items()):
            write_text(os.path.join(layout_folder, "Models", folder, name + ".xml"), mf.xml())


# ----------------------------------------------------------------------------------------------
# Configuration files


def track_config(labels=()):
    out = [XML_HEAD, "<TrackConfig>\n  <TrackShape>Detailed</TrackShape>\n"]
    if labels:
        out.append("  <ToggleSwitch>%s</ToggleSwitch>\n" % "".join("<Label>%s</Label>" % l for l in labels))
    out.append("</TrackConfig>\n")
    return "".join(out)


def scenery_config(color, tex, mode, water=None, billboard=None):
    out = [XML_HEAD, "<SceneryConfig>\n",
           "  <Ground><Color>%s</Color><TexPath>%s</TexPath></Ground>\n" % (",".join(num(c, 2) for c in color), tex)]
    if water is not None:
        out.append("  <Water><MinMax>%s,%s</MinMax><TexPath>%s</TexPath></Water>\n"
                   % (num(water[0], 1), num(water[1], 1), water[2]))
    if billboard is not None:
        out.append("  <BillBoard><Position>%s,%s,%s</Position><Visible>1</Visible></BillBoard>\n"
                   % (num(billboard[0], 1), num(billboard[1], 1), num(billboard[2], 1)))
    else:
        out.append("  <BillBoard><Visible>0</Visible></BillBoard>\n")
    out.append("  <DispMode>%s</DispMode>\n</SceneryConfig>\n" % mode)
    return "".join(out)


CAR_LENGTH = {  # length over couplers of each car type the layouts use
    "BoxCar1": 200, "BoxCar2": 220, "BoxCar3": 210, "BoxCar4": 200,
    "FlatCar1_Crates": 180, "FlatCar1_Empty": 180, "FlatCar1_Stakes": 180, "FlatCar1_Timber": 180,
    "Caboose1": 150, "Engine1_Blue": 180, "Engine1_Red": 180, "Engine1_Yellow": 180,
    "Switcher1": 170, "Switcher2": 170, "MarsEngine1": 170, "MarsEngine2": 170, "MarsEngine3": 170,
    "MarsFlatCarEmpty": 170, "MarsFlatCarRocks": 170, "MarsTanker": 170, "MarsHopper": 170,
    "MarsCoach": 170,
}


def train_config(trains):
    """trains: [(track ID with direction sign, exhaust, [cars from the rear to the front])]."""
    out = [XML_HEAD, "<TrainCarConfig>\n<TrainList>\n"]
    for track_id, exhaust, cars in trains:
        out.append("  <Train><TrackID>%d</TrackID><Active>1</Active><Speed>0</Speed>"
                   "<ExhaustType>%s</ExhaustType>\n    <CarList>%s</CarList></Train>\n"
                   % (track_id, exhaust, "".join("<Car>%s</Car>" % c for c in cars)))
    out.append("</TrainList>\n</TrainCarConfig>\n")
    return "".join(out)


def check_train_room(name, cars, room):
    """A train must fit on the plain track ahead of where it is placed."""
    length = sum(CAR_LENGTH[c] for c in cars)
    if length + 60.0 > room:
        raise AssertionError("train of %.0f does not fit on track %s (%.0f)" % (length, name, room))


class Layout:
    def __init__(self, folder, plan, terrain, scene, trains, scenery, thrown=()):
        self.folder, self.plan, self.terrain, self.scene = folder, plan, terrain, scene
        self.trains, self.scenery, self.thrown = trains, scenery, thrown

    def write(self, lib):
        folder = os.path.join(lib, "Layouts", self.folder)
        if os.path.isdir(folder):
            shutil.rmtree(folder)   # a model file dropped from the generator must not linger
        labels = branch_labels(self.plan)
        thrown = [labels[name][0] for name in self.thrown]
        write_text(os.path.join(folder, "Layout.slif"), self.plan.slif())
        write_text(os.path.join(folder, "Config", "TrackMngr.xml"), track_config(thrown))
        write_text(os.path.join(folder, "Config", "SceneryMngr.xml"), self.scenery)
        write_text(os.path.join(folder, "Config", "TrainCarMngr.xml"), train_config(self.trains))
        self.scene.write(folder)


# ----------------------------------------------------------------------------------------------
# The layouts


def loop(plan, x0, y0, x1, y1, radii, features, names):
    """A counter-clockwise loop of four straights and four quarter circles inside the box
    x0..x1, y0..y1, starting at the front (y0) heading east.

    radii: the corner radii in the order they are reached (front-right, back-right, back-left,
    front-left); features[k](walker) builds the first part of straight k (front, east, back,
    west), which the loop then completes up to its corner; names: the four straights' tracks.
    Checks that the loop closes on itself.
    """
    ends = [(x1 - radii[0], 0), (y1 - radii[1], 1), (x0 + radii[2], 0), (y0 + radii[3], 1)]
    start = Cur(x0 + radii[3], y0, 0.0, 0.0)
    w = Walker(plan, start, names[0])
    for k in range(4):
        if k > 0:
            w.track(names[k])
        if features[k] is not None:
            features[k](w)
        end, axis = ends[k]
        here = w.cur.x if axis == 0 else w.cur.y
        if abs(end - here) > 1e-6:
            w.straight_to(end, axis)
        w.track()
        w.curve(radii[k], 90.0, "L")
    meet(w.cur, start.back(), "loop closure")
    return w


def stub(plan, cur, length, name, tail=80.0):
    """A dead-end track from cur: `length` plain, then a short tail to its end stop."""
    w = Walker(plan, cur, name)
    w.straight(length - tail)
    w.track(name + "_tail")
    w.straight(tail)
    return w.cur


def lateral(cur, origin, normal):
    return (cur.x - origin[0]) * normal[0] + (cur.y - origin[1]) * normal[1]


def showcase():
    """The scenic layout: two loops with crossovers, a station with a passing siding, a grade
    over a creek on a trestle, a yard with five tracks, a mill spur, a lake and a town."""
    W, H = 6400, 4800
    plan = Plan(W, H)
    d100 = diag_for_offset(100.0)
    run100 = run_for_offset(100.0)
    d120 = diag_for_offset(120.0)
    run120 = run_for_offset(120.0)
    siding_len = 1500.0
    t2_switch = 1700.0 + 2.0 * run120 + siding_len
    x1_outer_switch = 2800.0              # on the outer loop's west side, heading south
    x2_inner_switch = 2000.0              # on the inner loop's east side, heading north
    routes = {}

    # Outer loop: front (y = 900) eastwards, east side northwards, back westwards over the
    # grade, west side southwards.
    def outer_front(w):
        w.straight(200.0)
        routes["siding_w"] = w.turnout("siding_w", "R")
        w.track("outer_station")
        w.straight_to(t2_switch - TURN_LS, 0)
        routes["siding_e"] = w.turnout("siding_e", "L", facing=False)
        w.track("outer_front_e")

    def outer_east(w):
        w.straight_to(x2_inner_switch + run100 - TURN_LS, 1)
        routes["x2_outer"] = w.turnout("x2_outer", "R", facing=False)
        w.track("outer_east_n")

    def grade(s):
        if s <= 1000.0:
            return 20.0 * (1.0 - math.cos(math.pi * s / 1000.0))
        if s <= 2400.0:
            return 40.0
        return 20.0 * (1.0 + math.cos(math.pi * (s - 2400.0) / 1000.0))

    def outer_back(w):
        x_start = w.cur.x
        for _ in range(34):
            w.straight(100.0, z1=grade(x_start - (w.cur.x - 100.0)))

    def outer_west(w):
        w.straight_to(x1_outer_switch, 1)
        routes["x1_outer"] = w.turnout("x1_outer", "L")
        w.track("outer_west_s")

    loop(plan, 600.0, 900.0, 5800.0, 4100.0, (900.0, 900.0, 900.0, 900.0),
         [outer_front, outer_east, outer_back, outer_west],
         ["outer_front_w", "outer_east", "outer_back", "outer_west"])
    plan.bridges.append((2850.0, 4000.0, 3550.0, 4200.0))

    # Inner loop: 100 inside the outer one at the front and sides, 400 inside at the back.
    def inner_front(w):
        w.straight_to(3000.0, 0)
        routes["spur"] = w.turnout("spur", "L")
        w.track("inner_front_e")

    def inner_east(w):
        w.straight_to(x2_inner_switch, 1)
        routes["x2_inner"] = w.turnout("x2_inner", "R")
        w.track("inner_east_n")

    def inner_back(w):
        w.straight_to(4600.0, 0)
        routes["yard_lead"] = w.turnout("yard_lead", "L")
        w.track("inner_back_w")

    def inner_west(w):
        w.straight_to(x1_outer_switch - run100 + TURN_LS, 1)
        routes["x1_inner"] = w.turnout("x1_inner", "L", facing=False)
        w.track("inner_west_s")

    loop(plan, 700.0, 1000.0, 5700.0, 3700.0, (800.0, 700.0, 700.0, 800.0),
         [inner_front, inner_east, inner_back, inner_west],
         ["inner_front", "inner_east", "inner_back", "inner_west"])

    # Passing siding at the station, 120 outside the outer loop.
    s = Walker(plan, routes["siding_w"], "siding_w_lead")
    s.straight(d120)
    s.curve(TURN_R, TURN_A, "L")
    s.track("siding")
    s.straight(siding_len)
    s.track("siding_e_lead")
    s.curve(TURN_R, TURN_A, "L")
    s.straight(d120)
    meet(s.cur, routes["siding_e"], "passing siding")

    # Crossovers: outer to inner on the west side, inner to outer on the east side.
    x = Walker(plan, routes["x1_outer"], "crossover_w")
    x.straight(d100)
    meet(x.cur, routes["x1_inner"], "west crossover")
    x = Walker(plan, routes["x2_inner"], "crossover_e")
    x.straight(d100)
    meet(x.cur, routes["x2_outer"], "east crossover")

    # Mill spur off the inner loop's front, 100 inside it.
    sp = Walker(plan, routes["spur"], "spur_lead")
    sp.straight(d100)
    sp.curve(TURN_R, TURN_A, "R")
    stub(plan, sp.cur, 4500.0 - sp.cur.x, "spur")

    # Yard: a lead off the inner loop's back, a ladder of four turnouts, five tracks.
    y = Walker(plan, routes["yard_lead"], "yard_ladder")
    origin, normal = (0.0, 3700.0), (0.0, -1.0)
    bend = TURN_R * (1.0 - math.cos(rad(TURN_A)))
    stub_lat = [100.0, 180.0, 260.0, 340.0, 420.0]
    stub_end = [2500.0, 2400.0, 2250.0, 2150.0, 2100.0]
    yard_room = {}
    for k, lat in enumerate(stub_lat):
        along = (lat - bend - lateral(y.cur, origin, normal)) / math.sin(rad(TURN_A))
        if along > 1.0:
            y.straight(along)
        if k < len(stub_lat) - 1:
            div = y.turnout("ladder%d" % k, "R")
        else:
            y.curve(TURN_R, TURN_A, "R")
            div = y.cur
        assert abs(lateral(div, origin, normal) - lat) < 1e-6
        yard_room["yard%d" % k] = div.x - stub_end[k] - 80.0
        stub(plan, div, div.x - stub_end[k], "yard%d" % k)

    # Terrain: rolling ground, hills inside and behind, a lake inside the inner loop, a creek
    # gully from the back edge under the trestle, and rising ground at the table's edges.
    lake = (2700.0, 2250.0, 760.0, 430.0)

    def design(px, py):
        h = -14.0 + 4.0 * math.sin(px / 233.0) * math.sin(py / 177.0)
        h += bump(px, py, 4550.0, 2450.0, 650.0, 190.0)
        h += bump(px, py, 1550.0, 2450.0, 420.0, 110.0)
        h += bump(px, py, 1900.0, 4450.0, 700.0, 150.0)
        h += bump(px, py, 4600.0, 4500.0, 600.0, 120.0)
        h += edge_rise(px, py, W, H)
        return h

    def carve(px, py):
        q = math.hypot((px - lake[0]) / lake[2], (py - lake[1]) / lake[3])
        h = -14.0 - 100.0 * smoothstep((1.25 - q) / 0.6)
        if py > 3800.0:
            across = abs(px - 3200.0 - 60.0 * math.sin(py / 230.0))
            g = -72.0 + 1.1 * max(0.0, across - 50.0)
            g = max(g, -72.0 + 1.5 * max(0.0, 3900.0 - py))
            h = min(h, g)
        return h

    terrain = Terrain(W, H, 50)
    terrain.shape(plan, design, carve)
    plan.terrain = terrain

    scene = Scene(plan, terrain, 20240611)
    # Station on the island platform between the main and the siding, building to the south.
    scene.place("", "Station", station_building(), 3000.0, 580.0, 0.0, (195.0, 105.0))
    top = 12.0
    scene.file("", "Station").add(platform(1000.0, 44.0, top), 3000.0, 840.0, 0.0)
    scene.taken.append((3000.0, 840.0, 30.0))
    scene.place("", "WaterTower", water_tower(), 4250.0, 3330.0, 0.0, (55.0, 85.0))
    # Town: houses in the front right and by the station, a barn with a fence on the left.
    houses = [(3700, 520, 0, CREAM, ROOF_RED), (3950, 470, 10, WHITE, SLATE), (4200, 540, -8, rgb(0.75, 0.8, 0.65), ROOF_RED),
              (4450, 450, 5, CREAM, ROOF_GREEN), (4700, 540, 0, rgb(0.85, 0.75, 0.6), SLATE),
              (4950, 420, 12, WHITE, ROOF_RED), (5250, 520, -5, BRICK, SLATE), (3800, 260, 180, WHITE, ROOF_GREEN),
              (4100, 230, 175, CREAM, SLATE), (4400, 250, 185, rgb(0.7, 0.75, 0.85), ROOF_RED),
              (4750, 250, 180, CREAM, ROOF_RED), (2150, 520, 0, WHITE, ROOF_RED), (1900, 430, 20, CREAM, SLATE)]
    for i, (hx, hy, ang, wall, roof) in enumerate(houses):
        scene.place("", "Town", house(wall, roof, 130.0 + 20.0 * (i % 3), 95.0 + 10.0 * (i % 2), 65.0 + 10.0 * (i % 2)),
                    hx, hy, ang, (95.0, 75.0))
    scene.place("", "Town", house(RED_BARN, SLATE, 220.0, 130.0, 95.0, chimney=False), 1200.0, 420.0, 90.0, (120.0, 80.0))
    fence = Mesh()
    fence_into(fence, 1000.0, 250.0, 1450.0, 250.0, terrain.ground(1200.0, 250.0))
    fence_into(fence, 1450.0, 250.0, 1450.0, 600.0, terrain.ground(1450.0, 420.0))
    scene.file("", "Town").add(fence)
    scene.place("", "Mill", mill(), 4250.0, 1330.0, 0.0, (230.0, 165.0), margin=40.0)
    # The trestle where the grade crosses the creek.
    back_y = 4100.0
    bents = [(bx, back_y, 40.0) for bx in [2850.0 + 25.0 * i for i in range(29)]]
    trestle_mesh, bent_count = trestle(bents, terrain)
    if bent_count < 4:
        raise AssertionError("the trestle has %d bents" % bent_count)
    scene.file("", "Trestle").add(trestle_mesh)
    billboard = scene.billboard(1000.0, 470.0)
    # Trees: woods on the hills and behind the back, a few by the lake and the town.
    scene.scatter_trees("Set-1", "Woods", 90, (100, 3850, 6300, 4750))
    scene.scatter_trees("Set-1", "Hills", 70, (900, 1300, 5500, 3300),
                        density=lambda px, py: 0.25 + 0.75 * min(1.0, max(0.0, design(px, py) + 14.0) / 80.0))
    scene.scatter_trees("Set-1", "Edges", 50, (100, 150, 6300, 3900),
                        density=lambda px, py: 1.0 if (px < 500 or px > 5900) else 0.15)
    rocks = Mesh()
    for i in range(14):
        a = 2 * math.pi * i / 14
        rx, ry = lake[0] + 1.05 * lake[2] * math.cos(a), lake[1] + 1.05 * lake[3] * math.sin(a)
        rocks.rock(rx, ry, terrain.ground(rx, ry), 18 + 10 * scene.rng.random(), rgb(0.5, 0.48, 0.45), scene.rng)
    scene.file("Set-1", "Shore").add(rocks)
    scene.file("Dynamic-x1", "Plane").add(plane())
    scene.file("Dynamic-x2", "Balloon").add(balloon([rgb(0.9, 0.15, 0.1), rgb(0.95, 0.8, 0.1), rgb(0.1, 0.3, 0.8)]))

    station_room = (t2_switch - TURN_LS) - (1700.0 + TURN_LS)
    freight = ["Caboose1", "FlatCar1_Timber", "BoxCar3", "BoxCar1", "FlatCar1_Crates", "BoxCar2", "Engine1_Red"]
    mixed = ["Caboose1", "BoxCar4", "FlatCar1_Stakes", "Engine1_Blue"]
    switcher = ["FlatCar1_Empty", "BoxCar2", "Switcher1"]
    check_train_room("outer_station", freight, station_room)
    check_train_room("inner_front", mixed, 3000.0 - 1500.0)
    check_train_room("yard2", switcher, yard_room["yard2"])
    trains = [(plan.start_along("outer_station"), "Steam", freight),
              (plan.start_along("inner_front"), "Steam", mixed),
              (plan.start_against("yard2"), "Diesel", switcher)]
    scenery = scenery_config((0.62, 0.72, 0.45, 1.0), "Textures/Ground/Texture1.raw", "SceneryValleyLake",
                             water=(-46.0, -40.0, "Textures/Water/water1.raw"), billboard=billboard)
    return Layout("2-Showcase.layout", plan, terrain, scene, trains, scenery)


def beginner_oval():
    """A small oval with a station siding and one train."""
    W, H = 4400, 3000
    plan = Plan(W, H)
    routes = {}
    d120 = diag_for_offset(120.0)

    def front(w):
        w.straight(100.0)
        routes["siding"] = w.turnout("siding", "R")
        w.track("main_front")

    loop(plan, 600.0, 700.0, 3800.0, 2500.0, (700.0, 700.0, 700.0, 700.0), [front, None, None, None],
         ["main_front_w", "main_east", "main_back", "main_west"])
    s = Walker(plan, routes["siding"], "siding_lead")
    s.straight(d120)
    s.curve(TURN_R, TURN_A, "L")
    stub(plan, s.cur, 2950.0 - s.cur.x, "siding")

    def design(px, py):
        h = -14.0 + 3.0 * math.sin(px / 260.0) * math.sin(py / 190.0)
        h += bump(px, py, 2200.0, 1600.0, 420.0, 120.0)
        h += bump(px, py, 2000.0, 2850.0, 600.0, 90.0)
        return h + edge_rise(px, py, W, H)

    terrain = Terrain(W, H, 50)
    terrain.shape(plan, design)
    plan.terrain = terrain
    scene = Scene(plan, terrain, 7)
    scene.place("", "Station", station_building(), 2500.0, 400.0, 0.0, (195.0, 105.0), margin=40.0)
    scene.file("", "Station").add(platform(700.0, 40.0, 12.0), 2500.0, 525.0, 0.0)
    scene.taken.append((2500.0, 525.0, 30.0))
    for hx, hy, ang, wall, roof in ((1000, 420, 0, CREAM, ROOF_RED), (1300, 380, 15, WHITE, SLATE),
                                    (3400, 420, -10, rgb(0.75, 0.8, 0.65), ROOF_RED)):
        scene.place("", "Houses", house(wall, roof), hx, hy, ang, (80.0, 65.0))
    billboard = scene.billboard(3600.0, 300.0)
    scene.scatter_trees("Set-1", "Trees", 60, (100, 150, 4300, 2950))
    scene.file("Dynamic-x1", "Plane").add(plane())
    scene.file("Dynamic-x2", "Gull").add(gull(), scale=1.5)
    cars = ["Caboose1", "FlatCar1_Timber", "BoxCar1", "Engine1_Yellow"]
    check_train_room("main_front", cars, 3100.0 - 1600.0)
    trains = [(plan.start_along("main_front"), "Steam", cars)]
    scenery = scenery_config((0.55, 0.70, 0.40, 1.0), "Textures/Ground/Texture1.raw", "SceneryValleyDry",
                             billboard=billboard)
    return Layout("1-Beginner Oval.layout", plan, terrain, scene, trains, scenery)


def freight_yard():
    """A main loop with an arrival track, a double slip to a team track, and a yard with a
    ladder, a three-way turnout and a curving industry track."""
    W, H = 7200, 4800
    plan = Plan(W, H)
    routes = {}
    d100 = diag_for_offset(100.0)
    run100 = run_for_offset(100.0)
    slip_lead_switch = 2000.0
    slip_centre = slip_lead_switch + run100
    arrival_end = 4200.0                      # where the arrival track starts back to the main
    t2_switch = arrival_end + run100

    def front(w):
        w.straight(200.0)
        routes["arrival_w"] = w.turnout("arrival_w", "L")
        w.track("main_front_a")
        w.straight_to(slip_lead_switch, 0)
        routes["slip_lead"] = w.turnout("slip_lead", "L")
        w.track("main_front")
        w.straight_to(t2_switch - TURN_LS, 0)
        routes["arrival_e"] = w.turnout("arrival_e", "R", facing=False)
        w.track("main_front_e")

    def back(w):
        w.straight_to(5400.0, 0)
        routes["yard_lead"] = w.turnout("yard_lead", "L")
        w.track("main_back")

    loop(plan, 600.0, 800.0, 6600.0, 4000.0, (900.0, 900.0, 900.0, 900.0), [front, None, back, None],
         ["main_front_w", "main_east", "main_back_e", "main_west"])

    # Arrival track, 100 inside the main; a double slip on it crosses from the main to the
    # team track beyond.
    a = Walker(plan, routes["arrival_w"], "arrival_w_lead")
    a.straight(d100)
    a.curve(TURN_R, TURN_A, "R")
    a.track("arrival_w")
    a.straight_to(slip_centre - 200.0, 0)
    slip_in, slip_out = a.double_slip("slip", "L", 200.0, 200.0)
    a.track("arrival")
    a.straight_to(arrival_end, 0)
    a.track("arrival_e_lead")
    a.curve(TURN_R, TURN_A, "R")
    a.straight(d100)
    meet(a.cur, routes["arrival_e"], "arrival track")
    x = Walker(plan, routes["slip_lead"], "slip_lead")
    x.straight(d100)
    meet(x.cur, slip_in, "crossover to the slip")
    t = Walker(plan, slip_out, "team_lead")
    t.straight(d100)
    t.curve(TURN_R, TURN_A, "R")
    stub(plan, t.cur, 4000.0 - t.cur.x, "team")

    # Yard off the back of the main, inside: ladder to two tracks, then a three-way turnout.
    y = Walker(plan, routes["yard_lead"], "yard_ladder")
    origin, normal = (0.0, 4000.0), (0.0, -1.0)
    bend = TURN_R * (1.0 - math.cos(rad(TURN_A)))
    yard_room = {}
    ends = {"yard0": 3000.0, "yard1": 2900.0, "yard2": 2800.0, "yard3": 2700.0}
    for k, lat in enumerate((100.0, 180.0)):
        along = (lat - bend - lateral(y.cur, origin, normal)) / math.sin(rad(TURN_A))
        y.straight(along)
        div = y.turnout("ladder%d" % k, "R")
        yard_room["yard%d" % k] = div.x - ends["yard%d" % k] - 80.0
        stub(plan, div, div.x - ends["yard%d" % k], "yard%d" % k)
    along = (260.0 - bend - lateral(y.cur, origin, normal)) / math.sin(rad(TURN_A))
    y.straight(along)
    left, right = y.triple("three_way")
    assert abs(lateral(right, origin, normal) - 260.0) < 1e-6
    yard_room["yard2"] = right.x - ends["yard2"] - 80.0
    stub(plan, right, right.x - ends["yard2"], "yard2")

    d_straight = solve_length(lambda d: lateral(step_straight(y.cur, d), origin, normal) + bend, 340.0)
    y.straight(d_straight)
    y.curve(TURN_R, TURN_A, "R")
    assert abs(lateral(y.cur, origin, normal) - 340.0) < 1e-6
    yard_room["yard3"] = y.cur.x - ends["yard3"] - 80.0
    stub(plan, y.cur, y.cur.x - ends["yard3"], "yard3")
    # The three-way turnout's left route swings further out and becomes the industry track,
    # which ends in a smooth S curve (flex track) to the factory.
    bend24 = TURN_R * (1.0 - math.cos(rad(2 * TURN_A)))
    d_left = solve_length(lambda d: lateral(step_straight(left, d), origin, normal) + bend24, 420.0)
    ind = Walker(plan, left, "industry_lead")
    ind.straight(d_left)
    ind.curve(TURN_R, 2 * TURN_A, "R")
    assert abs(lateral(ind.cur, origin, normal) - 420.0) < 1e-6
    ind.track("industry")
    ind.straight(400.0)
    ind.track("industry_flex")
    ind.flex(1100.0, 260.0, 61)
    ind.track("industry_end")
    ind.straight(400.0)
    plan.thrown.append("three_way")

    def design(px, py):
        h = -14.0 + 3.0 * math.sin(px / 300.0) * math.sin(py / 210.0)
        h += bump(px, py, 2200.0, 2100.0, 700.0, 160.0)
        h += bump(px, py, 5200.0, 2200.0, 500.0, 120.0)
        return h + edge_rise(px, py, W, H)

    terrain = Terrain(W, H, 60)
    terrain.shape(plan, design)
    plan.terrain = terrain
    scene = Scene(plan, terrain, 4242)
    team_y = 1000.0
    scene.place("", "FreightShed", freight_shed(), 3500.0, team_y + 130.0, 0.0, (260.0, 80.0), margin=30.0)
    ind_end = ind.cur
    scene.place("", "Factory", warehouse(rgb(0.55, 0.52, 0.48)), ind_end.x + 150.0, ind_end.y - 180.0, 0.0,
                (210.0, 120.0), margin=40.0)
    scene.place("", "Factory", silo_group(), ind_end.x + 600.0, ind_end.y - 200.0, 0.0, (175.0, 55.0))
    scene.place("", "WaterTower", water_tower(), 5900.0, 3550.0, 0.0, (55.0, 85.0))
    scene.place("", "Office", house(BRICK, SLATE, 160.0, 100.0, 80.0), 1500.0, 500.0, 0.0, (90.0, 65.0))
    scene.place("", "Office", warehouse(rgb(0.62, 0.35, 0.25)), 5000.0, 450.0, 0.0, (210.0, 120.0))
    billboard = scene.billboard(900.0, 420.0)
    scene.scatter_trees("Set-1", "Trees", 110, (100, 150, 7100, 4700))
    scene.file("Dynamic-x1", "Plane").add(plane())
    scene.file("Dynamic-x2", "Blimp").add(blimp())
    freight = ["Caboose1", "BoxCar1", "BoxCar2", "FlatCar1_Timber", "BoxCar3", "FlatCar1_Crates", "BoxCar4",
               "Engine1_Blue"]
    switcher = ["FlatCar1_Stakes", "BoxCar4", "Switcher2"]
    local = ["FlatCar1_Empty", "BoxCar1", "Engine1_Yellow"]
    check_train_room("main_back", freight, 5400.0 - TURN_LS - 1500.0)
    check_train_room("yard1", switcher, yard_room["yard1"])
    check_train_room("arrival", local, arrival_end - (slip_centre + 200.0))
    trains = [(plan.start_along("main_back"), "Steam", freight),
              (plan.start_against("yard1"), "Diesel", switcher),
              (plan.start_along("arrival"), "Steam", local)]
    scenery = scenery_config((0.86, 0.80, 0.66, 1.0), "Textures/Ground/Texture2.raw", "SceneryValleyDry",
                             billboard=billboard)
    return Layout("3-Freight Yard.layout", plan, terrain, scene, trains, scenery, thrown=plan.thrown)


def mars_base():
    """A loop across a crater floor with a passing siding and a spur to the domes."""
    W, H = 6000, 4200
    plan = Plan(W, H)
    routes = {}
    d110 = diag_for_offset(110.0)
    run110 = run_for_offset(110.0)
    siding_len = 1000.0
    t2_switch = 1500.0 + 2.0 * run110 + siding_len

    def front(w):
        w.straight(100.0)
        routes["siding_w"] = w.turnout("siding_w", "L")
        w.track("main_front")
        w.straight_to(t2_switch - TURN_LS, 0)
        routes["siding_e"] = w.turnout("siding_e", "R", facing=False)
        w.track("main_front_e")

    def back(w):
        w.straight_to(4000.0, 0)
        routes["spur"] = w.turnout("spur", "L")
        w.track("main_back")

    loop(plan, 600.0, 800.0, 5400.0, 3400.0, (800.0, 800.0, 800.0, 800.0), [front, None, back, None],
         ["main_front_w", "main_east", "main_back_e", "main_west"])
    s = Walker(plan, routes["siding_w"], "siding_w_lead")
    s.straight(d110)
    s.curve(TURN_R, TURN_A, "R")
    s.track("siding")
    s.straight(siding_len)
    s.track("siding_e_lead")
    s.curve(TURN_R, TURN_A, "R")
    s.straight(d110)
    meet(s.cur, routes["siding_e"], "passing siding")
    sp = Walker(plan, routes["spur"], "spur_lead")
    sp.straight(diag_for_offset(120.0))
    sp.curve(TURN_R, TURN_A, "R")
    spur_room = sp.cur.x - 2500.0 - 80.0
    stub(plan, sp.cur, sp.cur.x - 2500.0, "spur")

    craters = [(2300.0, 2100.0, 380.0), (4300.0, 2000.0, 300.0), (1500.0, 3900.0, 260.0), (4800.0, 300.0, 220.0)]

    def design(px, py):
        h = -14.0 + 6.0 * math.sin(px / 410.0) * math.sin(py / 330.0)
        for cx, cy, r in craters:
            d = math.hypot(px - cx, py - cy) / r
            h += 45.0 * math.exp(-((d - 1.0) / 0.25) ** 2) - 110.0 * smoothstep(1.0 - d)
        return h + edge_rise(px, py, W, H, top=120.0)

    terrain = Terrain(W, H, 50)
    terrain.shape(plan, design)
    plan.terrain = terrain
    scene = Scene(plan, terrain, 1976)
    spur_y = 3400.0 - 120.0
    for dx, r in ((2800.0, 130.0), (3200.0, 170.0), (3600.0, 120.0)):
        scene.place("", "Domes", dome(r), dx, spur_y - 90.0 - r, 0.0, (r + 50.0, r), margin=40.0)
    scene.place("", "Habitat", habitat(), 2900.0, 2780.0, 20.0, (165.0, 55.0))
    scene.place("", "Habitat", habitat(), 3500.0, 2700.0, -15.0, (165.0, 55.0))
    scene.place("", "Antenna", antenna(), 1300.0, 3000.0, 0.0, (95.0, 95.0))
    scene.place("", "Solar", solar_array(5), 3400.0, 1250.0, 0.0, (230.0, 40.0))
    scene.place("", "Solar", solar_array(5), 3400.0, 1450.0, 0.0, (230.0, 40.0))
    scene.place("", "Solar", solar_array(4), 1300.0, 450.0, 0.0, (185.0, 40.0))
    rocks = Mesh()
    placed = 0
    while placed < 120:
        rx, ry = 100 + 5800 * scene.rng.random(), 150 + 3950 * scene.rng.random()
        size = 12 + 30 * scene.rng.random()
        if scene.clear_of_track(rx, ry, size, 70.0) and scene.free(rx, ry, size):
            rocks.rock(rx, ry, terrain.ground(rx, ry), size, MARS_ROCK, scene.rng)
            placed += 1
    scene.file("Set-1", "Rocks").add(rocks)
    scene.file("Dynamic-x1", "Shuttle").add(lander())
    scene.file("Dynamic-x2", "Satellite").add(satellite())
    passenger = ["MarsCoach", "MarsCoach", "MarsEngine1"]
    ore = ["MarsFlatCarEmpty", "MarsFlatCarRocks", "MarsHopper", "MarsTanker", "MarsEngine2"]
    supply = ["MarsTanker", "MarsHopper", "MarsEngine3"]
    check_train_room("main_front", passenger, (t2_switch - TURN_LS) - (1500.0 + TURN_LS))
    check_train_room("siding", ore, siding_len)
    check_train_room("spur", supply, spur_room)
    trains = [(plan.start_along("main_front"), "None", passenger),
              (plan.start_along("siding"), "None", ore),
              (plan.start_against("spur"), "None", supply)]
    scenery = scenery_config((0.78, 0.42, 0.26, 1.0), "Textures/Ground/Texture3.raw", "SceneryCrater")
    return Layout("4-Mars Base.layout", plan, terrain, scene, trains, scenery)


def flat_terrain(plan, grid=100):
    terrain = Terrain(plan.width, plan.height, grid)
    terrain.shape(plan, lambda px, py: -14.0 + edge_rise(px, py, plan.width, plan.height, top=60.0))
    plan.terrain = terrain


def plan_figure_eight():
    """Two loops crossing at grade in the middle."""
    plan = Plan(5000, 3000)
    r = 1000.0 / math.sqrt(2.0)
    w = Walker(plan, Cur(2000.0, 1000.0, 0.0, 45.0), "diagonal_ne")
    w.straight(1000.0 * math.sqrt(2.0))
    w.track("east_loop")
    w.curve(r, 270.0, "R")
    w.track("diagonal_nw")
    w.straight(1000.0 * math.sqrt(2.0))
    w.track("west_loop")
    w.curve(r, 270.0, "L")
    meet(w.cur, Cur(2000.0, 1000.0, 0.0, 45.0).back(), "figure eight")
    flat_terrain(plan)
    return plan


def plan_oval_with_yard():
    """An oval with a passing siding and a three-track yard."""
    plan = Plan(6000, 3600)
    routes = {}
    d120 = diag_for_offset(120.0)
    run120 = run_for_offset(120.0)
    t2 = 1500.0 + 2.0 * run120 + 1200.0

    def front(w):
        w.straight(100.0)
        routes["siding_w"] = w.turnout("siding_w", "R")
        w.track("main_front")
        w.straight_to(t2 - TURN_LS, 0)
        routes["siding_e"] = w.turnout("siding_e", "L", facing=False)
        w.track("main_front_e")

    def back(w):
        w.straight_to(4000.0, 0)
        routes["yard"] = w.turnout("yard_lead", "L")
        w.track("main_back")

    loop(plan, 600.0, 800.0, 5400.0, 2800.0, (800.0, 800.0, 800.0, 800.0), [front, None, back, None],
         ["main_front_w", "main_east", "main_back_e", "main_west"])
    s = Walker(plan, routes["siding_w"], "siding_w_lead")
    s.straight(d120)
    s.curve(TURN_R, TURN_A, "L")
    s.track("siding")
    s.straight(1200.0)
    s.track("siding_e_lead")
    s.curve(TURN_R, TURN_A, "L")
    s.straight(d120)
    meet(s.cur, routes["siding_e"], "passing siding")
    y = Walker(plan, routes["yard"], "yard_ladder")
    origin, normal = (0.0, 2800.0), (0.0, -1.0)
    bend = TURN_R * (1.0 - math.cos(rad(TURN_A)))
    for k, lat in enumerate((100.0, 180.0, 260.0)):
        y.straight((lat - bend - lateral(y.cur, origin, normal)) / math.sin(rad(TURN_A)))
        if k < 2:
            div = y.turnout("ladder%d" % k, "R")
        else:
            y.curve(TURN_R, TURN_A, "R")
            div = y.cur
        stub(plan, div, div.x - (2400.0 - 100.0 * k), "yard%d" % k)
    flat_terrain(plan)
    return plan


# ----------------------------------------------------------------------------------------------
# Output


def default_configs(lib):
    write_text(os.path.join(lib, "Config", "TrainCarMngr.xml"), train_config([]))
    write_text(os.path.join(lib, "Config", "SceneryMngr.xml"),
               scenery_config((0.95, 0.64, 0.38, 1.0), "Textures/Ground/Texture2.raw", "SceneryValleyDry"))


# Layouts and plans that earlier versions of the library placed in a build's library folder.
RETIRED = [os.path.join("Layouts", "Oval.layout"), os.path.join("Layouts", "Showcase.layout")]


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("Usage: %s <library folder>\n" % argv[0])
        return 2
    lib = argv[1]
    for old in RETIRED:
        path = os.path.join(lib, old)
        if os.path.isdir(path):
            shutil.rmtree(path)
        elif os.path.isfile(path):
            os.remove(path)
    layouts = [beginner_oval(), showcase(), freight_yard(), mars_base()]
    names = sorted(l.folder for l in layouts)
    if names[1] != "2-Showcase.layout":
        raise AssertionError("the showcase must be second in name order")
    for layout in layouts:
        layout.write(lib)
    for name, plan in (("Figure Eight", plan_figure_eight()), ("Oval", plan_oval_with_yard())):
        branch_labels(plan)
        write_text(os.path.join(lib, "SLIF", name + ".slif"), plan.slif())
    default_configs(lib)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
