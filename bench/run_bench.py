#!/usr/bin/env python3
"""The ZANVER benchmark: one command, one table.

    python3 bench/run_bench.py [--build DIR] [--runs N] [--mb MB] [--quick]

Builds zanver, the I/O-limit copy and the microbenchmark in DIR (default
build-bench, Release, -DZANVER_BENCH=ON), makes the seeded inputs in
DIR/inputs, then times, on the same files, in one run:

  zanver -j / -b          output to a file
  iconv -c                glibc, CP950 <-> CP932
  uconv -c                ICU, cp950 <-> ibm-943_P15A-2003
  io_copy                 the same file copied with 64 KiB reads and
                          1024-byte writes, and with 64 KiB writes (what
                          zanver writes to a file on disk): the I/O floor
  cat                     the same file, to standard output sent to a file
  1,000 runs              of zanver and of iconv on a 1 KiB file
  peak memory             of zanver on 1 KiB, 1 MiB and the large input,
                          and with --huge on 3 GiB of real text
  zanver_micro_bench      the converters and the detector on memory

on the seeded text (CR LF line ends), on real text (Debian's vim-runtime
tutor files, LF line ends, a line end every 30 or so bytes) and on this
repository's examples, each repeated to --mb MB. hyperfine (Debian:
hyperfine) does the timing. Each figure is the median of --runs runs, the
programs taking turns on each input (each round one hyperfine run over
them all, once each); every output goes to a fresh file (hyperfine's
--prepare removes it and writes the page cache back, `sync`, before every
run; with --drop-caches, as root, it drops the page cache too). The peak
memory comes from one more run of each under /usr/bin/time. Prints
Markdown tables (for bench/README.md) at the end, with each program's
processor time (user and system, all its threads) beside its wall time.
"""

import argparse
import json
import os
import platform
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)


def log(msg):
    print(msg, file=sys.stderr, flush=True)


def build(build_dir):
    subprocess.run(["cmake", "-S", TOP, "-B", build_dir,
                    "-DCMAKE_BUILD_TYPE=Release", "-DZANVER_BENCH=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j", str(min(4, os.cpu_count() or 1)),
                    "--target", "zanver", "zanver_io_copy",
                    "zanver_micro_bench"], check=True,
                   stdout=subprocess.DEVNULL)


def prepare_command(out_path, drop_caches):
    """What hyperfine runs before every timed run: the output of the run
    before removed and the page cache written back (sync), so that no run
    pays for the writeback of the one before; with drop_caches the kernel
    also drops its clean pages, the inputs' with them."""
    cmd = "rm -f %s; sync" % shlex.quote(out_path)
    if drop_caches:
        cmd += "; echo 1 > /proc/sys/vm/drop_caches"
    return cmd


def hyperfine(commands, runs, work, prepare=None, shell=True):
    """Times commands ([(name, command line)]) with hyperfine, runs runs
    each, and returns its results (--export-json), in the same order.
    With shell, each command line runs under sh, whose own start-up
    hyperfine measures and takes off; without, it is split into words and
    run as it stands."""
    fd, json_path = tempfile.mkstemp(suffix=".json", dir=work)
    os.close(fd)
    argv = ["hyperfine", "--style", "none", "--runs", str(runs),
            "--export-json", json_path]
    if not shell:
        argv.append("--shell=none")
    if prepare:
        argv += ["--prepare", prepare]
    for name, _ in commands:
        argv += ["--command-name", name]
    argv += [command for _, command in commands]
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL,
                   stdin=subprocess.DEVNULL)
    with open(json_path) as f:
        results = json.load(f)["results"]
    os.remove(json_path)
    return results


def command_line(argv, stdout_path=None):
    line = shlex.join(argv)
    if stdout_path:
        line += " > " + shlex.quote(stdout_path)
    return line


def peak_of(argv, stdout_path=None):
    """Peak resident KiB of one run of argv, from /usr/bin/time (a child
    forked from this Python process would report Python's own resident
    size as its peak)."""
    out = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    with tempfile.NamedTemporaryFile("r") as time_file:
        try:
            rc = subprocess.call(["/usr/bin/time", "-f", "%M", "-o",
                                  time_file.name] + argv, stdout=out,
                                 stderr=subprocess.DEVNULL,
                                 stdin=subprocess.DEVNULL)
        finally:
            if stdout_path:
                out.close()
        if rc != 0:
            raise SystemExit("failed (%d): %s" % (rc, " ".join(argv)))
        return int(time_file.read().split()[-1])


