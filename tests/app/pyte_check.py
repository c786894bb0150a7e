#!/ usr / bin / python3
"""Plays terminal output through pyte, a real terminal emulator, and checks what it shows.

  pyte_check.py frames FILE   a record file: "S cols rows" resizes the terminal, "F n" feeds n raw
                              bytes, "C" + 16000 bytes of console cells checks the screen against
                              them. Prints "OK <checks>" or the first mismatches.
  pyte_check.py screen COLS ROWS FILE
                              plays FILE and prints the title, then the screen's rows.
  pyte_check.py state COLS ROWS FILE [nostack]
                              plays FILE and prints the title, "main" or "alternate", "cursor
                              shown" or "cursor hidden", then the rows of the screen on show;
                              nostack plays it on a terminal without a title stack.
  pyte_check.py cells COLS ROWS FILE
                              plays FILE and prints every cell of the screen on show as
                              "code fg bg", a row per line.
  pyte_check.py picture FILE CELLS
                              plays FILE on 80 x 50 and compares the screen with the 16000 bytes
                              of console cells in CELLS, wherever the cursor was left. Prints "OK"
                              or the first mismatches.

The expected characters and colours are worked out here, independently of the show's tables:
code page 437 from Python's codec plus the console's symbols for the control codes, and the
classic console palette with attribute bit 0 blue and bit 2 red.
"""
import copy
import re
import sys
from collections import defaultdict

import pyte
from pyte.screens import StaticDefaultDict

CONTROL_SYMBOLS = (" \u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C"
                   "\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC")
CP437 = [CONTROL_SYMBOLS[i] if i < 32 else "\u2302" if i == 0x7F else bytes([i]).decode("cp437") for i in range(256)]


ALTERNATE_SCREEN = 1049


class Terminal(pyte.Screen):
    """pyte's screen with what a terminal window adds and pyte lacks: the alternate screen
    (CSI ?1049h/l, as xterm does it: the cursor saved and a cleared screen shown; on leaving,
    the main screen and the cursor back) and the title stack (CSI 22;2t pushes the title,
    CSI 23;2t pops it), which some terminals (rxvt-unicode) do not keep."""

    def __init__(self, columns, lines, title_stack=True):
        super().__init__(columns, lines)
        self.titles = [] if title_stack else None
        self.main = None  # the main screen's buffer and cursor while the alternate one shows

    def set_mode(self, *modes, **kwargs):
        if kwargs.get("private") and ALTERNATE_SCREEN in modes:
            modes = tuple(m for m in modes if m != ALTERNATE_SCREEN)
            if self.main is None:
                self.main = (self.buffer, copy.copy(self.cursor))
                self.buffer = defaultdict(lambda: StaticDefaultDict(self.default_char))
                self.dirty.update(range(self.lines))
        super().set_mode(*modes, **kwargs)

    def reset_mode(self, *modes, **kwargs):
        if kwargs.get("private") and ALTERNATE_SCREEN in modes:
            modes = tuple(m for m in modes if m != ALTERNATE_SCREEN)
            if self.main is not None:
                self.buffer, saved = self.main
                self.main = None
#The cursor's place and colours come back; its visibility is a mode of its own.
                self.cursor.x, self.cursor.y, self.cursor.attrs = saved.x, saved.y, saved.attrs
                self.dirty.update(range(self.lines))
        super().reset_mode(*modes, **kwargs)

    def window_manipulation(self, *params, **kwargs):
        if self.titles is None or not params:
            return
        if params[0] == 22:
            self.titles.append(self.title)
        elif params[0] == 23 and self.titles:
            self.title = self.titles.pop()


# A control sequence with intermediate bytes (CSI ? 2026 $ p): pyte takes the first intermediate
# for the final byte and prints the rest, where a terminal that does not know it ignores it whole.
INTERMEDIATE_CSI = re.compile(rb"\x1b\[[0-?]*[ -/]+[@-~]")


