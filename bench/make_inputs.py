#!/usr/bin/env python3
"""Makes the benchmark inputs: BIG5 and Shift-JIS text, seeded.

    python3 bench/make_inputs.py --out DIR [--mb 100] [--seed 1]

writes into DIR:
  big5.txt        about --mb MB of BIG5 text: common hanzi (frequent ones
                  more often), full-width punctuation, ASCII words and
                  numbers, CR LF line ends
  sjis.txt        the same size of Shift-JIS text: kanji, hiragana,
                  katakana, punctuation, ASCII, CR LF line ends
  big5_1m.txt     the first MiB of big5.txt, cut at a line end
  sjis_1m.txt     the same for sjis.txt
  big5_1k.txt     1 KiB of BIG5 text
  sjis_1k.txt     1 KiB of Shift-JIS text

and real text, LF line ends and short lines, each file repeated whole to
about --mb MB (and its first MiB, cut at a line end, as *_1m.txt):
  tutor_big5.txt  the BIG5 tutorial of Debian's vim-runtime package
                  (/usr/share/vim/vim*/tutor/tutor.zh.big5)
  tutor_sjis.txt  its Shift-JIS one (tutor.ja.sjis)
  example_big5.txt, example_sjis.txt
                  examples/sample-big5.txt and sample-sjis.txt of this
                  repository (CR LF line ends)

Without vim-runtime the tutor files are left out, with a message saying
how to install it. The same seed and size give the same bytes. A stamp
file keeps the files of an earlier run with the same settings, so they
are made only once.
"""

import argparse
import glob
import os
import random
import sys

ASCII_WORDS = ("the and of to in file page data 2024 ok no 12 3.5 A B C "
               "ISBN NT$ 100 Taipei Tokyo PC-98 DOS (1) (2) a-b").split()


def cells(codec, leads, trails):
    """Every double-byte character the codec defines in the ranges."""
    out = []
    for lead in leads:
        for trail in trails:
            b = bytes((lead, trail))
            try:
                b.decode(codec)
            except UnicodeDecodeError:
                continue
            out.append(b)
    return out


def zipf_cumulative(n):
    """Cumulative weights that make earlier (more common) codes likelier."""
    total, out = 0.0, []
    for i in range(n):
        total += 1.0 / (i + 1) ** 0.8
        out.append(total)
    return out


def big5_pieces():
    trails = list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF))
    # Frequent hanzi: 0xA440-0xC67E, in code order roughly by frequency.
    hanzi = cells("cp950", range(0xA4, 0xC7), trails)
    hanzi = [h for h in hanzi if h < b"\xc6\x7f"]
    punct = [bytes.fromhex(x) for x in
             "a141 a143 a144 a145 a146 a147 a148 a149 a15d a15e a175 a176"
             .split()]
    return hanzi, punct


def sjis_pieces():
    trails = list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))
    kanji = cells("cp932", range(0x88, 0x99), trails)  # JIS level 1
    kanji = [k for k in kanji if k >= b"\x88\x9f"]
    hira = cells("cp932", [0x82], range(0x9F, 0xF2))
    kata = cells("cp932", [0x83], range(0x40, 0x97))
    punct = [bytes.fromhex(x) for x in
             "8141 8142 8143 8144 8145 8148 8149 8175 8176 8169 816a".split()]
    return kanji, hira, kata, punct


def make_lines(rng, kind, count):
    """count distinct lines of text, each ending in CR LF."""
    if kind == "big5":
        hanzi, punct = big5_pieces()
        hw = zipf_cumulative(len(hanzi))
    else:
        kanji, hira, kata, punct = sjis_pieces()
        kw = zipf_cumulative(len(kanji))
    lines = []
    for _ in range(count):
        parts = []
        length = rng.randint(20, 70)
        width = 0
        while width < length:
            r = rng.random()
            if r < 0.08:
                parts.append(rng.choice(ASCII_WORDS).encode("ascii") + b" ")
                width += 4
            elif r < 0.16:
                parts.append(rng.choice(punct))
                width += 1
            elif kind == "big5":
                n = rng.randint(1, 6)
                parts.extend(rng.choices(hanzi, cum_weights=hw, k=n))
                width += n
            elif r < 0.50:
                n = rng.randint(1, 5)
                parts.extend(rng.choices(hira, k=n))
                width += n
            elif r < 0.62:
                n = rng.randint(2, 6)
                parts.extend(rng.choices(kata, k=n))
                width += n
            else:
                n = rng.randint(1, 4)
                parts.extend(rng.choices(kanji, cum_weights=kw, k=n))
                width += n
        lines.append(b"".join(parts) + b"\r\n")
    return lines


def write_text(path, rng, lines, size):
    """Lines drawn at random until the file holds about size bytes."""
    with open(path, "wb") as f:
        written = 0
        while written < size:
            chunk = b"".join(rng.choices(lines, k=4096))
            f.write(chunk)
            written += len(chunk)


def cut_prefix(src, dst, size):
    with open(src, "rb") as f:
        data = f.read(size + 200)
    end = data.rfind(b"\n", 0, size) + 1
    with open(dst, "wb") as f:
        f.write(data[:end])


TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TUTOR_HINT = ("vim-runtime is not installed: the real-text inputs (its BIG5 "
              "and Shift-JIS tutor files) are left out; install it with "
              "apt-get install vim-runtime")


def real_sources():
    """(name, source path or None) of the real-text inputs."""
    def tutor(name):
        found = sorted(glob.glob("/usr/share/vim/vim*/tutor/" + name))
        return found[-1] if found else None
    return [("tutor_big5", tutor("tutor.zh.big5")),
            ("tutor_sjis", tutor("tutor.ja.sjis")),
            ("example_big5", os.path.join(TOP, "examples", "sample-big5.txt")),
            ("example_sjis", os.path.join(TOP, "examples", "sample-sjis.txt"))]


def repeat_file(src, dst, size):
    """src repeated whole until dst holds at least size bytes."""
    with open(src, "rb") as f:
        data = f.read()
    chunk = data * max(1, (1 << 20) // len(data))
    with open(dst, "wb") as f:
        written = 0
        while written < size:
            f.write(chunk)
            written += len(chunk)


def make_real(out, mb):
    sources = real_sources()
    if any(src is None for _, src in sources):
        print(TUTOR_HINT, file=sys.stderr)
    for name, src in sources:
        if src is None:
            continue
        big = os.path.join(out, name + ".txt")
        repeat_file(src, big, mb * 1000 * 1000)
        cut_prefix(big, os.path.join(out, name + "_1m.txt"), 1 << 20)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--mb", type=int, default=100)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    stamp = os.path.join(args.out, "inputs.stamp")
    want = "seed=%d mb=%d v2 %s\n" % (args.seed, args.mb, real_sources())
    if os.path.exists(stamp) and open(stamp).read() == want:
        return 0
    make_real(args.out, args.mb)
    for kind in ("big5", "sjis"):
        rng = random.Random("%s-%d" % (kind, args.seed))
        lines = make_lines(rng, kind, 20000)
        big = os.path.join(args.out, kind + ".txt")
        write_text(big, rng, lines, args.mb * 1000 * 1000)
        cut_prefix(big, os.path.join(args.out, kind + "_1m.txt"), 1 << 20)
        cut_prefix(big, os.path.join(args.out, kind + "_1k.txt"), 1024)
    with open(stamp, "w") as f:
        f.write(want)
    return 0


if __name__ == "__main__":
    sys.exit(main())