def timed_together(jobs, out_path, runs, work, prepare):
    """Times each job of jobs ((key, name, argv, to_stdout, runs)) with
    hyperfine, the jobs taking turns: each round is one hyperfine run over
    all the jobs, once each, so that a change in the machine's speed meets
    them all alike. For each key: the median wall time, the peak memory
    (one more run, under /usr/bin/time) and the median processor time
    (user and system, all threads)."""
    walls = {key: [] for key, _, _, _, _ in jobs}
    cpus = {key: [] for key, _, _, _, _ in jobs}
    for round_ in range(runs):
        active = [job for job in jobs if round_ < job[4]]
        commands = [(name, command_line(argv, out_path if to_stdout else None))
                    for _, name, argv, to_stdout, _ in active]
        for job, r in zip(active, hyperfine(commands, 1, work, prepare)):
            walls[job[0]].append(r["times"][0])
            cpus[job[0]].append(r["user"] + r["system"])
    result = {}
    for key, name, argv, to_stdout, _ in jobs:
        if os.path.exists(out_path):
            os.remove(out_path)
        peak = peak_of(argv, out_path if to_stdout else None)
        median = statistics.median(walls[key])
        log("  %-28s median %.3f s (min %.3f, max %.3f), cpu %.3f s, "
            "peak %d KiB" % (name, median, min(walls[key]), max(walls[key]),
                             statistics.median(cpus[key]), peak))
        result[key] = (median, peak, statistics.median(cpus[key]))
    return result


def many_runs(argv, count, work):
    """Seconds that count runs of argv take, one after the other."""
    return sum(hyperfine([("many", shlex.join(argv))], count, work,
                         shell=False)[0]["times"])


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


# The inputs: (title, file in the inputs folder, zanver's flag, iconv's
# encodings, uconv's encodings).
BIG5 = ("-j", ("CP950", "CP932"), ("cp950", "ibm-943_P15A-2003"))
SJIS = ("-b", ("CP932", "CP950"), ("ibm-943_P15A-2003", "cp950"))
INPUTS = [
    ("BIG5 -> SJIS, seeded", "big5") + BIG5,
    ("BIG5 -> SJIS, tutor", "tutor_big5") + BIG5,
    ("BIG5 -> SJIS, example", "example_big5") + BIG5,
    ("SJIS -> BIG5, seeded", "sjis") + SJIS,
    ("SJIS -> BIG5, tutor", "tutor_sjis") + SJIS,
    ("SJIS -> BIG5, example", "example_sjis") + SJIS,
    # Into UTF-8 and out of it: the same texts, and their UTF-8 (made by
    # make_utf8_inputs).
    ("BIG5 -> UTF-8, seeded", "big5", "-w -j", ("CP950", "UTF-8"),
     ("cp950", "UTF-8")),
    ("BIG5 -> UTF-8, tutor", "tutor_big5", "-w -j", ("CP950", "UTF-8"),
     ("cp950", "UTF-8")),
    ("SJIS -> UTF-8, seeded", "sjis", "-w -b", ("CP932", "UTF-8"),
     ("ibm-943_P15A-2003", "UTF-8")),
    ("SJIS -> UTF-8, tutor", "tutor_sjis", "-w -b", ("CP932", "UTF-8"),
     ("ibm-943_P15A-2003", "UTF-8")),
    ("UTF-8 -> BIG5, seeded", "utf8_big5", "-wb", ("UTF-8", "CP950"),
     ("UTF-8", "cp950")),
    ("UTF-8 -> BIG5, tutor", "utf8_tutor_big5", "-wb", ("UTF-8", "CP950"),
     ("UTF-8", "cp950")),
    ("UTF-8 -> SJIS, seeded", "utf8_sjis", "-wj", ("UTF-8", "CP932"),
     ("UTF-8", "ibm-943_P15A-2003")),
    ("UTF-8 -> SJIS, tutor", "utf8_tutor_sjis", "-wj", ("UTF-8", "CP932"),
     ("UTF-8", "ibm-943_P15A-2003")),
]
# The UTF-8 inputs: each from the text of that code (file, iconv's name).
UTF8_INPUTS = [("utf8_big5", "big5", "CP950"),
               ("utf8_tutor_big5", "tutor_big5", "CP950"),
               ("utf8_sjis", "sjis", "CP932"),
               ("utf8_tutor_sjis", "tutor_sjis", "CP932")]
# The programs of the first table, in its order.
PROGRAMS = [("zanver", "zanver"), ("iconv", "glibc iconv -c"),
            ("uconv", "ICU uconv -c"),
            ("copy1k", "copy, 64 KiB reads, 1024-byte writes"),
            ("copy64k", "copy, 64 KiB reads and writes"),
            ("cat", "cat")]
