#!/usr/bin/env python3
"""Pipes and the byte-for-byte copy against the plain copies of the same
bytes.

    python3 bench/pipe_floor.py ZANVER [--reference ZANVER] [--runs N]
                                [--cpus LIST [--busy]] [--inputs DIR]

ZANVER is the build to measure (say build-bench/zanver), --reference an
older one timed in the same rounds. The inputs are run_bench.py's
(build-bench/inputs: 100 MB of real text, tutor_big5.txt and
tutor_sjis.txt); a UTF-16 file of the same text is made from
tutor_big5.txt for the byte-for-byte copy. Prints one Markdown table:

  zanver -j f | cat > g, cat f | zanver -j /dev/stdin g (-b for the
  Shift-JIS text), over cat f | cat > g, the same bytes through two cats;
  on the UTF-16 file (copied byte for byte) also zanver f g over cp f g.

Each figure is the median of --runs rounds (11), the commands taking
turns, so that each ratio is of times taken at about the same moment; the
outputs go to fresh files after a sync (pipeline_goals.py's rounds).
--cpus runs every command on those CPUs (taskset -c LIST, say 2,3,4,5),
and --busy keeps all of them but the first two busy (a process spinning on
each) while it measures. The machine and its load before and after are
printed.
"""

import argparse
import os
import platform
import subprocess
import sys
import tempfile

from pipeline_goals import TOP, median_rounds


def utf16_copy(src, dest):
    """dest: the BIG5 text of src as UTF-16 with a byte-order mark, which
    zanver copies byte for byte."""
    with open(src, "rb") as f:
        text = f.read().decode("cp950", errors="replace")
    with open(dest, "wb") as g:
        g.write(text.encode("utf-16"))


def commands(name, z, mode, path, out):
    """label -> shell command, and the label of the copy each is set
    against: label -> floor label."""
    cat = "cat f \\| cat > g"
    got = {
        "zanver %s f \\| cat > g" % mode: "%s %s %s | cat > %s" % (
            z, mode, path, out),
        "cat f \\| zanver %s /dev/stdin g" % mode:
            "cat %s | %s -y %s /dev/stdin %s" % (path, z, mode, out),
    }
    floors = dict.fromkeys(got, cat)
    if name == "utf16":
        got["zanver %s f g" % mode] = "%s -y %s %s %s" % (z, mode, path, out)
        floors["zanver %s f g" % mode] = "cp f g"
    return got, floors


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("zanver")
    ap.add_argument("--reference")
    ap.add_argument("--runs", type=int, default=11)
    ap.add_argument("--cpus")
    ap.add_argument("--busy", action="store_true")
    ap.add_argument("--inputs", default=os.path.join(TOP, "build-bench",
                                                     "inputs"))
    args = ap.parse_args()
    builds = [("this build", os.path.abspath(args.zanver))]
    if args.reference:
        builds.append(("reference", os.path.abspath(args.reference)))
    big5 = os.path.join(args.inputs, "tutor_big5.txt")
    sjis = os.path.join(args.inputs, "tutor_sjis.txt")
    if not (os.path.exists(big5) and os.path.exists(sjis)):
        sys.exit("no tutor inputs in %s (python3 bench/run_bench.py makes "
                 "them)" % args.inputs)
    if args.busy and not args.cpus:
        sys.exit("--busy needs --cpus")
    pin = "taskset -c %s " % args.cpus if args.cpus else ""
    spinners = []
    if args.busy:
        for cpu in args.cpus.split(",")[2:]:
            spinners.append(subprocess.Popen(
                ["taskset", "-c", cpu, "sh", "-c", "while :; do :; done"]))
    try:
        print("Machine: %s, %d CPUs, %s %s; load average %s%s%s; medians "
              "of %d rounds" % (
                  platform.processor() or platform.machine(), os.cpu_count(),
                  platform.system(), platform.release(),
                  " ".join("%.2f" % x for x in os.getloadavg()),
                  "; CPUs %s" % args.cpus if args.cpus else "",
                  ", all but two of them busy" if args.busy else "",
                  args.runs))
        print()
        folder = os.path.join(TOP, "build-bench")
        with tempfile.TemporaryDirectory(
                dir=folder if os.path.isdir(folder) else None) as d:
            out = os.path.join(d, "out.txt")
            utf16 = os.path.join(d, "utf16.txt")
            utf16_copy(big5, utf16)
            print("| Input | Command | Build | Time (s) | / copy |")
            print("|---|---|---|---|---|")
            for name, mode, path in (("tutor_big5", "-j", big5),
                                     ("tutor_sjis", "-b", sjis),
                                     ("utf16", "-a", utf16)):
                rounds = {"cat f \\| cat > g": "cat %s | cat > %s" % (path,
                                                                     out)}
                if name == "utf16":
                    rounds["cp f g"] = "cp %s %s" % (path, out)
                rows = []
                for build, z in builds:
                    got, floors = commands(name, z, mode, path, out)
                    for label, command in got.items():
                        rounds[(build, label)] = command
                        rows.append((build, label, floors[label]))
                times = median_rounds(
                    {k: "%s%s" % (pin, c.replace("| ", "| " + pin))
                     for k, c in rounds.items()}, args.runs, out)
                for floor in ("cat f \\| cat > g", "cp f g"):
                    if floor in times:
                        print("| %s | %s | | %.3f | 1.00 |" % (
                            name, floor, times[floor][0]))
                for build, label, floor in rows:
                    wall = times[(build, label)][0]
                    print("| %s | %s | %s | %.3f | %.2f |" % (
                        name, label, build, wall, wall / times[floor][0]))
    finally:
        for p in spinners:
            p.kill()
            p.wait()
    print()
    print("Load average after: %s" % " ".join("%.2f" % x
                                             for x in os.getloadavg()))


if __name__ == "__main__":
    main()
