"""Every reader of tags on this machine, each giving a View of a file: the
editor's fields as it shows them (where it has a notion of them) and every
item it reads, in its order, as (key, text) pairs."""
import dataclasses
import json
import subprocess

import mutagen
from mutagen import apev2, id3
from mutagen._vorbis import VCommentDict

from writers import APE_KEYS, ASF_KEYS, TAGLIB_KEYS, VORBIS_KEYS


@dataclasses.dataclass
class View:
    fields: dict  # editor field -> text; None where the reader has no such notion
    items: list  # [(key, text)] in the reader's order
    error: str = ""


# Every name a reader gives an editor field, upper case, without group or
# tag prefix ("ID3v2_3:Title" -> "TITLE", "COMM::eng" -> "COMM").
FIELD_NAMES = {
    "Title": {"TIT2", "TT2", "TITLE"},
    "Artist": {"TPE1", "TP1", "ARTIST", "AUTHOR"},
    "Album": {"TALB", "TAL", "ALBUM", "WM/ALBUMTITLE", "ALBUMTITLE"},
    "Year": {"TDRC", "TYER", "TYE", "DATE", "YEAR", "WM/YEAR", "RECORDINGTIME"},
    "Track": {"TRCK", "TRK", "TRACK", "TRACKNUMBER", "WM/TRACKNUMBER"},
    "Genre": {"TCON", "TCO", "GENRE", "WM/GENRE"},
    "Comment": {"COMM", "COM", "COMMENT", "DESCRIPTION"},
    "Copyright": {"TCOP", "TCR", "COPYRIGHT"},
    "Composer": {"TCOM", "TCM", "COMPOSER", "WM/COMPOSER"},
    "Url": {"WXXX", "WXX", "URL", "WM/USERWEBURL", "USERDEFINEDURL"},
    "Lyrics": {"USLT", "ULT", "LYRICS", "WM/LYRICS", "UNSYNCHRONIZEDLYRICS"},
}
_BY_NAME = {name: field for field, names in FIELD_NAMES.items() for name in names}


def field_of(key):
    """The editor field an item key stands for, or None."""
    prefix, sep, rest = key.partition(":")
    if sep and (prefix in ("prop", "frame", "ape", "asf", "v1", "stream") or prefix.startswith(Exiftool.GROUPS)):
        key = rest
    # ffprobe names lyrics and comments with their language: "lyrics-eng".
    return _BY_NAME.get(key.split(":")[0].split("-")[0].upper())


def _join(values):
    return "/".join(str(v) for v in values)


# ------------------------------------------------------------- ours ---

def ours(tagdump, path):
    done = subprocess.run([tagdump, path], capture_output=True, text=True)
    if done.returncode != 0:
        return View({}, [], f"tagdump exit {done.returncode}: {done.stderr.strip()}")
    record = json.loads(done.stdout)
    fields = {f: record.get(f, "") for f in FIELD_NAMES}
    return View(fields, [(f, v) for f, v in fields.items() if v])


def save(tagdump, path, field, value):
    """tagdump --set: (exit status, its message)."""
    done = subprocess.run([tagdump, "--set", f"{field}={value}", path], capture_output=True, text=True)
    return done.returncode, done.stderr.strip()


# ---------------------------------------------------------- mutagen ---

def _id3_fields(tags):
    fields = {}
    names = {"TIT2": "Title", "TPE1": "Artist", "TALB": "Album", "TDRC": "Year", "TRCK": "Track", "TCON": "Genre",
             "TCOP": "Copyright", "TCOM": "Composer"}
    for fid, field in names.items():
        frame = tags.get(fid)
        if frame is not None:
            fields[field] = _join(frame.genres if fid == "TCON" else frame.text)
    for fid, field in ("COMM", "Comment"), ("USLT", "Lyrics"), ("WXXX", "Url"):
        frames = [f for f in tags.getall(fid) if f.desc in ("", "ID3v1 Comment")]
        if frames:
            f = frames[0]
            fields[field] = f.url if fid == "WXXX" else str(f.text) if fid == "USLT" else _join(f.text)
    return fields


def _id3_items(tags):
    items = []
    for key, frame in tags.items():
        value = frame.pprint()
        if isinstance(frame, (id3.TextFrame, id3.COMM)):
            value = _join(frame.text)
        elif isinstance(frame, id3.USLT):
            value = frame.text
        elif isinstance(getattr(frame, "data", None), bytes):
            value = f"<{len(frame.data)} bytes>"
        items.append(("ID3:" + key, value))
    return items


def _ape_items(tags):
    return [("APE:" + k, f"<{len(v.value)} bytes>" if v.kind == apev2.BINARY else _join(list(v)))
            for k, v in tags.items()]


