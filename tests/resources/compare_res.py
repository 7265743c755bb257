#!/usr/bin/env python3
"""compare_res.py A.res B.res: the two compiled resource files hold the same
resources (type, name, language and content), whatever their order. Dialog
templates are compared field by field with control class names taken
regardless of case, as the window manager takes them: windres writes them in
capitals, Microsoft-style compilers as the script spells them."""

import struct
import sys


def name_or_id(data, at):
    if struct.unpack_from("<H", data, at)[0] == 0xFFFF:
        return struct.unpack_from("<H", data, at + 2)[0], at + 4
    end = at
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[at:end].decode("utf-16-le"), end + 2


RT_DIALOG = 5
DS_SETFONT = 0x40


def dialog(body):
    style, _, count, x, y, cx, cy = struct.unpack_from("<IIHhhhh", body, 0)
    menu, at = name_or_id(body, 18)
    kind, at = name_or_id(body, at)
    title, at = name_or_id(body, at)
    fields = [style, count, x, y, cx, cy, menu, kind, title]
    if style & DS_SETFONT:
        fields.append(struct.unpack_from("<H", body, at)[0])
        font, at = name_or_id(body, at + 2)
        fields.append(font)
    for _ in range(count):
        at = (at + 3) & ~3
        item = list(struct.unpack_from("<IIhhhhH", body, at))
        kind, at = name_or_id(body, at + 18)
        text, at = name_or_id(body, at)
        extra = struct.unpack_from("<H", body, at)[0]
        at += 2 + extra
        fields.append(item + [kind.upper() if isinstance(kind, str) else kind, text, extra])
    return fields


def resources(path):
    data = open(path, "rb").read()
    found, at = {}, 0
    while at < len(data):
        size, header = struct.unpack_from("<II", data, at)
        kind, rest = name_or_id(data, at + 8)
        name, rest = name_or_id(data, rest)
        rest = (rest + 3) & ~3
        language = struct.unpack_from("<H", data, rest + 6)[0]
        body = data[at + header : at + header + size]
        if size or kind != 0:  # the empty entry that opens a .res file
            found[(kind, name, language)] = dialog(body) if kind == RT_DIALOG else body
        at = (at + header + size + 3) & ~3
    return found


def main():
    a, b = resources(sys.argv[1]), resources(sys.argv[2])
    if a.keys() != b.keys():
        print(f"expected the same resources, got {sorted(map(str, a))} and {sorted(map(str, b))}")
        return 1
    differing = [key for key in a if a[key] != b[key]]
    for key in differing:
        print(f"resource {key} differs: expected {a[key]}, got {b[key]}")
    print(f"{len(a)} resources compared")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
