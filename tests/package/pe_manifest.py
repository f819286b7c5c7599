#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the manifest a Windows program carries (its RT_MANIFEST resource 1, which Windows reads
when it starts the program); exits 1 when it has none.
usage: pe_manifest.py PROGRAM.exe"""
import struct
import sys

RT_MANIFEST = 24


def manifest(data):
    if data[:2] != b"MZ":
        raise ValueError("not a Windows program")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    optional = struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional
    for i in range(sections):
        name = data[table + i * 40:table + i * 40 + 8].rstrip(b"\0")
        _, address, _, offset = struct.unpack_from("<4I", data, table + i * 40 + 8)
        if name != b".rsrc":
            continue

        def entries(directory):
            named, numbered = struct.unpack_from("<2H", data, offset + directory + 12)
            for j in range(named + numbered):
                yield struct.unpack_from("<2I", data, offset + directory + 16 + j * 8)

        # Type, then name, then language; the first language of name 1.
        for kind, names in entries(0):
            if kind != RT_MANIFEST:
                continue
            for ident, languages in entries(names & 0x7FFFFFFF):
                if ident != 1:
                    continue
                for _, leaf in entries(languages & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<2I", data, offset + leaf)
                    start = offset + rva - address
                    return data[start:start + size].decode("utf-8")
    return None


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        text = manifest(f.read())
    if text is None:
        sys.exit(1)
    sys.stdout.write(text)
