"""Tag writers on this machine, each as its users run it, and the files a
seeded draw makes with them: one writer or several side by side (ID3v2,
APEv2 and ID3v1 on one MP3), several values per field where the writer
takes them, 8-bit text in the code page real taggers use."""
import dataclasses
import os
import shutil
import subprocess

from mutagen import apev2, asf, flac, id3, oggvorbis

import layout
import values


class WriterError(Exception):
    pass


@dataclasses.dataclass
class Sample:
    path: str
    fmt: str
    writers: list  # what made each tag, e.g. "eyeD3 2.3 utf16"
    intent: dict  # field -> values as written
    codec: str = None  # the 8-bit code page of text written as bytes
    tags: set = dataclasses.field(default_factory=set)  # id3v2, ape, id3v1: what the file carries


def run(args, env=None):
    done = subprocess.run(args, capture_output=True, env=env)
    if done.returncode != 0:
        raise WriterError(f"{args[0]!r} failed: {done.stderr[-400:]!r}")


class Bases:
    """Untagged audio of each format, made once per run."""

    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.wav = self._make("tone.wav", ["-ac", "2"])
        self._cache = {}

    def _make(self, name, codec):
        out = os.path.join(self.folder, name)
        if not os.path.exists(out):
            run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=330:duration=1:sample_rate=44100",
                 *codec, "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:a", "+bitexact", out])
        return out

    def get(self, fmt):
        if fmt in self._cache:
            return self._cache[fmt]
        out = os.path.join(self.folder, "bare." + fmt)
        if fmt == "mp3":
            run(["lame", "--quiet", "-b", "128", "--id3v2-only", self.wav, out])
            with open(out, "rb") as fh:
                data = fh.read()
            # lame tags even an untagged file (its encoder and length
            # frames); the writers start from the frames alone.
            with open(out, "wb") as fh:
                fh.write(data[layout.id3v2_size(data):])
        elif fmt == "flac":
            self._make("bare.flac", ["-c:a", "flac"])
            run(["metaflac", "--remove-all", "--dont-use-padding", out])
        elif fmt == "ogg":
            self._make("bare.ogg", ["-c:a", "libvorbis", "-q:a", "1"])
        elif fmt == "wma":
            self._make("bare.wma", ["-c:a", "wmav2", "-b:a", "64k"])
        elif fmt == "ape":
            run(["jmac", "c2", self.wav, out])
        self._cache[fmt] = out
        return out


# ----------------------------------------------------------------- MP3 ---

ID3_FRAMES = {"Title": "TIT2", "Artist": "TPE1", "Album": "TALB", "Year": "TDRC", "Track": "TRCK", "Genre": "TCON",
              "Copyright": "TCOP", "Composer": "TCOM"}
V1_FIELDS = ("Title", "Artist", "Album", "Year", "Track", "Genre", "Comment")
APE_KEYS = {"Title": "Title", "Artist": "Artist", "Album": "Album", "Year": "Year", "Track": "Track",
            "Genre": "Genre", "Comment": "Comment", "Copyright": "Copyright", "Composer": "Composer",
            "Lyrics": "Lyrics"}
TAGLIB_KEYS = {"Title": "TITLE", "Artist": "ARTIST", "Album": "ALBUM", "Year": "DATE", "Track": "TRACKNUMBER",
               "Genre": "GENRE", "Comment": "COMMENT", "Copyright": "COPYRIGHT", "Composer": "COMPOSER",
               "Url": "URL", "Lyrics": "LYRICS"}
VORBIS_KEYS = {k: v for k, v in TAGLIB_KEYS.items() if k != "Url"}
FFMPEG_KEYS = {"Title": "title", "Artist": "artist", "Album": "album", "Year": "date", "Track": "track",
               "Genre": "genre", "Comment": "comment", "Copyright": "copyright", "Composer": "composer"}
ASF_KEYS = {"Title": "Title", "Artist": "Author", "Album": "WM/AlbumTitle", "Year": "WM/Year", "Url": "WM/UserWebURL",
            "Track": "WM/TrackNumber", "Genre": "WM/Genre", "Comment": "Description", "Copyright": "Copyright",
            "Composer": "WM/Composer", "Lyrics": "WM/Lyrics"}
V1_GENRES = {"Rock": 17, "Pop": 13, "Jazz": 8, "Classical": 32, "Blues": 0, "Other": 12, "Soundtrack": 24,
             "Folk": 80}


