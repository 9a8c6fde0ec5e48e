#!/usr/bin/env python3
"""Writes the example circuits of data/examples and their truth tables.

Each circuit is laid out by hand below: gates and lamps at chosen points, every line a chain of
horizontal and vertical strokes as the editor draws them (a line from the input rail or a gate
output, branches starting on the line, a connector into a gate input or a lamp). The script checks
each layout before it writes it: strokes stay inside the visible canvas, no stroke runs through a
gate or lamp, strokes of different lines never lie on top of each other, inputs stand in order
from the top, and every connection obeys the editor's reach rule, so a user could draw the same
picture. The truth tables come from each circuit's intended function, written out separately from
its drawing, so the test suite checks the drawing against what it is meant to do.

Usage: tools/examples/make_examples.py [OUTPUT_DIR]   (default: data/examples)
"""

import itertools
import os
import sys

RAIL_X = 100
VISIBLE_W, VISIBLE_H = 1298, 658  # the canvas the main window shows
TOOLBAR_H = 30  # the toolbar covers the top of the canvas
GATE_HALF = 15  # a placed gate's button is 30 x 30 around its centre
TERMINAL = 13  # inputs at X - 13, output at X + 13
LAMP_HALF_W, LAMP_HALF_H = 12, 10


class Sink:
    def __init__(self, owner, x, y, field):
        self.owner, self.x, self.y, self.field = owner, x, y, field
        self.net = None


class Gate:
    def __init__(self, circuit, kind, x, y):
        self.kind, self.x, self.y = kind, x, y
        self.reach_x = x - 18  # the open end must lie left of this
        if kind == "NOT":
            self.inp = Sink(self, x - TERMINAL, y, "in1")
            self.sinks = [self.inp]
        else:
            self.in1 = Sink(self, x - TERMINAL, y + 10, "in1")  # the lower input
            self.in2 = Sink(self, x - TERMINAL, y - 10, "in2")  # the upper input
            self.sinks = [self.in1, self.in2]
        self.out = circuit.new_net((x + TERMINAL, y), self)


class Lamp:
    def __init__(self, x, y):
        self.x, self.y = x, y
        self.reach_x = x
        self.sink = Sink(self, x, y, "line")
        self.sinks = [self.sink]


class Net:
    def __init__(self, circuit, start, driver):
        self.circuit, self.start, self.driver = circuit, start, driver
        self.segments = []
        self.number = None

    def on_net(self, p):
        if p == self.start:
            return True
        for (x1, y1, x2, y2) in self.segments:
            if min(x1, x2) <= p[0] <= max(x1, x2) and min(y1, y2) <= p[1] <= max(y1, y2):
                return True
        return False

    def route(self, points, sink):
        """A stroke chain from points[0] (the source, or a point on this line for a branch)
        through the other points, then the connector into the sink: a vertical to its height and
        a horizontal into it."""
        points = [tuple(p) for p in points] or [self.start]
        if not self.on_net(points[0]):
            raise ValueError(f"{self.circuit.name}: branch start {points[0]} is not on the line")
        last = points[-1]
        if not last[0] < sink.owner.reach_x:
            raise ValueError(f"{self.circuit.name}: {last} is not far enough left of {sink.x}")
        if last[1] != sink.y:
            points.append((last[0], sink.y))
        points.append((sink.x, sink.y))
        for a, b in zip(points, points[1:]):
            if a[0] != b[0] and a[1] != b[1]:
                raise ValueError(f"{self.circuit.name}: diagonal stroke {a} {b}")
            if a != b:
                self.segments.append((a[0], a[1], b[0], b[1]))
        if sink.net is not None:
            raise ValueError(f"{self.circuit.name}: terminal at {sink.x},{sink.y} used twice")
        sink.net = self
        return self


