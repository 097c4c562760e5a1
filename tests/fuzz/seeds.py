#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the small data files of the tests.

Run from anywhere: python3 tests/fuzz/seeds.py. Each seed is laid out as its target reads it
(see the comment at the top of each *_fuzz.cpp).
"""
import hashlib
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent

# The literal data files of the tests.
LONG = b"A" * 250
FILES = [
    b"1213GRIPPE;\r\n2313ANGINE;rest",
    b"1213A;\r2313B;\r",
    b"1213A;\n2313B;\n",
    b"1213A;\r\n\n2313B;\r\n",
    b"1213A;\r\n2313B;",
    b"1213A;\r\n\x1a2313B;\r\n",
    b"1213A;xy\x1a\r\n2313B;",
    b"1213A;" + LONG + b"\x1a\r\n2313B;",
    b"1213A;" + LONG + b";\r\n",
    b"\r\n\r\r\n1213A;\r\n\r\n",
    b"1213;\r\n",
    b"1213A;\r\nNOSEMICOLON\r\n",
    b"1213A;\r\n1213B",
    b"1213A;\r\n3211A;\r\n2021B;\r\n4150A;\r\n",
    b"1213A;\r\n0213ZERO;\r\n1213B;\r\n",
    b"1213A;\r\n1213B;\r\n12;\r\n1213C;\r\n",
    b"1213GRIPPE;\r\n1213GRIPPE AVIAIRE;\r\n1213ANGINE;\r\n1213GRI;\r\n",
    b"1213GRIPPE;\r\n\xa7" + b"2313ANGINE;\r\n",
    b"1213GRIPPE AVIAIRE;\r\n4252ARTHROSE;\r\n",
    b"1213" + b"A" * 95 + b";\r\n",
]


def write(target, seeds):
    folder = HERE / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    for seed in seeds:
        (folder / hashlib.sha1(seed).hexdigest()).write_bytes(seed)


def loader_seeds():
    for i, file in enumerate(FILES):
        yield bytes([i & 1, 0, 0, 0, 0, 0]) + file
        yield bytes([(i & 1) | 4, 0, 0, 0, 0, 0]) + file  # the portable path
        yield bytes([0, 1, 3, 7, 200, 0]) + file
    # A read that fails at the second block, and a file repeated past the store.
    yield bytes([2, 5, 5, 5, 5, 1]) + FILES[0]
    yield bytes([31 << 3, 0, 0, 0, 0, 0]) + b"1213" + b"N" * 30 + b";\r\n"
    yield bytes([31 << 3, 0, 0, 0, 0, 2]) + b"1213" + b"A" * 95 + b";\r\n"
    yield bytes([31 << 3 | 4, 0, 0, 0, 0, 2]) + b"1213" + b"A" * 95 + b";\r\n"
    # Found by the fuzzer: repeated, a line of the AVX2 path ends with a 64 KiB block.
    yield (bytes([0xF9, 0, 0, 0x4E, 0x7A, 0x6D]) + b"\x00" * 123 + b";\r\n1213" + b"\xbd" * 21 +
           b"\x00\x00A\x001C;\r\n")


def scan_seed(image, commands, row=1, column=1, number=1, at_end=False, filler=0,
              flags=8, body=0, link=3, system=0, name=b""):
    return (bytes([(1 if at_end else 0) | filler << 1]) + struct.pack("<H", row + 1) +
            bytes([column]) + struct.pack("<H", number + 4) +
            bytes([flags, body + 1, link + 1, system + 1, len(name)]) + name +
            struct.pack("<H", len(image)) + image + commands)


def stream(file):
    """The stream the loader makes of a file of whole records."""
    return b"".join(line[: line.index(b";") + 1] for line in file.split(b"\r\n") if b";" in line)


def scan_seeds():
    start, more, count_lines, count_diseases = b"\x00", b"\x01", b"\x03", b"\x04"
    for file in FILES[13:]:
        image = stream(file)
        yield scan_seed(image, start + more * 4)
        yield scan_seed(image, count_lines + count_diseases)
    grippe = stream(FILES[0])
    yield scan_seed(grippe, start + more * 3, body=2)
    yield scan_seed(grippe, start, flags=16, name=b"IPP")
    yield scan_seed(grippe, start, flags=16)
    yield scan_seed(grippe, start + b"\x05\x00\x06\x03GRI" + start)
    yield scan_seed(grippe, start + more, at_end=True, row=6500, column=89)
    yield scan_seed(b"1213" + b"N" * 300, start, filler=2)
    yield scan_seed(b"", start + more, filler=1)


def criteria_seeds():
    yield b"\x05\x06"
    yield b"\x05\x00\x07\x00" + b"0" + b"\x07" + b"3"
    yield b"\x05\x01\x07" + b"3" + b"\x07" + b"2"
    yield b"\x05\x03\x00\x0c" + b"GRIPPE"
    yield b"\x05\x04" + bytes([255]) + b"N" * 249
    yield b"\x02\x07" + b"9" + b"\x07" + b"01"


write("loader", list(loader_seeds()))
write("scan", list(scan_seeds()))
write("criteria", list(criteria_seeds()))
