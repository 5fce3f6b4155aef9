#!/usr/bin/env python3
"""Checks that two zanver binaries write the same bytes.

    python3 bench/same_output.py [--utf8] REFERENCE CANDIDATE [INPUT...]

For a change to the converters that must not change their output: build
the reference first (say at the commit before the change), then compare.
Each input (by default the 100 MB benchmark inputs, seeded and real
text, when made) and a set of seeded random files is converted by both
binaries with -j and -b, each without and with -u and -s, to a named file,
to a pipe and to standard output sent to a file; the outputs must be equal
byte for byte, and so must the exit codes.

The random files cover every byte value, CR, LF, lead bytes before LF,
CR and 0x1A, lead bytes at the ends of the 64 KiB input buffers (also
where dropped CRs move them), the user-defined rows and a 0x1A late in the
file; two of them (4 MB) are large enough to be converted on several
threads. Files whose output is exactly a multiple of the output buffers'
sizes (1 KiB, 64 KiB, 256 KiB, 512 KiB, 4 MiB), and one byte either side,
check the last write; and each random file is also converted in -a, -aj
and -ab read from a pipe (standard input), where the bytes before the
first one that the converters read differently go out at once.

With --utf8 the UTF-8 directions are compared instead: -w -j and -w -b
on the same inputs, and -wj and -wb on the UTF-8 benchmark inputs and on
seeded random UTF-8 (every code point of the BMP, runs of ASCII, CJK and
LFs, and ill-formed sequences: cut, overlong, surrogates, beyond
U+10FFFF, stray continuation bytes, C0, C1 and F5..FF, at every place of
the 64-byte blocks and of the 64 KiB input buffers), each without and
with -u and -s.
"""

import os
import random
import subprocess
import sys
import tempfile

OPTION_SETS = [[], ["-u"], ["-s"], ["-u", "-s"]]
BLOCK = 64 * 1024


def saver(folder, paths):
    """A function that writes a file in folder and adds its path to paths."""
    def save(name, data):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        paths.append(path)
    return save


def random_inputs(folder):
    """Writes the seeded random files; returns their paths."""
    rng = random.Random(20260601)
    paths = []
    save = saver(folder, paths)

    # Uniform bytes without 0x1A (which would end the input early).
    save("uniform.bin",
         bytes(rng.choice([b for b in range(256) if b != 0x1A])
               for _ in range(300_000)))
    # Every byte value in every pair once, then a 0x1A and more bytes.
    pairs = bytearray()
    for a in range(256):
        for b in range(256):
            if 0x1A not in (a, b):
                pairs += bytes((a, b))
    save("all_pairs.bin", bytes(pairs) + b"\x1a" + bytes(range(256)))
    # Text-like: mostly lead/trail pairs of both codes, ASCII, CR, LF,
    # CR LF, odd lead bytes, rows 0xEB/0xEC and 0xA1..0xFE leads.
    pieces = [b"\r\n", b"\n", b"\r", b"ab", b" ", b"\xa4\n", b"\xeb\n",
              b"\x81\r\n", b"\xa4\r", b"\x7f", b"\xff", b"\x80", b"\xa0"]
    text = bytearray()
    while len(text) < 400_000:
        r = rng.random()
        if r < 0.6:
            text += bytes((rng.randint(0x81, 0xFE), rng.randint(0x40, 0xFE)))
        elif r < 0.7:
            text += bytes((rng.choice((0xEB, 0xEC)), rng.randint(0x30, 0xFF)))
        elif r < 0.85:
            text += bytes((rng.randint(0x20, 0x7E),))
        else:
            text += rng.choice(pieces)
    text = bytes(text).replace(b"\x1a", b"")
    save("text_like.bin", text + b"\x1a" + text[:5000])
    # Large enough to be converted on several threads, cut at its LFs:
    # the same text ten times over with a 0x1A near its end, and once
    # more without it.
    save("text_like_large.bin", text * 10 + b"\x1a" + text[:5000])
    save("text_like_large_no_end.bin", text * 10)
    # A lead byte as the last byte of a 64 KiB block, and as the last byte
    # left once the CRs before it are dropped, in both codes.
    for lead in (0xA4, 0x81, 0xEB, 0xEC):
        for crs in (0, 1, 7):
            body = bytearray(b"x" * (BLOCK - 1 - crs))
            for i in range(crs):
                body[rng.randrange(len(body))] = 0x0D
            data = bytes(body) + bytes((lead,)) + b"\x40\xa1\n\xa4"
            save(f"edge_{lead:02x}_{crs}.bin", (data * 3) + bytes((lead,)))
    # Output sizes at and around the buffers' sizes: lines of 63 bytes and
    # an LF (64 bytes out with the CR), then the rest without an LF.
    for size in (1024, 64 * 1024, 256 * 1024, 512 * 1024, 4 * 1024 * 1024):
        for delta in (-1, 0, 1):
            n = size + delta
            lines = n // 64
            data = (b"x" * 62 + b"\xa4\n") * lines + b"y" * (n - 64 * lines)
            save(f"group_{size}_{delta}.bin", data)
    return paths