def mutagen_view(path, load_v1=True):
    try:
        if path.lower().endswith(".mp3"):
            fields, items = {}, []
            try:
                tags = id3.ID3(path, load_v1=load_v1)
                fields, items = _id3_fields(tags), _id3_items(tags)
            except id3.ID3NoHeaderError:
                pass
            try:
                items += _ape_items(apev2.APEv2(path))
            except apev2.APENoHeaderError:
                pass
            return View(fields, items)
        if path.lower().endswith(".ape"):
            try:
                tags = apev2.APEv2(path)
            except apev2.APENoHeaderError:
                return View({}, [])
            lower = {k.lower(): v for k, v in tags.items()}
            fields = {f: _join(list(lower[k.lower()])) for f, k in APE_KEYS.items() if k.lower() in lower}
            return View(fields, _ape_items(tags))
        f = mutagen.File(path)
        tags = f.tags or []
        if isinstance(tags, VCommentDict) or path.lower().endswith((".flac", ".ogg")):
            items = [(k.upper(), v) for k, v in tags]
            items += [("PICTURE", f"type {p.type} <{len(p.data)} bytes>") for p in getattr(f, "pictures", [])]
            keys = VORBIS_KEYS
        else:
            items = [(k, str(getattr(v, "value", v))) for k, v in tags]
            keys = ASF_KEYS
        fields = {}
        for field, key in keys.items():
            # Vorbis keys are case-insensitive; ASF names are not (ffmpeg
            # writes "title" beside the content description's "Title").
            vals = [v for k, v in items if (k.upper() == key.upper() if keys is VORBIS_KEYS else k == key)]
            if vals:
                fields[field] = _join(vals)
        return View(fields, items)
    except Exception as e:  # a file mutagen cannot read is a finding
        return View({}, [], f"mutagen: {type(e).__name__}: {e}")


# ----------------------------------------------------------- ffprobe ---

def ffprobe(path):
    done = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format_tags:stream_tags", "-of", "json", path],
                          capture_output=True, text=True)
    if done.returncode != 0:
        return View(None, [], "ffprobe: " + done.stderr.strip()[-300:])
    parsed = json.loads(done.stdout)
    items = list(parsed.get("format", {}).get("tags", {}).items())
    for stream in parsed.get("streams", []):
        items += [("stream:" + k, v) for k, v in stream.get("tags", {}).items()]
    return View(None, [(k.split(":")[-1], v) for k, v in items if k.lower() != "encoder"])


# ---------------------------------------------------------- exiftool ---

class Exiftool:
    """One exiftool process for the whole run (its start-up is slow)."""
    GROUPS = ("ID3", "APE", "Vorbis", "ASF", "Lyrics3")
    # ASF header values that follow the file's layout, not its tags.
    LAYOUT = {"FileLength", "DataPackets", "SendDuration", "Duration", "Preroll", "Flags", "MinPacketSize",
              "MaxPacketSize", "MaxBitrate", "FileID", "CreationDate", "StreamType", "ErrorCorrectionType",
              "TimeOffset", "StreamNumber", "AudioCodecID", "AudioChannels", "AudioSampleRate", "AudioCodecName",
              "AudioCodecDescription", "EncodingSettings", "ID3Size", "Vendor"}

    def __init__(self):
        self.proc = subprocess.Popen(["exiftool", "-stay_open", "True", "-@", "-"], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

    def view(self, path):
        args = ["-j", "-G1", "-a", "-charset", "filename=utf8", path, "-execute"]
        self.proc.stdin.write(("\n".join(args) + "\n").encode())
        self.proc.stdin.flush()
        out = b""
        while not out.endswith(b"{ready}\n"):
            line = self.proc.stdout.readline()
            if not line:
                return View(None, [], "exiftool stopped")
            out += line
        text = out[:-len(b"{ready}\n")].decode("utf-8", "replace")
        try:
            pairs = json.loads(text, object_pairs_hook=lambda p: p)[0]
        except (ValueError, IndexError):
            return View(None, [], "exiftool: " + text[-300:])
        if any(k.startswith("ID3v1_Enh:") for k, _ in pairs):
            with open(path, "rb") as fh:
                fh.seek(-355, 2)
                if fh.read(4) != b"TAG+":
                    return View(None, [], "exiftool: an enhanced ID3v1 tag where the file has none")
        items = []
        for key, value in pairs:
            group, _, name = key.partition(":")
            if group.startswith(self.GROUPS) and name not in self.LAYOUT:
                # A save may write another ID3v2 version; the items stay the same.
                # TDRC and TYER are "RecordingTime" and "Year" to exiftool.
                if group.startswith("ID3v2"):
                    key = "ID3v2:" + (field_of(name) or name)
                items.append((key, value if isinstance(value, str) else json.dumps(value, ensure_ascii=False)))
        return View(None, items)

    def close(self):
        self.proc.stdin.write(b"-stay_open\nFalse\n")
        self.proc.stdin.close()
        self.proc.wait()


# ------------------------------------------------------------ TagLib ---

def taglib(tool, path):
    done = subprocess.run([tool, "read", path], capture_output=True, text=True)
    if done.returncode != 0:
        return View({}, [], "taglib_tool: " + done.stderr.strip())
    record = json.loads(done.stdout)
    if not record.get("valid"):
        return View({}, [], "TagLib does not take the file")
    props = record.get("properties", {})
    fields = {f: _join(props[k]) for f, k in TAGLIB_KEYS.items() if props.get(k)}
    items = [("prop:" + k, _join(v)) for k, v in props.items()]
    items += [("frame:" + fid, "") for fid in record.get("id3v2", [])]
    items += [("ape:" + k, v) for k, v in record.get("ape", [])]
    items += [("asf:" + k, v) for k, v in record.get("asf", [])]
    items += [("v1:" + k, _join(v)) for k, v in record.get("id3v1_properties", {}).items()]
    return View(fields, items)


class Readers:
    """The readers the judge asks, by name."""

    def __init__(self, tagdump, tool):
        self.tagdump, self.tool = tagdump, tool
        self.exiftool = Exiftool()

    def all(self, path):
        views = {"ours": ours(self.tagdump, path), "mutagen": mutagen_view(path),
                 "ffprobe": ffprobe(path), "exiftool": self.exiftool.view(path), "taglib": taglib(self.tool, path)}
        if path.lower().endswith(".mp3"):
            views["mutagen-no-v1"] = mutagen_view(path, load_v1=False)
        return views

    def close(self):
        self.exiftool.close()
