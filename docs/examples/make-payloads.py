#!/usr/bin/env python3
"""Makes the payload files of the example document: a stand-in picture (a PNG of exactly
81,221 bytes, padded with a private ancillary chunk) and the 2 x 2 border picture (a 70-byte
24-bit BMP). Run it from this folder; the outputs are committed."""
import struct
import zlib

PNG_SIZE = 81221


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def picture(width=320, height=240):
    rows = []
    for y in range(height):
        row = bytearray([0])  # filter: none
        for x in range(width):
            # a dusk sky over a lake: warm at the horizon, blue above, dark water below
            t = y / (height - 1)
            if t < 0.6:
                k = t / 0.6
                r, g, b = int(40 + 200 * k), int(60 + 110 * k), int(140 - 40 * k)
            else:
                k = (t - 0.6) / 0.4
                r, g, b = int(120 - 100 * k), int(90 - 70 * k), int(110 - 60 * k)
                r += int(30 * ((x * 7 + y * 13) % 17) / 17)
            row += bytes((r, g, b))
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)
    head = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    tail = chunk(b"IDAT", raw) + chunk(b"IEND", b"")
    pad = PNG_SIZE - len(head) - len(tail) - 12
    assert pad >= 0, "picture too large for the stand-in size"
    return head + chunk(b"lmPd", b"\0" * pad) + tail


def border_bmp():
    pixels = b"".join(bytes((0x20, 0x20, 0x20)) * 2 + b"\0\0" for _ in range(2))  # rows padded to 4
    header = b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


if __name__ == "__main__":
    png = picture()
    assert len(png) == PNG_SIZE
    open("picture.png", "wb").write(png)
    bmp = border_bmp()
    assert len(bmp) == 70
    open("border.bmp", "wb").write(bmp)
