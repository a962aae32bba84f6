#!/usr/bin/python3
"""Builds the MP3 test files.

Usage: make_mp3_fixtures.py OUTDIR

Audio comes from ffmpeg (LAME) and lame, tags are set exactly with mutagen
and lame. What no tool writes (an ID3v1 tag in GBK, a version 2.2 tag, an
unsynchronised tag) is assembled by hand.
"""
import os
import shutil
import struct
import subprocess
import sys

import mutagen.apev2
from mutagen.id3 import (APIC, CHAP, COMM, COMR, CTOC, GEOB, ID3, OWNE, PRIV, RVA2, SYLT, TALB, TCOM, TCON, TCOP,
                         TDOR, TDRC, TDRL, TENC, TIPL, TIT2, TMCL, TMOO, TPE1, TRCK, TXXX, USER, USLT, WXXX,
                         CTOCFlags)

from id3_layout import frame22, frame23, syncsafe

OUT = sys.argv[1]
os.makedirs(OUT, exist_ok=True)


def path(name):
    return os.path.join(OUT, name)


def ffmpeg(name, *codec, seconds=3, channels=2, rate=44100):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    f"sine=frequency=440:duration={seconds}:sample_rate={rate}",
                    "-ac", str(channels), "-c:a", "libmp3lame", *codec, path(name)], check=True)


def read(name):
    with open(path(name), "rb") as fh:
        return fh.read()


def write(name, data):
    with open(path(name), "wb") as fh:
        fh.write(data)


subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                "nullsrc=s=520x520,geq=lum='random(1)*255':cb=128:cr=128",
                "-frames:v", "1", "-q:v", "2", path("cover.jpg")], check=True)
COVER = read("cover.jpg")
assert len(COVER) > 150000
LYRICS = "".join(f"[00:{i:02d}.00]第{i}行歌词 line {i}\n" for i in range(40))


def tag_full(name, version, encoding):
    tags = ID3()
    tags.add(TIT2(encoding=encoding, text="标题 Title"))
    tags.add(TPE1(encoding=encoding, text="歌手😀"))
    tags.add(TALB(encoding=encoding, text="专辑 Album"))
    tags.add(TRCK(encoding=encoding, text="3/12"))
    tags.add(TDRC(encoding=encoding, text="2024"))
    tags.add(TCON(encoding=encoding, text="Pop"))
    tags.add(TCOM(encoding=encoding, text="作曲"))
    tags.add(TCOP(encoding=encoding, text="© 2024"))
    tags.add(COMM(encoding=encoding, lang="eng", desc="iTunNORM",
                  text=" 00000A1B 00000C2D 00001234 00002345"))
    tags.add(COMM(encoding=encoding, lang="chi", desc="", text="注释 comment"))
    tags.add(USLT(encoding=encoding, lang="chi", desc="", text=LYRICS))
    tags.add(WXXX(encoding=encoding, desc="", url="http://example.com/song"))
    tags.add(APIC(encoding=encoding, mime="image/jpeg", type=3, desc="封面", data=COVER))
    tags.add(TXXX(encoding=encoding, desc="MOOD", text="快乐"))
    tags.add(PRIV(owner="zarvo.test", data=b"\x00\x01\xff\xfe"))
    tags.save(path(name), v2_version=version, v23_sep="/")


# Version 2.4 (UTF-8) on constant bit rate with an Info header.
ffmpeg("v24.mp3", "-b:a", "128k")
tag_full("v24.mp3", 4, 3)
# Version 2.3 (UTF-16) on variable bit rate with a Xing header.
ffmpeg("v23.mp3", "-q:a", "4")
tag_full("v23.mp3", 3, 1)
# Variable bit rate without a Xing header; MPEG 2 mono at constant rate.
ffmpeg("vbr_noxing.mp3", "-q:a", "4", "-write_xing", "0")
# A rate that really varies (a tone that stops every other second), as
# "lame -V2 -t" writes it: no info frame to count the frames.
subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                "aevalsrc=sin(440*2*PI*t)*lt(mod(t\\,2)\\,1):s=44100:d=7", "-ac", "2",
                "-c:a", "libmp3lame", "-q:a", "2", "-write_xing", "0", path("vbr_walk.mp3")], check=True)