class Circuit:
    def __init__(self, name, function, inputs):
        self.name, self.function, self.input_count = name, function, inputs
        self.nets, self.gates, self.lamps = [], [], []

    def new_net(self, start, driver):
        net = Net(self, start, driver)
        self.nets.append(net)
        return net

    def input(self, y):
        return self.new_net((RAIL_X, y), None)

    def gate(self, kind, x, y):
        g = Gate(self, kind, x, y)
        self.gates.append(g)
        return g

    def lamp(self, x, y):
        lamp = Lamp(x, y)
        self.lamps.append(lamp)
        return lamp.sink

    # ---- checks
    def check(self):
        inputs = [n for n in self.nets if n.driver is None]
        assert len(inputs) == self.input_count, self.name
        ys = [n.start[1] for n in inputs]
        assert ys == sorted(ys) and len(set(ys)) == len(ys), f"{self.name}: inputs out of order"
        for thing in self.gates + self.lamps:
            for s in thing.sinks:
                assert s.net is not None, f"{self.name}: open terminal at {s.x},{s.y}"
        for n in self.nets:
            assert n.segments, f"{self.name}: line from {n.start} goes nowhere"
        boxes = [(g.x - TERMINAL, g.y - GATE_HALF, g.x + TERMINAL, g.y + GATE_HALF) for g in self.gates]
        boxes += [(l.x - LAMP_HALF_W, l.y - LAMP_HALF_H, l.x + LAMP_HALF_W, l.y + LAMP_HALF_H)
                  for l in self.lamps]
        for n in self.nets:
            for s in n.segments:
                x1, y1, x2, y2 = s
                for x, y in ((x1, y1), (x2, y2)):
                    assert RAIL_X <= x < VISIBLE_W - 10 and TOOLBAR_H + 10 <= y < VISIBLE_H - 10, \
                        f"{self.name}: {s} leaves the visible canvas"
                for (bx1, by1, bx2, by2) in boxes:
                    ends_in_lamp = any((x2, y2) == (l.x, l.y) for l in self.lamps
                                       if (bx1, by1) == (l.x - LAMP_HALF_W, l.y - LAMP_HALF_H))
                    if ends_in_lamp:
                        continue
                    # The open interior of the box; terminals lie on its left and right edges.
                    if max(x1, x2) > bx1 and min(x1, x2) < bx2 and max(y1, y2) > by1 and \
                            min(y1, y2) < by2:
                        raise AssertionError(f"{self.name}: {s} runs through a gate or lamp")
        for a, b in itertools.combinations(self.nets, 2):
            for s in a.segments:
                for t in b.segments:
                    if overlap(s, t):
                        raise AssertionError(f"{self.name}: {s} lies on {t}")

    def crossings(self):
        count = 0
        for a, b in itertools.combinations(self.nets, 2):
            for s in a.segments:
                for t in b.segments:
                    count += crosses(s, t)
        return count

    # ---- output
    def number_lines(self):
        inputs = [n for n in self.nets if n.driver is None]
        others = [n for n in self.nets if n.driver is not None]
        for i, n in enumerate(inputs + others, start=1):
            n.number = i
        return inputs + others

    def file_text(self):
        lines = self.number_lines()
        ids = itertools.count(1)
        rows = ["<begin>", "<*Line_code*>"]
        for n in lines:
            rows.append(",".join(str(v) for s in n.segments for v in s))
        for kind, marker in (("NOT", "butA"), ("OR", "butB"), ("NOR", "butC"), ("XOR", "butD"),
                             ("AND", "butE"), ("NAND", "butF")):
            rows.append(f"<*{marker}_code*>")
            gates = [g for g in self.gates if g.kind == kind]
            if not gates:
                rows.append("not")
            for g in gates:
                in1 = g.sinks[0].net.number
                in2 = g.in2.net.number if kind != "NOT" else 0
                rows.append(f"button{next(ids)},{in1},{in2},{g.out.number},{g.x},{g.y}")
        rows.append("<*butH_code*>")
        for lamp in self.lamps:
            rows.append(f"button{next(ids)},{lamp.sink.net.number},{lamp.x},{lamp.y}")
        rows.append("<*lineB_code*>")
        for n in lines:
            # A line button stands at the rail, its centre 2 pixels above the line.
            rows.append(f"button{next(ids)},{n.number},85,{n.start[1] - 2}" if n.driver is None
                        else "not")
        rows += ["<*line_N*>", str(len(lines)), "<end>"]
        return "\n".join(rows)

    def table_text(self):
        n = self.input_count
        head = "# inputs (line numbers): " + " ".join(str(i) for i in range(1, n + 1))
        head += " | lamps: " + " ".join(str(i) for i in range(len(self.lamps)))
        rows = [head]
        for bits in itertools.product((0, 1), repeat=n):
            out = self.function(*bits)
            assert len(out) == len(self.lamps), self.name
            rows.append("".join(map(str, bits)) + " | " + "".join(str(int(v)) for v in out))
        return "\n".join(rows) + "\n"


