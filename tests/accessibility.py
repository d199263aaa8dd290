# SPDX-FileCopyrightText: 2026 The Plokko! developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""A screen reader's view of the real game, over AT-SPI.

Run by the end-to-end harness's desktop runner (tests/e2e/desktop --run) on
a desktop it has set up, inside a private session bus (dbus-run-session),
with Debian's own Python (pyatspi is a Debian package). It starts
at-spi2-core's bus launcher, switches accessibility on the way a screen
reader does (org.a11y.Status IsEnabled), starts the game, and then reads the
tree, presses buckets and buttons through their press actions, and checks
what the game says and what the screen shows.

Usage: accessibility.py --desktop x11|wayland [--scale S] DESKTOP_RUNNER PROGRAM
       (runs itself as: accessibility.py PROGRAM, on the desktop the runner sets up)
"""

import importlib.util
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

import scriptchecks
from scriptchecks import check

SCALE = float(os.environ.get("QT_SCALE_FACTOR") or 1)  # the game's, as test_e2e --scale sets it
X11 = os.environ.get("QT_QPA_PLATFORM") == "xcb"  # the game's window system, as the desktop runner sets it
PATIENCE = 20  # seconds; generous for a loaded machine, nothing waits this long when things work

CRIMSON = (217, 0, 88)
BLUE = (55, 0, 247)
GREY = (48, 48, 48)


def help_lines():
    """The help text's lines where the game holds them (hilfetext in ui/Unit5.cpp)."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui", "Unit5.cpp"),
              encoding="utf-8") as f:
        table = re.search(r"hilfetext\[\] = \{(.*?)\};", f.read(), re.S)
    return re.findall(r'"([^"]*)"', table.group(1))


HELP_LINES = help_lines()


def expect(what, got, want):
    check(what, [] if got == want else ["got %r, expected %r" % (got, want)])


# --- the session's accessibility bus ---------------------------------------


def session_call(name, path, interface, method, args, reply=None):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    return bus.call_sync(name, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 5000, None)


def has_owner(name):
    return session_call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "NameHasOwner", GLib.Variant("(s)", (name,)), "(b)").unpack()[0]


def start_bus_launcher(env):
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher"], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
    deadline = time.monotonic() + PATIENCE
    while not has_owner("org.a11y.Bus"):
        if launcher.poll() is not None or time.monotonic() > deadline:
            return launcher, False
        time.sleep(0.05)
    # What a screen reader does as it starts.
    session_call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                 GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))))
    return launcher, True


# --- the screen ------------------------------------------------------------


class Screen:
    """One picture of the Xvfb's root window, read through xwd."""

    def __init__(self, display):
        data = subprocess.run(["xwd", "-root", "-silent", "-display", display],
                              check=True, capture_output=True, timeout=30).stdout
        header = struct.unpack(">25I", data[:100])
        header_size, depth, self.width, self.height = header[0], header[3], header[4], header[5]
        byte_order, bits_per_pixel, self.stride = header[7], header[11], header[12]
        masks, ncolours = header[14:17], header[19]
        if bits_per_pixel not in (24, 32) or depth != 24:
            raise RuntimeError("xwd gave %d bits per pixel at depth %d" % (bits_per_pixel, depth))
        self.pixels = data[header_size + 12 * ncolours:]
        self.size = bits_per_pixel // 8
        self.order = "little" if byte_order == 0 else "big"
        self.shifts = [(m & -m).bit_length() - 1 for m in masks]

    def rgb(self, x, y):
        at = y * self.stride + self.size * x
        p = int.from_bytes(self.pixels[at:at + self.size], self.order)
        return tuple((p >> s) & 0xFF for s in self.shifts)

    def rows_differing(self, other):
        return [y for y in range(self.height)
                if self.pixels[y * self.stride:(y + 1) * self.stride]
                != other.pixels[y * other.stride:(y + 1) * other.stride]]


