#!/usr/bin/env python3
"""Runs the end-to-end cases against the native zanver and the Windows
zanver.exe (under wine) and fails when a byte differs.

    compare_hosts.py --native build/zanver --windows build-win/zanver.exe
                     [--wine wine] [--topic T]...

Each plain case runs once per program, each in a fresh folder: standard
output, the error stream, the exit code and every file left in the folder
must be the same, byte for byte, and must also be what the case expects.
Cases that talk to the program over pipes ("steps" with "terminal": False)
and cases meant for Windows only are checked against their expectations.

Only the cases of NOT_UNDER_WINE and NOT_UNDER_WINE_FAMILIES are left
out, each for its reason; any other case that differs fails the run.
"""

import argparse
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
E2E = os.path.join(os.path.dirname(HERE), "e2e")

PTY = "needs a pseudo-terminal (the console key read is tested under wine " \
      "by console_under_wine.py)"
SLASH = "an absolute POSIX path: on Windows an argument that begins with " \
        "\"/\" is always an option"
SIGNAL = "sends a POSIX signal; the console interrupt is tested under wine " \
         "by console_under_wine.py"
SYMLINK = "needs a symbolic link"
CHMOD = "needs POSIX permission bits (chmod)"
DEV_FULL = "needs /dev/full"
PROC_MEM = "needs /proc/self/mem, a file that opens but cannot be read"
CLOSED = "closes POSIX descriptors before the program starts"
STDOUT_IDENTITY = "wine gives a standard output sent to a file no file " \
                  "identity (GetFileInformationByHandle fails on it)"

FIFO = "names a FIFO or /dev/stdin, POSIX files"

REASON = "-v gives the system's reason, in the host's own words " \
         "(strerror, FormatMessage)"

# (topic, case name): why the case cannot run under wine.
NOT_UNDER_WINE = {
    ("args", "absolute-paths-are-files"): SLASH,
    ("args", "slash-word-with-path"): SLASH,
    ("args", "slash-non-word-is-a-file"): SLASH,
    ("args", "slash-help-word-is-still-help"): SLASH,
    ("args", "slash-dash-help-is-a-file"): SLASH,
    ("faults", "absolute-spelling"): SLASH,
    ("console", "pager-any-key"): PTY,
    ("console", "pager-esc"): PTY,
    ("console", "pager-enter"): PTY,
    ("console", "pager-ctrl-c-is-a-key"): PTY,
    ("console", "pager-arrow-key"): PTY,
    ("console", "pager-function-key-ss3"): PTY,
    ("console", "pager-function-key-csi"): PTY,
    ("console", "pager-to-the-end"): PTY,
    ("console", "ask-y"): PTY,
    ("console", "ask-upper-y"): PTY,
    ("console", "ask-enter"): PTY,
    ("console", "ask-n"): PTY,
    ("console", "ask-esc"): PTY,
    ("console", "ask-ctrl-c"): PTY,
    ("console", "ask-arrow"): PTY,
    ("console", "interrupted-while-waiting"): PTY,
    ("console", "pager-stopped-and-continued"): PTY,
    ("console", "question-stopped-and-continued"): PTY,
    ("console", "pager-stopped-twice"): PTY,
    ("console", "interrupt-at-prompt-through-a-pipe"): SIGNAL,
    ("faults", "symlink"): SYMLINK,
    ("faults", "symlink-quiet"): SYMLINK,
    ("faults", "dangling-link-is-asked"): SYMLINK,
    ("faults", "unreadable-output-is-asked"): CHMOD,
    ("faults", "full-device-small"): DEV_FULL,
    ("faults", "full-device-large"): DEV_FULL,
    ("faults", "full-device-empty-input"): DEV_FULL,
    ("faults", "full-stdout"): DEV_FULL,
    ("faults", "full-stdout-large"): DEV_FULL,
    ("faults", "full-stdout-usage"): DEV_FULL,
    ("faults", "empty-input-to-full-stdout"): DEV_FULL,
    ("faults", "read-failure"): PROC_MEM,
    ("faults", "read-failure-with-output"): PROC_MEM,
    ("faults", "read-failure-quiet"): PROC_MEM,
}
# (topic, beginning of the case names): the same for a family of cases
# (a whole topic where the beginning is empty).
NOT_UNDER_WINE_FAMILIES = {
    ("pipes", ""): FIFO,
    ("utf8", "pipe-w"): FIFO,
    ("console", "killed-at-prompt-by-"): PTY,  # one per signal
    ("standard_streams", ""): CLOSED,
    ("faults", "stdout-appends-to-"): STDOUT_IDENTITY,
    ("messages", "verbose-"): REASON,
}


