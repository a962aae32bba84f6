#!/usr/bin/python3
"""Builds the FLAC, Ogg, Opus, WMA, M4A and Monkey's Audio test files.

Usage: make_format_fixtures.py OUTDIR

Audio comes from ffmpeg, tags are set exactly with mutagen. No encoder for
Monkey's Audio exists here, so the APE files are assembled by hand: a valid
descriptor and header, a seek table, dummy frames and an APEv2 tag.
"""
import os
import struct
import subprocess
import sys

from mutagen.apev2 import APEv2, APEValue, BINARY
from mutagen.asf import ASF, ASFByteArrayAttribute, ASFDWordAttribute, ASFUnicodeAttribute
from mutagen.flac import FLAC, Picture
from mutagen.id3 import ID3, TDRC, TIT2, TPE1
from mutagen.mp4 import MP4, MP4Cover, MP4FreeForm
from mutagen.oggvorbis import OggVorbis

OUT = sys.argv[1]
os.makedirs(OUT, exist_ok=True)


def path(name):
    return os.path.join(OUT, name)


def ffmpeg(name, *codec, seconds=2, channels=2):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    f"sine=frequency=440:duration={seconds}:sample_rate=44100",
                    "-ac", str(channels), *codec, path(name)], check=True)


def jpeg(name, source):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source,
                    "-frames:v", "1", "-q:v", "2", path(name)], check=True)
    with open(path(name), "rb") as fh:
        return fh.read()


# A noise picture compresses badly: about 200 KB, far over the 64 KB limits.
COVER = jpeg("cover.jpg", "nullsrc=s=520x520,geq=lum='random(1)*255':cb=128:cr=128")
SMALL_COVER = jpeg("small.jpg", "testsrc2=s=64x64")
assert len(COVER) > 150000
LONG_LYRICS = "".join(f"[{i // 60:02d}:{i % 60:02d}.00]第{i}行歌词 line {i}\n" for i in range(2600))
assert len(LONG_LYRICS.encode()) > 65536

# FLAC: mixed-case keys, a value with "=", ReplayGain, a picture block.
ffmpeg("tagged.flac", "-c:a", "flac")
f = FLAC(path("tagged.flac"))
f.clear()
for key, value in [("TITLE", "标题=带等号"), ("Artist", "歌手"), ("album", "专辑 Album"),
                   ("TRACKNUMBER", "7"), ("DATE", "2024"), ("GENRE", "Pop"),
                   ("COMMENT", "注释"), ("LYRICS", "[00:01.00]第一行"),
                   ("URL", "http://example.com/a"), ("COPYRIGHT", "© 2024"),
                   ("REPLAYGAIN_TRACK_GAIN", "-6.50 dB"), ("REPLAYGAIN_TRACK_PEAK", "0.98")]:
    f.tags.append((key, value))
pic = Picture()
pic.type = 3
pic.mime = "image/jpeg"
pic.data = COVER
f.add_picture(pic)
f.save(padding=lambda info: 512)
# The same audio with STREAMINFO as its only metadata block.
ffmpeg("bare.flac", "-c:a", "flac", "-fflags", "+bitexact", "-flags:a", "+bitexact")
subprocess.run(["metaflac", "--remove-all", "--dont-use-padding", path("bare.flac")], check=True)
ffmpeg("mono.flac", "-c:a", "flac", channels=1)

# Ogg Vorbis: lyrics over 64 KB so that the comment packet spans pages.
ffmpeg("tagged.ogg", "-c:a", "libvorbis", "-q:a", "2")
o = OggVorbis(path("tagged.ogg"))
o.clear()
for key, value in [("TITLE", "标题=带等号"), ("artist", "歌手"), ("Album", "专辑"),
                   ("DATE", "2023"), ("TRACKNUMBER", "3"), ("GENRE", "Rock"),
                   ("COMMENT", "注释"), ("DESCRIPTION", "描述"), ("PERFORMER", "演奏"),
                   ("COPYRIGHT", "版权"), ("LYRICS", LONG_LYRICS),
                   ("REPLAYGAIN_TRACK_GAIN", "-3.20 dB"), ("ORGANIZATION", "厂牌")]:
    o.tags.append((key, value))