def new_disc(before, after, colour):
    """Centre and width of the solid patch of `colour` that `after` shows and
    `before` did not: a bucket's new disc, not the thin strokes of a counter's
    digits, nor a splash that was there already."""
    xs, ys = [], []
    for y in before.rows_differing(after):
        for x in range(2, after.width - 2):
            if after.rgb(x, y) != colour or before.rgb(x, y) == colour:
                continue
            if all(after.rgb(x + dx, y + dy) == colour for dx in (-2, 2) for dy in (-2, 2)):
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return ((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2), max(xs) - min(xs) + 1


# --- the game's accessible tree --------------------------------------------


def pump(seconds=0.0):
    """Lets pyatspi take the events that have arrived."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.01)


def wait_for(what, condition):
    """Polls condition() (a list of what is wrong) until it holds."""
    deadline = time.monotonic() + PATIENCE
    while True:
        pump()
        try:
            wrong = condition()
        except Exception as e:  # the tree may change under the reader
            wrong = ["%s: %s" % (type(e).__name__, e)]
        if not wrong or time.monotonic() > deadline:
            check(what, wrong)
            return not wrong
        time.sleep(0.05)


def wait_for_box(what, game, name):
    """Waits for the box of that name and returns it. It is looked up once
    and kept: while the reader's view updates, which window shows "showing"
    can flicker for a moment on a busy machine."""
    found = []

    def condition():
        box = game.box()
        if box and box.name == name:
            found[:] = [box]
            return []
        return [repr(box)]
    wait_for(what, condition)
    return found[0] if found else None


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def role(node):
    """The role by its classic name: newer at-spi2-core names some anew ("button")."""
    import pyatspi
    names = {pyatspi.ROLE_PUSH_BUTTON: "push button", pyatspi.ROLE_FRAME: "frame", pyatspi.ROLE_DIALOG: "dialog",
             pyatspi.ROLE_LABEL: "label", pyatspi.ROLE_IMAGE: "image", pyatspi.ROLE_TEXT: "text"}
    return names.get(node.getRole(), node.getRoleName())


def states(node):
    import pyatspi
    s = node.getState()
    return {name for name, state in (("showing", pyatspi.STATE_SHOWING), ("sensitive", pyatspi.STATE_SENSITIVE),
                                      ("enabled", pyatspi.STATE_ENABLED), ("active", pyatspi.STATE_ACTIVE))
            if s.contains(state)}


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        raise RuntimeError("%s has no press action, only %s" % (node.name, names))
    action.doAction(names.index("Press"))


class Game:
    def __init__(self, app):
        self.app = app

    def windows(self):
        return [self.app.getChildAtIndex(i) for i in range(self.app.childCount)]

    def main(self):
        return next(w for w in self.windows() if role(w) == "frame" and w.name == "Plokko!")

    def box(self):
        """The box on screen, if one is."""
        return next((w for w in self.windows() if role(w) == "dialog" and "showing" in states(w)), None)

    def named(self, window, wanted_role, prefix):
        found = [n for n in descendants(window) if role(n) == wanted_role and n.name.startswith(prefix)]
        if len(found) != 1:
            raise LookupError("%d %ss named %r..." % (len(found), wanted_role, prefix))
        return found[0]

    def bucket(self, s, z):
        return self.named(self.main(), "push button", "Spalte %d, Zeile %d:" % (s, z))

    def button(self, name):
        return self.named(self.main(), "push button", name)

    def splash(self):
        """The turn splash the player sees."""
        shown = [n.name for n in descendants(self.main())
                 if n.name.startswith("Wer ist dran?") and "showing" in states(n)]
        return shown[0] if len(shown) == 1 else shown


# Points of the main window in its own pixels at scale 1, and the name that
# a reader pointing there finds (the start of it), or None for nothing.
POINTS = [
    ((96, 96), "Spalte 1, Zeile 1:"),       # the centres of buckets of each size
    ((178, 178), "Spalte 3, Zeile 3:"),
    ((301, 219), "Spalte 6, Zeile 4:"),     # beside the mascot
    ((301, 301), "Spalte 6, Zeile 6:"),
    ((58, 184), "Beenden"),                 # the four buttons
    ((28, 184), "Hilfe"),
    ((58, 214), "Neues Spiel"),
    ((28, 214), "Info"),
    ((131, 345), "Anzahl Eimer von Spieler 1"),  # the counters, each 0 wide as one digit
    ((131, 369), "Anzahl Farben von Spieler 1"),
    ((268, 345), "Anzahl Eimer von Spieler 2"),
    ((268, 369), "Anzahl Farben von Spieler 2"),
    ((150, 380), "Wer ist dran? Spieler 1"),  # player 1's splash, in front
    ((200, 355), "Wer ist dran? Spieler 1"),  # where it covers player 2's
    ((250, 334), None),                     # player 2's, covered where it shows: nothing to find
    ((350, 240), "Hallo, ich bin Mibo!"),   # the mascot
    ((200, 50), "Plokko!"),                 # the title
    ((200, 20), None),                      # the bare face
    ((360, 170), None),                     # the antenna above the mascot
]


def reader_scale(game):
    """How many of the reader's pixels the game's own pixel is: as many as
    the screen's, at any scale (Qt 6.4 itself would tell a reader the game's
    own pixels; the game converts them)."""
    import pyatspi
    return game.main().queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width / 400


def check_pointing(game):
    """Pointing finds the control under the pointer: a table of points in the
    game's own pixels, told to the reader in its coordinates (the screen's:
    Qt 6.4 gets a window's own ones wrong, and natively on Wayland the
    screen's are the window's)."""
    import pyatspi
    frame = game.main().queryComponent()
    origin = frame.getExtents(pyatspi.DESKTOP_COORDS)
    scale = reader_scale(game)
    print("(at scale %g, one unit of the reader's coordinates is %g pixels of the screen)" % (SCALE, SCALE / scale),
          flush=True)
    expect("the reader is told where the window is in the screen's pixels", scale, SCALE)
    wrong = []
    for (x, y), wanted in POINTS:
        found = frame.getAccessibleAtPoint(origin.x + round(x * scale), origin.y + round(y * scale),
                                           pyatspi.DESKTOP_COORDS)
        name = found.name if found is not None else None
        if (name is None) != (wanted is None) or (name is not None and not name.startswith(wanted)):
            wrong.append("at %d, %d: %r, expected %r" % (x, y, name, wanted))
    check("pointing at %d points finds the control there, and nothing where none is" % len(POINTS), wrong)


def status_line(game):
    """The last move's sentence where a reader finds it again, over the splash."""
    main = game.main()
    return [c.name for c in (main.getChildAtIndex(i) for i in range(main.childCount))
            if c is not None and role(c) == "label" and not c.name.startswith("Anzahl ") and "showing" in states(c)]


