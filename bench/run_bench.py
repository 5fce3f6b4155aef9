#!/usr/bin/env python3
"""The ZANVER benchmark: one command, one table.

    python3 bench/run_bench.py [--build DIR] [--runs N] [--mb MB] [--quick]

Builds zanver, the I/O-limit copy and the microbenchmark in DIR (default
build-bench, Release, -DZANVER_BENCH=ON), makes the seeded inputs in
DIR/inputs, then times, on the same files, in one run:

  zanver -j / -b          output to a file
  iconv -c                glibc, CP950 <-> CP932
  uconv -c                ICU, cp950 <-> ibm-943_P15A-2003
  io_copy                 the same file copied with large reads and
                          1024-byte writes: the I/O limit
  1,000 runs              of zanver and of iconv on a 1 KiB file
  peak memory             of zanver on 1 MiB and on the large input
  zanver_micro_bench      the converters and the detector on memory

Each figure is the median of --runs runs; the output file is removed
before every run. Prints a Markdown table (for bench/README.md) at the end.
"""

import argparse
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)


def log(msg):
    print(msg, file=sys.stderr, flush=True)


def build(build_dir):
    subprocess.run(["cmake", "-S", TOP, "-B", build_dir,
                    "-DCMAKE_BUILD_TYPE=Release", "-DZANVER_BENCH=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j", str(os.cpu_count()),
                    "--target", "zanver", "zanver_io_copy",
                    "zanver_micro_bench"], check=True,
                   stdout=subprocess.DEVNULL)


def run_once(argv, stdout_path=None):
    """Wall seconds and peak resident KiB of one run of argv.

    The peak comes from /usr/bin/time: a child forked from this Python
    process would report Python's own resident size as its peak.
    """
    out = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    with tempfile.NamedTemporaryFile("r") as peak_file:
        try:
            start = time.perf_counter()
            rc = subprocess.call(["/usr/bin/time", "-f", "%M", "-o",
                                  peak_file.name] + argv, stdout=out,
                                 stderr=subprocess.DEVNULL,
                                 stdin=subprocess.DEVNULL)
            wall = time.perf_counter() - start
        finally:
            if stdout_path:
                out.close()
        if rc != 0:
            raise SystemExit("failed (%d): %s" % (rc, " ".join(argv)))
        return wall, int(peak_file.read().split()[-1])


def timed(name, argv, out_path, runs, to_stdout):
    """Median wall time and the largest peak memory of runs runs."""
    walls, peaks = [], []
    for _ in range(runs):
        if os.path.exists(out_path):
            os.remove(out_path)
        wall, peak = run_once(argv, out_path if to_stdout else None)
        walls.append(wall)
        peaks.append(peak)
    median = statistics.median(walls)
    log("  %-28s median %.3f s (min %.3f, max %.3f), peak %d KiB"
        % (name, median, min(walls), max(walls), max(peaks)))
    return median, max(peaks)


