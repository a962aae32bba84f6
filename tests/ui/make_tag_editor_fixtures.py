#!/usr/bin/python3
"""Builds the songs the tag editor tests open.

Usage: make_tag_editor_fixtures.py OUTDIR

Audio comes from ffmpeg (one short sine per format), tags are set exactly
with mutagen. The Monkey's Audio song is plain bytes with an APEv2 tag: the
editor only reads and writes the tag.
"""
import os
import struct
import subprocess
import sys

from mutagen.apev2 import APEv2
from mutagen.asf import ASF, ASFByteArrayAttribute, ASFDWordAttribute
from mutagen.flac import FLAC, Picture
from mutagen.id3 import APIC, COMM, ID3, TALB, TCOM, TCON, TCOP, TENC, TIT2, TPE1, TRCK, TYER, USLT, WXXX
from mutagen.mp4 import MP4
from mutagen.oggvorbis import OggVorbis

OUT = sys.argv[1]
os.makedirs(OUT, exist_ok=True)


def path(name):
    return os.path.join(OUT, name)


def run(*args):
    subprocess.run(["ffmpeg", "-v", "error", "-y", *args], check=True)


def song(name, *codec):
    run("-f", "lavfi", "-i", "sine=frequency=440:duration=1:sample_rate=44100", "-ac", "2",
        *codec, path(name))


def jpeg(name, source):
    run("-f", "lavfi", "-i", source, "-frames:v", "1", path(name))
    with open(path(name), "rb") as fh:
        return fh.read()


COVER = jpeg("cover.jpg", "testsrc2=s=96x96")
jpeg("other.jpg", "color=c=pink:s=40x40")

song("tagged.mp3", "-c:a", "libmp3lame", "-b:a", "64k")
t = ID3()
t.add(TIT2(encoding=1, text="标题"))
t.add(TPE1(encoding=1, text="歌手"))
t.add(TALB(encoding=1, text="专辑"))
t.add(TYER(encoding=0, text="2020"))
t.add(TRCK(encoding=0, text="4"))
t.add(TCON(encoding=0, text="Rock"))
t.add(TCOP(encoding=1, text="版权"))
t.add(TCOM(encoding=1, text="作曲"))
t.add(TENC(encoding=1, text="编码者"))
t.add(COMM(encoding=1, lang="chi", desc="", text="备注"))
t.add(USLT(encoding=1, lang="chi", desc="", text="[00:01.00]歌词"))
t.add(WXXX(encoding=0, desc="", url="http://example.com/m"))
t.add(APIC(encoding=0, mime="image/jpeg", type=3, desc="", data=COVER))
t.save(path("tagged.mp3"), v2_version=3)

song("tagged.wma", "-c:a", "wmav2", "-b:a", "64k")
w = ASF(path("tagged.wma"))
w.tags.clear()
w["Title"] = "标题"
w["Author"] = "歌手"
w["Copyright"] = "版权"
w["Description"] = "备注"
w["WM/AlbumTitle"] = "专辑"
w["WM/Genre"] = "华语流行"
w["WM/Year"] = "2021"
w["WM/Lyrics"] = "歌词"
w["WM/TrackNumber"] = [ASFDWordAttribute(5)]
w["WM/Track"] = [ASFDWordAttribute(4)]
w["WM/URL"] = "http://example.com/w"
w["WM/EncodedBy"] = "编码者"
w["WM/Picture"] = [ASFByteArrayAttribute(
    struct.pack("<BI", 3, len(COVER)) + "image/jpeg\0".encode("utf-16-le")
    + "\0".encode("utf-16-le") + COVER)]
w.save()

song("tagged.flac", "-c:a", "flac")
f = FLAC(path("tagged.flac"))
f.clear()
for key, value in [("TITLE", "标题"), ("ARTIST", "歌手"), ("ALBUM", "专辑"), ("DATE", "2022"),
                   ("TRACKNUMBER", "6"), ("GENRE", "Jazz"), ("COMMENT", "备注"),
                   ("LYRICS", "歌词"), ("URL", "http://example.com/f"), ("COPYRIGHT", "版权")]:
    f.tags.append((key, value))
f.save()

song("tagged.ogg", "-c:a", "libvorbis", "-q:a", "1")
o = OggVorbis(path("tagged.ogg"))
o.clear()
for key, value in [("TITLE", "标题"), ("ARTIST", "歌手"), ("ALBUM", "专辑"), ("DATE", "2023"),
                   ("TRACKNUMBER", "7"), ("GENRE", "Pop"), ("COMMENT", "备注"),
                   ("DESCRIPTION", "描述"), ("LYRICS", "歌词"), ("COPYRIGHT", "版权")]:
    o.tags.append((key, value))
o.save()

with open(path("tagged.ape"), "wb") as fh:
    fh.write(bytes((i * 7) % 256 for i in range(4096)))
a = APEv2()
for key, value in [("Title", "标题"), ("Artist", "歌手"), ("Album", "专辑"), ("Year", "2024"),
                   ("Track", "8"), ("Genre", "古风"), ("Comment", "备注"),
                   ("Copyright", "版权"), ("Lyrics", "歌词")]:
    a[key] = value
a.save(path("tagged.ape"))

song("tagged.m4a", "-c:a", "aac", "-b:a", "64k")
m = MP4(path("tagged.m4a"))
m["\xa9nam"] = "标题"
m.save()
