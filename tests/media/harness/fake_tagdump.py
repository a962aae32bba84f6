#!/usr/bin/python3
"""A stand-in for tagdump on MP3 files, built on mutagen, with one fault
chosen by HARNESS_FAULT: the harness's own test shows that the judge sees
each fault and passes the sound saver ("none").

    fake_tagdump.py FILE                   prints the fields as JSON
    fake_tagdump.py --set FIELD=VALUE FILE sets one field and saves
"""
import json
import os
import sys

from mutagen import id3

import layout
from readers import _id3_fields

FRAMES = {"Title": "TIT2", "Artist": "TPE1", "Album": "TALB"}
FAULT = os.environ.get("HARNESS_FAULT", "none")


def fields(path):
    try:
        return _id3_fields(id3.ID3(path, load_v1=False))
    except id3.ID3NoHeaderError:
        return {}


def save(path, field, value):
    if FAULT == "refuse-dirty":
        with open(path, "ab") as fh:
            fh.write(b"\0")
        sys.exit(f"fake_tagdump: {path}: the file changed while saving")
    tags = id3.ID3(path, load_v1=False)
    unchanged = fields(path).get(field, "") == value
    if unchanged and FAULT != "rewrite":
        return
    tags.delall(FRAMES[field])
    if value:
        tags.add(getattr(id3, FRAMES[field])(encoding=3, text=value))
    if FAULT == "touch-other" and "COMM::eng" in tags:
        tags["COMM::eng"].text = ["changed behind the user's back"]
    tags.save(path, v2_version=4, padding=lambda info: 100 if FAULT == "rewrite" and unchanged else 64)
    with open(path, "rb") as fh:
        data = bytearray(fh.read())
    if FAULT == "audio":
        data[-200] ^= 0xFF
    if FAULT == "duplicate" and value:
        # A second frame of the ID: one more TIT2 right after the header.
        body = b"\x03" + value.encode()
        frame = FRAMES[field].encode() + len(body).to_bytes(4, "big") + b"\0\0" + body
        size = layout.syncsafe(data[6:10]) + len(frame)
        data[6:10] = bytes((size >> s) & 0x7F for s in (21, 14, 7, 0))
        data[10:10] = frame
    with open(path, "wb") as fh:
        fh.write(data)


args = sys.argv[1:]
if args[0] == "--set":
    name, _, value = args[1].partition("=")
    save(args[2], name, value)
    args = args[2:]
record = {f: "" for f in ("Title", "Artist", "Album", "Year", "Track", "Genre", "Comment", "Copyright",
                          "Composer", "Url", "Lyrics")}
record.update(fields(args[0]))
print(json.dumps(record, ensure_ascii=False))
