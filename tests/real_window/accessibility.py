#!/usr/bin/python3
# The screen-reader side of accessibility.sh: a client of AT-SPI, as Orca is, reads the program's
# tree, listens to its events and acts on it. Run by accessibility.sh inside a private D-Bus
# session, with the program started and a half adder file beside it.
#
#   accessibility.py PROGRAM_PID CIRCUIT_FILE SHOTS_DIR
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

program_pid = int(sys.argv[1])
circuit = sys.argv[2]
shots = sys.argv[3]
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def check(condition, message):
    if not condition:
        fail(message)
    return condition


# ---- Events: AT-SPI delivers them through the GLib main loop, which pump() runs.
events = []


def on_event(event):
    try:
        events.append((event.type, event.source.name if event.source else "", event.detail1))
    except Exception:  # an object gone by the time the event is read
        events.append((event.type, "", event.detail1))


for kind in ("object:children-changed", "object:state-changed:checked",
             "object:property-change:accessible-name",
             "object:state-changed:focused", "focus:"):
    pyatspi.Registry.registerEventListener(on_event, kind)


def pump(seconds=0.05):
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.01)


def wait_for(condition, what, tries=200):
    """Pumps events until condition() holds; a failure names what never came."""
    for _ in range(tries):
        pump()
        try:
            if condition():
                return True
        except Exception:
            pass
    fail("never: " + what)
    return False


# ---- The tree.
def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == program_pid:
            return app
    return None


def children(o):
    return [o.getChildAtIndex(i) for i in range(o.childCount)]


def states(o):
    return set(pyatspi.stateToString(s) for s in o.getState().getStates())


def by_name(parent, name):
    for c in children(parent):
        if c.name == name:
            return c
    raise LookupError("no child named " + repr(name) + " among " +
                      repr([c.name for c in children(parent)]))


def press(o):
    """AT-SPI's Press; returns only once the program has replied."""
    action = o.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "Press":
            return action.doAction(i)
    raise LookupError("no Press action on " + o.name)


def xdo(*args):
    subprocess.run(["xdotool", *args], check=True)
    pump(0.3)


def shown(title):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program_pid),
                        "--name", "^" + title + "$"], capture_output=True, text=True)
    return r.stdout.strip() != ""


def focused(o):
    """The focused object at or under o, or None."""
    if "focused" in states(o) and o.getRoleName() != "canvas" and o.getRoleName() != "frame":
        return o
    for c in children(o):
        f = focused(c)
        if f is not None:
            return f
    return None


