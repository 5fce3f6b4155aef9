"""The pager prompt and the overwrite question as a person at a terminal
meets them: the program runs on a pseudo-terminal, and keys are typed only
once it waits with the terminal in raw mode. The terminal does not turn
LF into CR LF here, so the screen shows the program's bytes as written.

Steps: ("expect", bytes) reads until the bytes appear; ("send", bytes)
waits for the raw key read, then types; ("signal", n) sends a signal;
("exit", code) waits for the end (a negative code: killed by that signal);
("terminal_as_found",) checks the settings are those from before the run;
("expect_bytes", n) reads until n bytes have come; ("wait_raw",) waits for
the raw key read; ("wait_stopped",) waits until the program is stopped.
"screen" is everything the program showed. With "terminal": False the
program runs on pipes. With "job_control": True it runs as a job of a
shell would, in a process group of its own in the foreground, so that a
stop is carried out.
"""

import signal

from common import (IN_TEXT, NO, OK, OUT_TEXT, PROMPT, YES, numbered_lines,
                    question)

CRLF = b"\r\n"


def out(data):
    return data.replace(b"\n", CRLF)


TEXT = numbered_lines(1, 50)
PAGE_1 = out(numbered_lines(1, 22)) + b"L23" + PROMPT
PAGE_2 = CRLF + CRLF + out(numbered_lines(24, 45)) + b"L46" + PROMPT
REST = CRLF + CRLF + out(numbered_lines(47, 50))


def pager(name, key, exit_code):
    """The first prompt answered with key; a second prompt with Esc unless
    key is Esc. A key whose bytes were not all consumed would answer the
    second prompt by itself, and the run would end with 0, not 4."""
    quit_first = key == b"\x1b"
    steps = [("expect", PAGE_1), ("send", key)]
    screen = PAGE_1 + CRLF
    if not quit_first:
        steps += [("expect", PAGE_2), ("send", b"\x1b")]
        screen = PAGE_1 + PAGE_2 + CRLF
    steps += [("exit", exit_code), ("terminal_as_found",)]
    return {"name": name, "host": "posix", "args": ["-p", "in.txt"],
            "files": {"in.txt": TEXT}, "steps": steps, "screen": screen}


def ask(name, key, yes):
    return {"name": name, "host": "posix", "args": ["b.txt", "o.txt"],
            "files": {"b.txt": IN_TEXT, "o.txt": b"old"},
            "steps": [("expect", question("o.txt")), ("send", key),
                      ("exit", 0 if yes else 2), ("terminal_as_found",)],
            "screen": question("o.txt") + (YES + OK if yes else NO),
            "expect_files": {"o.txt": OUT_TEXT if yes else b"old"}}


# Lines of 60 bytes on output: more than a block of 1024 bytes before the
# first prompt, which is not a whole number of blocks.
WIDE = b"".join(b"%02d" % i + b"w" * 56 + b"\n" for i in range(1, 31))
WIDE_PAGE = out(WIDE[:22 * 59]) + b"23" + b"w" * 56 + PROMPT

# A stop asked for from outside (the key would be a character here), seen
# with the terminal as found, then a continue, with the terminal raw.
STOP_AND_CONTINUE = [("wait_raw",), ("signal", signal.SIGTSTP),
                     ("wait_stopped",), ("terminal_as_found",),
                     ("signal", signal.SIGCONT), ("wait_raw",)]


def stopped(name, args, files, wait_for, key, exit_code):
    return {"name": name, "host": "linux", "job_control": True,
            "args": args, "files": files,
            "steps": [("expect", wait_for)] + STOP_AND_CONTINUE
            + [("send", key), ("exit", exit_code), ("terminal_as_found",)]}


def killed_at_prompt(sig):
    """A signal that ends the process, at the pager prompt: the terminal is
    put back, and the process ends by that signal."""
    return {"name": "killed-at-prompt-by-%s" % signal.Signals(sig).name,
            "host": "posix", "args": ["-p", "in.txt"],
            "files": {"in.txt": TEXT},
            "steps": [("expect", PAGE_1), ("wait_raw",), ("signal", sig),
                      ("exit", -sig), ("terminal_as_found",)]}


