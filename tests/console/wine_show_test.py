#!/usr/bin/python3
"""The Windows show under Wine on a pseudo-terminal, seen through tmux, an emulator of its own.

  wine_show_test.py WINE_RUN PREFIX SHOW.exe HELD.exe LINUX_HELD ARCHIVE

Runs, side by side in one tmux server of its own: the show, which must put its picture and
title up and end on Escape with status 0, giving the terminal its cursor back; the show ended
by Ctrl-C, also with status 0, and by two, which must give the cursor back too; the show
without its archive, which must say so and, after Enter, end with status 1; the show with no console at all, which must say so in Windows' words and
end with status 1; and the designed way's picture held at one moment in the Windows and in the
Linux build (held-frame), which must show the same cells. The Windows cells are what its
console's screen buffer holds, which is what a Windows console shows. Wine draws that buffer on
the terminal with one fault of its own: a cell whose foreground turns to 7 is written as a reset
(`ESC[m`) that takes the background with it, and the background is written again only if it
changed. So the picture Wine draws is held to the Linux one only at moments without that turn.
Prints what failed; exits 1 if any.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pane_cells  # noqa: E402

PATIENCE = 60  # seconds for Wine to start, load and show; the checks end as soon as they hold
# Moments whose pictures the two builds must compute alike to the last cell (the Linux terminal
# sent the palette itself, 24-bit, rather than its nearest 256 colours): the titles alone, the
# physics boxes in full flight, where one differing bit of a sine would have moved them, and
# the knots; and those of them that Wine also draws as its console holds them.
HELD_STARTS = ("0", "2", "3.6", "5", "6", "7")
WINE_DRAWS_ALIKE = ("0", "2", "7")


class Panes:
    def __init__(self):
        self.socket = f"tarvo-wine-test-{os.getpid()}"
        self.runtime = tempfile.mkdtemp(prefix="tarvo-tmux-")

    def tmux(self, *args):
        env = dict(os.environ, TMUX="", TMUX_TMPDIR=self.runtime, XDG_RUNTIME_DIR=self.runtime)
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args], env=env,
                              capture_output=True, text=True).stdout

    def start(self, name, command):
        # The status is left on the pane once the program ends, and the pane stays.
        shell = f"{command}; echo EXIT=$?; sleep {PATIENCE * 2}"
        self.tmux("new-session", "-d", "-s", name, "-x", "80", "-y", "50", shell)

    def text(self, name, colours=False):
        # With the colours, the trailing blanks too (-N): a blank shows its background.
        return self.tmux("capture-pane", "-p", *(["-e", "-N"] if colours else []), "-t", name)

    def title(self, name):
        return self.tmux("display", "-p", "-t", name, "#{pane_title}").strip()

    def cursor_shown(self, name):
        return self.tmux("display", "-p", "-t", name, "#{cursor_flag}").strip() == "1"

    def keys(self, name, *keys):
        self.tmux("send-keys", "-t", name, *keys)

    def close(self):
        self.tmux("kill-server")
        shutil.rmtree(self.runtime)


def wait(check, seconds=PATIENCE):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if check():
            return True
        time.sleep(0.1)
    return False


def exit_status(panes, name):
    # A process ended at once may leave some of its picture or its credits on the line.
    found = []
    wait(lambda: found.extend(re.findall(r"EXIT=(\d+)", panes.text(name))) or found)
    return int(found[0]) if found else None


def picture_up(panes, name):
    marks = sum(1 for c in panes.text(name) if c in "\u2591\u2592\u2593\u2588\u2580\u2584")
    return marks > 100 and panes.title(name).startswith("Tarvo!")


def steady_cells(panes, name):
    """The pane's cells once they have stayed the same for two seconds and show a picture: Wine's
    console, on a loaded machine, sends a frame to the terminal in pieces some time apart."""
    seen = []

    def steady():
        seen.append(panes.text(name, colours=True))
        return len(seen) > 20 and len(set(seen[-20:])) == 1 and picture_up(panes, name)

    return pane_cells.cells(seen[-1], 80, 50) if wait(steady) else None


def buffer_cells(path):
    """The cells held-frame read back from the Windows console, as pane_cells gives a pane's."""
    try:
        with open(path, encoding="utf-8") as text:
            return [[(char, int(fg), int(bg)) for char, fg, bg in re.findall(r"(.):(\d+):(\d+)", line)]
                    for line in text]
    except OSError:
        return None