o.save()
ffmpeg("small.ogg", "-c:a", "libvorbis", "-q:a", "2", "-metadata", "title=Short")
ffmpeg("mono.ogg", "-c:a", "libvorbis", channels=1)
ffmpeg("voice.opus", "-c:a", "libopus", "-b:a", "32k")

# WMA: content description, attributes of every kind, a cover too large for
# the extended content description (mutagen moves it to the metadata library).
ffmpeg("tagged.wma", "-c:a", "wmav2", "-b:a", "64k")
w = ASF(path("tagged.wma"))
w.tags.clear()
w["Title"] = "标题"
w["Author"] = "歌手"
w["Copyright"] = "版权"
w["Description"] = "注释"
w["WM/AlbumTitle"] = "专辑"
w["WM/Genre"] = "Pop"
w["WM/Year"] = "2022"
w["WM/Lyrics"] = "歌词"
w["WM/TrackNumber"] = [ASFDWordAttribute(300)]
w["WM/Track"] = [ASFDWordAttribute(299)]
w["WM/URL"] = "http://example.com/w"
w["WM/UserWebURL"] = "作曲"
w["WM/EncodedBy"] = "Someone"
w["ReplayGain/Track"] = "-2.1 dB"
w["Foreign/Bytes"] = [ASFByteArrayAttribute(b"\x01\x02\x03")]
w["WM/Picture"] = [ASFByteArrayAttribute(
    struct.pack("<BI", 3, len(COVER)) + "image/jpeg\0".encode("utf-16-le")
    + "\0".encode("utf-16-le") + COVER)]
w.save()
ffmpeg("small.wma", "-c:a", "wmav2", "-b:a", "64k")
w = ASF(path("small.wma"))
w["Title"] = "Small"
w["WM/Picture"] = [ASFByteArrayAttribute(
    struct.pack("<BI", 3, len(SMALL_COVER)) + "image/jpeg\0".encode("utf-16-le")
    + "\0".encode("utf-16-le") + SMALL_COVER)]
w["Foreign/Text"] = "保留"
w.save()

# M4A: text items, a track pair, two covers, a freeform lyrics item.
ffmpeg("tagged.m4a", "-c:a", "aac", "-b:a", "64k")
m = MP4(path("tagged.m4a"))
m["\xa9nam"] = "标题"
m["\xa9ART"] = "歌手"
m["\xa9alb"] = "专辑"
m["\xa9day"] = "2021"
m["\xa9gen"] = "Jazz"
m["\xa9cmt"] = "注释"
m["\xa9wrt"] = "作曲"
m["aART"] = "专辑歌手"
m["trkn"] = [(5, 12)]
m["covr"] = [MP4Cover(COVER, MP4Cover.FORMAT_JPEG), MP4Cover(SMALL_COVER, MP4Cover.FORMAT_JPEG)]
m["----:com.apple.iTunes:LYRICS"] = [MP4FreeForm("第一行\n第二行".encode())]
m["----:com.apple.iTunes:iTunNORM"] = [MP4FreeForm(b" 0000 1111")]
m.save()


def monkey(name, version=3990, frames=10, blocks=73728, final=10000, rate=44100,
           channels=2, bits=16):
    """A Monkey's Audio file: descriptor, header, seek table, dummy frames."""
    frame_bytes = 64
    seek = b"".join(struct.pack("<I", 52 + 24 + 4 * frames + i * frame_bytes)
                    for i in range(frames))
    data = bytes((i * 13) % 256 for i in range(frames * frame_bytes))
    if version >= 3980:
        head = b"MAC " + struct.pack("<HH", version, 0)
        head += struct.pack("<IIIIIII", 52, 24, len(seek), 0, len(data), 0, 0)
        head += b"\0" * 16
        head += struct.pack("<HHIIIHHI", 2000, 0, blocks, final, frames, bits, channels, rate)
    else:
        head = b"MAC " + struct.pack("<HHHHIIIII", version, 2000, 0, channels, rate,
                                     0, 0, frames, final)
    with open(path(name), "wb") as fh:
        fh.write(head + seek + data)