ffmpeg("mpeg2_mono.mp3", "-b:a", "64k", "-write_xing", "0", channels=1, rate=22050)
tags = ID3()
tags.add(TIT2(encoding=3, text="Mono"))
tags.save(path("mpeg2_mono.mp3"), v2_version=3)

# ID3v1 only, GBK text, version 1.1 track.
ffmpeg("id3v1.mp3", "-b:a", "128k", "-write_xing", "0")
block = (b"TAG" + "中文标题".encode("gbk").ljust(30, b"\0") + b"Artist".ljust(30, b"\0")
         + "专辑".encode("gbk").ljust(30, b"\0") + b"1999" + b"note".ljust(28, b"\0")
         + b"\0" + bytes([5]) + bytes([17]))
assert len(block) == 128
write("id3v1.mp3", read("id3v1.mp3") + block)


# ffmpeg's default rate: its info frame is coded at 64 kbit/s, the audio at 128.
ffmpeg("info_at_other_rate.mp3")
ffmpeg("plain.mp3", "-b:a", "128k")
PLAIN = read("plain.mp3")
os.remove(path("plain.mp3"))

# Version 2.2 with 3-letter frames and a PIC frame.
frames = (frame22(b"TT2", b"\x01\xff\xfe" + "二点二".encode("utf-16-le"))
          + frame22(b"TP1", b"\x00Old Artist") + frame22(b"TAL", b"\x00Album22")
          + frame22(b"COM", b"\x00eng\x00v22 comment")
          + frame22(b"PIC", b"\x00JPG\x03\x00" + COVER[:5000]))
write("v22.mp3", b"ID3\x02\x00\x00" + syncsafe(len(frames) + 64) + frames + b"\0" * 64 + PLAIN)

# Version 2.3 with tag-wide unsynchronisation: every FF 00 or FF Ex is
# stuffed with a 00.
frames = (frame23(b"TIT2", b"\x01\xff\xfe" + "同步".encode("utf-16-le"))
          + frame23(b"TPE1", b"\x00Unsync Artist")
          + frame23(b"APIC", b"\x00image/jpeg\x00\x03\x00" + COVER[:3000]))
stuffed = bytearray()
for i, b in enumerate(frames):
    stuffed.append(b)
    if b == 0xFF and (i + 1 == len(frames) or frames[i + 1] == 0 or frames[i + 1] >= 0xE0):
        stuffed.append(0)
write("unsync.mp3", b"ID3\x03\x00\x80" + syncsafe(len(stuffed) + 32) + bytes(stuffed) + b"\0" * 32 + PLAIN)

# Tags as other writers leave them, each with a fault of its own, on audio
# without any tag of ffmpeg's (bare.mp3, kept to compare the audio with).
subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                "sine=frequency=440:duration=3:sample_rate=44100", "-ac", "2", "-c:a", "libmp3lame",
                "-b:a", "128k", "-id3v2_version", "0", path("bare.mp3")], check=True)
BARE = read("bare.mp3")
assert BARE[:2] == b"\xff\xfb"


def tag23(frames, padding=64, flags=0, declared=None):
    size = len(frames) + padding if declared is None else declared
    return b"ID3\x03\x00" + bytes([flags]) + syncsafe(size) + frames + b"\0" * padding


SOME = (frame23(b"TIT2", b"\x00Old Title") + frame23(b"TPE1", b"\x00Artist")
        + frame23(b"TALB", b"\x00Album") + frame23(b"APIC", b"\x00image/jpeg\x00\x03\x00" + COVER[:2000]))
# A declared size larger than what stands before the audio: past the end of
# the file (60 KB, 1 MB on 48 KB) or inside the audio (20 KB).
for name, declared in ("declared60k.mp3", 60000), ("declared1m.mp3", 1000000), ("declared20k.mp3", 20000):
    write(name, tag23(SOME, padding=100, declared=declared) + BARE)
# The flag of an extended header that is not there.
write("extflag.mp3", tag23(frame23(b"TIT2", b"\x00Ext Title") + frame23(b"TPE1", b"\x00Ext Artist")
                           + frame23(b"TALB", b"\x00Ext Album") + frame23(b"TYER", b"\x002001")
                           + frame23(b"TRCK", b"\x004/9") + frame23(b"TCON", b"\x00Jazz")
                           + frame23(b"PRIV", b"ext.test\x00\x01\x02"), flags=0x40) + BARE)
