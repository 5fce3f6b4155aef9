#!/usr/bin/env python3
"""How many converting threads pay: file to file, wall and processor time.

    python3 bench/thread_choice.py PROBE --copy IO_COPY [--cpus 4,5,6,7]
                                   [--busy] [--runs N] [--inputs DIR]
                                   [--threads 0,1,2,3] [--others]

PROBE is tests/interrupt/write_steps_probe.cc built in Release (the
program with ZANVER_THREADS, which sets the converting threads whatever
the machine's load; 0: the run's thread alone), IO_COPY bench/io_copy.cc
built (its crlf mode: CRs dropped, LF written as CR LF, one thread). The
inputs are make_inputs.py's 100 MB of the repository's text
(example_big5.txt, example_sjis.txt), converted with -j, -b and -a.

Every command runs pinned to --cpus (taskset), but "one CPU", which gets
the first of them alone. --busy starts a process spinning on each of the
other CPUs of the set for the whole measurement, so the threads share
their processors with it. The commands take turns, one run of each per
round, output to a fresh file on the disk (removed, then sync, before
every run); each figure is the median of --runs rounds. Processor time
is user plus system of the process and all its threads (wait4). --others
adds glibc iconv -c and ICU uconv -c (slow: about a second a run).
Prints one Markdown table per input.
"""

import argparse
import os
import platform
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)


def timed(argv, env, stdout_path, out_path):
    """Runs argv (stdout to stdout_path when given); returns (wall, cpu)."""
    if os.path.exists(out_path):
        os.unlink(out_path)
    subprocess.run(["sync"], check=True)
    import time
    out = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    start = time.perf_counter()
    proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                            stdout=out, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if stdout_path:
        out.close()
    if proc.returncode != 0:
        sys.exit("failed (%d): %s" % (proc.returncode, " ".join(argv)))
    return wall, usage.ru_utime + usage.ru_stime


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("probe")
    ap.add_argument("--copy", required=True)
    ap.add_argument("--cpus", default="4,5,6,7")
    ap.add_argument("--busy", action="store_true")
    ap.add_argument("--runs", type=int, default=11)
    ap.add_argument("--threads", default="0,1,2,3")
    ap.add_argument("--others", action="store_true")
    ap.add_argument("--inputs", default=os.path.join(TOP, "build-bench",
                                                     "inputs"))
    ap.add_argument("--out", default=os.path.join(TOP, "build-bench"))
    args = ap.parse_args()
    cpus = args.cpus.split(",")
    pin = ["taskset", "-c", args.cpus]
    one = ["taskset", "-c", cpus[0]]
    probe = os.path.abspath(args.probe)
    copy = os.path.abspath(args.copy)
    os.makedirs(args.out, exist_ok=True)
    out = os.path.join(args.out, "thread_choice.out")
    spinners = []
    if args.busy:
        for c in cpus[1:]:
            spinners.append(subprocess.Popen(
                ["taskset", "-c", c, "sh", "-c", "while :; do :; done"]))
    print("Machine: %s, %d CPUs, %s %s; load average %s; CPUs %s%s; "
          "medians of %d rounds" % (
              platform.processor() or platform.machine(), os.cpu_count(),
              platform.system(), platform.release(),
              " ".join("%.2f" % x for x in os.getloadavg()), args.cpus,
              ", the others busy" if args.busy else "", args.runs))
    print()
    try:
        for name, mode in (("example_big5", "-j"), ("example_sjis", "-b"),
                           ("example_big5", "-a")):
            src = os.path.join(args.inputs, name + ".txt")
            if not os.path.exists(src):
                sys.exit("no %s (python3 bench/make_inputs.py --out %s)" %
                         (src, args.inputs))
            base = dict(os.environ)
            jobs = []  # (label, argv, env, stdout_path)
            for n in args.threads.split(","):
                env = dict(base, ZANVER_THREADS=n)
                jobs.append(("zanver, %s converting threads" % n,
                             pin + [probe, "-y", mode, src, out], env, None))
            jobs.append(("zanver, one CPU",
                         one + [probe, "-y", mode, src, out],
                         dict(base, ZANVER_THREADS="0"), None))
            jobs.append(("dd bs=64k", pin + ["dd", "bs=64k", "if=" + src,
                                             "of=" + out], base, None))
            jobs.append(("cat", pin + ["cat", src], base, out))
            jobs.append(("CR LF copy", pin + [copy, src, out, "crlf"], base,
                         None))
            if args.others:
                fr, to = (("CP950", "CP932") if mode != "-b" else
                          ("CP932", "CP950"))
                jobs.append(("iconv -c", pin + ["iconv", "-c", "-f", fr, "-t",
                                                to, src], base, out))
                ufr, uto = (("cp950", "ibm-943_P15A-2003") if mode != "-b"
                            else ("ibm-943_P15A-2003", "cp950"))
                jobs.append(("uconv -c", pin + ["uconv", "-c", "-f", ufr,
                                                "-t", uto, src], base, out))
            walls = {j[0]: [] for j in jobs}
            cpu = {j[0]: [] for j in jobs}
            for _ in range(args.runs):
                for label, argv, env, stdout_path in jobs:
                    w, c = timed(argv, env, stdout_path, out)
                    walls[label].append(w)
                    cpu[label].append(c)
            med = {k: (statistics.median(walls[k]), statistics.median(cpu[k]))
                   for k in walls}
            dd = med["dd bs=64k"][0]
            one_cpu = med["zanver, one CPU"][1]
            print("%s %s, 100 MB:" % (name, mode))
            print()
            print("| Program | Time (s) | CPU, user+sys (s) | time / dd | "
                  "CPU / zanver on one CPU |")
            print("|---|---|---|---|---|")
            for label in walls:
                w, c = med[label]
                print("| %s | %.3f | %.3f | %.2f | %.2f |" % (
                    label, w, c, w / dd, c / one_cpu))
            print()
            sys.stdout.flush()
    finally:
        for s in spinners:
            s.kill()
            s.wait()
        if os.path.exists(out):
            os.unlink(out)


if __name__ == "__main__":
    main()
