"""Renders a shape given as a colour-per-point function into an RGBA PNG, with only the standard
library: shared by the generators of the bundled icons."""
import struct
import zlib


def render(size, samples, sample):
    """Pixels of a size by size picture; `sample(x, y)` gives the colour at (x, y) in unit
    coordinates, or None where the picture is transparent. Each pixel averages samples by samples
    points, for smooth edges."""
    rows = []
    step = 1.0 / (size * samples)
    for py in range(size):
        row = bytearray([0])  # filter type none
        for px in range(size):
            r = g = b = covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    colour = sample((px * samples + sx + 0.5) * step, (py * samples + sy + 0.5) * step)
                    if colour:
                        covered += 1
                        r, g, b = r + colour[0], g + colour[1], b + colour[2]
            if covered:
                row += bytes((r // covered, g // covered, b // covered, round(255 * covered / samples**2)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels, size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")
