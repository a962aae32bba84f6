"""ID3 tags laid out byte by byte, for the MP3 fixture scripts: the forms
no tool here writes (2.2 tags, compressed frames, ID3v1 in a chosen code
page)."""
import os
import struct


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def frame22(fid, body):
    return fid + struct.pack(">I", len(body))[1:] + body


def frame23(fid, body, flags=b"\0\0"):
    return fid + struct.pack(">I", len(body)) + flags + body


def frame24(fid, body, flags=b"\0\0"):
    return fid + syncsafe(len(body)) + flags + body


def tag(version, frames, padding=64):
    """A tag of `version` (2, 3 or 4) without flags: the frames, then
    `padding` zero bytes."""
    return b"ID3" + bytes([version, 0, 0]) + syncsafe(len(frames) + padding) + frames + b"\0" * padding


class Folder:
    """The folder a script writes its files into."""

    def __init__(self, root):
        self.root = root
        os.makedirs(root, exist_ok=True)

    def path(self, name):
        return os.path.join(self.root, name)

    def read(self, name):
        with open(self.path(name), "rb") as fh:
            return fh.read()

    def write(self, name, data):
        with open(self.path(name), "wb") as fh:
            fh.write(data)
