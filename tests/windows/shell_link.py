#!/usr/bin/env python3
"""Prints the target and the working folder of a Windows shortcut (.lnk, the Shell Link
Binary File Format of [MS-SHLLINK]), one a line: the target from the link's LinkInfo (its
local base path), the working folder from its string data.

usage: shell_link.py FILE.lnk
"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR = 1, 2, 4, 8, 16
IS_UNICODE = 0x80


def read_link(data):
    if struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise ValueError("not a shell link")
    flags = struct.unpack_from("<I", data, 20)[0]
    offset = 0x4C
    if flags & HAS_ID_LIST:
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        size, header_size, info_flags, _, base_offset = struct.unpack_from("<5I", data, offset)
        if header_size >= 0x24:
            unicode_base = struct.unpack_from("<I", data, offset + 0x1C)[0]
            end = unicode_base
            while data[offset + end:offset + end + 2] != b"\0\0":
                end += 2
            target = data[offset + unicode_base:offset + end].decode("utf-16-le")
        elif info_flags & 1:
            end = data.index(b"\0", offset + base_offset)
            target = data[offset + base_offset:end].decode("mbcs" if sys.platform == "win32"
                                                           else "gbk")
        offset += size
    strings = {}
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR):
        if flags & flag:
            count = struct.unpack_from("<H", data, offset)[0]
            width = 2 if flags & IS_UNICODE else 1
            raw = data[offset + 2:offset + 2 + count * width]
            strings[flag] = raw.decode("utf-16-le" if width == 2 else "gbk")
            offset += 2 + count * width
    return target, strings.get(HAS_WORKING_DIR, "")


if __name__ == "__main__":
    target, working = read_link(open(sys.argv[1], "rb").read())
    print(target)
    print(working)
