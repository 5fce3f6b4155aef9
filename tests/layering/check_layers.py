#!/usr/bin/env python3
"""Checks the layers of the source tree and of the core library.

    python3 tests/layering/check_layers.py includes SOURCE_DIR
    python3 tests/layering/check_layers.py instruction-sets SOURCE_DIR
    python3 tests/layering/check_layers.py globals NM ARCHIVE
    python3 tests/layering/check_layers.py names NM ARCHIVE
    python3 tests/layering/check_layers.py program-globals OBJDUMP ARCHIVE
    python3 tests/layering/check_layers.py self-test NM CXX

includes: no file of the core (convert/, detect/, tables/) or of the
library's headers (include/) includes anything from cli/ or io/, tables/
includes nothing from convert/ or detect/, io/ (the platform and the
streams) includes nothing from cli/ (the run), only a host's own files
(*_posix.cc, *_win32.cc) in io/ and cli/ include the host's headers, and
the program (cli/, io/) reaches the core only through the library's two
headers, zanver.h (made from include/zanver.h.in) and
include/zanver_private.h: it includes nothing from convert/, detect/ or
tables/, nor any other file of include/. The public header includes no
file of the project (above all not the private header, which is not
installed). Unit tests (*_test.cc) that live beside the code are no part
of the layer and are left out.

The includes check also holds io/'s rooms: nothing in io/ ends the
process (no call of platform_exit, exit, _exit, abort, ExitProcess or
TerminateProcess but platform_exit's own definition: the run in cli/ ends
it); the interrupt's header and io_status.h are the bottom (they include
no file of io/, and interrupt.cc only its header); the files under the
streams (the interrupt, the platform, the console, the screen) include
only one another, never a stream header, for the flag or anything else; and io/'s rooms (a header
with the files named after it, *_posix.cc and *_win32.cc included)
include one another without a circle.
instruction-sets: in the core (convert/, detect/, tables/) and include/,
only the kernel files (convert/kernels/*.cc, one for each instruction set)
and the one place that chooses among them (convert/kernel_choice.h and
.cc) name an instruction set in a preprocessor condition (#if, #elif,
#ifdef, #ifndef: a target's macro such as __AVX2__, __SSE2__,
__ARM_NEON, __x86_64__ or __wasm_simd128__, or the build's
ZANVER_SIMD_* and ZANVER_KERNEL_*) or include an intrinsics header.

globals: no object file of ARCHIVE (the core's static library) defines a
writable variable: no symbol of nm type B, b, D, d or C (nor the GNU
variants G, g, S, s, V and u) other than what the toolchain itself puts
there. Constant tables are of type R or r. The only writable symbols let
through are the once-made tables listed in once_statics.txt: function-
local const statics that the compiler builds on first use behind a guard
variable, and constant from then on.

names: every name ARCHIVE's objects define for the linker is the C
interface's (zanver_*) or in namespace zanver, so that a program linked
with the static library keeps all other names for itself. Weak symbols of
the standard library's templates are let through too, but not in the
kernel files' objects (avx2.cc.o and the like): each is compiled with its
own target flags, and of a weak symbol (an inline function or a template
that other files share) the linker keeps one copy for all files, which
could be a kernel's, with instructions the processor may lack.

program-globals: the program's objects (io/ and cli/, ARCHIVE) define no
writable variable (in .bss or .data, as objdump -t shows them) but those
listed in program_globals.txt: the ones a signal handler needs.

self-test: plants a violation of each rule in a scratch tree and a scratch
object and checks that the checks above find it.

Each check prints every violation it finds and exits 1 when there is one.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# Folder of the including file -> folders it must not include from.
FORBIDDEN = {
    "convert": ("cli", "io"),
    "detect": ("cli", "io"),
    "tables": ("cli", "io", "convert", "detect"),
    "include": ("cli", "io"),
    "cli": ("convert", "detect", "tables"),
    "io": ("cli", "convert", "detect", "tables"),
}
# Folders in which only a host's own files (named *_posix.cc, *_win32.cc)
# include the host's headers (an include in angle brackets that ends in
# .h): io/ is the platform files and the streams over them, and the
# streams and the program see no host header.
HOST_HEADERS_ONLY_IN_HOST_FILES = ("io", "cli")
HOST_FILE = re.compile(r"_(posix|win32)\.cc$")
HOST_HEADER = re.compile(r'^\s*#\s*include\s*<[^>]+\.h>')
SOURCE_SUFFIXES = (".h", ".cc", ".c", ".inc", ".h.in")
# The headers of include/ the program may include, as it names them.
LIBRARY_HEADERS = ("zanver.h", "zanver_private.h")
PUBLIC_HEADER = "include/zanver.h.in"
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')

CORE_FOLDERS = ("convert", "detect", "tables", "include")
KERNEL_FILE = re.compile(r"^convert/kernels/[^/]+\.cc$")
CHOOSER_FILES = ("convert/kernel_choice.h", "convert/kernel_choice.cc")
CONDITION = re.compile(r"^\s*#\s*(if|elif|ifdef|ifndef)\b(.*)$")
INSTRUCTION_SET_MACRO = re.compile(
    r"\b(__(SSE|AVX|POPCNT|BMI|FMA|ARM_NEON|ARM_FEATURE)\w*|__aarch64__|"
    r"__arm__|__x86_64__|__i386__|_M_(X64|IX86|ARM\w*)|__wasm_simd128__|"
    r"ZANVER_SIMD_\w+|ZANVER_KERNEL_\w+)")
INTRINSICS_HEADER = re.compile(
    r"^\s*#\s*include\s*<(\w*intrin\.h|arm_neon\.h|wasm_simd128\.h)>")

WRITABLE_TYPES = set("BbDdCGgSsVvu")
GUARD = "guard variable for "
# What compilers and sanitizers add to an object of their own accord.
TOOLCHAIN_PREFIXES = ("__asan", "___asan", "__odr_asan", "__ubsan",
                      "__sancov", "__gcov", "__llvm", "__profc", "__profd",
                      "__covrec", "__emutls", ".L", "DW.ref.",
                      "__TMC_END__", "__dso_handle")


def folder_of(root, path):
    """The top folder of path (relative to root), or '' for the root."""
    rel = os.path.relpath(path, root).replace(os.sep, "/")
    return rel.split("/")[0] if "/" in rel else ""


def included_folder(root, including, name):
    """The top folder of the file #include names: as the compiler finds it
    beside the including file or from the root, else as written."""
    for base in (os.path.dirname(including), root,
                 os.path.join(root, "include")):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate) or os.path.isfile(candidate + ".in"):
            return folder_of(root, candidate)
    parts = os.path.normpath(name).replace(os.sep, "/").split("/")
    return parts[0] if len(parts) > 1 else ""


def check_includes(root):
    """The violations of the include rules under root, as text lines."""
    root = os.path.abspath(root)
    found = []
    for top, banned in sorted(FORBIDDEN.items()):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for file in sorted(files):
                if not file.endswith(SOURCE_SUFFIXES):
                    continue
                if file.endswith("_test.cc"):
                    continue
                path = os.path.join(folder, file)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        name = m.group(1)
                        rel = os.path.relpath(path, root).replace(os.sep, "/")
                        if (top in HOST_HEADERS_ONLY_IN_HOST_FILES and
                                not HOST_FILE.search(file) and
                                HOST_HEADER.match(line)):
                            found.append("%s:%d: %s includes the host's %s"
                                         % (rel, number, file, name))
                        target = included_folder(root, path, name)
                        if target in banned:
                            found.append("%s:%d: %s/ includes %s (from %s/)"
                                         % (rel, number, top, name, target))
                        elif (top in ("cli", "io") and target == "include"
                              and name not in LIBRARY_HEADERS):
                            found.append("%s:%d: %s/ includes %s, not one of "
                                         "the library's headers %s"
                                         % (rel, number, top, name,
                                            ", ".join(LIBRARY_HEADERS)))
                        elif rel == PUBLIC_HEADER and target != "":
                            found.append("%s:%d: the public header includes "
                                         "%s (from %s/)"
                                         % (rel, number, name, target))
    return found


# Calls that end the process; only platform_exit's definition may hold one
# in io/.
EXIT_CALL = re.compile(r"(?<![\w.>])(platform_exit|exit|_exit|_Exit|quick_exit|"
                       r"abort|ExitProcess|TerminateProcess)\s*\(")
EXIT_DEFINITION = re.compile(r"^\s*(\[\[noreturn\]\]\s*)?void\s+platform_exit\s*\(")
BOTTOM_HEADERS = ("io/interrupt.h", "io/io_status.h")
UNDER_STREAMS = re.compile(
    r"^io/(interrupt|io_status|platform|host|console|screen)[a-z0-9_]*\.(h|cc)$")
HOST_SUFFIX = re.compile(r"_(posix|win32)$")


def io_room(rel):
    """The room of an io/ file: its name without the suffix and without a
    host's _posix or _win32."""
    stem = os.path.splitext(os.path.basename(rel))[0]
    return HOST_SUFFIX.sub("", stem)