# A small cover some writers add: pictures must survive every save.
COVER = bytes.fromhex("ffd8ffe000104a46494600010100000100010000ffd9") + bytes(range(256)) * 8


def mutagen_id3(path, intent, version, encoding, v1, cover):
    tags = id3.ID3()
    if cover:
        tags.add(id3.APIC(encoding=encoding, mime="image/jpeg", type=3, desc="", data=COVER))
    for field, vals in intent.items():
        if field in ID3_FRAMES:
            tags.add(getattr(id3, ID3_FRAMES[field])(encoding=encoding, text=vals))
        elif field == "Comment":
            tags.add(id3.COMM(encoding=encoding, lang="eng", desc="", text=vals))
        elif field == "Lyrics":
            tags.add(id3.USLT(encoding=encoding, lang="eng", desc="", text=vals[0]))
        elif field == "Url":
            tags.add(id3.WXXX(encoding=encoding, desc="", url=vals[0]))
    tags.save(path, v2_version=version, v1=2 if v1 else 0)


def eyed3(path, intent, version, encoding, v1_only=False):
    opts = {"Title": "--title", "Artist": "--artist", "Album": "--album", "Track": "--track", "Genre": "--genre",
            "Year": "--recording-date", "Comment": "--comment"}
    args = ["eyeD3", "-Q", "-1"] if v1_only else ["eyeD3", "-Q", "--to-v" + version, "--encoding", encoding]
    for field, vals in intent.items():
        if field in opts:
            args.append(f"{opts[field]}={vals[0]}")
        elif field in ("Composer", "Copyright"):
            args.append(f"--text-frame={ID3_FRAMES[field]}:{vals[0]}")
        elif field == "Url":
            args.append(f"--user-url-frame=:{vals[0]}")
    run(args + [path])


def id3v2_cli(path, intent, codec, which):
    """id3lib's program stores the argument bytes as they are: 8-bit text
    in the code page of the user's locale."""
    opts = {"Title": b"-t", "Artist": b"-a", "Album": b"-A", "Year": b"-y", "Track": b"-T", "Comment": b"-c",
            "Composer": b"--TCOM", "Copyright": b"--TCOP"}
    args = [b"id3v2", which]
    for field, vals in intent.items():
        if field in opts and (which != b"-1" or field in V1_FIELDS):
            args += [opts[field], vals[0].encode(codec)]
        elif field == "Genre":
            args += [b"-g", str(V1_GENRES[vals[0]]).encode()]
    run(args + [path.encode()])


def lame_tags(intent, codec):
    opts = {"Title": "--tt", "Artist": "--ta", "Album": "--tl", "Year": "--ty", "Track": "--tn", "Genre": "--tg",
            "Comment": "--tc"}
    args = []
    for field, vals in intent.items():
        if field in opts:
            args += [opts[field].encode(), vals[0].encode(codec)]
    return args


def ffmpeg_args(intent, keys):
    args = []
    for field, vals in intent.items():
        if field in keys:
            args += ["-metadata", keys[field] + "=" + ";".join(vals)]
    return args


def taglib(tool, path, intent, *opts):
    pairs = [TAGLIB_KEYS[f] + "=" + v for f, vals in intent.items() if f in TAGLIB_KEYS for v in vals]
    run([tool, "write", path, *opts, *pairs])


def mutagen_ape(path, intent, cover=False):
    tags = apev2.APEv2()
    if cover:
        tags["Cover Art (Front)"] = apev2.APEValue(b"cover.jpg\0" + COVER, apev2.BINARY)
    for field, vals in intent.items():
        if field in APE_KEYS:
            tags[APE_KEYS[field]] = vals  # a list is stored as several values
    tags.save(path)