def overlap(s, t):
    """Two collinear strokes sharing more than a point."""
    (a1, b1, a2, b2), (c1, d1, c2, d2) = s, t
    if a1 == a2 == c1 == c2:
        return min(max(b1, b2), max(d1, d2)) > max(min(b1, b2), min(d1, d2))
    if b1 == b2 == d1 == d2:
        return min(max(a1, a2), max(c1, c2)) > max(min(a1, a2), min(c1, c2))
    return False


def crosses(s, t):
    for h, v in ((s, t), (t, s)):
        if h[1] == h[3] and v[0] == v[2] and h[0] != h[2] and v[1] != v[3]:
            if min(h[0], h[2]) < v[0] < max(h[0], h[2]) and min(v[1], v[3]) < h[1] < max(v[1], v[3]):
                return 1
    return 0


# ---------------------------------------------------------------------------------------------
# The circuits. Inputs are numbered from the top; lamps stand at the right, numbered from the top.

def basic_gates():
    c = Circuit("01-basic-gates", lambda a, b: (1 - a, a | b, 1 - (a | b), a ^ b, a & b,
                                                1 - (a & b)), 2)
    a, b = c.input(90), c.input(130)
    kinds = ["NOT", "OR", "NOR", "XOR", "AND", "NAND"]
    gates = [c.gate(k, 560, 170 + 80 * i) for i, k in enumerate(kinds)]
    a.route([(100, 90), (360, 90)], gates[0].inp)
    for g in gates[1:]:
        a.route([(360, 90), (360, g.y - 10)], g.in2)
        b.route([(100, 130), (320, 130), (320, g.y + 10)], g.in1)
    for g in gates:
        g.out.route([], c.lamp(760, g.y))
    return c


def nand_only():
    # NOT A, A AND B, A OR B, each from NAND gates alone.
    c = Circuit("02-nand-only", lambda a, b: (1 - a, a & b, a | b), 2)
    a, b = c.input(90), c.input(130)
    n_not = c.gate("NAND", 500, 190)
    n_and1, n_and2 = c.gate("NAND", 500, 330), c.gate("NAND", 680, 330)
    n_na, n_nb = c.gate("NAND", 500, 460), c.gate("NAND", 500, 570)
    n_or = c.gate("NAND", 680, 515)
    ax, bx = 360, 320
    a.route([(100, 90), (ax, 90), (ax, 180)], n_not.in2)
    a.route([(ax, 180)], n_not.in1)
    a.route([(ax, 200), (ax, 320)], n_and1.in2)
    a.route([(ax, 320), (ax, 450)], n_na.in2)
    a.route([(ax, 450)], n_na.in1)
    b.route([(100, 130), (bx, 130), (bx, 340)], n_and1.in1)
    b.route([(bx, 340), (bx, 560)], n_nb.in2)
    b.route([(bx, 560)], n_nb.in1)
    n_and1.out.route([(513, 330), (620, 330)], n_and2.in2)
    n_and1.out.route([(620, 330)], n_and2.in1)
    n_na.out.route([(513, 460), (620, 460)], n_or.in2)
    n_nb.out.route([(513, 570), (620, 570)], n_or.in1)
    n_not.out.route([], c.lamp(860, 190))
    n_and2.out.route([], c.lamp(860, 330))
    n_or.out.route([], c.lamp(860, 515))
    return c