def io_sources(root):
    """(path relative to root, lines) of io/'s sources but the tests."""
    found = []
    for folder, _, files in os.walk(os.path.join(root, "io")):
        for file in sorted(files):
            if not file.endswith(SOURCE_SUFFIXES) or file.endswith("_test.cc"):
                continue
            path = os.path.join(folder, file)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                found.append((rel, f.read().splitlines()))
    return found


def find_circle(edges):
    """A circle in the graph {room: set(room)} as a list, or None."""
    state = {}

    def visit(node, path):
        state[node] = 1
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                circle = visit(nxt, path + [nxt])
                if circle:
                    return circle
        state[node] = 2
        return None

    for node in sorted(edges):
        if node not in state:
            circle = visit(node, [node])
            if circle:
                return circle
    return None


def check_io_rooms(root):
    """The violations of io/'s rules under root, as text lines."""
    root = os.path.abspath(root)
    found = []
    edges = {}
    for rel, lines in io_sources(root):
        room = io_room(rel)
        for number, line in enumerate(lines, 1):
            code = line.split("//")[0]
            if EXIT_CALL.search(code) and not EXIT_DEFINITION.match(code):
                found.append("%s:%d: io/ ends the process (only the run in "
                             "cli/ does)" % (rel, number))
            m = INCLUDE.match(line)
            if not m or not m.group(1).startswith("io/"):
                continue
            name = m.group(1)
            if rel in BOTTOM_HEADERS or (rel == "io/interrupt.cc" and
                                         name != "io/interrupt.h"):
                found.append("%s:%d: the bottom of io/ includes %s"
                             % (rel, number, name))
            if UNDER_STREAMS.match(rel) and not UNDER_STREAMS.match(name):
                found.append("%s:%d: %s is under the streams but includes %s"
                             % (rel, number, rel, name))
            target = io_room(name)
            if target != room:
                edges.setdefault(room, set()).add(target)
    circle = find_circle(edges)
    if circle:
        found.append("io/: a circle of rooms: %s" % " -> ".join(circle))
    return found


