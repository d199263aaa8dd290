# SPDX-FileCopyrightText: 2026 The Plokko! developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""What Orca says while the real game is played with the mouse.

The screen reader runs as a blind player runs it: in a desktop session of its
own (a private session bus, the accessibility bus, openbox handing out the
focus, speech-dispatcher speaking into a PulseAudio sink that goes nowhere),
with settings of its own. The game
is played with real clicks through the X server, never the keyboard, and the
test reads what Orca passes to its speech synthesiser from the "SPEECH OUTPUT"
lines of its debug output. It prints what was said at each step, as a table.

Pitfalls this avoids:
- Orca writes its debug file in blocks; given a terminal (script's) as that
  file, it writes line by line, so each line is read as it is spoken.
- Orca refuses to start while another process named orca runs under the same
  user, and --replace would kill them all: as root the session runs as
  nobody, one run at a time; otherwise as the user, and the test is skipped
  where Orca already runs for them.
- Orca's key grabs make it drop the next input event: only the mouse plays.
- Orca 43 acts on SIGTERM only at its next event: a harmless key follows it.
- Without a sound sink, speech could hang Orca: PulseAudio gets a null sink.

Scaled (--scale), it checks what Orca's mouse review finds on a new board.

Usage: orca.py --desktop x11 [--scale S] DESKTOP_RUNNER PROGRAM
       (runs itself as: orca.py PROGRAM, on the desktop that the harness's runner sets up)
"""

import fcntl
import json
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import scriptchecks
from scriptchecks import check

PATIENCE = 20  # seconds for anything to happen; nothing waits this long when things work
QUIET = 0.8  # seconds without new speech that end a step

REQUIRED = [
    ("orca", "orca"),
    ("speech-dispatcher", "speech-dispatcher"),
    ("pulseaudio", "pulseaudio"),
    ("dbus-daemon", "dbus-daemon"),
    ("script", "bsdutils"),
    ("setpriv", "util-linux"),
    ("xdotool", "xdotool"),
    ("openbox", "openbox"),
    ("xprop", "x11-utils"),
]

# The game's layout in its own pixels (scale 1): a bucket's centre and the buttons.
BOARD_ORIGIN, PITCH = 96, 41
HELP_BUTTON, NEW_BUTTON, INFO_BUTTON, QUIT_BUTTON = (28, 184), (58, 214), (28, 214), (58, 184)
SPLASH = (200, 357)  # where the two turn splashes overlap
OK_OFFSET = {"help": (204, 260), "winner": (84, 100), "info": (156, 156)}  # the OK picture's centre in its box
YES_OFFSET, NO_OFFSET = (41, 49), (106, 49)  # "Ja" and "Nein" in the confirmation box
BOX_WIDTH = {"help": 408, "winner": 163, "confirm": 154, "info": 298}
# Orca's settings where it checks pointing: mouse review on. (It speaks as
# the pointer moves to a click too, and Orca 43 then drops the box the click
# opens as not in the active window: so only there.)
MOUSE_REVIEW_SETTINGS = {
    "general": {"enableMouseReview": True},
    "pronunciations": {},
    "keybindings": {},
    "profiles": {"default": {"profile": ["Default", "default"], "pronunciations": {}, "keybindings": {},
                             "enableMouseReview": True}},
}
SCALE = float(os.environ.get("QT_SCALE_FACTOR") or 1)  # the game's, as the harness's runner sets it
# What Orca's mouse review finds on a new board: the point in the game's own
# pixels at scale 1, and the name.
POINTS = ([(bucket_at, "Spalte %d, Zeile %d: leer" % sz) for sz, bucket_at in
           (((s, z), (96 + 41 * (s - 1), 96 + 41 * (z - 1))) for z in range(1, 7) for s in range(1, 7))]
          + [((58, 184), "Beenden"), ((28, 184), "Hilfe"), ((58, 214), "Neues Spiel"), ((28, 214), "Info"),
             ((131, 345), "Anzahl Eimer von Spieler 1: 0"), ((131, 369), "Anzahl Farben von Spieler 1: 0"),
             ((268, 345), "Anzahl Eimer von Spieler 2: 0"), ((268, 369), "Anzahl Farben von Spieler 2: 0"),
             (SPLASH, "Neues Spiel. Spieler 1 ist dran.")])



# --- processes -----------------------------------------------------------------


def processes():
    """(pid, parent, uid, name) of every process, ended ones not yet reaped
    among them (Orca counts those too), from /proc: procps may be missing."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
            uid = os.stat("/proc/" + entry).st_uid
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        parent = int(stat[stat.rindex(")") + 2:].split()[1])
        found.append((int(entry), parent, uid, name))
    return found


# --- the session -------------------------------------------------------------


class Session:
    """A desktop session of its own user: a session bus, PulseAudio, speech-dispatcher, Orca."""

    def __init__(self, root):
        self.root = root
        self.home = os.path.join(root, "home")
        self.runtime = os.path.join(root, "run")
        self.children = []
        if os.geteuid() == 0:
            user = pwd.getpwnam("nobody")
            self.uid, self.gid = user.pw_uid, user.pw_gid
            self.prefix = ["setpriv", "--reuid=%d" % self.uid, "--regid=%d" % self.gid, "--clear-groups",
                           "--pdeathsig=TERM"]
        else:
            self.uid, self.gid, self.prefix = os.geteuid(), os.getegid(), []
        for path, mode in [(self.home, 0o755), (self.runtime, 0o700)]:
            os.mkdir(path, mode)
            os.chown(path, self.uid, self.gid)
        os.chmod(root, 0o755)
        self.env = {
            "PATH": "/usr/bin:/bin",
            "HOME": self.home,
            "USER": pwd.getpwuid(self.uid).pw_name,
            "LOGNAME": pwd.getpwuid(self.uid).pw_name,
            "XDG_RUNTIME_DIR": self.runtime,
            "DISPLAY": os.environ["DISPLAY"],
            "LANG": "C.UTF-8",
            "GSETTINGS_BACKEND": "memory",
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=%s/bus" % self.runtime,
            "PULSE_SERVER": "unix:%s/pulse/native" % self.runtime,
            "QT_QPA_PLATFORM": "xcb",
        }
        # Where the game is built with sanitizers, they report as they do everywhere.
        self.env.update({k: v for k, v in os.environ.items()
                         if k in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "LD_PRELOAD")})
        # The game's scale, as the harness's runner sets it.
        self.env.update({k: v for k, v in os.environ.items() if k == "QT_SCALE_FACTOR"})

    def start(self, name, argv):
        """Starts a program of the session; what it prints is kept for a failure."""
        with open(os.path.join(self.root, name + ".out"), "wb") as out:
            process = subprocess.Popen(self.prefix + argv, env=self.env, cwd=self.home, start_new_session=True,
                                       stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
        self.children.append((name, process))
        return process

    def output(self):
        said = []
        for name, _ in self.children:
            with open(os.path.join(self.root, name + ".out"), "rb") as f:
                text = f.read().decode("utf-8", "replace").strip()
            if text:
                said.append("%s said:\n%s" % (name, text[-3000:]))
        return "\n".join(said)

    def own(self, path):
        os.chown(path, self.uid, self.gid)

    def stop(self):
        scriptchecks.end_children()
        for _, process in self.children:
            process.poll()


def wait_until(condition, patience=PATIENCE):
    deadline = time.monotonic() + patience
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


# --- what Orca says -----------------------------------------------------------


class Speech:
    """The SPEECH OUTPUT lines of Orca's debug output, as they come, and the
    lines it shows in braille (BRAILLE LINE)."""

    LINE = re.compile(r"SPEECH OUTPUT: '(.*?)'( |$|None|\{|\[)")
    BRAILLE = re.compile(r"BRAILLE LINE:  '(.*)'$")
    # What tells why Orca said nothing: windows it saw, and events it let go.
    WHY = re.compile(r"OBJECT EVENT: window|Ignoring|DELUGE|FLOOD|Not for active|MOUSE REVIEW: (Window|Object) at|EVENT SYNTHESIZER")

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.said = []  # (time, utterance)
        self.braille = []  # lines shown
        self.why = []  # (len(said) then, line)
        self.partial = b""

    def read(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except FileNotFoundError:
            return
        self.offset += len(data)
        data = self.partial + data
        lines = data.split(b"\n")
        self.partial = lines.pop()
        for line in lines:
            text = line.decode("utf-8", "replace").replace("\r", "")
            m = self.LINE.search(text)
            b = self.BRAILLE.search(text)
            if m:
                self.said.append((time.monotonic(), m.group(1)))
            elif b:
                self.braille.append(b.group(1))
            elif self.WHY.search(text):
                self.why.append((len(self.said), text.strip()[:200]))

    def since(self, mark):
        self.read()
        return [u for _, u in self.said[mark[0]:]]

    def mark(self):
        self.read()
        return len(self.said), len(self.braille)

    def braille_since(self, mark):
        self.read()
        return self.braille[mark[1]:]

    def step(self, mark, wanted):
        """What Orca says from `mark` on: waits until every one of `wanted`
        has been said (each a piece of one utterance or of several in a row),
        then until Orca has been quiet for a moment."""
        def heard():
            text = " ".join(self.since(mark))
            return all(w in text for w in wanted)
        ok = wait_until(heard)
        last = None
        while True:
            self.read()
            newest = self.said[-1][0] if len(self.said) > mark[0] else None
            if newest == last and (newest is None or time.monotonic() - newest > QUIET):
                break
            last = newest
            time.sleep(QUIET / 2)
        return ok, self.since(mark)


# --- the game on the X server -------------------------------------------------


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=30).stdout


def windows():
    """The game's windows on screen, by their class (a box has no X title): (x, y, width, height) each."""
    found = []
    for wid in xdotool("search", "--onlyvisible", "--class", "^plokko$").split():
        g = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", wid).split() if "=" in line)
        if g:
            found.append((int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])))
    return found