def de_morgan():
    # Left: NOT(A AND B) beside (NOT A) OR (NOT B). Right: NOT(A OR B) beside (NOT A) AND (NOT B).
    # Each pair of lamps always agrees.
    def f(a, b):
        nand, nor = 1 - (a & b), 1 - (a | b)
        return (nand, nand, nor, nor)

    c = Circuit("03-de-morgan", f, 2)
    a, b = c.input(90), c.input(130)
    l_nand = c.gate("NAND", 420, 240)
    l_na, l_nb = c.gate("NOT", 360, 390), c.gate("NOT", 360, 490)
    l_or = c.gate("OR", 480, 440)
    r_nor = c.gate("NOR", 960, 240)
    r_na, r_nb = c.gate("NOT", 900, 390), c.gate("NOT", 900, 490)
    r_and = c.gate("AND", 1020, 440)
    # Left half: A down at x 300, B at x 270.
    a.route([(100, 90), (300, 90), (300, 230)], l_nand.in2)
    a.route([(300, 230), (300, 390)], l_na.inp)
    b.route([(100, 130), (270, 130), (270, 250)], l_nand.in1)
    b.route([(270, 250), (270, 490)], l_nb.inp)
    # Right half: the same inputs carried across the top.
    a.route([(300, 90), (840, 90), (840, 230)], r_nor.in2)
    a.route([(840, 230), (840, 390)], r_na.inp)
    b.route([(270, 130), (810, 130), (810, 250)], r_nor.in1)
    b.route([(810, 250), (810, 490)], r_nb.inp)
    l_na.out.route([(373, 390), (430, 390)], l_or.in2)
    l_nb.out.route([(373, 490), (430, 490)], l_or.in1)
    r_na.out.route([(913, 390), (970, 390)], r_and.in2)
    r_nb.out.route([(913, 490), (970, 490)], r_and.in1)
    l_nand.out.route([], c.lamp(620, 240))
    l_or.out.route([], c.lamp(620, 440))
    r_nor.out.route([], c.lamp(1160, 240))
    r_and.out.route([], c.lamp(1160, 440))
    return c


def half_adder():
    c = Circuit("04-half-adder", lambda a, b: (a ^ b, a & b), 2)
    a, b = c.input(160), c.input(300)
    x = c.gate("XOR", 520, 220)
    n = c.gate("AND", 520, 400)
    a.route([(100, 160), (420, 160), (420, 210)], x.in2)
    a.route([(420, 210), (420, 390)], n.in2)
    b.route([(100, 300), (380, 300), (380, 230)], x.in1)
    b.route([(380, 300), (380, 410)], n.in1)
    x.out.route([], c.lamp(760, 220))  # sum
    n.out.route([], c.lamp(760, 400))  # carry
    return c


def full_adder():
    def f(a, b, cin):
        s = a + b + cin
        return (s & 1, s >> 1)

    c = Circuit("05-full-adder", f, 3)
    a, b, cin = c.input(110), c.input(150), c.input(590)
    x1 = c.gate("XOR", 460, 180)
    n1 = c.gate("AND", 460, 480)
    x2 = c.gate("XOR", 780, 230)
    n2 = c.gate("AND", 780, 380)
    o = c.gate("OR", 980, 430)
    a.route([(100, 110), (390, 110), (390, 170)], x1.in2)
    a.route([(390, 170), (390, 470)], n1.in2)
    b.route([(100, 150), (360, 150), (360, 190)], x1.in1)
    b.route([(360, 190), (360, 490)], n1.in1)
    cin.route([(100, 590), (700, 590), (700, 240)], x2.in1)
    cin.route([(700, 390)], n2.in1)
    x1.out.route([(473, 180), (730, 180), (730, 220)], x2.in2)
    x1.out.route([(730, 220), (730, 370)], n2.in2)
    n2.out.route([(793, 380), (920, 380)], o.in2)
    n1.out.route([(473, 480), (940, 480)], o.in1)
    x2.out.route([], c.lamp(1140, 230))  # sum
    o.out.route([], c.lamp(1140, 430))  # carry out
    return c