def check_instruction_sets(root):
    """The instruction-set conditions and intrinsics headers of the core
    outside the kernel files and the chooser, as text lines."""
    root = os.path.abspath(root)
    found = []
    for top in CORE_FOLDERS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for file in sorted(files):
                if not file.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, file)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                if KERNEL_FILE.match(rel) or rel in CHOOSER_FILES:
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = CONDITION.match(line)
                        if m and INSTRUCTION_SET_MACRO.search(m.group(2)):
                            found.append(
                                "%s:%d: an instruction set in a condition "
                                "outside the kernel files and the chooser: %s"
                                % (rel, number, line.strip()))
                        elif INTRINSICS_HEADER.match(line):
                            found.append(
                                "%s:%d: an intrinsics header outside the "
                                "kernel files and the chooser: %s"
                                % (rel, number, line.strip()))
    return found


def once_statics():
    with open(os.path.join(HERE, "once_statics.txt"), encoding="utf-8") as f:
        return {line.strip() for line in f
                if line.strip() and not line.startswith("#")}


def check_globals(nm, archive, allowed=None):
    """The writable symbols of archive's objects, as text lines."""
    if allowed is None:
        allowed = once_statics()
    out = subprocess.run([nm, "-C", archive], check=True,
                         capture_output=True, text=True).stdout
    member = os.path.basename(archive)
    defined = {}  # member -> [(type, name)]
    for line in out.splitlines():
        if line.endswith(":") and not line.startswith(" "):
            member = line[:-1]
            continue
        m = re.match(r"^[0-9A-Fa-f]*\s+(\S)\s+(.+)$", line)
        if m:
            defined.setdefault(member, []).append((m.group(1), m.group(2)))
    found = []
    for member, symbols in sorted(defined.items()):
        guarded = {name[len(GUARD):] for _, name in symbols
                   if name.startswith(GUARD)}
        for kind, name in symbols:
            if kind not in WRITABLE_TYPES:
                continue
            if name.startswith(TOOLCHAIN_PREFIXES):
                continue
            # A guard variable goes with its static, which is checked.
            if name.startswith(GUARD):
                continue
            if name in allowed and name in guarded:
                continue
            found.append("%s: %s %s: a writable global in the core"
                         % (member, kind, name))
    return found


