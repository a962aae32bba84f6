#!/usr/bin/python3
"""Builds MP3 files whose tags each writer leaves in its own shape.

Usage: make_mp3_writer_shapes.py OUTDIR

One file per writer and tag shape: lame (ID3v1 alone, ID3v1 beside its
ID3v2.3), ffmpeg (UTF-8 written into ID3v1), id3lib's id3v2 program (2.3
and ID3v1), eyeD3 (2.4, 2.3), mutagen (2.4 UTF-8, 2.3), and the shapes no
tool here writes laid out byte by byte: a GBK ID3v1 tag, a 2.2 tag, zlib
compressed frames (some inflating to megabytes), iTunes' podcast frames in
2.2. The texts are real names whose 8-bit bytes are easily taken for
another code page: Latin-1 names that are valid GBK pairs ("Motörhead") or
end in a lone lead byte ("Beyoncé"), UTF-8 and GBK Chinese.
"""
import os
import shutil
import struct
import subprocess
import sys
import zlib

from mutagen.apev2 import APEv2
from mutagen.id3 import APIC, COMM, ID3, TALB, TCON, TDRC, TIT2, TPE1, TRCK, TXXX

from id3_layout import Folder, frame22, frame23, frame24, syncsafe, tag

OUT = Folder(sys.argv[1])
path, read, write = OUT.path, OUT.read, OUT.write


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


run("ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=330:duration=2:sample_rate=44100", "-ac", "2",
    path("tone.wav"))
run("ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=64x64", "-frames:v", "1", path("cover.jpg"))
COVER = read("cover.jpg")


def lame(name, *args):
    run("lame", "--quiet", "-b", "128", *args, path("tone.wav"), path(name))


# lame's audio without any tag: the other writers tag a copy of it.
lame("bare.mp3")
BARE = read("bare.mp3")
if BARE[-128:-125] == b"TAG":
    BARE = BARE[:-128]
assert BARE[:2] == b"\xff\xfb"
write("bare.mp3", BARE)


def v1block(title, artist, album, year, comment, track, genre):
    def field(data, size):
        return data[:size].ljust(size, b"\0")
    return (b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) + field(comment, 28)
            + b"\0" + bytes([track, genre]))


def gbk(text):
    return text.encode("gbk")


def latin(text):
    return text.encode("latin-1")


def utf16(text):
    return b"\x01" + text.encode("utf-16")


# lame --id3v1-only: Latin-1, as lame converts its arguments.
lame("lame_v1only.mp3", "--id3v1-only", "--tt", "Beyoncé", "--ta", "Motörhead", "--tl", "Björk", "--ty", "1991",
     "--tc", "Sigur Rós", "--tn", "3", "--tg", "Rock")
# lame --add-id3v2: ID3v2.3 in Latin-1 and ID3v1 beside it.
lame("lame_v1v2.mp3", "--add-id3v2", "--tt", "Hyperballad", "--ta", "Mötley Crüe", "--tl", "Björk Post",
     "--ty", "1995", "--tn", "4", "--tg", "Pop")

# ffmpeg writes its UTF-8 texts into ID3v1 as they are, beside its ID3v2.4
# tag; the second file keeps that ID3v1 tag alone.
run("ffmpeg", "-v", "error", "-y", "-i", path("tone.wav"), "-c:a", "libmp3lame", "-b:a", "128k", "-write_id3v1", "1",
    "-metadata", "title=久石譲", "-metadata", "artist=周杰伦", "-metadata", "album=七里香", path("ffmpeg_v24v1.mp3"))
data = read("ffmpeg_v24v1.mp3")
assert data[:3] == b"ID3" and data[-128:-125] == b"TAG"
head = 10 + sum(b << (7 * (3 - i)) for i, b in enumerate(data[6:10]))
write("ffmpeg_v1only.mp3", data[head:])

# Latin-1 names that read as GBK too ("Ç" + "a", "¡" + "V", "£" + "o", "°" +
# "C"): their reading is not certain.
lame("lame_v1_latin_gbk.mp3", "--id3v1-only", "--tt", "Ça Ira", "--ta", "¡Viva!", "--tl", "£ondon",
     "--ty", "2001", "--tc", "25°C", "--tn", "2")