# Every catchable signal whose default action ends the process, SIGINT
# aside (exit code 1, below).
FATAL = [getattr(signal, name) for name in (
    "SIGHUP", "SIGQUIT", "SIGILL", "SIGTRAP", "SIGABRT", "SIGBUS", "SIGFPE",
    "SIGUSR1", "SIGSEGV", "SIGUSR2", "SIGPIPE", "SIGALRM", "SIGTERM",
    "SIGXCPU", "SIGXFSZ", "SIGVTALRM", "SIGPROF", "SIGSYS", "SIGSTKFLT",
    "SIGPWR", "SIGIO", "SIGRTMIN", "SIGRTMAX") if hasattr(signal, name)]

CASES = [
    pager("pager-any-key", b"x", 4),
    pager("pager-esc", b"\x1b", 4),
    pager("pager-enter", b"\r", 4),
    pager("pager-ctrl-c-is-a-key", b"\x03", 4),
    pager("pager-arrow-key", b"\x1b[A", 4),
    pager("pager-function-key-ss3", b"\x1bOP", 4),
    pager("pager-function-key-csi", b"\x1b[15~", 4),
    {"name": "pager-to-the-end", "host": "posix", "args": ["-p", "in.txt"],
     "files": {"in.txt": TEXT},
     "steps": [("expect", PAGE_1), ("send", b" "), ("expect", PAGE_2),
               ("send", b"q"), ("exit", 0), ("terminal_as_found",)],
     "screen": PAGE_1 + PAGE_2 + REST},
    ask("ask-y", b"y", True),
    ask("ask-upper-y", b"Y", True),
    ask("ask-enter", b"\r", True),
    ask("ask-n", b"n", False),
    ask("ask-esc", b"\x1b", False),
    ask("ask-ctrl-c", b"\x03", False),
    ask("ask-arrow", b"\x1b[B", False),
    # Signals while the terminal is raw: it is put back first.
] + [killed_at_prompt(sig) for sig in FATAL] + [
    {"name": "interrupted-while-waiting", "host": "posix",
     "args": ["-p", "in.txt"], "files": {"in.txt": TEXT},
     "steps": [("expect", PAGE_1), ("wait_raw",),
               ("signal", signal.SIGINT), ("exit", 1),
               ("terminal_as_found",)]},
    # Stopped at a key wait: the terminal is put back while it is stopped,
    # and raw again once it is continued.
    stopped("pager-stopped-and-continued", ["-p", "in.txt"],
            {"in.txt": TEXT}, PAGE_1, b"\x1b", 4),
    stopped("question-stopped-and-continued", ["b.txt", "o.txt"],
            {"b.txt": IN_TEXT, "o.txt": b"old"}, question("o.txt"), b"y", 0),
    # Stopped twice, then interrupted by the key Ctrl-C: still a key.
    {"name": "pager-stopped-twice", "host": "linux", "job_control": True,
     "args": ["-p", "in.txt"], "files": {"in.txt": TEXT},
     "steps": [("expect", PAGE_1)] + STOP_AND_CONTINUE * 2
     + [("send", b"\x03"), ("expect", PAGE_2), ("send", b"\x1b"),
        ("exit", 4), ("terminal_as_found",)]},
    # Through pipes, the prompt and the question are there before the key
    # is awaited, and so is the text before the prompt; an interrupt at the
    # prompt then leaves all of it.
    {"name": "prompt-through-a-pipe", "host": "posix", "terminal": False,
     "args": ["-p", "in.txt"], "files": {"in.txt": TEXT},
     "steps": [("expect", PAGE_1), ("send", b"x"), ("expect", PAGE_2),
               ("send", b"\x1b"), ("exit", 4)],
     "screen": PAGE_1 + PAGE_2 + CRLF},
    {"name": "question-through-a-pipe", "host": "posix", "terminal": False,
     "args": ["b.txt", "o.txt"], "files": {"b.txt": IN_TEXT, "o.txt": b"old"},
     "steps": [("expect", question("o.txt")), ("send", b"y"), ("exit", 0)],
     "screen": question("o.txt") + YES + OK,
     "expect_files": {"o.txt": OUT_TEXT}},
    {"name": "interrupt-at-prompt-through-a-pipe", "host": "posix",
     "terminal": False, "args": ["-p", "in.txt"], "files": {"in.txt": WIDE},
     "steps": [("expect", WIDE_PAGE), ("signal", signal.SIGINT),
               ("exit", 1)],
     "screen": WIDE_PAGE},
]