def main_window():
    """The game's window: the first to appear, and the one still there when a box closes."""
    found = [w for w in windows() if (w[2], w[3]) == (round(400 * SCALE),) * 2]
    return found[0] if found else None


def box():
    """The box open over the game, if one is."""
    found = [w for w in windows() if (w[2], w[3]) != (round(400 * SCALE),) * 2]
    return found[0] if found else None


def click(x, y):
    """Clicks as a hand does: the pointer comes to rest first, and the button
    stays down a moment. Orca 43 takes the active window silently as it
    handles a press: handled after the box that the click opens is active, it
    would never announce the box."""
    xdotool("mousemove", x, y)
    time.sleep(0.15)
    xdotool("mousemove", x + 1, y)
    time.sleep(0.05)
    xdotool("mousedown", "1")
    time.sleep(0.15)
    xdotool("mouseup", "1")


def point_at(window, point, design_width=400):
    """Rests the pointer on a point given in the window's own pixels at scale 1."""
    if window:
        scale = window[2] / design_width
        xdotool("mousemove", window[0] + round(point[0] * scale) - 1, window[1] + round(point[1] * scale))
        time.sleep(0.1)
        xdotool("mousemove", window[0] + round(point[0] * scale), window[1] + round(point[1] * scale))


def key(name, orca_modifier=False):
    """One of Orca's own commands, from the keypad (Num Lock off, as it
    starts), with Orca's own modifier (the keypad's Insert) held or not."""
    if orca_modifier:
        xdotool("keydown", "KP_Insert")
        time.sleep(0.1)
        xdotool("key", name)
        time.sleep(0.1)
        xdotool("keyup", "KP_Insert")
    else:
        xdotool("key", name)