def listed(file):
    with open(os.path.join(HERE, file), encoding="utf-8") as f:
        return {line.strip() for line in f
                if line.strip() and not line.startswith("#")}


WRITABLE_SECTION = re.compile(r"^\.(bss|data)(\.|$)")


def check_program_globals(objdump, archive, allowed=None):
    """The writable variables of archive's objects that are not allowed."""
    if allowed is None:
        allowed = listed("program_globals.txt")
    out = subprocess.run([objdump, "-t", "-C", archive], check=True,
                         capture_output=True, text=True).stdout
    found = []
    for line in out.splitlines():
        m = re.match(r"^[0-9A-Fa-f]+\s+(\S+)\s+O\s+(\S+)\s+[0-9A-Fa-f]+\s+(.+)$",
                     line.replace("\t", " "))
        if not m:
            continue
        section, name = m.group(2), m.group(3).strip()
        if section.startswith(".data.rel.ro") or section == "*COM*":
            if section != "*COM*":
                continue
        elif not WRITABLE_SECTION.match(section):
            continue
        if name.startswith(GUARD) or name.startswith(TOOLCHAIN_PREFIXES):
            continue
        if name not in allowed:
            found.append("%s: a writable global in the program (%s)"
                         % (name, section))
    return found


C_API = re.compile(r"^zanver_[a-z0-9_]+$")
SPECIAL_PREFIXES = ("guard variable for ", "vtable for ", "typeinfo for ",
                    "typeinfo name for ", "construction vtable for ")
# A standard template, after its return type if it has one.
STD_NAME = re.compile(r"(^|[\s&*])(std|__gnu_cxx)::")
KERNEL_OBJECTS = ("portable.cc.o", "sse2.cc.o", "avx2.cc.o", "neon.cc.o")


def check_names(nm, archive):
    """The names archive's objects define outside namespace zanver."""
    out = subprocess.run([nm, "-C", "--defined-only", archive], check=True,
                         capture_output=True, text=True).stdout
    member = os.path.basename(archive)
    found = []
    for line in out.splitlines():
        if line.endswith(":") and not line.startswith(" "):
            member = line[:-1]
            continue
        m = re.match(r"^[0-9A-Fa-f]*\s+([A-Z])\s+(.+)$", line)
        if not m:
            continue
        kind, name = m.group(1), m.group(2)
        if member in KERNEL_OBJECTS and kind in "WVu":
            found.append("%s: %s %s: a weak symbol in a kernel's object"
                         % (member, kind, name))
            continue
        for prefix in SPECIAL_PREFIXES:
            if name.startswith(prefix):
                name = name[len(prefix):]
        if (name.startswith("zanver::") or C_API.match(name) or
                name.startswith(TOOLCHAIN_PREFIXES)):
            continue
        if kind in "WVu" and STD_NAME.search(name.split("(")[0]):
            continue
        found.append("%s: %s %s: a global name outside namespace zanver"
                     % (member, kind, name))
    return found


def report(found):
    for line in found:
        print(line)
    if found:
        print("%d layering violation(s)" % len(found))
        return 1
    print("ok")
    return 0