assert read("lame_v1_latin_gbk.mp3")[-125:-119] == b"\xc7a Ira"
# GBK names whose bytes are valid UTF-8 too (窦靖童), and an album cut by
# bytes inside its last character at 30 bytes.
write("gbk_v1_uncertain.mp3", BARE + v1block(gbk("窦靖童"), gbk("窦靖童"), gbk("周杰伦 - 千里之外 (feat. 费玉清)"),
                                             b"2006", gbk("中文注释"), 7, 13))
# APEv2 and ID3v1 without ID3v2, as foobar2000 leaves them: the genre and
# the title differ between the two (TagLib shows APEv2's, mutagen and
# ffmpeg ID3v1's), the artist is the same, the album in ID3v1 alone.
write("ape_v1.mp3", BARE)
ape = APEv2()
ape["Title"] = "Ape Title"
ape["Artist"] = "Same Artist"
ape["Genre"] = "Pop"
ape.save(path("ape_v1.mp3"))
write("ape_v1.mp3", read("ape_v1.mp3") + v1block(b"V1 Title", b"Same Artist", b"V1 Album", b"2012", b"", 4, 12))

# GBK ID3v1 alone, traditional and simplified Chinese.
write("gbk_v1.mp3", BARE + v1block(gbk("東風破"), gbk("周杰伦"), gbk("叶惠美"), b"2003", gbk("中文注释"), 5, 13))

# id3lib's id3v2 program: a 2.3 tag and ID3v1, the argument bytes stored as
# they are (Latin-1 here).
shutil.copy(path("bare.mp3"), path("id3lib.mp3"))
subprocess.run([b"id3v2", b"-t", latin("Hoppípolla"), b"-a", latin("Sigur Rós"), b"-A", b"Takk", b"-y", b"2005",
                b"-T", b"2/11", b"-g", b"24", b"-c", latin("Ágætis"), path("id3lib.mp3").encode()], check=True,
               stdout=subprocess.DEVNULL)

# eyeD3: 2.4 (UTF-8 where Latin-1 cannot hold the text) and 2.3 (UTF-16).
for name, version in ("eyed3_v24.mp3", "--to-v2.4"), ("eyed3_v23.mp3", "--to-v2.3"):
    shutil.copy(path("bare.mp3"), path(name))
    run("eyeD3", "-Q", version, "-t", "Déjà Vu", "-a", "Beyoncé", "-A", "专辑 B'Day", "--recording-date", "2006",
        "-n", "4", "-G", "Pop", "--user-text-frame", "MOOD:快乐", path(name))

# mutagen: 2.4 in UTF-8; 2.3 in UTF-16 with its ID3v1 tag.
for name, version, encoding in ("mutagen_v24.mp3", 4, 3), ("mutagen_v23.mp3", 3, 1):
    shutil.copy(path("bare.mp3"), path(name))
    tags = ID3()
    tags.add(TIT2(encoding=encoding, text="七里香"))
    tags.add(TPE1(encoding=encoding, text="周杰伦"))
    tags.add(TALB(encoding=encoding, text="七里香 Album"))
    tags.add(TDRC(encoding=encoding, text="2004"))
    tags.add(TRCK(encoding=encoding, text="1/10"))
    tags.add(TCON(encoding=encoding, text="Pop"))
    tags.add(COMM(encoding=encoding, lang="chi", desc="", text="注释"))
    tags.add(TXXX(encoding=encoding, desc="心情", text="快乐"))
    tags.add(APIC(encoding=encoding, mime="image/jpeg", type=3, desc="封面", data=COVER))
    tags.save(path(name), v2_version=version, v1=2 if version == 3 else 0)

# Version 2.2 as mutagen reads it (no tool here writes it).
write("v22.mp3", tag(2, frame22(b"TT2", utf16("二点二")) + frame22(b"TP1", b"\0" + latin("Björk"))
                     + frame22(b"TAL", utf16("专辑")) + frame22(b"TYE", b"\x001999")
                     + frame22(b"TRK", b"\x002/7") + frame22(b"COM", b"\0eng\0" + latin("Café"))) + BARE)