def click_in(window, point, design_width=400):
    """Clicks a point given in the window's own pixels at scale 1."""
    if window:
        scale = window[2] / design_width
        click(window[0] + round(point[0] * scale), window[1] + round(point[1] * scale))


def click_game(point):
    """Clicks a point of the game's window (wherever the window manager has put it by now)."""
    click_in(main_window(), point)


def click_box(kind, point):
    """Clicks a point of the open box, once it is open."""
    wait_until(lambda: box() is not None)
    click_in(box(), point, BOX_WIDTH[kind])


def bucket(s, z):
    return (BOARD_ORIGIN + PITCH * (s - 1), BOARD_ORIGIN + PITCH * (z - 1))


# --- the run -------------------------------------------------------------------


def finish(game, orca, steps):
    """Ends the game, then Orca."""
    game.terminate()
    game.wait(timeout=PATIENCE)
    scriptchecks.signal_children_of(orca, signal.SIGTERM)  # Orca, under script
    time.sleep(0.3)
    xdotool("key", "shift")  # Orca 43 acts on SIGTERM only at its next event
    try:
        orca.wait(timeout=10)
    except subprocess.TimeoutExpired:
        check("Orca ends on SIGTERM", ["it still runs"])
    return steps


def play(program):
    scriptchecks.adopt_orphans()
    root = tempfile.mkdtemp(prefix="plokko-orca-")
    session = Session(root)
    steps = []
    try:
        game_copy = os.path.join(root, "plokko")
        shutil.copy(program, game_copy)  # the user may not reach the build tree
        os.chmod(game_copy, 0o755)
        log = os.path.join(root, "orca.log")
        open(log, "w").close()
        session.own(log)
        prefs = os.path.join(root, "orca-settings")
        os.mkdir(prefs)
        if SCALE != 1:
            with open(os.path.join(prefs, "user-settings.conf"), "w") as f:
                json.dump(MOUSE_REVIEW_SETTINGS, f)
            session.own(os.path.join(prefs, "user-settings.conf"))
        session.own(prefs)

        session.start("dbus-daemon", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                      "--address=unix:path=%s/bus" % session.runtime])
        pulse = os.path.join(session.runtime, "pulse")
        session.start("pulseaudio", ["pulseaudio", "--daemonize=no", "--realtime=no", "--high-priority=no", "--exit-idle-time=-1", "--disallow-exit",
                                     "--use-pid-file=no", "-n", "--load=module-null-sink",
                                     "--load=module-native-protocol-unix auth-anonymous=1 socket=%s/native" % pulse])
        up = wait_until(lambda: os.path.exists(os.path.join(session.runtime, "bus"))
                        and os.path.exists(os.path.join(pulse, "native")))
        check("a session bus and PulseAudio with a null sink run", [] if up else ["they did not come up"])
        if not up:
            return steps
        # A window manager gives the game the focus as it opens and back
        # after a box, as on any desktop: Orca follows the active window.
        session.start("openbox", ["openbox", "--sm-disable"])
        up = wait_until(lambda: "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout)
        check("openbox manages the windows", [] if up else ["it did not come up"])
        session.start("speech-dispatcher", ["speech-dispatcher", "--run-single", "--timeout", "0"])
        speech = Speech(log)
        # script's terminal as Orca's debug file, so that Orca writes it line by line.
        orca = session.start("orca", ["script", "--quiet", "--flush", "--return", "--command",
                                      "orca --user-prefs %s --debug-file /dev/tty" % prefs, log])

        def step(name, wanted, action=None, unwanted=(), braille=(), open_with=None):
            """What Orca says after `action`: every one of `wanted`, none of
            `unwanted`; and the braille lines it shows `braille`. Where
            `open_with` names Orca's major version and this Orca is of it or
            later, a known fault there: said, not judged."""
            mark = speech.mark()
            if action:
                action()
            ok, said = speech.step(mark, wanted)
            shown = speech.braille_since(mark)
            steps.append((name, said))
            text = " ".join(said)
            wrong = [] if ok else ["it said %r" % said] + [line for n, line in speech.why if n >= mark[0]][-20:]
            wrong += ["it also said %r: %r" % (u, said) for u in unwanted if u in text]
            wrong += ["no braille line shows %r; shown: %r" % (b, shown[-6:]) for b in braille
                      if not any(b in line for line in shown)]
            if wrong and open_with and orca_major() >= open_with:
                print("open with Orca %s: %s: %s" % (version(), name, wrong[0]))
                return False
            check("%s: Orca says %s" % (name, " / ".join(repr(w) for w in wanted))
                  + (", and not %s" % " / ".join(repr(u) for u in unwanted) if unwanted else "")
                  + (", and shows %s in braille" % " / ".join(repr(b) for b in braille) if braille else ""), wrong)
            return not wrong

        def review(name, command, wanted, limit=14):
            """Presses one of flat review's keys until Orca has said every one of `wanted`."""
            mark = speech.mark()
            for _ in range(limit):
                before = speech.mark()
                key(command)
                wait_until(lambda: len(speech.since(before)) > 0, 5)
                speech.step(before, [])
                if all(w in " ".join(speech.since(mark)) for w in wanted):
                    break
            said = speech.since(mark)
            steps.append((name, said))
            check("%s: Orca says %s" % (name, " / ".join(repr(w) for w in wanted)),
                  [] if all(w in " ".join(said) for w in wanted) else ["it said %r" % said])

        if not step("Orca starts", ["Screen reader on."]):
            return steps
        game = session.start("game", [game_copy])
        step("the game starts: whose turn it is", ["Plokko!", "Neues Spiel. Spieler 1 ist dran."],
             lambda: wait_until(lambda: main_window() is not None), braille=["Neues Spiel. Spieler 1 ist dran."])
        if not main_window():
            check("the game's window is on screen", ["no 400 x 400 window named Plokko!"])
            return steps
        if SCALE != 1:
            # Scaled, what pointing finds: every bucket, button and counter,
            # the last sentence over the splash, and a box's buttons over the board.
            # Orca 48 names the splash there rather than the sentence below
            # it, and finds no window over a box: open faults (README).
            for point, name in POINTS:
                step("pointing at %s" % name.split(":")[0], [name], lambda: point_at(main_window(), point),
                     open_with=48 if point == SPLASH else None)
            click_game(NEW_BUTTON)
            wait_until(lambda: box() is not None)
            for point, name in [(NO_OFFSET, "Nein"), (YES_OFFSET, "Ja")]:
                step("pointing at %s in the box over the board" % name, [name],
                     lambda: point_at(box(), point, BOX_WIDTH["confirm"]), unwanted=["Spalte"], open_with=48)
            step("its Nein", ["Plokko!"], lambda: click_box("confirm", NO_OFFSET))
            return finish(game, orca, steps)
        for name, action, wanted in [
            ("player 1: bucket 1,1", bucket(1, 1), ["Spieler 1 füllt Spalte 1, Zeile 1. Spieler 2 ist dran."]),
            ("player 2: bucket 6,6", bucket(6, 6), ["Spieler 2 füllt Spalte 6, Zeile 6. Spieler 1 ist dran."]),
            ("player 1: bucket 1,1 again, which overflows into 2,1 and 1,2", bucket(1, 1),
             ["Spieler 1 füllt Spalte 1, Zeile 1. Überlauf. Spieler 2 ist dran."]),
            ("player 2: bucket 2,1, player 1's", bucket(2, 1), ["Dieser Eimer gehört Spieler 1."]),
            ("the help button", HELP_BUTTON,
             ["So funktioniert das Spiel", "Die zwei Spieler müssen abwechselnd die Farbeimer füllen",
              "keine Eimer mehr existieren, hat er gewonnen."]),
            ("its OK", ("help", OK_OFFSET["help"]), ["Plokko!"]),
            ("the info button", INFO_BUTTON,
             ["Info", "Plokko!  V1.2", "Ein Spiel für zwei Spieler", "Idee, Programm und Grafik:", "das Plokko-Team"]),
            ("its OK", ("info", OK_OFFSET["info"]), ["Plokko!"]),
            ("the quit button", QUIT_BUTTON, ["Wirklich?", "Das Spiel beenden? Ja oder Nein."]),
            ("its Nein", ("confirm", NO_OFFSET), ["Plokko!"]),
            ("the new-game button", NEW_BUTTON, ["Wirklich?", "Ein neues Spiel anfangen? Ja oder Nein."]),
            ("its Ja", ("confirm", YES_OFFSET), ["Plokko!", "Neues Spiel. Spieler 1 ist dran."]),
            ("player 1: bucket 1,1", bucket(1, 1), ["Spieler 1 füllt Spalte 1, Zeile 1. Spieler 2 ist dran."]),
            ("player 2: bucket 2,1", bucket(2, 1), ["Spieler 2 füllt Spalte 2, Zeile 1. Spieler 1 ist dran."]),
            ("player 1: bucket 1,1 again, which overflows and takes player 2's only bucket", bucket(1, 1),
             ["Spieler 1 hat gewonnen!",
              "Spieler 1 füllt Spalte 1, Zeile 1. Überlauf: Spieler 2 verliert 1 Eimer."]),
            ("its OK", ("winner", OK_OFFSET["winner"]), ["Plokko!"]),
        ]:
            step(name, wanted, lambda: click_box(*action) if isinstance(action[0], str) else click_game(action))

        # A game through flat review and Orca's click command alone: no click
        # on the board. Each box's button is clicked over a bucket, which the
        # command's second click and its press action must not reach.
        # Only with PLOKKO_ORCA_FLAT_REVIEW set: Orca 43's synthesized clicks
        # do not move the Xvfb's pointer, so its last input stays the
        # command's key, and it may take what the click brings about (a box
        # opening, the window active again) for a side effect of its key grab
        # and ignore it.
        if not os.environ.get("PLOKKO_ORCA_FLAT_REVIEW"):
            return finish(game, orca, steps)
        leaked = ["Das Spiel ist aus.", "gehört", "füllt"]
        step("flat review", ["Entering flat review."], lambda: key("KP_Subtract"))
        step("to the top", ["Plokko!"], lambda: key("KP_Home", orca_modifier=True))
        review("down to the line of the new-game button", "KP_Page_Up", ["Neues Spiel"])
        review("along it to the new-game button", "KP_Right", ["Neues"])
        step("the click command on it", ["Wirklich?", "Ein neues Spiel anfangen? Ja oder Nein."],
             lambda: key("KP_Divide"), unwanted=leaked)
        step("flat review in the box", ["Entering flat review."], lambda: key("KP_Subtract"))
        step("to the top", [], lambda: key("KP_Home", orca_modifier=True))
        review("down to Ja and Nein", "KP_Page_Up", ["Ja"])
        review("along to Nein", "KP_Right", ["Nein"])
        step("the click command on Nein, over bucket 4,4 of the finished game", ["Plokko!"],
             lambda: key("KP_Divide"), unwanted=leaked)
        step("flat review", ["Entering flat review."], lambda: key("KP_Subtract"))
        step("to the top", ["Plokko!"], lambda: key("KP_Home", orca_modifier=True))
        review("down to the line of the new-game button", "KP_Page_Up", ["Neues Spiel"])
        review("along it to the new-game button", "KP_Right", ["Neues"])
        step("the click command on it", ["Wirklich?"], lambda: key("KP_Divide"), unwanted=leaked)
        step("flat review in the box", ["Entering flat review."], lambda: key("KP_Subtract"))
        step("to the top", [], lambda: key("KP_Home", orca_modifier=True))
        review("down to Ja and Nein", "KP_Page_Up", ["Ja"])
        step("the click command on Ja, over bucket 3,4", ["Neues Spiel. Spieler 1 ist dran."],
             lambda: key("KP_Divide"), unwanted=leaked,
             braille=["Neues Spiel. Spieler 1 ist dran."])
        step("flat review", ["Entering flat review."], lambda: key("KP_Subtract"))
        step("to the top", ["Plokko!"], lambda: key("KP_Home", orca_modifier=True))
        review("down to the board's first row", "KP_Page_Up", ["Spalte 1, Zeile 1: leer"])
        moves = "Spieler 1 füllt Spalte 1, Zeile 1. Spieler 2 ist dran."
        step("player 1: the click command on bucket 1,1", [moves], lambda: key("KP_Divide"),
             unwanted=["gehört"], braille=[moves])
        review("along the row to bucket 2,1", "KP_Right", ["2,"])
        moves = "Spieler 2 füllt Spalte 2, Zeile 1. Spieler 1 ist dran."
        step("player 2: the click command on bucket 2,1", [moves], lambda: key("KP_Divide"),
             unwanted=["gehört"], braille=[moves])
        review("back to bucket 1,1", "KP_Left", ["1,"])
        step("player 1: the click command on bucket 1,1, which overflows and wins",
             ["Spieler 1 hat gewonnen!", "Spieler 1 füllt Spalte 1, Zeile 1. Überlauf: Spieler 2 verliert 1 Eimer."],
             lambda: key("KP_Divide"), unwanted=["gehört"])
        step("flat review in the winner box", ["Entering flat review."], lambda: key("KP_Subtract"))
        step("to the top", [], lambda: key("KP_Home", orca_modifier=True))
        review("down to its OK", "KP_Page_Up", ["OK"])
        step("the click command on OK", ["Plokko!"], lambda: key("KP_Divide"), unwanted=leaked)
        step("flat review", ["Entering flat review."], lambda: key("KP_Subtract"))
        step("to the top", ["Plokko!"], lambda: key("KP_Home", orca_modifier=True))
        review("the board afterwards: its first row", "KP_Page_Up",
               ["Spalte 1, Zeile 1: leer, gesperrt", "Spalte 2, Zeile 1: Spieler 1, 2 von 2 Farben, gesperrt"])
        review("the splash's line: whose turn, and the last move", "KP_Page_Up",
               ["Wer ist dran?", "Überlauf: Spieler 2 verliert 1 Eimer. Spieler 1 hat gewonnen!"])
        step("leaving flat review", ["Leaving flat review."], lambda: key("KP_Subtract"))
        return finish(game, orca, steps)
    finally:
        session.stop()
        if scriptchecks.failures:
            print(session.output())
        shutil.rmtree(root, ignore_errors=True)


def orca_major():
    found = re.match(r"\d+", version())
    return int(found.group(0)) if found else 0


def version():
    # Orca 43 prints its version alone, Orca 48 "Orca version 48.1, AT-SPI2 version: ..."
    out = subprocess.run(["orca", "--version"], capture_output=True, text=True).stdout
    found = re.search(r"\d+(\.\d+)+", out)
    return found.group(0) if found else "?"


def main():
    args = sys.argv[1:]
    scale = []
    if len(args) == 6 and args[0] == "--desktop" and args[2] == "--scale":
        scale = args[2:4]
        del args[2:4]
    if len(args) == 4 and args[0] == "--desktop" and args[1] == "x11":
        desktop, harness, program = args[1:]
        missing = ["%s (%s)" % (exe, package) for exe, package in REQUIRED if not shutil.which(exe)]
        if missing:
            print("SKIP: not installed: %s (scripts/setup installs them)" % ", ".join(missing))
            return 77
        user = pwd.getpwnam("nobody").pw_uid if os.geteuid() == 0 else os.geteuid()
        # One run at a time for each user Orca runs as: a second would share
        # the user. A lock of each such user's own, since another's in a shared
        # temporary directory is not ours to open.
        with open(os.path.join(tempfile.gettempdir(), "plokko-orca-test-%d.lock" % user), "a") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if not wait_until(lambda: not any(uid == user and name == "orca" for _, _, uid, name in processes()), 10):
                print("SKIP: Orca already runs as %s, and would not start a second time" % pwd.getpwuid(user).pw_name)
                return 77
            return subprocess.call([harness, "--desktop", desktop, *scale, "--run", sys.executable,
                                    os.path.abspath(__file__), program])
    if len(args) != 1:
        print(__doc__)
        return 2
    steps = play(os.path.abspath(args[0]))
    print("\nWhat Orca %s said:\n\n| step | spoken |\n|---|---|" % version())
    for name, said in steps:
        print("| %s | %s |" % (name, " ".join('"%s"' % u for u in said) or "nothing"))
    print("\n%s: %d failed" % ("FAILED" if scriptchecks.failures else "PASSED", scriptchecks.failures))
    return 1 if scriptchecks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
