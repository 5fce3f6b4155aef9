#!/usr/bin/env python3
"""The output pipeline's figures that bench/run_bench.py does not give.

    python3 bench/pipeline_goals.py ZANVER [--reference ZANVER] [--runs N]
                                    [--inputs DIR]

ZANVER is the build to measure (say build-bench/zanver), --reference an
older build to compare with on one CPU. The inputs are run_bench.py's
(build-bench/inputs: 100 MB of real text, tutor_big5.txt and
tutor_sjis.txt). Prints Markdown tables:

  pipes        zanver -j f | cat > g and cat f | zanver -j /dev/stdin g
               against the same bytes through cat f | cat > g
  threads      wall and processor time (user and system, all threads) of
               the run on every CPU and on one CPU (taskset): the same
               for a build that converts on its own thread, not for one
               with converting threads (a --reference)
  shared CPUs  15 runs at once on 2 CPUs (taskset -c 0,1) against the same
               15 one after the other on 1 CPU, with --reference too
  memory       peak resident memory on 1 KiB, 1 MiB and 100 MB, from a
               file and from a pipe, on one CPU and as the machine chooses

Each figure is the median of --runs runs (5), the commands taking turns;
outputs go to fresh files, the page cache written back (sync) before each
run. The machine and its load are printed first.
"""

import argparse
import os
import platform
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)


def shell_time(command, out_path):
    """Runs command under sh after removing out_path and a sync; returns
    (wall seconds, processor seconds of all its children)."""
    if os.path.exists(out_path):
        os.unlink(out_path)
    subprocess.run(["sync"], check=True)
    before = os.times()
    start = time.perf_counter()
    subprocess.run(["sh", "-c", command], check=True)
    wall = time.perf_counter() - start
    after = os.times()
    cpu = (after.children_user - before.children_user +
           after.children_system - before.children_system)
    return wall, cpu


def peak_kib(argv):
    done = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv,
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, check=True)
    return int(done.stderr.decode().strip().splitlines()[-1])