monkey("tagged.ape")
a = APEv2()
a["Title"] = "标题"
a["ARTIST"] = "歌手"
a["Album"] = "专辑"
a["Year"] = "2020"
a["Track"] = "4"
a["Genre"] = "Folk"
a["Comment"] = "注释"
a["Copyright"] = "版权"
a["Lyrics"] = "歌词"
a["REPLAYGAIN_TRACK_GAIN"] = "-1.00 dB"
a["Cover Art (Front)"] = APEValue(b"cover.jpg\0" + COVER, BINARY)
a.save(path("tagged.ape"))
monkey("bare.ape")
monkey("old.ape", version=3920, frames=3, final=500, rate=22050, channels=1)

# Lists of values, as other taggers write them: repeated Vorbis comments, an
# APEv2 item with NUL-separated values, ID3v2.4 and NUL-separated ID3v2.3
# text frames, repeated WMA attributes, and a 2.4 date with a time.
ffmpeg("multi.flac", "-c:a", "flac", seconds=1)
f = FLAC(path("multi.flac"))
f["TITLE"] = "T"
f["ARTIST"] = ["A1", "A2"]
f.save()
ffmpeg("multi.ogg", "-c:a", "libvorbis", "-q:a", "2", seconds=1)
o = OggVorbis(path("multi.ogg"))
o["TITLE"] = "T"
o["ARTIST"] = ["A1", "A2"]
o.save()
monkey("multi.ape")
a = APEv2()
a["Title"] = "T"
a["Artist"] = ["A1", "A2"]
a.save(path("multi.ape"))
for version in (3, 4):
    name = f"multi{version}.mp3"
    ffmpeg(name, "-c:a", "libmp3lame", "-b:a", "64k", seconds=1)
    id3 = ID3()
    id3.add(TIT2(encoding=3, text="T"))
    id3.add(TPE1(encoding=1 if version == 3 else 3, text=["A1", "A2"]))
    id3.add(TDRC(encoding=3, text="2021-05-06T07:08:09"))
    id3.save(path(name), v2_version=version, v23_sep=None)
ffmpeg("multi.wma", "-c:a", "wmav2", "-b:a", "64k", seconds=1)
w = ASF(path("multi.wma"))
w["Title"] = "T"
w["WM/Genre"] = ["G1", "G2"]
w.save()

# Files other taggers write, with what a save must keep as stored: empty,
# repeated and undecodable values, and layouts that stretch the formats.


def flac_blocks(name, blocks):
    """A FLAC file of the bare file's STREAMINFO and audio with the given
    (type, body) metadata blocks after STREAMINFO; the last is flagged."""
    with open(path("bare.flac"), "rb") as fh:
        bare = fh.read()
    info_length = int.from_bytes(bare[5:8], "big")
    out = b"fLaC" + bytes([0]) + bare[5:8] + bare[8:8 + info_length]
    for i, (kind, body) in enumerate(blocks):
        flag = 0x80 if i == len(blocks) - 1 else 0
        out += bytes([flag | kind]) + len(body).to_bytes(3, "big") + body
    with open(path(name), "wb") as fh:
        fh.write(out + bare[8 + info_length:])


def comment_body(vendor, comments):
    body = struct.pack("<I", len(vendor)) + vendor + struct.pack("<I", len(comments))
    for c in comments:
        body += struct.pack("<I", len(c)) + c
    return body


def picture_body(data):
    mime = b"image/jpeg"
    return (struct.pack(">II", 3, len(mime)) + mime + struct.pack(">I", 0)
            + struct.pack(">IIIII", 64, 64, 24, 0, len(data)) + data)


# A comment block whose stated length is 30 bytes short of its comments,
# followed by a picture and padding.
short = comment_body(b"shortblock vendor", [
    b"TITLE=Short", b"ARTIST=Artist", b"ALBUM=Album", b"DATE=2019", b"TRACKNUMBER=2",
    b"GENRE=Jazz", b"COMMENT=comment=with equals", b"REPLAYGAIN_TRACK_GAIN=-1.00 dB"])
flac_blocks("shortblock.flac", [(4, short), (6, picture_body(SMALL_COVER)), (1, b"\0" * 64)])
with open(path("shortblock.flac"), "rb+") as fh:
    data = fh.read()
    at = data.index(short) - 3
    fh.seek(at)
    fh.write((len(short) - 30).to_bytes(3, "big"))