def cell_differences(what, shown, linux):
    differ = [(x, y) for y in range(50) for x in range(80)
              if pane_cells.show(shown[y][x]) != pane_cells.show(linux[y][x])]
    failures = [f"{what}: cell {x},{y} shows {pane_cells.show(shown[y][x])} on Windows, "
                f"{pane_cells.show(linux[y][x])} on Linux" for x, y in differ[:8]]
    if differ:
        failures.append(f"{what}: {len(differ)} of 4000 cells differ")
    return failures


def held_pane(start, system):
    # A dot in a tmux target parts the window from the pane.
    return f"held-{start.replace('.', '_')}-{system}"


def held_frame_differences(panes, start):
    shown = {system: steady_cells(panes, held_pane(start, system)) for system in ("Windows", "Linux")}
    if None in shown.values():
        return [f"held frame at {start}: no steady picture on {', '.join(k for k, v in shown.items() if v is None)}"]
    failures = []
    held = buffer_cells(os.path.join(panes.runtime, f"held-{start}.cells"))
    if held is None or len(held) < 50 or any(len(row) < 80 for row in held[:50]):
        failures.append(f"held frame at {start}: the Windows console was not read back")
    else:
        failures += cell_differences(f"held frame at {start}", held, shown["Linux"])
    if start in WINE_DRAWS_ALIKE:
        failures += cell_differences(f"held frame at {start} as Wine draws it", shown["Windows"], shown["Linux"])
    return failures


def main():
    wine_run, prefix, show, held, linux_held, archive = sys.argv[1:7]
    wine = f"'{wine_run}' '{prefix}'"
    panes = Panes()
    failures = []
    try:
        panes.start("escape", f"{wine} '{show}' --archive '{archive}' --start 3.6 --seed 0 --mute")
        panes.start("ctrl-c", f"{wine} '{show}' --archive '{archive}' --start 3.6 --seed 0 --mute")
        panes.start("ctrl-c twice", f"{wine} '{show}' --archive '{archive}' --start 3.6 --seed 0 --mute")
        # The program alone in a folder: no archive beside it, none in the folder it runs in.
        shutil.copy(show, panes.runtime)
        alone = os.path.join(panes.runtime, os.path.basename(show))
        panes.start("missing", f"cd '{panes.runtime}' && {wine} '{alone}' --mute")
        # Held until the test ends: the tmux server goes with every program it runs.
        for start in HELD_STARTS:
            show_options = f"--archive '{archive}' --classic --start {start} --seed 0 --colors 24bit"
            hold = f"10 {PATIENCE * 10 * 1000}"
            cells = os.path.join(panes.runtime, f"held-{start}.cells")
            panes.start(held_pane(start, "Windows"), f"{wine} '{held}' {hold} 'Z:{cells}' {show_options}")
            panes.start(held_pane(start, "Linux"), f"'{linux_held}' {hold} - {show_options}")

        # A second Ctrl-C ends the process at once, whatever the show was doing: only the console
        # given back is asked of it.
        for name, keys, wanted in (("escape", ["Escape"], 0), ("ctrl-c", ["C-c"], 0),
                                   ("ctrl-c twice", ["C-c", "C-c"], None)):
            if not wait(lambda: picture_up(panes, name)):
                failures.append(f"{name}: no picture and title; the pane shows:\n{panes.text(name)}")
                continue
            for key in keys:
                panes.keys(name, key)
            status = exit_status(panes, name)
            if status is None or (wanted is not None and status != wanted):
                failures.append(f"{name}: ended with status {status}, not {wanted}")
            if not panes.cursor_shown(name):
                failures.append(f"{name}: the cursor was left hidden")

        if not wait(lambda: "Press return key to exit." in panes.text("missing")):
            failures.append(f"missing archive: no message; the pane shows:\n{panes.text('missing')}")
        elif "Failed to load ASCII conversion tables." not in panes.text("missing"):
            failures.append(f"missing archive: not the message; the pane shows:\n{panes.text('missing')}")
        panes.keys("missing", "Enter")
        status = exit_status(panes, "missing")
        if status != 1:
            failures.append(f"missing archive: ended with status {status}, not 1")

        for start in HELD_STARTS:
            failures += held_frame_differences(panes, start)

        # No terminal at all, in a session of its own: Wine gives the program no console.
        alone = subprocess.run([wine_run, prefix, show, "--mute"], stdin=subprocess.DEVNULL,
                               capture_output=True, text=True, start_new_session=True, timeout=PATIENCE)
        wanted = "tarvo-demo: no console to draw on (standard output is not a console and CONOUT$ cannot be opened)"
        if alone.returncode != 1 or wanted not in alone.stderr:
            failures.append(f"no console: status {alone.returncode}, said {alone.stderr!r}")
    finally:
        panes.close()
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