def pixel(png, x, y):
    r = subprocess.run(["convert", png, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"],
                       capture_output=True, text=True, check=True)
    # "# ImageMagick pixel enumeration: ...", then "0,0: (255,255,255)  #FFFFFF  white"
    return r.stdout.splitlines()[1].split("#")[1][:6].upper()


app = None
for _ in range(100):
    app = find_app()
    if app is not None and app.childCount > 0:
        break
    pump(0.1)
if app is None:
    print("FAIL: the program never appeared on the accessibility bus")
    sys.exit(1)

frames = [c for c in children(app) if c.name == "Logic circuit simulator"]
check(len(frames) == 1, "one window named Logic circuit simulator")
window = frames[0]
check(window.getRoleName() == "frame", "the main window is a frame, not " + window.getRoleName())
canvas = [c for c in children(window) if c.getRoleName() == "canvas"]
check(len(canvas) == 1 and canvas[0].name == "Circuit", "the canvas is named Circuit")
canvas = canvas[0]
run = by_name(window, "Run or pause the circuit; in run mode keys 1 to 9 toggle the inputs")
erase = by_name(window, "Erase gates, lamps and lines")
create = by_name(window, "Create: place gates, lamps and lines")
# Qt 6.4 tells AT-SPI a button's checked state but not that it can be checked (the offscreen
# tests check that through Qt's own interface).
for b in (run, erase, create, by_name(window, "NOT gate"), by_name(window, "Lamp")):
    check("focusable" in states(b) and "checked" not in states(b),
          b.name + ": a focusable button, off, at start: " + repr(states(b)))

# ---- Open the half adder (a question, then the file dialog); its six buttons come as children.
events.clear()
xdo("search", "--onlyvisible", "--name", "^Logic circuit simulator$", "windowfocus", "--sync")
xdo("key", "ctrl+o")
wait_for(lambda: shown("Confirm"), "the question before Open")
xdo("key", "Return")
wait_for(lambda: shown("Open"), "the open dialog")
xdo("type", "--delay", "20", circuit)
xdo("key", "Return")
wait_for(lambda: canvas.childCount == 6, "six buttons on the canvas after Open")
adds = [e for e in events if e[0] == "object:children-changed:add"]
check(len(adds) >= 6, "children-changed:add for each button opened (%d)" % len(adds))

names = sorted(c.name for c in children(canvas))
expected = sorted([
    "Input line 1", "Input line 2",
    "XOR gate 0, input lines 1 and 2, output line 3",
    "AND gate 0, input lines 1 and 2, output line 4",
    "Lamp 0, on line 3", "Lamp 1, on line 4"])
check(names == expected, "the canvas's buttons are named apart: %r" % names)
line1 = by_name(canvas, "Input line 1")
lamp0 = by_name(canvas, "Lamp 0, on line 3")
lamp1 = by_name(canvas, "Lamp 1, on line 4")
xor = by_name(canvas, "XOR gate 0, input lines 1 and 2, output line 3")
for c in children(canvas):
    check(c.getRoleName() == "push button", c.name + " is a push button")
for b in (line1, lamp0, lamp1):
    check("checked" not in states(b), b.name + ": off before Run")
check(lamp0.description == "unlit", "a dark lamp says unlit, not " + repr(lamp0.description))

# ---- Run, then input line 1 on: the Run button, the input and the XOR lamp say so, and tell.
events.clear()
press(run)
wait_for(lambda: "checked" in states(run), "Run checked in run mode")
wait_for(lambda: ("object:state-changed:checked", run.name, 1) in events,
         "state-changed:checked from Run")
events.clear()
press(line1)
wait_for(lambda: "checked" in states(line1), "input line 1 checked once on")
check("checked" in states(lamp0) and lamp0.description == "lit", "the XOR lamp is lit")
check("checked" not in states(lamp1) and lamp1.description == "unlit", "the AND lamp is not")
wait_for(lambda: ("object:state-changed:checked", "Input line 1", 1) in events,
         "state-changed:checked from input line 1")
wait_for(lambda: ("object:state-changed:checked", lamp0.name, 1) in events,
         "state-changed:checked from the XOR lamp")
check(not any(e[1] == lamp1.name for e in events), "no event from the lamp that did not change")

# ---- The keyboard: Tab through the toolbar (the palette is hidden in run mode), then the
# canvas's buttons in reading order, then round again; Shift+Tab back; Space presses.
toolbar = ["Save the circuit to a file", "Open a circuit file", create.name, erase.name,
           "Arrow: leave the current mode", run.name,
           "Choose the language (takes effect at the next start)",
           "Open the user guide in the browser"]
reading = ["Input line 1", "AND gate 0, input lines 1 and 2, output line 4",
           "Lamp 1, on line 4", xor.name, lamp0.name, "Input line 2"]
# Without a window manager the keyboard focus went with the closed file dialog.
xdo("search", "--onlyvisible", "--name", "^Logic circuit simulator$", "windowfocus", "--sync")
seen = []
for _ in range(len(toolbar) + len(reading) + 1):
    xdo("key", "Tab")
    f = focused(window)
    seen.append(f.name if f is not None else None)
check(seen == toolbar + reading + toolbar[:1], "Tab order: %r" % seen)
xdo("key", "shift+Tab")
f = focused(window)
check(f is not None and f.name == "Input line 2", "Shift+Tab from Save goes back to the last "
      "canvas button, not %r" % (f.name if f else None))
for _ in range(5):
    xdo("key", "shift+Tab")
f = focused(window)
check(f is not None and f.name == "Input line 1", "Shift+Tab back to input line 1")

# The focus mark, where the screen shows it: the focused button's ring is white outside, black
# inside, and gone once the focus moves on.
ext = line1.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
subprocess.run(["import", "-window", "root", shots + "/focused.png"], check=True)
check(pixel(shots + "/focused.png", ext.x + 1, ext.y + 1) == "FFFFFF" and
      pixel(shots + "/focused.png", ext.x + 2, ext.y + 2) == "000000",
      "the focused input line button shows the focus mark")
xdo("key", "space")
wait_for(lambda: "checked" not in states(line1), "Space on input line 1 turns it off")
check("checked" not in states(lamp0), "the XOR lamp goes dark")
xdo("key", "Tab")
subprocess.run(["import", "-window", "root", shots + "/moved.png"], check=True)
check(pixel(shots + "/moved.png", ext.x + 1, ext.y + 1) != "FFFFFF",
      "the mark leaves input line 1 with the focus")
for _ in range(len(reading) - 1):
    xdo("key", "Tab")
f = focused(window)
check(f is not None and f.name == toolbar[0], "round to Save")
sext = f.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
subprocess.run(["import", "-window", "root", shots + "/save.png"], check=True)
check(pixel(shots + "/save.png", sext.x + 1, sext.y + 1) == "FFFFFF" and
      pixel(shots + "/save.png", sext.x + 2, sext.y + 2) == "000000",
      "the focused Save button shows the focus mark")

# ---- Press returns at once with a question open: in Erase mode a press on a gate asks first;
# the call has returned while the question is still waiting for its answer.
press(erase)
wait_for(lambda: "checked" in states(erase) and "checked" not in states(run),
         "Erase checked, Run not, in erase mode")
events.clear()
press(xor)
wait_for(lambda: shown("Confirm"), "the erase question")
check(shown("Confirm"), "Press on a gate returned while its question is open")
check(canvas.childCount == 6, "nothing erased before the answer")
xdo("key", "Return")
wait_for(lambda: canvas.childCount == 5, "five buttons once the gate is erased")
wait_for(lambda: any(e[0] == "object:children-changed:remove" for e in events),
         "children-changed:remove for the erased gate")

# ---- Names follow the circuit: erasing line 4 (the AND gate's output into lamp 1) renames both,
# and says so. Canvas point (200, 60) lies on the line, 2 pixels right of and below its window
# point.
and_gate = by_name(canvas, "AND gate 0, input lines 1 and 2, output line 4")
events.clear()
xdo("search", "--onlyvisible", "--name", "^Logic circuit simulator$", "windowfocus", "--sync")
xdo("mousemove", "198", "58", "click", "1")
wait_for(lambda: shown("Erase line"), "the question before erasing line 4")
xdo("key", "Return")
wait_for(lambda: and_gate.name == "AND gate 0, input lines 1 and 2",
         "the AND gate's name without its output line (%r)" % and_gate.name)
wait_for(lambda: lamp1.name == "Lamp 1", "lamp 1's name without its line")
renamed = set(e[1] for e in events if e[0] == "object:property-change:accessible-name")
on_canvas = sorted(renamed & set(c.name for c in children(canvas)))
check(on_canvas == ["AND gate 0, input lines 1 and 2", "Lamp 1"],
      "name changes told for the AND gate and lamp 1 only: %r" % on_canvas)

if failures:
    print("%d failures" % len(failures))
    sys.exit(1)
print("PASS: names, roles, states, events, Tab order, focus mark and Press")
