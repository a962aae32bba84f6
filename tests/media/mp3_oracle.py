#!/usr/bin/python3
"""Prints what mutagen reads from an MP3 file as one JSON object, named as
our tag record names its fields:

{"version": 3, "fields": {"Title": ..., ...}, "picture": bytes, "frames":
[frame keys], "values": {frame key: value}, "pictures": [sha256 of each
picture], "info": {"bitrate": kbps, "sample_rate": hz, "length": s,
"mode": n, "version": v, "layer": l}}

"values" holds every frame mutagen sees (ID3v1 values included where the
ID3v2 tag has no frame of theirs), as mutagen prints it, binary data as
its checksum, a people list as "ID=role:name/role:name". Without a
readable tag, "error" says why.

With "--save-v23 TITLE" after the path, mutagen first saves the file's tag
as version 2.3 the way it converts a tag for 2.3 (loaded as 2.4, then
update_to_v23), with TITLE as its title, and then reads it.
Usage: mp3_oracle.py FILE [--save-v23 TITLE] [--no-v1]: with --no-v1 the
ID3v1 tag is not merged in (the ID3v2 tag alone, as programs that read only
ID3v2 see it), neither into the saved tag nor into what is read.
"""
import hashlib
import json
import sys

from mutagen.id3 import ID3, ID3NoHeaderError
from mutagen.mp3 import MP3

path = sys.argv[1]
load_v1 = "--no-v1" not in sys.argv[2:]
if sys.argv[2:3] == ["--save-v23"]:
    from mutagen.id3 import TIT2
    converted = ID3(path, load_v1=load_v1)
    converted.update_to_v23()
    converted.add(TIT2(encoding=3, text=sys.argv[3]))
    converted.save(path, v2_version=3)
out = {"fields": {}, "frames": [], "picture": 0, "version": 0}
try:
    tags = ID3(path, v2_version=4, load_v1=load_v1)
    out["version"] = tags.version[1]
    for key in ("TIT2", "Title"), ("TPE1", "Artist"), ("TALB", "Album"), ("TRCK", "Track"), \
               ("TDRC", "Year"), ("TCON", "Genre"), ("TCOM", "Composer"), ("TCOP", "Copyright"):
        frame = tags.get(key[0])
        if frame is not None:
            out["fields"][key[1]] = "/".join(str(t) for t in frame.text)
    for fid, name in ("COMM", "Comment"), ("USLT", "Lyrics"):
        frames = tags.getall(fid)
        # mutagen names the comment it merges from ID3v1 "ID3v1 Comment".
        plain = [f for f in frames if f.desc == ""] or [f for f in frames if fid == "COMM" and f.desc == "ID3v1 Comment"]
        if plain:
            out["fields"][name] = str(plain[0].text if fid == "USLT" else "/".join(plain[0].text))
    urls = [f for f in tags.getall("WXXX") if f.desc == ""]
    if urls:
        out["fields"]["Url"] = urls[0].url
    pics = [f for f in tags.getall("APIC") if f.type == 3] or tags.getall("APIC")
    if pics:
        out["picture"] = len(pics[0].data)
        out["mime"] = pics[0].mime
    out["frames"] = sorted(tags.keys())
    out["values"] = {}
    for key, frame in tags.items():
        value = frame.pprint()
        people = getattr(frame, "people", None)
        if people is not None:  # pprint cannot show a people list
            value = frame.FrameID + "=" + "/".join(role + ":" + name for role, name in people)
        data = getattr(frame, "data", None)
        if isinstance(data, bytes):
            value += " sha256:" + hashlib.sha256(data).hexdigest()
        out["values"][key] = value
    out["pictures"] = sorted(hashlib.sha256(f.data).hexdigest() for f in tags.getall("APIC"))
except ID3NoHeaderError:
    pass
except Exception as e:  # a tag mutagen cannot read
    out["error"] = str(e) or type(e).__name__
try:
    info = MP3(path).info
    out["info"] = {"bitrate": info.bitrate // 1000, "sample_rate": info.sample_rate,
                   "length": info.length, "mode": info.mode, "version": info.version,
                   "layer": info.layer}
except Exception as e:
    out["error"] = str(e) or type(e).__name__
print(json.dumps(out, ensure_ascii=False))
