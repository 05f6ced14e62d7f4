"""The moves printrun's gcoder makes of G-code files, one line each:
  == FILE
  KIND X Y Z CX CY SENSE FEED
as toolpath-moves.js writes them. gcoder keeps each move's absolute end
point, its I and J and its F word; the feed of a move is the last F word
on a move line before or on it (gcoder reads no F elsewhere).
Usage: python3 gcoder-moves.py FILE..."""
import sys

from printrun.gcoder import GCode, Line


def read(text):
    """The G-code as a print host reads it. Its estimate of the printing time
    overflows on coordinates beyond any machine (the far positions of some
    part programs): then without the layers and that estimate, which the
    moves do not depend on."""
    try:
        return GCode(text.splitlines())
    except OverflowError:
        gcode = GCode(deferred=True)
        gcode.lines = [Line(l) for l in (l.strip() for l in text.splitlines()) if l]
        gcode._preprocess(build_layers=False)
        return gcode


out = []
for name in sys.argv[1:]:
    out.append("== " + name)
    with open(name, encoding="ascii") as f:
        gcode = read(f.read())
    feed = 0.0
    x = y = 0.0
    for line in gcode.lines:
        if not line.is_move:
            continue
        if line.f is not None:
            feed = line.f
        ex, ey, ez = line.current_x, line.current_y, line.current_z
        if line.command in ("G2", "G3"):
            cx = x + (line.i or 0.0)
            cy = y + (line.j or 0.0)
            sense = 1 if line.command == "G3" else -1
            out.append(f"arc {ex!r} {ey!r} {ez!r} {cx!r} {cy!r} {sense} {feed!r}")
        else:
            kind = "rapid" if line.command == "G0" else "line"
            out.append(f"{kind} {ex!r} {ey!r} {ez!r} 0 0 0 {feed!r}")
        x, y = ex, ey
sys.stdout.write("\n".join(out) + "\n")
