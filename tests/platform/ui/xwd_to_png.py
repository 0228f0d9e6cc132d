#!/usr/bin/env python3
"""Turns a 24/32-bit TrueColor XWD screenshot into a PNG (standard library only).

usage: xwd_to_png.py IN.xwd OUT.png
"""
import struct
import sys
import zlib


def main(src, dst):
    data = open(src, "rb").read()
    h = struct.unpack(">25I", data[:100])
    header_size, bpp, bpl = h[0], h[11], h[12]
    width, height, byte_order, ncolors = h[4], h[5], h[7], h[19]
    masks = h[14:17]
    if bpp not in (24, 32):
        sys.exit("only 24/32-bit pictures")
    off = header_size + ncolors * 12
    shifts = [(m & -m).bit_length() - 1 for m in masks]
    step = bpp // 8
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        line = data[off + y * bpl: off + y * bpl + width * step]
        for x in range(width):
            px = line[x * step:(x + 1) * step]
            v = int.from_bytes(px, "little" if byte_order == 0 else "big")
            rows.extend(((v & masks[i]) >> shifts[i]) & 0xFF for i in range(3))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    open(dst, "wb").write(png)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
