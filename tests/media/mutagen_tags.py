#!/usr/bin/python3
"""Prints what mutagen reads from a file as one JSON object.

{"tags": {KEY: [values...]}, "ordered": [[KEY, value], ...] (Vorbis comments,
 ASF attributes and APEv2 items in stored order), "pictures": [byte counts],
 "picture_sha1": [hex digests], "length": seconds, "channels": n,
 "sample_rate": hz}. Keys are upper case for Vorbis
comments; binary values are given as "<n bytes>".
"""
import hashlib
import json
import sys

import mutagen
import mutagen.apev2
from mutagen._vorbis import VCommentDict
from mutagen.apev2 import APEv2

path = sys.argv[1]
out = {"tags": {}, "pictures": [], "picture_sha1": []}


def picture(data):
    out["pictures"].append(len(data))
    out["picture_sha1"].append(hashlib.sha1(data).hexdigest())



def text(v):
    if isinstance(v, bytes):
        return f"<{len(v)} bytes>"
    return str(v)


if path.lower().endswith(".ape") or (len(sys.argv) > 2 and sys.argv[2] == "apev2"):
    try:
        tags = APEv2(path)
    except mutagen.apev2.APENoHeaderError:
        tags = {}
    except mutagen.apev2.APEBadItemError as e:
        sys.exit(f"mutagen: {e}")
    # Items in stored order (a key met twice keeps its first place).
    out["ordered"] = [[k, text(v.value) if v.kind == 1 else str(v)] for k, v in tags.items()]
    for k, v in tags.items():
        if v.kind == 1:
            picture(v.value)
        else:
            out["tags"].setdefault(k, []).append(str(v))
else:
    f = mutagen.File(path)
    info = f.info
    out["length"] = getattr(info, "length", 0)
    out["channels"] = getattr(info, "channels", 0)
    out["sample_rate"] = getattr(info, "sample_rate", 0)
    for pic in getattr(f, "pictures", []):
        picture(pic.data)
    if isinstance(f.tags, VCommentDict):
        out["vendor"] = f.tags.vendor
    if f.tags is not None:
        # Every comment or attribute as stored, in its order.
        if isinstance(f.tags, list):
            out["ordered"] = [[k, text(getattr(v, "value", v))] for k, v in f.tags]
        for k, vs in f.tags.items():
            vs = vs if isinstance(vs, list) else [vs]
            for v in vs:
                if k == "WM/Picture":
                    picture(v.value)
                elif k == "covr":
                    picture(bytes(v))
                else:
                    key = k.upper() if isinstance(f.tags, VCommentDict) else k
                    out["tags"].setdefault(key, []).append(text(getattr(v, "value", v)))
print(json.dumps(out, ensure_ascii=False))
