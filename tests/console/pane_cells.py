#!/usr/bin/python3
"""Reads `tmux capture-pane -p -e` output and prints the screen as console cells, one row per
line, each cell "char:fg:bg" with the colours as console attribute numbers (bit 0 blue, bit 2
red, bit 3 bright). A colour that does not show (the foreground of a space, the background of a
full block) is printed as "-", so that two emulations of the same cells compare equal however
they choose their pens.

  pane_cells.py COLUMNS ROWS < capture
"""
import re
import sys

# The classic console palette, as this program's own reading of it: attribute number -> RGB.
PALETTE = [0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
           0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF]
# SGR colour numbers count red first (1 red, 2 green, 4 blue); attributes count blue first.
SGR_TO_ATTR = [0, 4, 2, 6, 1, 5, 3, 7]
DEFAULT_FG, DEFAULT_BG = 7, 0
BLANKS = {" ", "\u00a0"}
FULL = "\u2588"


def indexed(n):
    return SGR_TO_ATTR[n & 7] | (8 if n & 8 else 0) if n < 16 else f"i{n}"


def rgb(r, g, b):
    value = r << 16 | g << 8 | b
    return PALETTE.index(value) if value in PALETTE else f"#{value:06x}"


def apply_sgr(params, pen):
    codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            pen[:] = [DEFAULT_FG, DEFAULT_BG]
        elif 30 <= c <= 37 or 40 <= c <= 47:
            pen[c >= 40] = indexed(c % 10)
        elif 90 <= c <= 97 or 100 <= c <= 107:
            pen[c >= 100] = indexed(c % 10 + 8)
        elif c in (39, 49):
            pen[c == 49] = DEFAULT_BG if c == 49 else DEFAULT_FG
        elif c in (38, 48) and i + 1 < len(codes):
            if codes[i + 1] == 5 and i + 2 < len(codes):
                pen[c == 48] = indexed(codes[i + 2])
                i += 2
            elif codes[i + 1] == 2 and i + 4 < len(codes):
                pen[c == 48] = rgb(*codes[i + 2:i + 5])
                i += 4
        i += 1


def cells(text, columns, rows):
    # tmux writes each cell's pen as a change from the cell before it, the last of the line
    # above included: the pen carries over from line to line.
    screen = []
    pen = [DEFAULT_FG, DEFAULT_BG]
    for line in text.split("\n")[:rows]:
        row = []
        for sgr, char in re.findall(r"\x1b\[([0-9;]*)m|(.)", line):
            if char:
                row.append((char, pen[0], pen[1]))
            else:
                apply_sgr(sgr, pen)
        row += [(" ", DEFAULT_FG, DEFAULT_BG)] * (columns - len(row))
        screen.append(row[:columns])
    screen += [[(" ", DEFAULT_FG, DEFAULT_BG)] * columns] * (rows - len(screen))
    return screen


def show(cell):
    char, fg, bg = cell
    return f"{char}:{'-' if char in BLANKS else fg}:{'-' if char == FULL else bg}"


def main():
    columns, rows = int(sys.argv[1]), int(sys.argv[2])
    for row in cells(sys.stdin.read(), columns, rows):
        print(" ".join(show(c) for c in row))


if __name__ == "__main__":
    main()
