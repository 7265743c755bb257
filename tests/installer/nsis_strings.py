#!/usr/bin/env python3
"""nsis_strings.py SETUP: prints the text of the NSIS installer SETUP, one
string a line: the script's strings and its language strings, as the pages
show them, from the installer's header (a Unicode build, /SOLID lzma)."""
import lzma
import re
import struct
import sys


def header_block(exe):
    start = exe.find(b"\xef\xbe\xad\xdeNullsoftInst")
    if start < 4:
        sys.exit("no NSIS header in the file")
    header_size = struct.unpack_from("<I", exe, start + 16)[0]
    data = exe[start + 24:]
    props = data[0]
    if props >= 9 * 5 * 5:
        sys.exit("the data does not begin with solid lzma properties")
    lc, rest = props % 9, props // 9
    lp, pb = rest % 5, rest // 5
    dict_size = struct.unpack_from("<I", data, 1)[0]
    filters = [{"id": lzma.FILTER_LZMA1, "lc": lc, "lp": lp, "pb": pb, "dict_size": dict_size}]
    unpacked = lzma.LZMADecompressor(lzma.FORMAT_RAW, filters=filters).decompress(
        data[5:], max_length=header_size + 4)
    return unpacked[4:4 + header_size]


def main():
    with open(sys.argv[1], "rb") as f:
        block = header_block(f.read())
    # UTF-16 strings between NUL characters. A language string, a shell
    # folder or a variable is a code (U+0001 to U+0003) and one character
    # for its number: each prints as "$". U+0004 takes the next one as it is.
    text = block.decode("utf-16-le", errors="replace")
    text = re.sub("\x04(.)", r"\1", re.sub("[\x01-\x03].", "$", text, flags=re.S), flags=re.S)
    for piece in text.split("\x00"):
        if len(piece) >= 2 and piece.isprintable() or "\r\n" in piece:
            print(piece.replace("\r\n", "\\r\\n"))


main()