def many_runs(argv_of, count):
    start = time.perf_counter()
    for i in range(count):
        subprocess.run(argv_of(i), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def machine():
    model = cores = "?"
    try:
        for line in subprocess.run(["lscpu"], capture_output=True, text=True,
                                   check=True).stdout.splitlines():
            key, _, value = line.partition(":")
            if key.strip() == "Model name":
                model = value.strip()
            if key.strip() == "CPU(s)":
                cores = value.strip()
    except (OSError, subprocess.CalledProcessError):
        pass
    cxx = subprocess.run(["c++", "--version"], capture_output=True,
                         text=True).stdout.splitlines()
    return "%s, %s CPUs, Linux %s, %s" % (model, cores, platform.release(),
                                          cxx[0] if cxx else "?")


def micro(build_dir, inputs):
    out = subprocess.run([os.path.join(build_dir, "zanver_micro_bench"),
                          "--benchmark_format=json",
                          "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=true", inputs],
                         capture_output=True, text=True, check=True).stdout
    rows = []
    for b in json.loads(out)["benchmarks"]:
        if (b.get("aggregate_name") == "median"
                and not b.get("error_occurred")):
            rows.append((b["run_name"], b["bytes_per_second"] / 1e6))
    return rows


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=os.path.join(TOP, "build-bench"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--mb", type=int, default=100)
    ap.add_argument("--many", type=int, default=1000,
                    help="runs on the 1 KiB file")
    ap.add_argument("--quick", action="store_true",
                    help="3 runs, no uconv, 100 small runs")
    args = ap.parse_args()
    if args.quick:
        args.runs, args.many = 3, 100

    build_dir = os.path.abspath(args.build)
    log("building in %s" % build_dir)
    build(build_dir)
    inputs = os.path.join(build_dir, "inputs")
    log("making inputs in %s" % inputs)
    subprocess.run([sys.executable, os.path.join(HERE, "make_inputs.py"),
                    "--out", inputs, "--mb", str(args.mb)], check=True)

    zanver = os.path.join(build_dir, "zanver")
    io_copy = os.path.join(build_dir, "zanver_io_copy")
    have_uconv = shutil.which("uconv") is not None and not args.quick
    work = tempfile.mkdtemp(prefix="zanver-bench-", dir=build_dir)
    out = os.path.join(work, "out")
    load_before = os.getloadavg()

    directions = [
        ("BIG5 -> SJIS", "big5", "-j", ("CP950", "CP932"),
         ("cp950", "ibm-943_P15A-2003")),
        ("SJIS -> BIG5", "sjis", "-b", ("CP932", "CP950"),
         ("ibm-943_P15A-2003", "cp950")),
    ]
    results = []
    for title, kind, flag, (ifrom, ito), (ufrom, uto) in directions:
        src = os.path.join(inputs, kind + ".txt")
        size = os.path.getsize(src)
        log("%s, %d bytes" % (title, size))
        r = {"title": title, "size": size}
        r["zanver"] = timed("zanver " + flag,
                            [zanver, flag, "-y", src, out], out, args.runs,
                            False)
        r["iconv"] = timed("iconv -c", ["iconv", "-c", "-f", ifrom, "-t", ito,
                                        src], out, args.runs, True)
        if have_uconv:
            r["uconv"] = timed("uconv -c", ["uconv", "-c", "-f", ufrom,
                                            "-t", uto, src], out,
                               max(1, args.runs // 2 + 1), True)
        r["io"] = timed("io_copy", [io_copy, src, out], out, args.runs, False)
        small = os.path.join(inputs, kind + "_1m.txt")
        r["peak_1m"] = timed("zanver %s, 1 MiB" % flag,
                             [zanver, flag, "-y", small, out], out, args.runs,
                             False)[1]
        tiny = os.path.join(inputs, kind + "_1k.txt")
        r["many_zanver"] = many_runs(
            lambda i: [zanver, flag, "-y", tiny, out], args.many)
        r["many_iconv"] = many_runs(
            lambda i: ["iconv", "-c", "-f", ifrom, "-t", ito, "-o", out,
                       tiny], args.many)
        log("  %d runs on 1 KiB: zanver %.2f s, iconv %.2f s"
            % (args.many, r["many_zanver"], r["many_iconv"]))
        results.append(r)
    micro_rows = micro(build_dir, inputs)
    load_after = os.getloadavg()
    shutil.rmtree(work)

    def mbs(size, seconds):
        return size / 1e6 / seconds

    lines = []
    lines.append("Machine: %s." % machine())
    lines.append("Load average (1 min) %.2f before, %.2f after; medians of "
                 "%d runs (uconv %d)." % (load_before[0], load_after[0],
                                          args.runs,
                                          max(1, args.runs // 2 + 1)))
    lines.append("")
    lines.append("| Direction | Program | Time (s) | MB/s | zanver is x faster "
                 "| Peak RSS (KiB) |")
    lines.append("|---|---|---|---|---|---|")
    for r in results:
        zt = r["zanver"][0]
        for key, name in (("zanver", "zanver"), ("iconv", "glibc iconv -c"),
                          ("uconv", "ICU uconv -c"),
                          ("io", "I/O limit (copy, 1024-byte writes)")):
            if key not in r:
                continue
            t, peak = r[key]
            lines.append("| %s | %s | %.3f | %.0f | %s | %d |"
                         % (r["title"], name, t, mbs(r["size"], t),
                            "-" if key == "zanver" else "%.2f" % (t / zt),
                            peak))
    lines.append("")
    lines.append("| Direction | zanver / I/O limit time | zanver / iconv "
                 "throughput | Peak RSS 1 MiB / 100 MB (KiB) | %d runs on "
                 "1 KiB: zanver / iconv (s) |" % args.many)
    lines.append("|---|---|---|---|---|")
    for r in results:
        lines.append("| %s | %.2f | %.2f | %d / %d | %.2f / %.2f |"
                     % (r["title"], r["zanver"][0] / r["io"][0],
                        r["iconv"][0] / r["zanver"][0], r["peak_1m"],
                        r["zanver"][1], r["many_zanver"], r["many_iconv"]))
    lines.append("")
    lines.append("| Microbenchmark (memory streams, 1 MiB input) | MB/s |")
    lines.append("|---|---|")
    for name, rate in micro_rows:
        lines.append("| %s | %.0f |" % (name, rate))
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