# Version 2.2 as iTunes wrote it: sort-order and compilation frames, a
# described comment beside the plain one, the picture of type "other".
frames = (frame22(b"TT2", b"\x00Tunes") + frame22(b"TP1", b"\x00Singer") + frame22(b"TAL", b"\x00Record")
          + frame22(b"TCP", b"\x001") + frame22(b"TST", b"\x00Tunes, The")
          + frame22(b"TSA", b"\x00Record, The") + frame22(b"TSP", b"\x00Singer, The")
          + frame22(b"TS2", b"\x00Band, The") + frame22(b"TSC", b"\x00Writer, The")
          + frame22(b"TP2", b"\x00Band") + frame22(b"TCM", b"\x00Writer") + frame22(b"TYE", b"\x002005")
          + frame22(b"TRK", b"\x002/10") + frame22(b"TPA", b"\x001/1") + frame22(b"TCO", b"\x00Rock")
          + frame22(b"TEN", b"\x00iTunes v7") + frame22(b"WCM", b"\x00http://shop.example/")
          + frame22(b"COM", b"\x00engiTunNORM\x00 00000A1B 00000C2D")
          + frame22(b"COM", b"\x00eng\x00plain comment")
          + frame22(b"PIC", b"\x00JPG\x00\x00" + COVER[:4000]))
write("itunes22.mp3", b"ID3\x02\x00\x00" + syncsafe(len(frames) + 128) + frames + b"\0" * 128 + BARE)
# Two artist frames.
write("twoartists.mp3", tag23(frame23(b"TIT2", b"\x00Duo") + frame23(b"TPE1", b"\x00First")
                              + frame23(b"TPE1", b"\x00Second") + frame23(b"TALB", b"\x00Pair")) + BARE)
# ID3v2 without a title, ID3v1 with one (and other values, a track byte 0
# and a genre).
block = (b"TAG" + b"V1 Title".ljust(30, b"\0") + b"V1 Artist".ljust(30, b"\0") + b"V1 Album".ljust(30, b"\0")
         + b"1990" + b"v1 comment".ljust(28, b"\0") + b"\0\0" + bytes([12]))
write("v1title.mp3", tag23(frame23(b"TPE1", b"\x00V2 Artist") + frame23(b"COMM", b"\x00eng\x00v2 comment")
                           + frame23(b"TALB", b"\x00V2 Album")) + BARE + block)
# Text bytes that are not valid in their encoding: FE FF (no GBK, read as
# Windows-1252, as every 8-bit text that is neither GBK nor UTF-8), a lone
# UTF-16 surrogate.
write("badtext.mp3", tag23(frame23(b"TIT2", b"\x00Bad") + frame23(b"TYER", b"\x00\xfe\xff")
                           + frame23(b"TPE1", b"\x01\xff\xfe\x00\xd8A\x00")
                           + frame23(b"TALB", b"\x00Fine")) + BARE)