HUGE_BYTES = 3 << 30


def make_utf8_inputs(inputs):
    """The UTF-8 texts the rows from UTF-8 read: each BIG5 and Shift-JIS
    input read into UTF-8 by iconv (made once, beside them)."""
    for name, src, code in UTF8_INPUTS:
        src_path = os.path.join(inputs, src + ".txt")
        dst = os.path.join(inputs, name + ".txt")
        if os.path.exists(dst) or not os.path.exists(src_path):
            continue
        with open(dst + ".part", "wb") as out:
            subprocess.run(["iconv", "-c", "-f", code, "-t", "UTF-8",
                            src_path], stdout=out, check=False)
        os.replace(dst + ".part", dst)


def make_huge(src, dst):
    """src (a real-text input) repeated whole to 3 GiB."""
    with open(src, "rb") as f:
        chunk = f.read(1 << 20)
    chunk = chunk[:chunk.rfind(b"\n") + 1]
    with open(dst, "wb") as f:
        written = 0
        while written < HUGE_BYTES:
            f.write(chunk)
            written += len(chunk)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=os.path.join(TOP, "build-bench"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--mb", type=int, default=100)
    ap.add_argument("--many", type=int, default=1000,
                    help="runs on the 1 KiB file")
    ap.add_argument("--quick", action="store_true",
                    help="3 runs, no uconv, 100 small runs")
    ap.add_argument("--huge", action="store_true",
                    help="also the peak memory on 3 GiB of real text (about "
                    "7 GiB of disk for a while, half a minute)")
    ap.add_argument("--zanver", help="time this zanver binary instead of "
                    "the one built in DIR")
    ap.add_argument("--rows", help="time only the inputs whose title holds "
                    "this text (\"UTF-8\": the UTF-8 rows)")
    ap.add_argument("--drop-caches", action="store_true",
                    help="also drop the page cache before every timed run "
                    "(needs root; the inputs are then read from the disk)")
    args = ap.parse_args()
    if shutil.which("hyperfine") is None:
        raise SystemExit("hyperfine not found (Debian: hyperfine)")
    if args.quick:
        args.runs, args.many = 3, 100

    build_dir = os.path.abspath(args.build)
    log("building in %s" % build_dir)
    build(build_dir)
    inputs = os.path.join(build_dir, "inputs")
    log("making inputs in %s" % inputs)
    subprocess.run([sys.executable, os.path.join(HERE, "make_inputs.py"),
                    "--out", inputs, "--mb", str(args.mb)], check=True)
    make_utf8_inputs(inputs)

    zanver = os.path.abspath(args.zanver or os.path.join(build_dir, "zanver"))
    io_copy = os.path.join(build_dir, "zanver_io_copy")
    have_uconv = shutil.which("uconv") is not None and not args.quick
    work = tempfile.mkdtemp(prefix="zanver-bench-", dir=build_dir)
    out = os.path.join(work, "out")
    notes = []
    if not os.path.exists(os.path.join(inputs, "tutor_big5.txt")):
        notes.append("vim-runtime is not installed, so the tutor rows are "
                     "missing (apt-get install vim-runtime).")
        log("NOTE: " + notes[-1])
    drop = args.drop_caches
    if drop and not os.access("/proc/sys/vm/drop_caches", os.W_OK):
        notes.append("The page cache could not be dropped here (no write "
                     "access to /proc/sys/vm/drop_caches): it was written "
                     "back before each run, the inputs kept in it.")
        log("NOTE: " + notes[-1])
        drop = False
    prepare = prepare_command(out, drop)
    load_before = os.getloadavg()

    results = []
    for title, kind, flag, (ifrom, ito), (ufrom, uto) in INPUTS:
        src = os.path.join(inputs, kind + ".txt")
        if not os.path.exists(src) or (args.rows and args.rows not in title):
            continue
        size = os.path.getsize(src)
        log("%s, %d bytes, load %.2f" % (title, size, os.getloadavg()[0]))
        r = {"title": title, "size": size, "flag": flag, "kind": kind}
        jobs = [("zanver", "zanver " + flag,
                 [zanver] + flag.split() + ["-y", src, out], False,
                 args.runs),
                ("iconv", "iconv -c", ["iconv", "-c", "-f", ifrom, "-t", ito,
                                       src], True, args.runs)]
        if have_uconv:
            jobs.append(("uconv", "uconv -c", ["uconv", "-c", "-f", ufrom,
                                               "-t", uto, src], True,
                         max(1, args.runs // 2 + 1)))
        jobs += [("copy1k", "copy, 1024-byte writes", [io_copy, src, out],
                  False, args.runs),
                 ("copy64k", "copy, 64 KiB writes",
                  [io_copy, src, out, "65536"], False, args.runs),
                 ("cat", "cat", ["cat", src], True, args.runs)]
        r.update(timed_together(jobs, out, args.runs, work, prepare))
        results.append(r)

    small_rows = []
    # The small runs and the microbenchmarks: for the whole set of rows.
    for title, kind, flag, (ifrom, ito), _ in (
            () if args.rows else (INPUTS[0], INPUTS[3])):
        row = {"title": title.split(",")[0]}
        tiny = os.path.join(inputs, kind + "_1k.txt")
        row["peak_1k"] = peak_of([zanver, flag, "-y", tiny, out])
        row["peak_1m"] = peak_of([zanver, flag, "-y",
                                  os.path.join(inputs, kind + "_1m.txt"),
                                  out])
        row["peak_large"] = max(r["zanver"][1] for r in results
                                if r["flag"] == flag)
        row["many_zanver"] = many_runs([zanver, flag, "-y", tiny, out],
                                       args.many, work)
        row["many_iconv"] = many_runs(["iconv", "-c", "-f", ifrom, "-t", ito,
                                       "-o", out, tiny], args.many, work)
        log("  %d runs on 1 KiB: zanver %.2f s, iconv %.2f s"
            % (args.many, row["many_zanver"], row["many_iconv"]))
        if args.huge:
            real = os.path.join(inputs, "tutor_%s_1m.txt" % kind)
            if not os.path.exists(real):
                real = os.path.join(inputs, kind + "_1m.txt")
            huge = os.path.join(work, "huge.txt")
            log("  making 3 GiB from %s" % os.path.basename(real))
            make_huge(real, huge)
            row["peak_huge"] = peak_of([zanver, flag, "-y", huge, out])
            os.remove(huge)
            os.remove(out)
        small_rows.append(row)
    micro_rows = [] if args.rows else micro(build_dir, inputs)
    load_after = os.getloadavg()
    shutil.rmtree(work)

    def mbs(size, seconds):
        return size / 1e6 / seconds

    lines = []
    lines.append("Machine: %s." % machine())
    lines.append("Load average (1 min) %.2f before, %.2f after; medians of "
                 "%d runs (uconv %d); inputs of %d MB." % (
                     load_before[0], load_after[0], args.runs,
                     max(1, args.runs // 2 + 1), args.mb))
    lines.extend(notes)
    lines.append("")
    lines.append("| Input | Program | Time (s) | MB/s | zanver is x faster "
                 "| CPU, all threads (s) | Peak RSS (KiB) |")
    lines.append("|---|---|---|---|---|---|---|")
    for r in results:
        zt = r["zanver"][0]
        for key, name in PROGRAMS:
            if key not in r:
                continue
            t, peak, cpu = r[key]
            lines.append("| %s | %s | %.3f | %.0f | %s | %.3f | %d |"
                         % (r["title"], name, t, mbs(r["size"], t),
                            "-" if key == "zanver" else "%.2f" % (t / zt),
                            cpu, peak))
    lines.append("")
    lines.append("| Input | zanver / copy 64 KiB time | zanver / copy "
                 "1024 B time | zanver / cat time | zanver / iconv "
                 "throughput |")
    lines.append("|---|---|---|---|---|")
    for r in results:
        zt = r["zanver"][0]
        lines.append("| %s | %.2f | %.2f | %.2f | %.2f |"
                     % (r["title"], zt / r["copy64k"][0],
                        zt / r["copy1k"][0], zt / r["cat"][0],
                        r["iconv"][0] / zt))
    lines.append("")
    huge_head = " / 3 GiB" if args.huge else ""
    lines.append("| Direction | zanver peak RSS 1 KiB / 1 MiB / %d MB%s "
                 "(KiB) | %d runs on 1 KiB: zanver / iconv (s) |"
                 % (args.mb, huge_head, args.many))
    lines.append("|---|---|---|")
    for row in small_rows:
        peaks = [row["peak_1k"], row["peak_1m"], row["peak_large"]]
        if args.huge:
            peaks.append(row["peak_huge"])
        lines.append("| %s | %s | %.2f / %.2f |"
                     % (row["title"], " / ".join(str(p) for p in peaks),
                        row["many_zanver"], row["many_iconv"]))
    lines.append("")
    lines.append("| Microbenchmark (memory streams, 1 MiB input) | MB/s |")
    lines.append("|---|---|")
    for name, rate in micro_rows:
        lines.append("| %s | %.0f |" % (name, rate))
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