def make_mp3(rng, bases, out, tool):
    """An MP3 with up to three tags side by side: an ID3v2 tag (or ID3v1
    and ID3v2 from an encoder), then perhaps APEv2, then perhaps ID3v1."""
    origin = rng.choice(["mutagen", "mutagen", "eyeD3", "eyeD3", "id3v2", "taglib", "taglib", "ffmpeg", "lame",
                         "none"])
    ape = rng.random() < 0.25
    v1 = rng.choice([None, None, "id3v2", "taglib", "mutagen", "eyeD3"])
    if v1 == "mutagen" and origin != "mutagen":
        v1 = "taglib"  # mutagen writes ID3v1 only beside an ID3v2 tag it saves itself
    if origin == "none" and not ape and not v1:
        v1 = "id3v2"
    eight_bit = origin in ("id3v2", "lame") or v1 == "id3v2"
    codec = rng.choice(["latin-1", "gbk"]) if eight_bit else None
    if v1 == "eyeD3":
        codec = codec or "latin-1"  # eyeD3 writes ID3v1 in Latin-1
        v1 = "eyeD3" if codec == "latin-1" else "id3v2"
    if origin == "mutagen":
        version, encoding = rng.choice([(3, 0), (3, 1), (4, 0), (4, 1), (4, 2), (4, 3)])
        if encoding == 0:
            codec = "latin-1"
    elif origin == "eyeD3":
        version, encoding = rng.choice([("2.3", "latin1"), ("2.3", "utf16"), ("2.4", "latin1"), ("2.4", "utf8"),
                                        ("2.4", "utf16"), ("2.4", "utf16-be"), ("2.3", "utf8")])
        if encoding == "latin1":
            codec = "latin-1"
    group = values.group_for(codec, rng) if codec else rng.choice(values.GROUPS)
    allowed = values.FIELDS
    if origin in ("lame", "none") or (origin == "id3v2" and v1):
        allowed = V1_FIELDS
    multi = origin in ("mutagen", "taglib") and not eight_bit and not v1 and rng.random() < 0.5
    if origin == "mutagen" and version == 3:
        multi = False  # mutagen joins 2.3 values with "/": the reader sees one value
    # eyeD3 and id3v2 take ":" as the separator of a comment's description
    # and language (eyeD3 also of a frame ID from its text).
    intent = values.intent(rng, values.pick_fields(rng, allowed), group, codec, multi,
                           max_bytes=28 if (v1 or origin in ("lame", "none")) else None,
                           avoid=":" if {"eyeD3", "id3v2"} & {origin, v1} else "")
    writers = []
    shutil.copy(bases.get("mp3"), out)
    if origin == "mutagen":
        mutagen_id3(out, intent, version, encoding, v1 == "mutagen", rng.random() < 0.3)
        writers.append(f"mutagen ID3v2.{version} encoding {encoding}" + (" + ID3v1" if v1 == "mutagen" else ""))
    elif origin == "eyeD3":
        eyed3(out, intent, version, encoding)
        writers.append(f"eyeD3 {version} {encoding}")
    elif origin == "id3v2":
        id3v2_cli(out, intent, codec, b"-2")
        writers.append(f"id3v2 -2 {codec}")
    elif origin == "taglib":
        version = rng.choice(["3", "4"])
        taglib(tool, out, intent, "--id3v2", version, "--tags", "id3v2")
        writers.append(f"TagLib ID3v2.{version}")
    elif origin == "ffmpeg":
        version = rng.choice(["3", "4"])
        with_v1 = rng.random() < 0.4
        run(["ffmpeg", "-v", "error", "-y", "-i", bases.get("mp3"), "-c", "copy", "-id3v2_version", version,
             "-write_id3v1", "1" if with_v1 else "0", *ffmpeg_args(intent, FFMPEG_KEYS), out])
        writers.append(f"ffmpeg ID3v2.{version}" + (" + ID3v1" if with_v1 else ""))
    elif origin == "lame":
        mode = rng.choice(["--id3v1-only", "--id3v2-only", "--add-id3v2"])
        run([b"lame", b"--quiet", b"-b", b"128", mode.encode(), *lame_tags(intent, codec), bases.wav.encode(),
             out.encode()])
        writers.append(f"lame {mode} {codec}")
    if ape:
        if rng.random() < 0.5:
            mutagen_ape(out, intent)
            writers.append("mutagen APEv2")
        else:
            taglib(tool, out, intent, "--tags", "ape")
            writers.append("TagLib APEv2")
    if v1 == "id3v2":
        id3v2_cli(out, intent, codec, b"-1")
        writers.append(f"id3v2 -1 {codec}")
    elif v1 == "eyeD3":
        eyed3(out, {f: v for f, v in intent.items() if f in V1_FIELDS}, "1.1", "latin1", v1_only=True)
        writers.append("eyeD3 -1")
    elif v1 == "taglib":
        taglib(tool, out, intent, "--tags", "id3v1")
        writers.append("TagLib ID3v1")
    return Sample(out, "mp3", writers, intent, codec)