def multiplexer():
    # Inputs D0, D1, S: the lamp shows D0 while S is 0 and D1 while S is 1.
    c = Circuit("06-multiplexer", lambda d0, d1, s: (d1 if s else d0,), 3)
    d0, d1, s = c.input(190), c.input(340), c.input(500)
    inv = c.gate("NOT", 300, 500)
    n0 = c.gate("AND", 620, 200)
    n1 = c.gate("AND", 620, 350)
    o = c.gate("OR", 820, 275)
    d0.route([], n0.in2)
    d1.route([], n1.in2)
    s.route([(100, 500)], inv.inp)
    # S itself passes below its NOT gate on the way to the lower AND gate.
    s.route([(200, 500), (200, 540), (570, 540), (570, 360)], n1.in1)
    inv.out.route([(313, 500), (540, 500), (540, 210)], n0.in1)
    n0.out.route([(633, 200), (760, 200), (760, 265)], o.in2)
    n1.out.route([(633, 350), (760, 350), (760, 285)], o.in1)
    o.out.route([], c.lamp(1000, 275))
    return c


def decoder():
    # Lamps from the top: output 0 (A = 0, B = 0) to output 3 (A = 1, B = 1).
    def f(a, b):
        k = 2 * a + b
        return tuple(int(k == i) for i in range(4))

    c = Circuit("07-decoder", f, 2)
    a, b = c.input(90), c.input(170)
    na, nb = c.gate("NOT", 250, 90), c.gate("NOT", 250, 170)
    ands = [c.gate("AND", 660, 270 + 100 * i) for i in range(4)]
    # Vertical buses, left to right: B, NOT B, A, NOT A.
    bx, nbx, ax, nax = 400, 430, 460, 490
    a.route([], na.inp)
    b.route([], nb.inp)
    a.route([(160, 90), (160, 130), (ax, 130)], ands[2].in2)
    a.route([(ax, 460)], ands[3].in2)
    na.out.route([(263, 90), (nax, 90)], ands[0].in2)
    na.out.route([(nax, 260)], ands[1].in2)
    b.route([(160, 170), (160, 210), (bx, 210)], ands[1].in1)
    b.route([(bx, 380)], ands[3].in1)
    nb.out.route([(263, 170), (nbx, 170)], ands[0].in1)
    nb.out.route([(nbx, 280)], ands[2].in1)
    for g in ands:
        g.out.route([], c.lamp(860, g.y))
    return c


def majority():
    c = Circuit("08-majority", lambda a, b, cc: (int(a + b + cc >= 2),), 3)
    a, b, cc = c.input(110), c.input(170), c.input(230)
    ab, ac, bc = c.gate("AND", 520, 300), c.gate("AND", 520, 420), c.gate("AND", 520, 540)
    o1 = c.gate("OR", 720, 360)
    o2 = c.gate("OR", 900, 450)
    # Buses, left to right: C, B, A.
    cx, bx, ax = 340, 370, 400
    a.route([(100, 110), (ax, 110), (ax, 290)], ab.in2)
    a.route([(ax, 290), (ax, 410)], ac.in2)
    b.route([(100, 170), (bx, 170), (bx, 310)], ab.in1)
    b.route([(bx, 310), (bx, 530)], bc.in2)
    cc.route([(100, 230), (cx, 230), (cx, 430)], ac.in1)
    cc.route([(cx, 430), (cx, 550)], bc.in1)
    ab.out.route([(533, 300), (660, 300), (660, 350)], o1.in2)
    ac.out.route([(533, 420), (660, 420), (660, 370)], o1.in1)
    o1.out.route([(733, 360), (840, 360), (840, 440)], o2.in2)
    bc.out.route([(533, 540), (840, 540), (840, 460)], o2.in1)
    o2.out.route([], c.lamp(1080, 450))
    return c