def board_names(game):
    return {n.name for n in descendants(game.main()) if n.name.startswith("Spalte ")}


class Events:
    """Counts the events the game sends, by object name and kind, and keeps the
    sentences it has a reader say: a notification shown (Qt below 6.8) or an
    announcement (Qt 6.8 and later)."""

    KINDS = ["object:property-change:accessible-name", "object:property-change:accessible-description",
             "object:property-change:accessible-value", "object:state-changed:sensitive", "window:activate",
             "object:state-changed:showing", "object:announcement"]

    def __init__(self):
        import pyatspi
        self.seen = []
        self.said = []
        self.registry = pyatspi.Registry
        self.registry.registerEventListener(self.heard, *self.KINDS)

    def heard(self, event):
        import pyatspi
        try:
            name = event.source.name
            notification = event.source.getRole() == pyatspi.ROLE_NOTIFICATION
        except Exception:
            name, notification = "?", False
        self.seen.append((event.type, name))
        if event.type.startswith("object:announcement"):
            self.said.append(str(event.any_data))
        elif event.type.startswith("object:state-changed:showing") and event.detail1 and notification:
            # Orca 43 speaks the notification's name and labels, and keeps and
            # shows in braille its labels alone: the sentence is its one label.
            labels = [c.name for c in event.source if c is not None and role(c) == "label"]
            self.said.append(" ".join([name] + labels) if name else " ".join(labels))

    def take(self):
        seen, self.seen = self.seen, []
        return seen

    def sentences(self):
        said, self.said = self.said, []
        return said