# Empty, repeated and undecodable comments, spread over two comment blocks.
flac_blocks("odd.flac", [
    (4, comment_body(b"odd vendor", [
        b"TITLE=T", b"ARTIST=A1", b"Artist=A2", b"ALBUM=\xff\xfe bad", b"COMMENT=",
        b"GENRE=", b"GENRE=G2", b"GENRE=\xc3(", b"no equals sign", b"LYRICS=\xe6\xad\x8c"])),
    (6, picture_body(SMALL_COVER)),
    (4, comment_body(b"second vendor", [b"URL=http://example.com/second", b"CUSTOM=kept"])),
    (1, b"\0" * 128)])


def ogg_crc(page):
    crc = 0
    for b in page:
        crc ^= b << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7 if crc & 0x80000000 else crc << 1) & 0xFFFFFFFF
    return crc


def replace_in_ogg(name, old, new):
    """Replaces bytes inside one page's data (same length) and mends the
    page checksum: a way to store bytes mutagen will not write."""
    assert len(old) == len(new)
    with open(path(name), "rb") as fh:
        data = bytearray(fh.read())
    at = data.index(old)
    page = data.rindex(b"OggS", 0, at)
    segments = data[page + 26]
    length = 27 + segments + sum(data[page + 27:page + 27 + segments])
    data[at:at + len(old)] = new
    data[page + 22:page + 26] = b"\0\0\0\0"
    data[page + 22:page + 26] = struct.pack("<I", ogg_crc(bytes(data[page:page + length])))
    with open(path(name), "wb") as fh:
        fh.write(data)


# ffmpeg's ENCODER comment, empty, repeated and undecodable values.
ffmpeg("odd.ogg", "-c:a", "libvorbis", "-q:a", "2", "-metadata", "title=T", seconds=1)
o = OggVorbis(path("odd.ogg"))
o["ARTIST"] = ["A1", "A2"]
o["COMMENT"] = [""]
o["ALBUM"] = ["QQQQQQ"]
o["PERFORMER"] = ["P"]
o.save()
replace_in_ogg("odd.ogg", b"ALBUM=QQQQQQ", b"ALBUM=\xff\xfe bad")


def ape_item(key, value, flags=0):
    return struct.pack("<II", len(value), flags) + key + b"\0" + value


def ape_tag(items):
    body = b"".join(items)

    def frame(flags):
        return b"APETAGEX" + struct.pack("<IIII", 2000, len(body) + 32, len(items), flags) + b"\0" * 8
    return frame(0xA0000000) + body + frame(0x80000000)


# Binary, empty and repeated items under the keys the record carries.
monkey("odd.ape")
with open(path("odd.ape"), "ab") as fh:
    fh.write(ape_tag([
        ape_item(b"Title", b"T"), ape_item(b"Artist", b"A1\0A2"), ape_item(b"ALBUM", b"Al"),
        ape_item(b"Comment", b""), ape_item(b"Lyrics", b"\x01\x02binary", 2),
        ape_item(b"Year", b"2018"), ape_item(b"Genre", b"G1"), ape_item(b"GENRE", b"G2"),
        ape_item(b"Cover Art (Front)", b"c.jpg\0" + SMALL_COVER, 2), ape_item(b"MP3GAIN_MINMAX", b"1,2")]))

# APEv2 and ID3v1 side by side, as TagLib writes an APE file: items in an
# order no sorting gives, keys in either case, a binary item.
monkey("v1.ape")
with open(path("v1.ape"), "ab") as fh:
    fh.write(ape_tag([
        ape_item(b"Year", b"2017"), ape_item(b"Track", b"5"), ape_item(b"CustomThing", b"custom"),
        ape_item(b"Comment", "注释".encode()), ape_item(b"TITLE", b"Shared Title"),
        ape_item(b"ARTIST", b"Shared Artist"), ape_item(b"Album", b"Shared Album"),
        ape_item(b"Cover Art (Front)", b"c.jpg\0" + SMALL_COVER, 2)]))
    v1 = b"TAG" + b"Shared Title".ljust(30, b"\0") + b"Shared Artist".ljust(30, b"\0")
    v1 += b"Shared Album".ljust(30, b"\0") + b"2017" + b"v1 comment".ljust(28, b"\0") + bytes([0, 5, 13])
    fh.write(v1)

