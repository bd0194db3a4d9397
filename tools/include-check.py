#!/usr/bin/env python3
"""Compiles every source of the project on its own includes, one file at a
time and syntax only, with the commands of a build folder configured
without unity batches (CMake's default configuration). A unity batch
compiles eight sources as one, so a header that an earlier source of the
batch included hides a missing include in a later one; this check finds it.

    tools/include-check.py BUILD_DIR [--jobs N] [--only REGEX] [--skip REGEX]

BUILD_DIR is configured (not built) by the caller; the precompiled standard
headers it names are built here first, as a build does. Sources generated
into the build folder are left out; --only and --skip choose sources by
their path below the source folder (a Python regular expression that
matches from the path's start). Exit status 1 when a source fails,
with the compiler's messages.
"""
import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor


def syntax_command(entry):
    args = shlex.split(entry["command"])
    out = args.index("-o")
    del args[out:out + 2]
    return [a for a in args if a != "-c"] + ["-fsyntax-only"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--only", default="")
    parser.add_argument("--skip", default="")
    options = parser.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(options.build)
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    for e in entries:
        if "UNITY_BUILD" in e["file"] or "/unity_" in e["file"]:
            sys.exit("include check: %s is configured with unity batches" % build)

    # The precompiled headers the commands use.
    targets = subprocess.run(["ninja", "-C", build, "-t", "targets", "all"], check=True,
                             capture_output=True, text=True).stdout
    pch = sorted({line.split(":")[0] for line in targets.splitlines()
                  if line.split(":")[0].endswith((".hxx.gch", ".hxx.pch"))})
    if pch:
        subprocess.run(["ninja", "-C", build, "-j", str(options.jobs)] + pch, check=True,
                       stdout=subprocess.DEVNULL)

    # One entry a source: the tests' one-file programs repeat their folder's.
    sources = {}
    for e in entries:
        path = os.path.abspath(os.path.join(e["directory"], e["file"]))
        if path.startswith(build + os.sep) or path.endswith((".hxx", ".hxx.cxx")):
            continue
        rel = os.path.relpath(path, root)
        if options.only and not re.match(options.only, rel):
            continue
        if options.skip and re.match(options.skip, rel):
            continue
        sources.setdefault(path, e)

    def check(item):
        path, entry = item
        r = subprocess.run(syntax_command(entry), cwd=entry["directory"], capture_output=True, text=True)
        return path, r.returncode, r.stderr

    start = time.time()
    failed = []
    with ThreadPoolExecutor(options.jobs) as pool:
        for path, status, err in pool.map(check, sorted(sources.items())):
            if status != 0:
                failed.append(path)
                sys.stdout.write("include check: %s does not compile on its own includes\n%s\n" % (path, err))
    compiler = "-"
    for arg in syntax_command(next(iter(sources.values()))) if sources else []:
        if re.search(r"(c\+\+|g\+\+|clang\+\+[-0-9]*)$", arg):
            compiler = os.path.realpath(shutil.which(arg) or arg)
            break
    print("include check: %d sources (%s), %d failed, %d s" % (len(sources), compiler, len(failed),
                                                              time.time() - start))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