def bucket_events(seen, s, z):
    prefix = "Spalte %d, Zeile %d:" % (s, z)
    return [kind for kind, name in seen if name.startswith(prefix) and kind.endswith("accessible-name")]


# --- the checks ------------------------------------------------------------


def run(program, screen_display):
    import pyatspi

    env = dict(os.environ)
    game_process = subprocess.Popen([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        app = None

        def appeared():
            nonlocal app
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                if a is not None and any(role(w) == "frame" and w.name == "Plokko!"
                                         for w in (a.getChildAtIndex(j) for j in range(a.childCount)) if w):
                    app = a
                    return []
            return ["no application with a frame named Plokko! on the accessibility bus"]

        if not wait_for("the game is on the accessibility bus with its frame 'Plokko!'", appeared):
            return
        game = Game(app)
        events = Events()
        wait_for("the board starts empty, every bucket open to player 1", lambda: (
            [] if board_names(game) == {"Spalte %d, Zeile %d: leer" % (s, z) for s in range(1, 7) for z in range(1, 7)}
            else sorted(board_names(game))[:3]))
        wait_for("the splash says player 1 is to move", lambda: (
            [] if game.splash() == "Wer ist dran? Spieler 1" else [repr(game.splash())]))

        # The tree as a reader finds it.
        b33 = game.bucket(3, 3)
        expect("a bucket is a push button with a press action", (role(b33), press_names(b33)), ("push button", ["Press"]))
        expect("an open bucket says so, and is sensitive",
               (b33.description, "sensitive" in states(b33)), ("Man kann hier etwas hineinfüllen.", True))
        for name in ["Beenden", "Hilfe", "Neues Spiel", "Info"]:
            expect("the command button '%s' is a push button with a press action" % name,
                   press_names(game.button(name)), ["Press"])
        counters = {n.name: n for n in descendants(game.main()) if n.name.startswith("Anzahl ")}
        expect("the four counters say what they count for whom",
               sorted(counters), ["Anzahl Eimer von Spieler 1: 0", "Anzahl Eimer von Spieler 2: 0",
                                  "Anzahl Farben von Spieler 1: 0", "Anzahl Farben von Spieler 2: 0"])
        mascot = [n for n in descendants(game.main()) if role(n) == "image" and n.name.startswith("Hallo, ich bin Mibo!")]
        expect("the mascot reads its hint", len(mascot), 1)
        check_pointing(game)

        def hears(what, wanted):
            """The sentences said since the last call are exactly `wanted`, in order."""
            got = []
            if not wanted:
                pump(0.5)

            def heard():
                got.extend(events.sentences())
                return [] if got == wanted else ["heard %r" % got]
            wait_for(what, heard)

        # 1. Player 1 presses bucket 3,3 as a click would.
        before = Screen(screen_display)
        events.take()
        press(b33)
        wait_for("pressed, bucket 3,3 holds player 1's unit and is closed to player 2", lambda: [
            w for w in [
                "" if b33.name == "Spalte 3, Zeile 3: Spieler 1, 1 von 3 Farben" else "name " + b33.name,
                "" if b33.description == "Man kann hier nichts hineinfüllen." else "description " + b33.description,
                "" if "sensitive" not in states(b33) else "still sensitive",
                "" if game.splash() == "Wer ist dran? Spieler 2" else "splash %r" % game.splash(),
            ] if w])
        counter = game.named(game.main(), "label", "Anzahl Farben von Spieler 1:")
        expect("the counter's name and value follow", (counter.name, counter.queryValue().currentValue),
               ("Anzahl Farben von Spieler 1: 1", 1.0))
        pump(0.2)
        seen = events.take()
        check("the move was announced: the bucket's name, its state, the counters", [
            w for w in [
                "" if bucket_events(seen, 3, 3) == ["object:property-change:accessible-name"] else
                "bucket 3,3: %s" % bucket_events(seen, 3, 3),
                "" if ("object:state-changed:sensitive", b33.name) in seen else "no state change of bucket 3,3",
                "" if any(k.endswith("accessible-value") and n.startswith("Anzahl Farben von Spieler 1")
                          for k, n in seen) else "no value change of the counter",
            ] if w])
        hears("the move is told in one sentence", ["Spieler 1 füllt Spalte 3, Zeile 3. Spieler 2 ist dran."])
        expect("the sentence stays over the splash", status_line(game),
               ["Spieler 1 füllt Spalte 3, Zeile 3. Spieler 2 ist dran."])
        after = Screen(screen_display)
        crimson = new_disc(before, after, CRIMSON)
        check("the screen shows a new crimson disc, a one-unit bucket's", [] if crimson and 12 * SCALE <= crimson[1] <= 18 * SCALE
              else ["new crimson patch: %r" % (crimson,)])

        # 2. A refused press stays refused and silent; the next one plays.
        before = after
        press(b33)  # player 1's bucket, player 2 to move
        hears("the refused press says why", ["Dieser Eimer gehört Spieler 1."])
        expect("the last move's sentence stays, not the refusal's", status_line(game),
               ["Spieler 1 füllt Spalte 3, Zeile 3. Spieler 2 ist dran."])
        b11 = game.bucket(1, 1)
        press(b11)
        hears("player 2's move is told", ["Spieler 2 füllt Spalte 1, Zeile 1. Spieler 1 ist dran."])
        wait_for("player 2's press on 1,1 plays", lambda: (
            [] if b11.name == "Spalte 1, Zeile 1: Spieler 2, 1 von 1 Farben" else [b11.name]))
        pump(0.2)
        seen = events.take()
        expect("the refused press on 3,3 changed nothing and said nothing",
               (b33.name, bucket_events(seen, 3, 3)), ("Spalte 3, Zeile 3: Spieler 1, 1 von 3 Farben", []))
        after = Screen(screen_display)
        blue = new_disc(before, after, BLUE)
        e33 = b33.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        e11 = b11.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        to_screen = SCALE / reader_scale(game)
        want = ((e33.x + e33.width / 2 - (e11.x + e11.width / 2)) * to_screen,
                (e33.y + e33.height / 2 - (e11.y + e11.height / 2)) * to_screen)
        if blue and crimson:
            got = (crimson[0][0] - blue[0][0], crimson[0][1] - blue[0][1])
            check("on screen the two discs lie where the reader says the buckets are, %r apart" % (want,),
                  [] if all(abs(g - w) <= 1.5 for g, w in zip(got, want)) else ["%r apart" % (got,)])
            if X11:
                # There the reader's coordinates are the screen's own, so
                # each disc lies where the reader is told its bucket does,
                # wherever the window manager has put the window.
                wrong = []
                for name, disc, e in [("3,3", crimson, e33), ("1,1", blue, e11)]:
                    centre = ((e.x + e.width / 2) * to_screen, (e.y + e.height / 2) * to_screen)
                    if any(abs(d - c) > 1.5 for d, c in zip(disc[0], centre)):
                        wrong.append("bucket %s: its disc at %r, told at %r" % (name, disc[0], centre))
                check("on the screen each disc lies where the reader is told its bucket lies", wrong)
        else:
            check("the screen shows a new blue disc", ["new blue patch: %r" % (blue,)])

        # 3. A chain reaction is announced once, with its result. With 6,5
        # full and 6,6 holding one unit, player 1 fills 6,6 again: it
        # overflows into 6,5 and 5,6, then 6,5 into 5,5, 6,4 and back into
        # 6,6, which ends as it began. Told wave by wave, 6,6 would be
        # announced twice; told by its result, not at all.
        def play(s, z, want_turn):
            press(game.bucket(s, z))
            return wait_for("the press on %d,%d plays" % (s, z), lambda: (
                [] if game.splash() == "Wer ist dran? Spieler %d" % want_turn else [repr(game.splash())]))

        for s, z, turn in [(6, 5, 2), (1, 2, 1), (6, 5, 2), (1, 3, 1), (6, 6, 2), (1, 4, 1)]:
            play(s, z, turn)
        pump(0.2)
        events.take()
        events.sentences()
        play(6, 6, 2)
        hears("the reaction is told once, as one sentence",
              ["Spieler 1 füllt Spalte 6, Zeile 6. Überlauf. Spieler 2 ist dran."])
        pump(0.2)
        seen = events.take()
        told = {(s, z): len(bucket_events(seen, s, z)) for s in range(1, 7) for z in range(1, 7)
                if bucket_events(seen, s, z)}
        expect("a two-wave reaction names each changed bucket once, 6,6 not at all",
               (told, game.bucket(6, 6).name, game.bucket(6, 5).name),
               ({(6, 5): 1, (5, 6): 1, (5, 5): 1, (6, 4): 1}, "Spalte 6, Zeile 6: Spieler 1, 1 von 1 Farben",
                "Spalte 6, Zeile 5: leer"))

        # 4. A box: the help, its text whole, closed by OK.
        press(game.button("Hilfe"))
        box = wait_for_box("the help box opens, named by its heading", game, "So funktioniert das Spiel")
        pump(0.3)
        check("the box announced itself as the active window", [] if any(
            k == "window:activate" and n == "So funktioniert das Spiel" for k, n in events.take())
            else ["no window:activate for it"])
        text = [n for n in descendants(box) if role(n) == "text"]
        body = text[0].queryText().getText(0, -1) if text else ""
        expect("the help text reads whole", body, "\n".join(HELP_LINES))
        expect("the box's description is the help text, for a reader to speak as it opens",
               box.description, " ".join(line.strip() for line in HELP_LINES))
        # While a box is open the game takes no click, pressed or not.
        press(game.bucket(2, 2))
        press(game.button("Info"))
        press(game.named(box, "push button", "OK"))
        wait_for("OK closes it", lambda: [] if game.box() is None else [game.box().name])
        hears("presses on the game while a box was open said nothing", [])
        pump(0.3)
        expect("presses on the game while the box was open did nothing",
               (game.box(), game.bucket(2, 2).name, game.splash()),
               (None, "Spalte 2, Zeile 2: leer", "Wer ist dran? Spieler 2"))

        # 5. The quickest win: player 1 wins with the third move of a new game.
        press(game.button("Neues Spiel"))
        box = wait_for_box("'Neues Spiel' asks 'Wirklich?'", game, "Wirklich?")
        expect("it offers 'Ja' and 'Nein' as push buttons", sorted(
            n.name for n in descendants(box) if role(n) == "push button"), ["Ja", "Nein"])
        press(game.named(box, "push button", "Ja"))
        wait_for("'Ja' empties the board", lambda: (
            [] if game.box() is None and game.bucket(3, 3).name == "Spalte 3, Zeile 3: leer" else
            [repr(game.box()), game.bucket(3, 3).name]))
        hears("the new game is told", ["Neues Spiel. Spieler 1 ist dran."])
        if crimson:
            # Once the box has gone from the screen: a compositor may fade it.
            x, y = round(crimson[0][0]), round(crimson[0][1])
            wait_for("on screen bucket 3,3 is grey again", lambda: (
                [] if Screen(screen_display).rgb(x, y) == GREY else [str(Screen(screen_display).rgb(x, y))]))
        for s, z, turn in [(1, 1, 2), (2, 1, 1)]:
            play(s, z, turn)
        events.sentences()
        press(game.bucket(1, 1))
        box = wait_for_box("the winner box opens: 'Spieler 1 hat gewonnen!'", game, "Spieler 1 hat gewonnen!")
        expect("the winner box tells the winning move", box.description,
               "Spieler 1 füllt Spalte 1, Zeile 1. Überlauf: Spieler 2 verliert 1 Eimer.")
        hears("the winning move is told by the box alone", [])
        locked = game.bucket(4, 4)
        expect("behind it the board is locked", (locked.name, "sensitive" in states(locked)),
               ("Spalte 4, Zeile 4: leer, gesperrt", False))
        press(game.named(box, "push button", "OK"))
        wait_for("OK closes the winner box", lambda: [] if game.box() is None else [game.box().name])

        # 6. Quit through the reader too.
        press(game.button("Beenden"))
        box = wait_for_box("'Beenden' asks 'Wirklich?'", game, "Wirklich?")
        press(game.named(box, "push button", "Ja"))
        try:
            status = game_process.wait(timeout=PATIENCE)
            expect("'Ja' ends the game", status, 0)
        except subprocess.TimeoutExpired:
            check("'Ja' ends the game", ["it still runs"])
    finally:
        if game_process.poll() is None:
            game_process.kill()
        output = game_process.communicate()[0]
        if scriptchecks.failures and output:
            print("The game said:\n" + output.decode(errors="replace"))


def press_names(node):
    action = node.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def main():
    args = sys.argv[1:]
    scale = []
    if len(args) == 6 and args[0] == "--desktop" and args[2] == "--scale":
        scale = args[2:4]
        del args[2:4]
    if len(args) == 4 and args[0] == "--desktop":
        # The outer run: a private session bus, and in it the desktop that
        # the harness's runner sets up (at the game's scale), which runs this script again inside.
        desktop, runner, program = args[1:]
        missing = [what for what, there in [
            ("dbus-run-session (dbus-daemon)", shutil.which("dbus-run-session")),
            ("at-spi2-core", os.access("/usr/libexec/at-spi-bus-launcher", os.X_OK)),
            ("xwd (x11-apps)", shutil.which("xwd")),
            ("python3-pyatspi", importlib.util.find_spec("pyatspi")),
        ] if not there]
        if missing:
            print("SKIP: not installed: %s (scripts/setup installs them)" % ", ".join(missing))
            return 77
        return subprocess.call(["dbus-run-session", "--", runner, "--desktop", desktop, *scale,
                                "--run", sys.executable, os.path.abspath(__file__), program])
    if len(args) != 1:
        print(__doc__)
        return 2
    program = os.path.abspath(args[0])
    screen_display = os.environ.get("PLOKKO_TEST_SCREEN") or os.environ.get("DISPLAY")
    with tempfile.TemporaryDirectory(prefix="plokko-a11y-") as home:
        # No desktop settings read or written: the bus launcher keeps
        # the switch it is given in memory.
        env = dict(os.environ, HOME=home, GSETTINGS_BACKEND="memory")
        os.environ.update(HOME=home, GSETTINGS_BACKEND="memory")
        scriptchecks.adopt_orphans()
        launcher, up = start_bus_launcher(env)
        try:
            check("at-spi2-core's bus launcher runs and takes IsEnabled", [] if up else ["it did not come up"])
            if up:
                try:
                    run(program, screen_display)
                except Exception:
                    check("the reader got through", [traceback.format_exc()])
        finally:
            # With the accessibility bus and its registry, which it started:
            # its group's number stays its own while it is not reaped.
            if launcher.poll() is None:
                os.killpg(launcher.pid, signal.SIGTERM)
            launcher.wait()
            scriptchecks.end_children()  # what it left behind
    print("%s: %d failed" % ("FAILED" if scriptchecks.failures else "PASSED", scriptchecks.failures))
    return 1 if scriptchecks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