def self_test(nm, cxx):
    """Plants one violation of each rule and checks that it is found."""
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        def write(rel, text):
            path = os.path.join(scratch, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)

        write("io/console.h", "\n")
        write("cli/run.h", "\n")
        write("convert/lookup.h", "\n")
        write("convert/ok.cc",
              '#include "convert/lookup.h"\n#include <cstring>\n')
        write("convert/up.cc", '#include "io/console.h"\n')
        write("detect/up.cc", '#  include "../cli/run.h"\n')
        write("tables/up.h", '#include "convert/lookup.h"\n')
        write("include/up.h", "#include <io/console.h>\n")
        write("tables/up_test.cc", '#include "convert/lookup.h"\n')
        write("include/zanver_private.h", '#include "zanver.h"\n')
        write("include/zanver_other.h", "\n")
        write("include/zanver.h.in",
              '#include <stddef.h>\n#include "zanver_private.h"\n')
        write("io/fine.cc",
              '#include "zanver.h"\n#include "zanver_private.h"\n')
        write("cli/other.cc", '#include "zanver_other.h"\n')
        write("io/up.cc", '#include "cli/run.h"\n')
        write("io/stream.cc", '#include <unistd.h>\n#include <cstring>\n')
        write("io/host_posix.cc", '#include <unistd.h>\n')
        got = sorted(line.split(":")[0] for line in check_includes(scratch))
        want = ["cli/other.cc", "convert/up.cc", "detect/up.cc",
                "include/up.h", "include/zanver.h.in", "io/stream.cc",
                "io/up.cc", "tables/up.h"]
        if got != want:
            failures.append("includes: found %s, want %s" % (got, want))
        if check_io_rooms(scratch):
            failures.append("io rooms: wrongly found %s"
                            % check_io_rooms(scratch))

    # io/'s rooms: a sound tree, then each fault planted in a copy of it.
    sound = {
        "io/io_status.h": "enum IoStatus { IO_DONE };\n",
        "io/interrupt.h": "void note_interrupt(long long when_ms);\n",
        "io/interrupt.cc": '#include "io/interrupt.h"\n',
        "io/platform.h": '#include "io/io_status.h"\n'
                         "[[noreturn]] void platform_exit(int exit_code);\n",
        "io/platform_posix.cc":
            '#include "io/interrupt.h"\n#include "io/platform.h"\n'
            "void platform_exit(int exit_code) { _exit(exit_code); }\n",
        "io/output_stream.h": '#include "io/platform.h"\n',
        "io/output_stream.cc": '#include "io/output_stream.h"\n'
                               '#include "io/interrupt.h"\n'
                               "int exit_code = 0;  // not an exit\n",
        "io/input_stream.h": '#include "io/output_stream.h"\n',
    }
    # (the fault, the file it is planted in, the text added, what is said)
    faults = [
        ("an exit in io/", "io/output_stream.cc",
         "void end() { platform_exit(1); }\n", "ends the process"),
        ("a std::exit in io/", "io/input_stream.h",
         "inline void end() { std::exit(1); }\n", "ends the process"),
        ("the interrupt header over the platform", "io/interrupt.h",
         '#include "io/platform.h"\n', "the bottom of io/ includes"),
        ("a stream header for the flag", "io/platform_posix.cc",
         '#include "io/output_stream.h"\n', "under the streams"),
        ("a circle", "io/output_stream.cc", '#include "io/input_stream.h"\n',
         "a circle of rooms"),
    ]
    for label, rel, extra, said in [("sound", None, None, None)] + faults:
        with tempfile.TemporaryDirectory() as scratch:
            for name, text in sound.items():
                path = os.path.join(scratch, name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text + (extra if name == rel else ""))
            got = check_io_rooms(scratch)
            if label == "sound" and got:
                failures.append("io rooms: the sound tree fails: %s" % got)
            if label != "sound" and not any(said in g for g in got):
                failures.append("io rooms: %s not found: %s" % (label, got))
    with tempfile.TemporaryDirectory() as scratch:
        write("convert/fast.cc", "#if defined(__AVX2__) && 1\n#endif\n")
        write("convert/picks.h", "#  elif ZANVER_SIMD_NONE\n")
        write("detect/wide.cc", "#include <immintrin.h>\n")
        write("tables/word.h", "#ifdef __x86_64__\n#endif\n")
        write("convert/kernels/avx2.cc",
              "#if defined(__AVX2__)\n#include <immintrin.h>\n#endif\n")
        write("convert/kernels/block_driver.h", "#if __SSE2__\n#endif\n")
        write("convert/kernel_choice.h", "#if defined(__ARM_NEON)\n#endif\n")
        write("convert/plain.cc", "#if defined(__GNUC__)\n// __AVX2__\n")
        got = sorted(line.split(":")[0]
                     for line in check_instruction_sets(scratch))
        want = ["convert/fast.cc", "convert/kernels/block_driver.h",
                "convert/picks.h", "detect/wide.cc", "tables/word.h"]
        if got != want:
            failures.append("instruction-sets: found %s, want %s"
                            % (got, want))

        source = os.path.join(scratch, "globals.cc")
        with open(source, "w", encoding="utf-8") as f:
            f.write("int counter;\n"
                    "static int hidden = 3;\n"
                    "const int table[2] = {1, 2};\n"
                    "int* once() { static int made = hidden++;"
                    " return &made; }\n"
                    "const int* kept() { static const int k = counter;"
                    " return &k; }\n"
                    "int bump() { return ++hidden + table[counter]; }\n")
        obj = os.path.join(scratch, "globals.o")
        subprocess.run([cxx, "-std=c++17", "-O1", "-c", source, "-o", obj],
                       check=True)
        names = " ".join(check_globals(nm, obj, {"kept()::k"}))
        for planted in ("counter", "hidden", "once()::made"):
            if planted not in names:
                failures.append("globals: %s not found in: %s"
                                % (planted, names))
        for fine in ("table", "kept()::k"):
            if re.search(r"\b%s\b" % re.escape(fine), names):
                failures.append("globals: %s wrongly found: %s"
                                % (fine, names))

        objdump = shutil.which("objdump")
        if objdump is not None:
            got = " ".join(check_program_globals(objdump, obj,
                                                 {"counter"}))
            for planted in ("hidden", "once()::made"):
                if planted not in got:
                    failures.append("program globals: %s not found in: %s"
                                    % (planted, got))
            for fine in ("table", "counter"):
                if re.search(r"\b%s\b" % fine, got):
                    failures.append("program globals: %s wrongly found: %s"
                                    % (fine, got))

        source = os.path.join(scratch, "names.cc")
        with open(source, "w", encoding="utf-8") as f:
            f.write("namespace zanver { int inside(int x) { return x; } }\n"
                    "extern \"C\" int zanver_api(int x) { return x; }\n"
                    "int apply_rules(int x) { return x + 1; }\n"
                    "namespace { int hidden(int x) { return x; } }\n"
                    "int use(int x) { return hidden(x); }\n")
        obj = os.path.join(scratch, "names.o")
        subprocess.run([cxx, "-std=c++17", "-O1", "-c", source, "-o", obj],
                       check=True)
        got = sorted(line.split()[2].split("(")[0]
                     for line in check_names(nm, obj))
        if got != ["apply_rules", "use"]:
            failures.append("names: found %s, want apply_rules and use"
                            % got)

        source = os.path.join(scratch, "kernel.cc")
        with open(source, "w", encoding="utf-8") as f:
            f.write("namespace zanver {\n"
                    "inline int shared(int x) { return x * 3; }\n"
                    "namespace { int own(int x) { return x; } }\n"
                    "int (*use())(int) { return own; }\n"
                    "int (*use_shared())(int) { return shared; }\n}\n")
        for obj, want in (("avx2.cc.o", ["zanver::shared"]),
                          ("other.cc.o", [])):
            path = os.path.join(scratch, obj)
            subprocess.run([cxx, "-std=c++17", "-O1", "-c", source, "-o",
                            path], check=True)
            got = sorted(line.split()[2].split("(")[0]
                         for line in check_names(nm, path))
            if got != want:
                failures.append("names: in %s found %s, want %s"
                                % (obj, got, want))
    for line in failures:
        print(line)
    print("self-test failed" if failures else "ok")
    return 1 if failures else 0


def main(argv):
    if len(argv) == 3 and argv[1] == "includes":
        return report(check_includes(argv[2]) + check_io_rooms(argv[2]))
    if len(argv) == 3 and argv[1] == "instruction-sets":
        return report(check_instruction_sets(argv[2]))
    if len(argv) == 4 and argv[1] == "globals":
        return report(check_globals(argv[2], argv[3]))
    if len(argv) == 4 and argv[1] == "names":
        return report(check_names(argv[2], argv[3]))
    if len(argv) == 4 and argv[1] == "program-globals":
        return report(check_program_globals(argv[2], argv[3]))
    if len(argv) == 4 and argv[1] == "self-test":
        return self_test(argv[2], argv[3])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