class TerminalStream(pyte.ByteStream):
    csi = dict(pyte.ByteStream.csi, t="window_manipulation")

    def feed(self, data):
        super().feed(INTERMEDIATE_CSI.sub(b"", data))


def colour(index):
    level = 0xFF if index & 8 else 0x80
    if index == 7:
        return "c0c0c0"
    if index == 8:
        return "808080"
    r = level if index & 4 else 0
    g = level if index & 2 else 0
    b = level if index & 1 else 0
    return "%02x%02x%02x" % (r, g, b)


def check(screen, cells, saved_cursor, problems):
    rows = min(50, screen.lines)
    cols = min(80, screen.columns)
    for y in range(screen.lines):
        line = screen.buffer[y]
        for x in range(screen.columns):
            got = line[x]
            if y < rows and x < cols:
                i = (y * 80 + x) * 4
                ch, attr = cells[i], cells[i + 2]
                want = (CP437[ch], colour(attr & 15), colour(attr >> 4))
                if ch in (0, 32, 255):  # a blank's foreground does not show
                    want = (want[0], got.fg, want[2])
                elif ch == 219:  # nor a full block's background
                    want = (want[0], want[1], got.bg)
            else:
                want = (" ", "000000", "000000")  # the margin, painted black
            have = (got.data, got.fg, got.bg)
            if have != want:
                problems.append("cell %d,%d of %dx%d: %r, want %r" % (x, y, screen.columns, screen.lines, have, want))
                if len(problems) > 10:
                    return
    if saved_cursor is not None and (screen.cursor.x, screen.cursor.y) != saved_cursor:
        problems.append("cursor at %r, was %r" % ((screen.cursor.x, screen.cursor.y), saved_cursor))


def frames(path):
    data = open(path, "rb").read()
    pos = 0
    screen = Terminal(80, 50)
    stream = TerminalStream(screen)
    problems = []
    checks = 0
    cursor = (0, 0)
    while pos < len(data) and not problems:
        end = data.index(b"\n", pos)
        head = data[pos:end].split()
        pos = end + 1
        if head[0] == b"S":
            screen.resize(int(head[2]), int(head[1]))
        elif head[0] == b"F":
            n = int(head[1])
            cursor = (screen.cursor.x, screen.cursor.y)
            stream.feed(data[pos:pos + n])
            pos += n
        elif head[0] == b"C":
            check(screen, data[pos:pos + 16000], cursor, problems)
            pos += 16000
            checks += 1
    print("\n".join(problems) if problems else "OK %d" % checks)


def play(cols, rows, path, title_stack=True):
    screen = Terminal(cols, rows, title_stack)
    TerminalStream(screen).feed(open(path, "rb").read())
    return screen


def show_screen(cols, rows, path):
    screen = play(cols, rows, path)
    print(screen.title)
    for line in screen.display:
        print(line.rstrip())


def show_state(cols, rows, path, title_stack):
    screen = play(cols, rows, path, title_stack)
    print(screen.title)
    print("main" if screen.main is None else "alternate")
    print("cursor hidden" if screen.cursor.hidden else "cursor shown")
    for line in screen.display:
        print(line.rstrip())


def show_cells(cols, rows, path):
    screen = play(cols, rows, path)
    for y in range(rows):
        line = screen.buffer[y]
        print(" ".join("%d %s %s" % (ord(line[x].data or " "), line[x].fg, line[x].bg) for x in range(cols)))


def picture(path, cells_path):
    screen = play(80, 50, path)
    problems = []
    check(screen, open(cells_path, "rb").read(), None, problems)
    print("\n".join(problems) if problems else "OK")


if __name__ == "__main__":
    if sys.argv[1] == "frames":
        frames(sys.argv[2])
    elif sys.argv[1] == "state":
        show_state(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5:] != ["nostack"])
    elif sys.argv[1] == "cells":
        show_cells(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
    elif sys.argv[1] == "picture":
        picture(sys.argv[2], sys.argv[3])
    else:
        show_screen(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
