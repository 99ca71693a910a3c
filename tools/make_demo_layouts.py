#!/usr/bin/env python3
"""Writes the small demo layouts of the library folder (track plan, track and scenery
configuration) as text. Deterministic: the same files on every run.

Usage: tools/make_demo_layouts.py <library folder>
"""
import math
import os
import sys


def piece(kind, start, end, extra=""):
    return (f"<{kind}><StartPosX>{start[0]:.3f}</StartPosX><StartPosY>{start[1]:.3f}</StartPosY>"
            f"<StartPosZ>0</StartPosZ><EndPosX>{end[0]:.3f}</EndPosX><EndPosY>{end[1]:.3f}</EndPosY>"
            f"<EndPosZ>0</EndPosZ><StartConnectsTo>1</StartConnectsTo>{extra}</{kind}>\n")


def straight(start, end):
    return piece("StraightTrack", start, end)


def curve(center, radius, start_angle, arc):
    """Arc angles are measured from +y towards +x."""
    def at(a):
        r = math.radians(a)
        return (center[0] + radius * math.sin(r), center[1] + radius * math.cos(r))
    extra = (f"<StartAngle>{start_angle}</StartAngle><ArcAngle>{arc}</ArcAngle>"
             f"<Radius>{radius}</Radius><CurveCenter>{center[0]},{center[1]},0</CurveCenter>")
    return piece("CurvedTrack", at(start_angle), at(start_angle + arc), extra)


def track(tid, pieces):
    return f"<Track><ID>{tid}</ID>\n" + "".join(pieces) + "</Track>\n"


def terrain(width, height, grid, hills):
    rows, cols = int(height / grid) + 1, int(width / grid) + 1
    out = [f"<Terrain><GridSize>{grid}</GridSize><RowCount>{rows}</RowCount>"
           f"<ColumnCount>{cols}</ColumnCount>\n"]
    for r in range(rows):
        out.append("<Row>")
        for c in range(cols):
            x, y = c * grid, r * grid
            out.append(f"<P>{x},{y},{hills(x, y):.1f}</P>")
        out.append("</Row>\n")
    out.append("</Terrain>\n")
    return "".join(out)


def slif(width, height, body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<SimpleLayoutInterchangeFormat>\n'
            "<FileVersion>1</FileVersion>\n"
            f"<Dimension><Width>{width}</Width><Height>{height}</Height></Dimension>\n"
            + body + "</SimpleLayoutInterchangeFormat>\n")


def oval_pieces(siding):
    parts = [track(1, [straight((600, 1300), (1800, 1300))]),
             track(2, [curve((1800, 800), 500, 0, 180)]),
             track(4, [curve((600, 800), 500, 180, 180)])]
    if not siding:
        parts.append(track(3, [straight((1800, 300), (600, 300))]))
        return "".join(parts)
    parts.append(track(3, [straight((1800, 300), (1400, 300)), straight((1000, 300), (600, 300))]))
    # A plain turnout at x = 1000 whose diverging rail bends inwards onto a siding.
    r = 800.0
    end = (1000 + r * math.sin(math.radians(165)), 1100 + r * math.cos(math.radians(165)))
    parts.append("<Junction><ID>10</ID><Type>TurnoutTypePlain</Type><ComponentCount>2</ComponentCount>\n"
                 + straight((1000, 300), (1400, 300)) + curve((1000, 1100), r, 165, 15) + "</Junction>\n")
    head = math.radians(15)
    far = (end[0] + 400 * math.cos(head), end[1] + 400 * math.sin(head))
    parts.append(track(11, [straight(end, far)]))
    return "".join(parts)


def hills(x, y):
    # Gentle hollows under the track, hills rising at the table's edges.
    dx = max(0.0, abs(x - 1200) - 1120)
    dy = max(0.0, abs(y - 800) - 720)
    hollow = 6.0 * (math.sin(x / 170.0) * math.sin(y / 130.0) - 1.0)
    return 3.0 * (dx + dy) + hollow


TRACK_CONFIG = ('<?xml version="1.0" encoding="UTF-8"?>\n<TrackConfig>\n'
                "  <TrackShape>{shape}</TrackShape>\n</TrackConfig>\n")
SCENERY_CONFIG = ('<?xml version="1.0" encoding="UTF-8"?>\n<SceneryConfig>\n'
                  "  <Ground><Color>{color}</Color></Ground>\n"
                  "  <DispMode>{mode}</DispMode>\n</SceneryConfig>\n")


def train_config(trains):
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n<TrainCarConfig>\n<TrainList>\n']
    for track_id, active, speed, exhaust, cars in trains:
        out.append(f"  <Train><TrackID>{track_id}</TrackID><Active>{active}</Active>"
                   f"<Speed>{speed}</Speed><ExhaustType>{exhaust}</ExhaustType>\n    <CarList>")
        out.append("".join(f"<Car>{c}</Car>" for c in cars))
        out.append("</CarList></Train>\n")
    out.append("</TrainList>\n</TrainCarConfig>\n")
    return "".join(out)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\n") as f:
        f.write(text)


def main():
    lib = sys.argv[1]
    layouts = {
        "Oval": (False, "Simple", "0.4,0.5,0.2,1", "SceneryPlane"),
        "Showcase": (True, "Detailed", "0.4,0.5,0.2,1", "SceneryValleyDry"),
    }
    for name, (siding, shape, color, mode) in layouts.items():
        folder = os.path.join(lib, "Layouts", name + ".layout")
        body = terrain(2400, 1600, 100, hills) + oval_pieces(siding)
        write(os.path.join(folder, "Layout.slif"), slif(2400, 1600, body))
        write(os.path.join(folder, "Config", "TrackMngr.xml"), TRACK_CONFIG.format(shape=shape))
        write(os.path.join(folder, "Config", "SceneryMngr.xml"),
              SCENERY_CONFIG.format(color=color, mode=mode))
        trains = [(1, 1, 0, "Steam", ["Caboose1", "BoxCar1", "BoxCar2", "FlatCar1", "Engine1_Red"])]
        if siding:
            trains.append((-3, 1, 0, "Steam", ["Caboose1", "BoxCar3", "BoxCar4", "Engine1_Blue"]))
            trains.append((4, 0, 0, "Steam", ["BoxCar1", "Engine1_Yellow"]))
        write(os.path.join(folder, "Config", "TrainCarMngr.xml"), train_config(trains))
    write(os.path.join(lib, "SLIF", "Oval.slif"), slif(2400, 1600, oval_pieces(False)))
    write(os.path.join(lib, "Config", "TrainCarMngr.xml"), train_config([]))
    write(os.path.join(lib, "Config", "SceneryMngr.xml"),
          SCENERY_CONFIG.format(color="0.95,0.64,0.38,1", mode="SceneryValleyDry"))


if __name__ == "__main__":
    main()