def left_out(topic, name):
    """Why the case cannot run under wine, or None."""
    if (topic, name) in NOT_UNDER_WINE:
        return NOT_UNDER_WINE[(topic, name)]
    for (family_topic, start), why in NOT_UNDER_WINE_FAMILIES.items():
        if topic == family_topic and name.startswith(start):
            return why
    return None


# Cases of Windows's own, run under wine only. Names beyond the ANSI code
# page (wine's is 1252 unless the locale says otherwise): two Chinese
# names share the ANSI form "??.txt", and each must still open its own
# file. The messages show that ANSI form, so they are not compared here.
IN_NAME = "\u8cc7\u6599.txt"   # two hanzi
OUT_NAME = "\u51fa\u529b.txt"  # two other kanji
WINDOWS_CASES = [
    {"name": "names-beyond-the-ansi-code-page", "args": [IN_NAME, OUT_NAME],
     "files": {IN_NAME: b"abc\n"},
     "expect_files": {IN_NAME: b"abc\n", OUT_NAME: b"abc\r\n"}},
    {"name": "names-sharing-one-ansi-form", "args": [IN_NAME, OUT_NAME],
     "files": {IN_NAME: b"abc\n", OUT_NAME: b"old"}, "stdin": b"y",
     "expect_files": {IN_NAME: b"abc\n", OUT_NAME: b"abc\r\n"}},
    {"name": "non-ascii-name-twice-is-the-same-file",
     "args": [IN_NAME, IN_NAME], "files": {IN_NAME: b"abc\n"},
     "stdin": b"y", "exit": 3, "expect_files": {IN_NAME: b"abc\n"}},
    {"name": "non-ascii-name-missing", "args": [OUT_NAME, IN_NAME],
     "exit": 1, "stdout": b"", "expect_files": {IN_NAME: None}},
]