def median_rounds(commands, runs, out_path):
    """commands: name -> shell command. Returns name -> (wall, cpu)
    medians, the commands taking turns in each round."""
    walls = {name: [] for name in commands}
    cpus = {name: [] for name in commands}
    for _ in range(runs):
        for name, command in commands.items():
            wall, cpu = shell_time(command, out_path)
            walls[name].append(wall)
            cpus[name].append(cpu)
    return {name: (statistics.median(walls[name]),
                   statistics.median(cpus[name])) for name in commands}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("zanver")
    ap.add_argument("--reference")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--inputs", default=os.path.join(TOP, "build-bench",
                                                     "inputs"))
    args = ap.parse_args()
    z = os.path.abspath(args.zanver)
    inputs = [(name, os.path.join(args.inputs, name + ".txt"), mode)
              for name, mode in (("tutor_big5", "-j"), ("tutor_sjis", "-b"))]
    inputs = [i for i in inputs if os.path.exists(i[1])]
    if not inputs:
        sys.exit("no inputs in %s (python3 bench/run_bench.py makes them)"
                 % args.inputs)
    print("Machine: %s, %d CPUs, %s %s; load average %s" % (
        platform.processor() or platform.machine(), os.cpu_count(),
        platform.system(), platform.release(),
        " ".join("%.2f" % x for x in os.getloadavg())))
    print()
    with tempfile.TemporaryDirectory(dir=os.path.join(TOP, "build-bench")
                                     if os.path.isdir(os.path.join(
                                         TOP, "build-bench")) else None) as d:
        out = os.path.join(d, "out.txt")
        print("| Input | Command | Time (s) | CPU (s) | / cat |")
        print("|---|---|---|---|---|")
        for name, path, mode in inputs:
            commands = {
                "zanver %s f \\| cat > g" % mode:
                    "%s %s %s | cat > %s" % (z, mode, path, out),
                "cat f \\| zanver %s /dev/stdin g" % mode:
                    "cat %s | %s -y %s /dev/stdin %s" % (path, z, mode, out),
                "cat f \\| cat > g": "cat %s | cat > %s" % (path, out),
            }
            got = median_rounds(commands, args.runs, out)
            floor = got["cat f \\| cat > g"][0]
            for command, (wall, cpu) in got.items():
                print("| %s | %s | %.3f | %.3f | %.2f |" % (
                    name, command, wall, cpu, wall / floor))
        print()
        print("| Input | Run | Time (s) | CPU (s) | CPU / one CPU's |")
        print("|---|---|---|---|---|")
        for name, path, mode in inputs:
            commands = {
                "as the machine lets it": "%s -y %s %s %s" % (z, mode, path,
                                                               out),
                "on one CPU": "taskset -c 1 %s -y %s %s %s" % (z, mode, path,
                                                                out),
            }
            if args.reference:
                commands["reference, as the machine lets it"] = (
                    "%s -y %s %s %s" % (args.reference, mode, path, out))
            got = median_rounds(commands, args.runs, out)
            one = got["on one CPU"][1]
            for command, (wall, cpu) in got.items():
                print("| %s | %s | %.3f | %.3f | %.2f |" % (
                    name, command, wall, cpu, cpu / one))
        print()
        # 15 runs at once on 2 CPUs against 15 in a row on 1.
        name, path, mode = inputs[0]
        small = os.path.join(d, "in64m.txt")
        with open(path, "rb") as f, open(small, "wb") as g:
            g.write(f.read(64 * 1000 * 1000))
        print("| Program | 15 at once on 2 CPUs (s) | 15 in a row on 1 CPU "
              "(s) | ratio |")
        print("|---|---|---|---|")
        programs = [("zanver", z)]
        if args.reference:
            programs.append(("reference", os.path.abspath(args.reference)))
        for label, prog in programs:
            at_once = ("for i in $(seq 15); do taskset -c 0,1 %s -y %s %s "
                       "%s.$i & done; wait" % (prog, mode, small, out))
            in_row = ("for i in $(seq 15); do taskset -c 0 %s -y %s %s "
                      "%s.$i; done" % (prog, mode, small, out))
            got = median_rounds({"once": at_once, "row": in_row},
                                max(3, args.runs // 2), out)
            for i in range(1, 16):
                if os.path.exists("%s.%d" % (out, i)):
                    os.unlink("%s.%d" % (out, i))
            print("| %s | %.3f | %.3f | %.2f |" % (
                label, got["once"][0], got["row"][0],
                got["once"][0] / got["row"][0]))
        print()
        print("| Input | From | Threads | Peak RSS (KiB) |")
        print("|---|---|---|---|")
        k1 = os.path.join(d, "in1k.txt")
        m1 = os.path.join(d, "in1m.txt")
        with open(path, "rb") as f:
            data = f.read(1 << 20)
        with open(k1, "wb") as g:
            g.write(data[:1024])
        with open(m1, "wb") as g:
            g.write(data)
        for label, src in (("1 KiB", k1), ("1 MiB", m1), ("100 MB", path)):
            for cpus, prefix in (("machine's choice", []),
                                 ("one CPU", ["taskset", "-c", "1"])):
                kib = peak_kib(prefix + [z, "-y", mode, src, out])
                print("| %s | file | %s | %d |" % (label, cpus, kib))
                # The largest of cat and zanver: cat takes less.
                kib = peak_kib(["sh", "-c", "cat %s | %s %s -y -a /dev/stdin "
                                "%s" % (src, " ".join(prefix), z, out)])
                print("| %s | a pipe, -a | %s | %d |" % (label, cpus, kib))
    print()
    print("Load average after: %s" % " ".join("%.2f" % x
                                             for x in os.getloadavg()))


if __name__ == "__main__":
    main()