def random_utf8_inputs(folder):
    """Writes the seeded random UTF-8 files; returns their paths."""
    rng = random.Random(20260602)
    paths = []
    save = saver(folder, paths)

    bmp = "".join(chr(c) for c in range(0x20, 0x10000)
                  if not 0xD800 <= c <= 0xDFFF and c != 0x1A)
    save("utf8_bmp.txt", bmp.encode() + b"\n" + bmp.encode())
    broken = [b"\xe4\xb8", b"\xe4", b"\xc0\xaf", b"\xe0\x80\xaf",
              b"\xf0\x80\x80\xaf", b"\xed\xa0\x80", b"\xed\xbf\xbf",
              b"\xf4\x90\x80\x80", b"\xf5\x80", b"\xff", b"\x80",
              b"\xbf\x80", b"\xc1\xbf", b"\xf0\x9f\x98", b"\xc2"]
    good = ["\u4e00\u4e8c", "ab ", "\n", "\uff76\uff9e", "\uff8a\uff9f",
            "\u3042", "\u00e9", "\U0001F600", "\ufeff", "\u2500",
            "\uff61", "x\r\n"]
    text = bytearray()
    while len(text) < 600_000:
        r = rng.random()
        if r < 0.1:
            text += rng.choice(broken)
        elif r < 0.5:
            text += chr(rng.choice((rng.randint(0x4E00, 0x9FFF),
                                    rng.randint(0x3000, 0x30FF),
                                    rng.randint(0x80, 0x7FF)))).encode()
        else:
            text += rng.choice(good).encode()
    save("utf8_mixed.txt", b"\xef\xbb\xbf" + bytes(text))
    # One ill-formed sequence at every place of two blocks of ASCII and
    # of CJK.
    for piece in broken:
        for base in (b"a" * 200, "\u4e00".encode() * 70):
            data = bytearray()
            for at in range(130):
                data += base[:at] + piece + base[at:] + b"\n"
            save(f"utf8_place_{piece.hex()}_{len(base)}.txt", bytes(data))
    # A sequence cut by the end of a 64 KiB input buffer.
    for piece in ("\u4e00", "\U0001F600", "\uff76\uff9e"):
        enc = piece.encode()
        for cut in range(len(enc) + 1):
            save(f"utf8_edge_{enc.hex()}_{cut}.txt",
                 b"x" * (BLOCK - cut) + enc * 3 + b"\n")
    return paths


def run_from_pipe(binary, options, source):
    """Converts source read from standard input (a pipe) to a pipe."""
    with open(source, "rb") as f:
        data = f.read()
    done = subprocess.run([binary, *options, "-y", "/dev/stdin"], input=data,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return done.returncode, done.stdout


def run(binary, options, source, folder, where):
    """Converts source to where ("file", "pipe" or "stdout", standard
    output sent to a file); returns (exit code, output bytes)."""
    if where == "pipe":
        done = subprocess.run([binary, *options, "-y", source],
                              stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL,
                              stdin=subprocess.DEVNULL)
        return done.returncode, done.stdout
    out = os.path.join(folder, "out.bin")
    if os.path.exists(out):
        os.remove(out)
    if where == "stdout":
        with open(out, "wb") as sink:
            done = subprocess.run([binary, *options, "-y", source],
                                  stdout=sink, stderr=subprocess.DEVNULL,
                                  stdin=subprocess.DEVNULL)
    else:
        done = subprocess.run([binary, *options, "-y", source, out],
                              stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL,
                              stdin=subprocess.DEVNULL)
    with open(out, "rb") as f:
        data = f.read()
    os.remove(out)
    return done.returncode, data


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    args = sys.argv[1:]
    utf8 = "--utf8" in args
    args = [a for a in args if a != "--utf8"]
    if len(args) < 2:
        sys.exit(__doc__)
    reference, candidate = args[0], args[1]
    inputs = args[2:]
    if not inputs:
        here = os.path.join(os.path.dirname(__file__), "..", "build-bench",
                            "inputs")
        names = ("big5.txt", "sjis.txt", "tutor_big5.txt", "tutor_sjis.txt",
                 "example_big5.txt", "example_sjis.txt")
        if utf8:
            names += ("utf8_big5.txt", "utf8_sjis.txt",
                      "utf8_tutor_big5.txt", "utf8_tutor_sjis.txt")
        inputs = [os.path.join(here, n) for n in names
                  if os.path.exists(os.path.join(here, n))]
    failures = 0
    checks = 0
    with tempfile.TemporaryDirectory() as folder:
        sources = inputs + random_inputs(folder)
        if utf8:
            sources += random_utf8_inputs(folder)
        modes = ([["-w", "-j"], ["-w", "-b"], ["-wj"], ["-wb"]] if utf8
                 else [["-j"], ["-b"]])
        for source in sources:
            big = os.path.getsize(source) > 10_000_000
            for mode in modes:
                for options in OPTION_SETS:
                    for where in ("file", "pipe", "stdout"):
                        argv = [*mode, *options]
                        want = run(reference, argv, source, folder, where)
                        got = run(candidate, argv, source, folder, where)
                        checks += 1
                        if want != got:
                            failures += 1
                            print(f"DIFFERENT: {' '.join(argv)} {where} "
                                  f"{source}", file=sys.stderr)
                        if big:
                            break  # one way of writing is enough for 100 MB
            if big or utf8:
                continue
            for mode in ("-a", "-aj", "-ab"):
                want = run_from_pipe(reference, [mode], source)
                got = run_from_pipe(candidate, [mode], source)
                checks += 1
                if want != got:
                    failures += 1
                    print(f"DIFFERENT: {mode} from a pipe {source}",
                          file=sys.stderr)
    print(f"{checks} comparisons, {failures} different")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