# Version 2.4 tags as mutagen, eyeD3 and kid3 write them by default, in
# each encoding a 2.4 frame may carry text in (ISO-8859-1, UTF-16BE,
# UTF-8), with every kind of frame that holds an encoding byte, the people
# lists, the dates and the frames 2.4 alone knows.
def tag_v24(name, encoding):
    latin = encoding == 0
    text = (lambda chinese, latin1: latin1 if latin else chinese)
    tags = ID3()
    tags.add(TIT2(encoding=encoding, text=text("标题 Title", "Mot\xf6rhead Title")))
    tags.add(TPE1(encoding=encoding, text=[text("歌手", "S\xe4nger"), "Second"]))
    tags.add(TALB(encoding=encoding, text=text("专辑 Album", "Caf\xe9 Album")))
    tags.add(TCON(encoding=encoding, text="Rock"))
    tags.add(TRCK(encoding=encoding, text="3/12"))
    tags.add(TDRC(encoding=encoding, text="2021-05-06T07:08"))
    tags.add(TDOR(encoding=encoding, text="1985-03-01"))
    tags.add(TDRL(encoding=encoding, text="2021-06-01"))
    tags.add(TMOO(encoding=encoding, text=text("快乐", "Fr\xf6hlich")))
    tags.add(COMM(encoding=encoding, lang="eng", desc="", text=text("注释", "Kommentar \xfc")))
    tags.add(USLT(encoding=encoding, lang="chi", desc="", text=text("[00:01.00]歌词", "[00:01.00]L\xe4")))
    tags.add(TXXX(encoding=encoding, desc=text("心情", "Stimmung"), text=[text("好", "gut"), "ok"]))
    tags.add(APIC(encoding=encoding, mime="image/jpeg", type=3, desc=text("封面", "H\xfclle"), data=COVER[:6000]))
    tags.add(GEOB(encoding=encoding, mime="text/plain", filename=text("说明.txt", "n\xf6te.txt"),
                  desc=text("说明", "Notiz"), data=b"object data"))
    tags.add(WXXX(encoding=encoding, desc=text("主页", "Startseite"), url="http://example.com/home"))
    tags.add(TIPL(encoding=encoding, people=[["producer", text("张三", "J\xfcrgen")], ["mix", "Bob"]]))
    tags.add(TMCL(encoding=encoding, people=[["guitar", text("李四", "G\xfcnter")]]))
    tags.add(RVA2(desc="track", channel=1, gain=-2.5, peak=0.9))
    tags.add(SYLT(encoding=encoding, lang="eng", format=2, type=1, desc=text("同步", "Sync"),
                  text=[(text("第一行", "Zeile \xe4"), 1000), ("two", 2000)]))
    tags.add(USER(encoding=encoding, lang="eng", text=text("使用条款", "Nutzung \xdf")))
    tags.add(OWNE(encoding=encoding, price="USD1", date="20200101", seller=text("卖家", "H\xe4ndler")))
    tags.add(COMR(encoding=encoding, price="USD1", valid_until="20301231", contact="http://example.com/shop",
                  format=1, seller=text("卖家", "H\xe4ndler"), desc=text("描述", "Beschreibung")))
    tags.add(CHAP(element_id="ch1", start_time=0, end_time=1000, start_offset=0xFFFFFFFF,
                  end_offset=0xFFFFFFFF, sub_frames=[TIT2(encoding=encoding, text=text("第一章", "Kapitel \xe9"))]))
    tags.add(CTOC(element_id="toc", flags=CTOCFlags.TOP_LEVEL | CTOCFlags.ORDERED, child_element_ids=["ch1"],
                  sub_frames=[TIT2(encoding=encoding, text=text("目录", "Inhalt \xe4"))]))
    tags.add(PRIV(owner="zarvo.test", data=b"\x00\x01\xff\xfe"))
    write(name, BARE)
    tags.save(path(name), v2_version=4)


for name, encoding in ("v24_latin1.mp3", 0), ("v24_utf16be.mp3", 2), ("v24_utf8.mp3", 3):
    tag_v24(name, encoding)
# Shapes of files with an ID3v1 tag, on LAME audio (lame, as most rips).
subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=330:duration=3:sample_rate=44100",
                "-ac", "2", path("tone.wav")], check=True)


def lame(name, *args):
    subprocess.run(["lame", "--quiet", "-b", "128", *args, path("tone.wav"), path(name)], check=True)


def v1block(title, artist, album, year, comment, track, genre):
    def field(text, size):
        return text.encode("gbk")[:size].ljust(size, b"\0")
    return (b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4)
            + field(comment, 28) + b"\0" + bytes([track, genre]))


# ID3v1 alone, GBK, without track (byte 0) or genre (byte 255).
lame("v1only.mp3")
write("v1only.mp3", read("v1only.mp3") + v1block("晴天", "周杰伦", "叶惠美", "2003", "中文注释", 0, 255))
# ID3v1 and ID3v2 as lame writes them: UTF-16 ID3v2.3, ID3v1 in Latin-1.
lame("lame.mp3", "--add-id3v2", "--id3v2-utf16", "--tt", "Ace of Spades", "--ta", "Motörhead", "--tl", "专辑 Album",
     "--ty", "1980", "--tc", "lame comment", "--tn", "7/12", "--tg", "Rock")