# ------------------------------------------------------- FLAC and Ogg ---

def make_vorbis(rng, bases, out, tool, fmt):
    writer = rng.choice(["ffmpeg", "mutagen", "taglib", "metaflac" if fmt == "flac" else "vorbiscomment"])
    multi = writer != "ffmpeg" and rng.random() < 0.5
    intent = values.intent(rng, values.pick_fields(rng, VORBIS_KEYS), rng.choice(values.GROUPS), multi=multi)
    pairs = [(VORBIS_KEYS[f], v) for f, vals in intent.items() for v in vals]
    if writer == "ffmpeg":
        codec = ["-c:a", "flac"] if fmt == "flac" else ["-c:a", "copy"]
        run(["ffmpeg", "-v", "error", "-y", "-i", bases.get(fmt), *codec, *ffmpeg_args(intent, VORBIS_KEYS
                                                                                      | FFMPEG_KEYS), out])
    else:
        shutil.copy(bases.get(fmt), out)
    if writer == "mutagen":
        f = flac.FLAC(out) if fmt == "flac" else oggvorbis.OggVorbis(out)
        if f.tags is None:
            f.add_tags()
        if fmt == "flac" and rng.random() < 0.3:
            picture = flac.Picture()
            picture.type, picture.mime, picture.data = 3, "image/jpeg", COVER
            f.add_picture(picture)
        for key, value in pairs:
            f.tags.append((rng.choice([key, key.lower(), key.title()]), value))
        f.save()
    elif writer == "taglib":
        taglib(tool, out, {f: v for f, v in intent.items() if f in VORBIS_KEYS})
    elif writer == "metaflac":
        run(["metaflac", "--remove-all-tags", *[f"--set-tag={k}={v}" for k, v in pairs], out])
    elif writer == "vorbiscomment":
        args = ["vorbiscomment", "-w"]
        for k, v in pairs:
            args += ["-t", f"{k}={v}"]
        run(args + [out])
    return Sample(out, fmt, [writer], intent)


# ----------------------------------------------------------------- WMA ---

def make_wma(rng, bases, out, tool):
    writer = rng.choice(["ffmpeg", "mutagen", "taglib"])
    multi = writer != "ffmpeg" and rng.random() < 0.5
    keys = ASF_KEYS if writer == "mutagen" else FFMPEG_KEYS if writer == "ffmpeg" else VORBIS_KEYS
    intent = values.intent(rng, values.pick_fields(rng, keys), rng.choice(values.GROUPS), multi=multi)
    if writer == "ffmpeg":
        run(["ffmpeg", "-v", "error", "-y", "-i", bases.get("wma"), "-c", "copy", *ffmpeg_args(intent, FFMPEG_KEYS),
             out])
    else:
        shutil.copy(bases.get("wma"), out)
    if writer == "mutagen":
        f = asf.ASF(out)
        for field, vals in intent.items():
            f.tags[ASF_KEYS[field]] = [asf.ASFUnicodeAttribute(v) for v in vals]
        f.save()
    elif writer == "taglib":
        taglib(tool, out, intent)
    return Sample(out, "wma", [writer], intent)


# ----------------------------------------------------------------- APE ---

def make_ape(rng, bases, out, tool):
    writer = rng.choice(["mutagen", "taglib", "taglib+id3v1"])
    v1 = writer == "taglib+id3v1"
    multi = not v1 and rng.random() < 0.5
    intent = values.intent(rng, values.pick_fields(rng, APE_KEYS), "western" if v1 else rng.choice(values.GROUPS),
                           "latin-1" if v1 else None, multi, max_bytes=28 if v1 else None)
    shutil.copy(bases.get("ape"), out)
    if writer == "mutagen":
        mutagen_ape(out, intent, rng.random() < 0.3)
    else:
        taglib(tool, out, intent, "--tags", "ape,id3v1" if v1 else "ape")
    return Sample(out, "ape", [writer], intent)


def make(rng, fmt, bases, out, tool):
    if fmt == "mp3":
        sample = make_mp3(rng, bases, out, tool)
    elif fmt in ("flac", "ogg"):
        sample = make_vorbis(rng, bases, out, tool, fmt)
    elif fmt == "wma":
        sample = make_wma(rng, bases, out, tool)
    else:
        sample = make_ape(rng, bases, out, tool)
    with open(out, "rb") as fh:
        sample.tags = layout.tag_kinds(fh.read())
    return sample