def compressed23(fid, body):
    return frame23(fid, struct.pack(">I", len(body)) + zlib.compress(body), flags=b"\0\x80")


def compressed24(fid, body):
    # Compression with the data length indicator 2.4 requires beside it.
    return frame24(fid, syncsafe(len(body)) + zlib.compress(body), flags=b"\0\x09")


# 2.3 whose only title frame is compressed, beside an ID3v1 tag with
# another title.
write("v23_ztitle_v1.mp3",
      tag(3, compressed23(b"TIT2", b"\0Packed Title") + frame23(b"TPE1", b"\0Packer")
          + frame23(b"TALB", b"\0Zlib Album"))
      + BARE + v1block(b"V1 Title", b"Packer", b"Zlib Album", b"2010", b"", 1, 12))
# 2.3 with four compressed frames that inflate to a megabyte each (the
# file stays small), and a genre by number with its refinement.
MEGABYTE = b"\0" * (1 << 20)
write("v23_zfour.mp3",
      tag(3, frame23(b"TIT2", b"\0Four Packed") + frame23(b"TPE1", b"\0Packer") + frame23(b"TALB", b"\0Zlib Album")
          + frame23(b"TCON", b"\0(17)Rock") + compressed23(b"PRIV", b"owner.one\0" + MEGABYTE)
          + compressed23(b"PRIV", b"owner.two\0" + MEGABYTE)
          + compressed23(b"GEOB", b"\0application/octet-stream\0blob.bin\0blob\0" + MEGABYTE)
          + compressed23(b"TXXX", b"\0note\0" + b"n" * (1 << 20)))
      + BARE)
# 2.4 with a compressed UTF-8 TXXX.
write("v24_ztxxx.mp3",
      tag(4, frame24(b"TIT2", b"\x03" + "压缩".encode()) + frame24(b"TPE1", b"\x03" + "周杰伦".encode())
          + frame24(b"TALB", b"\x03Zipped") + compressed24(b"TXXX", b"\x03" + "心情".encode() + b"\0"
                                                             + "快乐 packed".encode()))
      + BARE)
# 2.2 as iTunes writes podcasts: PCS, TDR, WFD, TID beside the usual frames.
write("itunes22_podcast.mp3",
      tag(2, frame22(b"TT2", b"\0Episode 12") + frame22(b"TP1", b"\0Host") + frame22(b"TAL", b"\0The Show")
          + frame22(b"TCO", b"\0Podcast") + frame22(b"PCS", b"\0\0\0\0") + frame22(b"TDR", b"\x002009-05-01")
          + frame22(b"WFD", b"\0http://feed.example/rss") + frame22(b"TID", b"\0http://feed.example/12")
          + frame22(b"TDS", b"\0About episode 12"), padding=128) + BARE)
# 2.4 with two recording dates in one TDRC.
shutil.copy(path("bare.mp3"), path("v24_tdrc_two.mp3"))
tags = ID3()
tags.add(TIT2(encoding=3, text="Two Years"))
tags.add(TPE1(encoding=3, text="Dated"))
tags.add(TALB(encoding=3, text="Calendar"))
tags.add(TDRC(encoding=3, text=["2004", "2005"]))
tags.save(path("v24_tdrc_two.mp3"), v2_version=4)
# 2.4 people lists: TIPL in encoding 0 holding GBK bytes, TMCL in UTF-16.
write("v24_tipl_tmcl.mp3",
      tag(4, frame24(b"TIT2", b"\x03Credits") + frame24(b"TPE1", b"\x03" + "周杰伦".encode())
          + frame24(b"TALB", b"\x03Liner Notes")
          + frame24(b"TIPL", b"\0producer\0" + gbk("周杰伦") + b"\0mix\0Bob")
          + frame24(b"TMCL", utf16("guitar") + b"\0\0" + "李四".encode("utf-16"))
          + frame24(b"TXXX", b"\0note\0kept")) + BARE)

for name in ("tone.wav", "cover.jpg"):
    os.remove(path(name))