# A rating, a text with bytes after its NUL, a year stored as bytes, an
# empty lyric, repeated genres.
ffmpeg("odd.wma", "-c:a", "wmav2", "-b:a", "64k", seconds=1)
w = ASF(path("odd.wma"))
w["Title"] = "T"
w["Author"] = "AAAAAA"
w["Rating"] = "5 stars"
w["WM/Year"] = [ASFByteArrayAttribute(b"\x07\xe2")]
w["WM/Lyrics"] = ""
w["WM/Genre"] = ["G1", "G2"]
w.save()
with open(path("odd.wma"), "rb+") as fh:
    data = fh.read()
    at = data.index("AAAAAA".encode("utf-16-le"))
    fh.seek(at)
    fh.write("A\0junk".encode("utf-16-le"))
# Undecodable text, which mutagen refuses to read.
monkey("undecodable.ape")
with open(path("undecodable.ape"), "ab") as fh:
    fh.write(ape_tag([ape_item(b"Title", b"T"), ape_item(b"Album", b"\xff\xfe bad"),
                      ape_item(b"Artist", b"\xc3(\0A2")]))
# Undecodable UTF-16 (lone surrogates) in the content description, an
# attribute and one value of a list, and one beside U+FFFD itself (which
# a check for U+FFFD after a lenient conversion would take for text):
# mutagen refuses to read it too.
ffmpeg("undecodable.wma", "-c:a", "wmav2", "-b:a", "64k", seconds=1)
w = ASF(path("undecodable.wma"))
w["Title"] = "T"
w["Author"] = "AAAA"
w["WM/AlbumTitle"] = "BBBB"
w["WM/Genre"] = ["G1", "CCCC"]
w["WM/EncodedBy"] = "Encoder"
w["WM/Lyrics"] = "DDDD"
w.save()
with open(path("undecodable.wma"), "rb+") as fh:
    data = fh.read()
    for text in ("AAAA", "BBBB", "CCCC"):
        data = data.replace(text.encode("utf-16-le"), b"\x00\xd8" + text[1:].encode("utf-16-le"))
    data = data.replace("DDDD".encode("utf-16-le"), b"\xfd\xff\x00\xd8" + "DD".encode("utf-16-le"))
    fh.seek(0)
    fh.write(data)

# Files as FFmpeg, the flac and Vorbis tools and mutagen write them, for the
# save checks across readers: FFmpeg mirrors the WMA content description in
# attributes ("title", "Author", "copyright") and names the year "date".
FF_TAGS = ["-metadata", "title=FF标题", "-metadata", "artist=FF歌手", "-metadata", "album=FF专辑",
           "-metadata", "comment=FF注释", "-metadata", "copyright=FF版权", "-metadata", "genre=Rock",
           "-metadata", "date=2019", "-metadata", "track=4"]
ffmpeg("ff.wma", "-c:a", "wmav2", "-b:a", "64k", *FF_TAGS, seconds=1)
ffmpeg("ff.flac", "-c:a", "flac", *FF_TAGS, seconds=1)
ffmpeg("ff.ogg", "-c:a", "libvorbis", "-q:a", "2", *FF_TAGS, seconds=1)
# FFmpeg's WM/Composer beside a web address in WM/UserWebURL.
ffmpeg("composer.wma", "-c:a", "wmav2", "-b:a", "64k", "-metadata", "title=T", "-metadata", "composer=Satie",
       seconds=1)
w = ASF(path("composer.wma"))
w["WM/UserWebURL"] = "http://example.org/ü"
w.save()
ffmpeg("plain.wav", "-c:a", "pcm_s16le", seconds=1)
subprocess.run(["flac", "--silent", "-f", "-o", path("tools.flac"), "-T", "REPLAYGAIN_ALBUM_GAIN=-1 dB",
                "-T", "Title=工具标题", "-T", "ALBUM=工具专辑", "-T", "artist=工具歌手", "-T", "GENRE=Jazz",
                "-T", "ARTIST=Second", path("plain.wav")], check=True)
subprocess.run(["oggenc", "--quiet", "-q", "1", "-o", path("tools.ogg"), "-t", "工具标题", "-a", "工具歌手",
                "-l", "工具专辑", "-c", "MOOD=calm", path("plain.wav")], check=True)
subprocess.run(["vorbiscomment", "-a", "-t", "CUSTOM=后加", path("tools.ogg")], check=True)
os.remove(path("plain.wav"))
