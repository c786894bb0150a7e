#!/usr/bin/python3
"""Plays terminal output through pyte, a real terminal emulator, and checks what it shows.

  pyte_check.py frames FILE   a record file: "S cols rows" resizes the terminal, "F n" feeds n raw
                              bytes, "C" + 16000 bytes of console cells checks the screen against
                              them. Prints "OK <checks>" or the first mismatches.
  pyte_check.py screen COLS ROWS FILE
                              plays FILE and prints the title, then the screen's rows.
  pyte_check.py picture FILE CELLS
                              plays FILE on 80 x 50 and compares the screen with the 16000 bytes
                              of console cells in CELLS, wherever the cursor was left. Prints "OK"
                              or the first mismatches.

The expected characters and colours are worked out here, independently of the show's tables:
code page 437 from Python's codec plus the console's symbols for the control codes, and the
classic console palette with attribute bit 0 blue and bit 2 red.
"""
import sys
import pyte

CONTROL_SYMBOLS = (" \u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C"
                   "\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC")
CP437 = [CONTROL_SYMBOLS[i] if i < 32 else "\u2302" if i == 0x7F else bytes([i]).decode("cp437") for i in range(256)]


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
            else:
                want = (" ", "default", "default")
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
    screen = pyte.Screen(80, 50)
    stream = pyte.ByteStream(screen)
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


def show_screen(cols, rows, path):
    screen = pyte.Screen(cols, rows)
    pyte.ByteStream(screen).feed(open(path, "rb").read())
    print(screen.title)
    for line in screen.display:
        print(line.rstrip())


def picture(path, cells_path):
    screen = pyte.Screen(80, 50)
    pyte.ByteStream(screen).feed(open(path, "rb").read())
    problems = []
    check(screen, open(cells_path, "rb").read(), None, problems)
    print("\n".join(problems) if problems else "OK")


if __name__ == "__main__":
    if sys.argv[1] == "frames":
        frames(sys.argv[2])
    elif sys.argv[1] == "picture":
        picture(sys.argv[2], sys.argv[3])
    else:
        show_screen(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