def parity():
    # The lamp is lit when an odd number of the four inputs is 1.
    c = Circuit("09-parity", lambda a, b, cc, d: ((a + b + cc + d) & 1,), 4)
    a, b, cc, d = c.input(130), c.input(210), c.input(430), c.input(510)
    x1, x2 = c.gate("XOR", 460, 170), c.gate("XOR", 460, 470)
    x3 = c.gate("XOR", 700, 320)
    a.route([(100, 130), (400, 130)], x1.in2)
    b.route([(100, 210), (400, 210)], x1.in1)
    cc.route([(100, 430), (400, 430)], x2.in2)
    d.route([(100, 510), (400, 510)], x2.in1)
    x1.out.route([(473, 170), (620, 170)], x3.in2)
    x2.out.route([(473, 470), (620, 470)], x3.in1)
    x3.out.route([], c.lamp(900, 320))
    return c


def comparator():
    # Inputs A1, A0, B1, B0 (two 2-bit numbers, high bit first): the lamp is lit when A = B.
    c = Circuit("10-comparator", lambda a1, a0, b1, b0: (int(a1 == b1 and a0 == b0),), 4)
    a1, a0, b1, b0 = c.input(110), c.input(180), c.input(300), c.input(370)
    x1, x0 = c.gate("XOR", 520, 200), c.gate("XOR", 520, 440)
    eq = c.gate("NOR", 720, 320)
    a1.route([(100, 110), (460, 110)], x1.in2)
    b1.route([(100, 300), (420, 300)], x1.in1)
    a0.route([(100, 180), (440, 180)], x0.in2)
    b0.route([(100, 370), (400, 370)], x0.in1)
    x1.out.route([(533, 200), (640, 200)], eq.in2)
    x0.out.route([(533, 440), (640, 440)], eq.in1)
    eq.out.route([], c.lamp(900, 320))
    return c


def nor_latch():
    # R on top, S below. The lamps show Q (top) and NOT Q. Each table row starts from a fresh
    # run: with both inputs 0 the latch comes up with Q = 1. In run mode the latch holds: after
    # R is pressed and released, Q stays dark until S is pressed.
    rows = {(0, 0): (1, 0), (0, 1): (1, 0), (1, 0): (0, 1), (1, 1): (0, 0)}
    c = Circuit("11-nor-latch", lambda r, s: rows[(r, s)], 2)
    r, s = c.input(190), c.input(410)
    top, bottom = c.gate("NOR", 520, 200), c.gate("NOR", 520, 400)
    r.route([], top.in2)
    s.route([], bottom.in1)
    top.out.route([(533, 200), (620, 200), (620, 260), (440, 260)], bottom.in2)
    bottom.out.route([(533, 400), (640, 400), (640, 340), (470, 340)], top.in1)
    top.out.route([(620, 200)], c.lamp(820, 200))
    bottom.out.route([(640, 400)], c.lamp(820, 400))
    return c


CIRCUITS = [basic_gates, nand_only, de_morgan, half_adder, full_adder, multiplexer, decoder,
            majority, parity, comparator, nor_latch]


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "data", "examples")
    os.makedirs(out_dir, exist_ok=True)
    for make in CIRCUITS:
        c = make()
        c.check()
        with open(os.path.join(out_dir, c.name + ".txt"), "w", newline="\n") as f:
            f.write(c.file_text())
        with open(os.path.join(out_dir, c.name + ".table"), "w", newline="\n") as f:
            f.write(c.table_text())
        print(f"{c.name}: {len(c.nets)} lines, {len(c.gates)} gates, {len(c.lamps)} lamps, "
              f"{c.crossings()} crossings")


if __name__ == "__main__":
    main()