def load_runner():
    """tests/e2e/harness.py, which runs a case (pexpect for the sessions)."""
    path = os.path.join(E2E, "harness.py")
    found = importlib.util.spec_from_file_location("harness", path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def looks_posix_only(case):
    """Why a case seems to need POSIX, or None: to point at a case that is
    missing from NOT_UNDER_WINE when it fails."""
    if "steps" in case and case.get("terminal", True):
        return PTY
    if any(kind == "symlink" for kind, _, _ in case.get("links", [])):
        return SYMLINK
    if case.get("modes"):
        return CHMOD
    words = {"", "h", "?", "a", "aj", "ab", "j", "b", "y", "p", "u", "s"}
    for arg in case.get("args", []) + [case.get("stdout_to") or ""]:
        if arg.startswith("/dev/") or arg.startswith("/proc/"):
            return "needs a POSIX device file"
        if "{dir}" in arg or (arg.startswith("/") and
                              arg[1:].lower() not in words):
            return SLASH
    return None


def snapshot(folder):
    """Every file under the folder: {relative path: bytes}."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder).replace(os.sep, "/")
            try:
                with open(path, "rb") as f:
                    files[rel] = f.read()
            except OSError as e:
                files[rel] = "unreadable: %s" % e
    return files


def run_plain(runner, case, command):
    """Runs a plain case; (what it did, failures against the case)."""
    folder = tempfile.mkdtemp(prefix="zanver-hosts-")
    try:
        runner.set_up(case, folder)
        argv = command + [runner.subst(a, folder) for a in case.get("args", [])]
        stdout_to = case.get("stdout_to")
        out_file = None
        if stdout_to:
            out_file = open(os.path.join(folder, stdout_to),
                            "ab" if case.get("stdout_append") else "wb")
        try:
            proc = subprocess.run(
                argv, cwd=folder, input=case.get("stdin", b""),
                stdout=out_file if out_file else subprocess.PIPE,
                stderr=subprocess.PIPE, timeout=runner.TIMEOUT)
        except subprocess.TimeoutExpired:
            return None, ["no end within %g s" % runner.TIMEOUT]
        finally:
            if out_file:
                out_file.close()
        did = {"stdout": proc.stdout or b"", "stderr": proc.stderr,
               "exit": proc.returncode, "files": snapshot(folder)}
        failures = []
        if not stdout_to:
            runner.compare("stdout", did["stdout"],
                           runner.subst_opt(case.get("stdout"), folder),
                           failures)
        runner.compare("stderr", did["stderr"],
                       runner.subst_opt(case.get("stderr"), folder), failures)
        if proc.returncode != case.get("exit", 0):
            failures.append("%s, want exit code %d" % (
                runner.exit_status(proc.returncode), case.get("exit", 0)))
        runner.check_files(case, folder, failures)
        return did, failures
    finally:
        for root, dirs, _ in os.walk(folder):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o755)
        shutil.rmtree(folder, ignore_errors=True)


def differences(runner, native, windows):
    found = []
    for what in ("stdout", "stderr"):
        runner.compare(what + " (wine against native)", windows[what],
                       native[what], found)
    if native["exit"] != windows["exit"]:
        found.append("exit code %d under wine, %d native" %
                     (windows["exit"], native["exit"]))
    for name in sorted(set(native["files"]) | set(windows["files"])):
        if name not in windows["files"]:
            found.append("file %s: only native" % name)
        elif name not in native["files"]:
            found.append("file %s: only under wine" % name)
        else:
            runner.compare("file %s (wine against native)" % name,
                           windows["files"][name], native["files"][name],
                           found)
    return found


def wine_environment(keep_prefix):
    env = dict(os.environ)
    env.setdefault("WINEDEBUG", "-all")
    env.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")
    made = None
    if "WINEPREFIX" not in env:
        made = tempfile.mkdtemp(prefix="zanver-wine-")
        env["WINEPREFIX"] = made
    return env, (None if keep_prefix else made)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--native", required=True, help="the native zanver")
    parser.add_argument("--windows", required=True, help="zanver.exe")
    parser.add_argument("--wine", default="wine", help="how to start wine")
    parser.add_argument("--topic", action="append",
                        help="a topic to run (default: all)")
    parser.add_argument("--keep-prefix", action="store_true",
                        help="keep a wine prefix this script made")
    args = parser.parse_args()

    runner = load_runner()
    env, made_prefix = wine_environment(args.keep_prefix)
    os.environ.update(env)
    wineserver = shutil.which("wineserver") or "wineserver"
    native = [os.path.abspath(args.native)]
    windows = [args.wine, os.path.abspath(args.windows)]
    # One wine server for the whole run: starting one per case is slow.
    subprocess.run([args.wine, "cmd", "/c", "exit"], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    subprocess.run([wineserver, "-p"], stderr=subprocess.DEVNULL)

    counts = {"compared": 0, "wine only": 0, "left out": 0}
    failed = []
    try:
        for topic in args.topic or runner.all_topics():
            for case in runner.load_topic(topic):
                key = (topic, case["name"])
                label = "%s/%s" % key
                why = left_out(*key)
                if why:
                    counts["left out"] += 1
                    print("left out %s: %s" % (label, why))
                    continue
                host = case.get("host")
                if host == "windows" or "steps" in case:
                    counts["wine only"] += 1
                    problems = runner.run_case(case, windows)
                elif host not in (None, "posix", "linux"):
                    continue
                else:
                    counts["compared"] += 1
                    did_native, native_failures = run_plain(runner, case,
                                                            native)
                    did_windows, problems = run_plain(runner, case, windows)
                    if did_native and did_windows:
                        problems = differences(runner, did_native,
                                               did_windows) + problems
                    problems += ["native: " + f for f in native_failures]
                if problems:
                    failed.append(label)
                    print("FAIL %s" % label)
                    for p in problems:
                        print("  " + p.replace("\n", "\n  "))
                    hint = looks_posix_only(case)
                    if hint:
                        print("  (this case seems to need POSIX: %s; if so, "
                              "add it to NOT_UNDER_WINE)" % hint)
        for case in WINDOWS_CASES:
            counts["wine only"] += 1
            problems = runner.run_case(case, windows)
            if problems:
                failed.append("windows/" + case["name"])
                print("FAIL windows/%s" % case["name"])
                for p in problems:
                    print("  " + p.replace("\n", "\n  "))
    finally:
        subprocess.run([wineserver, "-k"], stderr=subprocess.DEVNULL)
        if made_prefix:
            shutil.rmtree(made_prefix, ignore_errors=True)

    print("%d cases compared byte for byte, %d checked under wine only, "
          "%d left out; %s" % (
              counts["compared"], counts["wine only"], counts["left out"],
              "%d failed" % len(failed) if failed else "no difference"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
