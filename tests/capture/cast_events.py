"""Reads an asciicast v2 file strictly and writes its output events for a test to replay.

Usage: cast_events.py FILE. Checks the header (version 2, width, height, title) and that every
event is [time, "o", text] with times that never go back, and that the asciicast player's own
loader (Debian's asciinema) reads the same events. Writes "WIDTH HEIGHT COUNT\\n", then
for each event "SECONDS LENGTH\\n" and the event's text as LENGTH bytes of UTF-8. Exits 1 with a
message on the first fault.
"""
import json
import sys

from asciinema import asciicast


def main(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines[-1] != "":
        sys.exit("the last line has no newline")
    header = json.loads(lines[0])
    if header.get("version") != 2 or not isinstance(header.get("title"), str):
        sys.exit("not an asciicast v2 header: %r" % header)
    width, height = header["width"], header["height"]
    events = []
    last = 0.0
    for number, line in enumerate(lines[1:-1], start=2):
        event = json.loads(line)
        if not (isinstance(event, list) and len(event) == 3 and event[1] == "o" and isinstance(event[2], str)):
            sys.exit("line %d is no output event" % number)
        if not isinstance(event[0], (int, float)) or event[0] < last:
            sys.exit("line %d goes back in time" % number)
        last = event[0]
        events.append((event[0], event[2].encode("utf-8")))
    with asciicast.open_from_url(path) as cast:
        played = [(time, text.encode("utf-8")) for time, _, text in cast.stdout_events()]
    if played != events:
        sys.exit("the player reads other events")
    out = sys.stdout.buffer
    out.write(b"%d %d %d\n" % (width, height, len(events)))
    for seconds, data in events:
        out.write(b"%.6f %d\n" % (seconds, len(data)))
        out.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
