"""Byte layout of the files the harness judges: where the audio payload
lies, which ID3v2 frames a tag holds, how many Header Extension Objects a
WMA header has."""
import struct
import subprocess

ASF_HEADER = bytes.fromhex("3026b2758e66cf11a6d900aa0062ce6c")
ASF_HEADER_EXTENSION = bytes.fromhex("b503bf5f2ea9cf118ee300c00c205365")
ASF_DATA = bytes.fromhex("3626b2758e66cf11a6d900aa0062ce6c")


def syncsafe(b):
    return (b[0] << 21) | (b[1] << 14) | (b[2] << 7) | b[3]


def id3v2_size(data, at=0):
    """Bytes of the ID3v2 tag at `at` (header, footer included), 0 if none."""
    if data[at:at + 3] != b"ID3" or len(data) < at + 10:
        return 0
    return 10 + syncsafe(data[at + 6:at + 10]) + (10 if data[at + 5] & 0x10 else 0)


def trailing_tags_start(data):
    """Where the tags at the end (ID3v1, APEv2, Lyrics3 v2) begin."""
    end = len(data)
    while True:
        # The APEv2 footer first: an APEv2 tag of 131 bytes has the "TAG"
        # of its header where an ID3v1 tag would begin.
        if end >= 32 and data[end - 32:end - 24] == b"APETAGEX":
            size, _, flags = struct.unpack("<III", data[end - 20:end - 8])
            end -= size + (32 if flags & 0x80000000 else 0)
        elif end >= 128 and data[end - 128:end - 125] == b"TAG":
            end -= 128
        elif end >= 15 and data[end - 9:end] == b"LYRICS200":
            end -= int(data[end - 15:end - 9]) + 15
        else:
            return end


def id3v2_frame_ids(data):
    """Frame IDs of the ID3v2 tag at the start, in order (unsynchronised
    or extended-header tags give what can be walked)."""
    size = id3v2_size(data)
    if not size:
        return []
    version, flags = data[3], data[5]
    pos, end = 10, 10 + syncsafe(data[6:10])
    if flags & 0x40 and version >= 3:  # extended header
        pos += syncsafe(data[10:14]) if version == 4 else 4 + struct.unpack(">I", data[10:14])[0]
    ids = []
    head = 6 if version == 2 else 10
    while pos + head <= end and data[pos] != 0:
        if version == 2:
            fid, length = data[pos:pos + 3], int.from_bytes(data[pos + 3:pos + 6], "big")
        else:
            fid = data[pos:pos + 4]
            length = syncsafe(data[pos + 4:pos + 8]) if version == 4 else struct.unpack(">I", data[pos + 4:pos + 8])[0]
        ids.append(fid.decode("latin-1"))
        pos += head + length
    return ids


def duplicate_frame_ids(data):
    """Text and URL frame IDs (other than the user-defined ones) that stand
    twice in the ID3v2 tag: one frame per ID."""
    ids = [i for i in id3v2_frame_ids(data) if i[0] in "TW" and i not in ("TXXX", "WXXX", "TXX", "WXX")]
    return sorted({i for i in ids if ids.count(i) > 1})


def asf_header_extensions(data):
    """How many Header Extension Objects the ASF header holds."""
    if data[:16] != ASF_HEADER:
        return 0
    count, pos = 0, 30
    end = struct.unpack("<Q", data[16:24])[0]
    while pos + 24 <= end:
        guid, size = data[pos:pos + 16], struct.unpack("<Q", data[pos + 16:pos + 24])[0]
        count += guid == ASF_HEADER_EXTENSION
        if size < 24:
            break
        pos += size
    return count


def audio_payload(path):
    """The bytes a tag save must carry over unchanged."""
    with open(path, "rb") as fh:
        data = fh.read()
    lower = path.lower()
    if lower.endswith((".mp3", ".ape")):
        start = 0
        while id3v2_size(data, start):
            start += id3v2_size(data, start)
        return data[start:trailing_tags_start(data)]
    if lower.endswith(".flac"):
        pos = 4 + id3v2_size(data)
        while pos < len(data):
            last, size = data[pos] & 0x80, int.from_bytes(data[pos + 1:pos + 4], "big")
            pos += 4 + size
            if last:
                break
        return data[pos:]
    if lower.endswith(".wma"):
        pos = struct.unpack("<Q", data[16:24])[0]
        if data[pos:pos + 16] != ASF_DATA:
            return b"no data object at the header's end"
        return data[pos:]
    # Ogg: pages are renumbered after a longer comment packet, so the audio
    # packets themselves are compared.
    return subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-c", "copy", "-f", "md5", "-"],
                          check=True, capture_output=True).stdout


def tag_kinds(data):
    """Which of ID3v2, APEv2 and ID3v1 the file carries."""
    kinds = set()
    if id3v2_size(data):
        kinds.add("id3v2")
    end = len(data)
    if end >= 128 and data[end - 128:end - 125] == b"TAG":
        kinds.add("id3v1")
        end -= 128
    if b"APETAGEX" in data[max(0, end - 32):end]:
        kinds.add("ape")
    return kinds
