#!/usr/bin/env python3
"""Compiles every source of the project on its own includes, one file at a
time and syntax only, with the commands of a build folder configured
without unity batches (CMake's default configuration). A unity batch
compiles eight sources as one, so a header that an earlier source of the
batch included hides a missing include in a later one; this check finds it.
A warning in one of our files (below the source folder) is printed with
its source, which is checked again on the next run until it compiles
without one; with --fail-on-warnings such a source fails the check.

    tools/include-check.py BUILD_DIR [--jobs N] [--only REGEX] [--skip REGEX]
                           [--fail-on-warnings]

BUILD_DIR is configured (not built) by the caller; the precompiled standard
headers it names are built here first, as a build does. A source that
passed is remembered with the contents of every file it read (the
compiler's dependency list) and is not compiled again while none of them,
its command and the compiler are unchanged: QA_INCLUDE_CHECK_CACHE names
the folder (by default ~/.cache/qa-include-check; "off" checks all).
Paths below the source and build folders are remembered relative to them,
so a clone in another folder finds what this one checked. Sources generated
into the build folder are left out; --only and --skip choose sources by
their path below the source folder (a Python regular expression that
matches from the path's start). Exit status 1 when a source fails,
with the compiler's messages.
"""
import argparse
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

# 2: only a source without a warning in our files is remembered.
CACHE_FORMAT = b"include-check 2\n"


def syntax_command(entry):
    args = shlex.split(entry["command"])
    out = args.index("-o")
    del args[out:out + 2]
    return [a for a in args if a != "-c"] + ["-fsyntax-only"]


WARNING = re.compile(r"^(.+?):\d+:(?:\d+:)? warning: ")


def own_warnings(stderr, cwd, root, build):
    """The compiler's warnings located in our files: below the source folder
    but not the build folder."""
    found = []
    for line in stderr.splitlines():
        m = WARNING.match(line)
        if not m:
            continue
        path = os.path.normpath(os.path.join(cwd, m.group(1)))
        if path.startswith(root + os.sep) and not path.startswith(build + os.sep):
            found.append(line)
    return found


def cache_folder():
    folder = os.environ.get("QA_INCLUDE_CHECK_CACHE", "")
    if folder == "off":
        return None
    if not folder:
        base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
        folder = os.path.join(base, "qa-include-check")
    try:
        os.makedirs(folder, exist_ok=True)
    except OSError:
        return None
    return folder


class PassCache:
    """The sources that passed, each under the hash of its compiler, command
    and path, with the hash of every file it read."""

    def __init__(self, folder, root, build, compiler_id):
        self.folder, self.root, self.build = folder, root, build
        self.compiler_id = compiler_id
        self.hashes = {}
        self.lock = threading.Lock()

    def place(self, path):
        """A path as remembered: relative to the build or source folder."""
        for base, name in ((self.build, "@BUILD@"), (self.root, "@ROOT@")):
            if path == base or path.startswith(base + os.sep):
                return name + path[len(base):]
        return path

    def unplace(self, name):
        for base, mark in ((self.build, "@BUILD@"), (self.root, "@ROOT@")):
            if name.startswith(mark):
                return base + name[len(mark):]
        return name

    def file_hash(self, path):
        with self.lock:
            known = self.hashes.get(path)
        if known is not None:
            return known
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError:
            data = None
        if data is None:
            digest = "missing"
        else:
            # Generated files (the precompiled headers' lists) name the folders.
            data = data.replace(self.build.encode(), b"@BUILD@").replace(self.root.encode(), b"@ROOT@")
            digest = hashlib.sha256(data).hexdigest()
        with self.lock:
            self.hashes[path] = digest
        return digest

    def key(self, path, command):
        text = "\0".join(self.place(a) if a.startswith("/") else
                         a.replace(self.build, "@BUILD@").replace(self.root, "@ROOT@") for a in command)
        h = hashlib.sha256(CACHE_FORMAT)
        for part in (self.compiler_id, self.place(path), text):
            h.update(part.encode() + b"\0")
        return h.hexdigest()

    def passed(self, key):
        try:
            with open(os.path.join(self.folder, key + ".json"), encoding="utf-8") as f:
                read = json.load(f)
        except (OSError, ValueError):
            return False
        return all(self.file_hash(self.unplace(name)) == digest for name, digest in read.items())

    def remember(self, key, depfile, cwd):
        try:
            with open(depfile, encoding="utf-8") as f:
                text = f.read().replace("\\\n", " ")
        except OSError:
            return
        read = {}
        for name in text.split(":", 1)[-1].split():
            path = os.path.normpath(os.path.join(cwd, name))
            if path.endswith((".gch", ".pch")):
                continue  # built from the remembered list and the compiler
            read[self.place(path)] = self.file_hash(path)
        try:
            fd, tmp = tempfile.mkstemp(dir=self.folder)
            with os.fdopen(fd, "w", encoding="utf-8") as f:
                json.dump(read, f)
            os.replace(tmp, os.path.join(self.folder, key + ".json"))
        except OSError:
            pass


def compiler_identity(command):
    compiler = command[0]
    try:
        version = subprocess.run([compiler, "--version"], capture_output=True, text=True).stdout
    except OSError:
        version = ""
    return os.path.realpath(shutil.which(compiler) or compiler) + "\n" + version


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--only", default="")
    parser.add_argument("--skip", default="")
    parser.add_argument("--fail-on-warnings", action="store_true")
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

    folder = cache_folder()
    cache = None
    if folder and sources:
        cache = PassCache(folder, root, build, compiler_identity(syntax_command(next(iter(sources.values())))))
    reused = [0]

    def check(item):
        path, entry = item
        command = syntax_command(entry)
        key = cache.key(path, command) if cache else None
        if cache and cache.passed(key):
            reused[0] += 1
            return path, 0, ""
        with tempfile.TemporaryDirectory() as tmp:
            depfile = os.path.join(tmp, "deps.d")
            extra = ["-MD", "-MF", depfile] if cache else []
            r = subprocess.run(command + extra, cwd=entry["directory"], capture_output=True, text=True)
            status = r.returncode
            if status == 0 and own_warnings(r.stderr, entry["directory"], root, build):
                status = 2
            if status == 0 and cache:
                cache.remember(key, depfile, entry["directory"])
        return path, status, r.stderr

    start = time.time()
    failed = []
    warned = []
    with ThreadPoolExecutor(options.jobs) as pool:
        for path, status, err in pool.map(check, sorted(sources.items())):
            if status == 2:
                warned.append(path)
                if options.fail_on_warnings:
                    failed.append(path)
                sys.stdout.write("include check: %s compiles with warnings\n%s\n" % (path, err))
            elif status != 0:
                failed.append(path)
                sys.stdout.write("include check: %s does not compile on its own includes\n%s\n" % (path, err))
    compiler = "-"
    for arg in syntax_command(next(iter(sources.values()))) if sources else []:
        if re.search(r"(c\+\+|g\+\+|clang\+\+[-0-9]*)$", arg):
            compiler = os.path.realpath(shutil.which(arg) or arg)
            break
    print("include check: %d sources (%s), %d failed, %d with warnings, %d unchanged since they passed, %d s" %
          (len(sources), compiler, len(failed), len(warned), reused[0], time.time() - start))
    for path in warned:
        print("include check: warnings in %s" % os.path.relpath(path, root))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