# APEv2 and ID3v1 (GBK) without ID3v2: each holds fields the other lacks.
lame("apev1.mp3")
ape = mutagen.apev2.APEv2()
for key, value in ("Title", "APE标题"), ("Artist", "APE歌手"), ("Album", "APE专辑"), ("Copyright", "APE版权"), \
                  ("MP3GAIN_MINMAX", "100,200"):
    ape[key] = value
ape["Cover Art (Front)"] = mutagen.apev2.APEValue(b"cover.jpg\0" + COVER[:2500], mutagen.apev2.BINARY)
ape.save(path("apev1.mp3"))
write("apev1.mp3", read("apev1.mp3") + v1block("V1标题", "V1歌手", "", "2011", "", 3, 13))
# ID3v1 alone in Latin-1, as lame --id3v1-only writes it: "ö" + "r" and
# "ó" + "s" are GBK pairs too, "é" at the end of a field is no GBK at all.
lame("v1latin.mp3", "--id3v1-only", "--tt", "Beyoncé", "--ta", "Motörhead", "--tl", "Björk", "--tc", "Sigur Rós",
     "--ty", "1980")
assert read("v1latin.mp3")[-128:][33:42] == b"Mot\xf6rhead"
# ID3v1 in UTF-8, as ffmpeg writes it (cut at 30 bytes, inside 七 here),
# without ffmpeg's ID3v2 tag beside it.
subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", path("tone.wav"), "-c:a", "libmp3lame", "-b:a", "128k",
                "-write_id3v1", "1", "-metadata", "title=周杰伦 Jay Chou 周杰伦 七里香", "-metadata", "artist=久石譲",
                "-metadata", "album=Mötley Crüe", "-metadata", "comment=東風破", path("v1utf8.mp3")], check=True)
ID3(path("v1utf8.mp3")).delete(path("v1utf8.mp3"), delete_v1=False, delete_v2=True)
assert read("v1utf8.mp3")[:3] != b"ID3" and read("v1utf8.mp3")[-128:][3:33] == "周杰伦 Jay Chou 周杰伦 七".encode()[:30]
# ID3v1 in GBK with traditional characters (東 is 96 7C: "|" as second byte).
lame("v1trad.mp3")
write("v1trad.mp3", read("v1trad.mp3") + v1block("東風破", "周杰倫", "葉惠美", "2003", "Jay 周杰倫", 4, 13))
os.remove(path("tone.wav"))

# Version 2.4 tags as eyeD3, kid3 and mutagen write them, in each of the
# encodings 2.4 allows beside UTF-16: Latin-1 (0), UTF-16BE (2), UTF-8 (3),
# with frames that carry an encoding byte and frames only 2.4 has.
for name, encoding, text in ("v24latin.mp3", 0, "Motörhead"), ("v24be.mp3", 2, "歌手 Artist"), \
                            ("v24utf8.mp3", 3, "歌手 Artist"):
    shutil.copy(path("bare.mp3"), path(name))
    tags = ID3()
    desc = "Ü" if encoding == 0 else "描述"
    tags.add(TIT2(encoding=encoding, text="Title"))
    tags.add(TPE1(encoding=encoding, text=text))
    tags.add(TALB(encoding=encoding, text=text + " Album"))
    tags.add(TDRC(encoding=encoding, text="2019"))
    tags.add(TRCK(encoding=encoding, text="2/9"))
    tags.add(TCON(encoding=encoding, text="Rock"))
    tags.add(COMM(encoding=encoding, lang="eng", desc="", text=text + " comment"))
    tags.add(APIC(encoding=encoding, mime="image/jpeg", type=3, desc=desc, data=COVER[:3000]))
    tags.add(GEOB(encoding=encoding, mime="application/octet-stream", filename="f.bin", desc=desc,
                  data=b"\x00\x01geob"))
    tags.add(WXXX(encoding=encoding, desc=desc, url="http://example.com/desc"))
    tags.add(TIPL(encoding=encoding, people=[["producer", text], ["engineer", "E"]]))
    tags.add(TMCL(encoding=encoding, people=[["guitar", text]]))
    tags.add(TDOR(encoding=encoding, text="1975"))
    tags.add(RVA2(desc="track", channel=1, gain=-3.5, peak=0.9))
    tags.save(path(name), v2_version=4)
