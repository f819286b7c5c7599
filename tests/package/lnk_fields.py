#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints what a Windows shortcut (.lnk, [MS-SHLLINK]) starts: its target, working folder and
arguments, one a line, so a test can start the program as the shell would. The target is the
link's local path (LinkInfo); a link that holds only a list of shell items has none, and fails.
usage: lnk_fields.py FILE.lnk"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON, IS_UNICODE = 0x10, 0x20, 0x40, 0x80
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")


def fields(data):
    if len(data) < 0x4C or struct.unpack_from("<I", data, 0)[0] != 0x4C or data[4:20] != LINK_CLSID:
        raise ValueError("not a shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    pos = 0x4C
    if flags & HAS_ID_LIST:
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    target = None
    if flags & HAS_LINK_INFO:
        size, header, info_flags, _, base, _, suffix = struct.unpack_from("<7I", data, pos)
        info = data[pos:pos + size]

        def ansi(offset):
            return info[offset:info.index(b"\0", offset)].decode("mbcs" if sys.platform == "win32" else "latin-1")

        def wide(offset):
            end = offset
            while info[end:end + 2] != b"\0\0":
                end += 2
            return info[offset:end].decode("utf-16-le")

        if info_flags & 1:  # VolumeIDAndLocalBasePath
            if header >= 0x24:
                base_w, suffix_w = struct.unpack_from("<2I", info, 28)
                target = wide(base_w) + wide(suffix_w)
            else:
                target = ansi(base) + ansi(suffix)
        pos += size
    strings = {}
    for flag, name in ((HAS_NAME, "name"), (HAS_RELATIVE_PATH, "relative"),
                       (HAS_WORKING_DIR, "dir"), (HAS_ARGUMENTS, "args"), (HAS_ICON, "icon")):
        if flags & flag:
            count = struct.unpack_from("<H", data, pos)[0]
            pos += 2
            width = 2 if flags & IS_UNICODE else 1
            raw = data[pos:pos + count * width]
            # Wine counts the terminating NUL in, which the format leaves out.
            strings[name] = raw.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")
            pos += count * width
    if target is None:
        raise ValueError("the link has no local path")
    return target, strings.get("dir", ""), strings.get("args", "")


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        for value in fields(f.read()):
            print(value)
