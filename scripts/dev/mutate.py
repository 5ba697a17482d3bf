#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Plants small operator faults in the C++ sources, one at a time, and says
which of them the native test suite catches.

    scripts/dev/mutate.py [--sample N] [--seed S] [--timeout T] [--list] [DIR...]

DIR... are the folders whose *.cpp, *.hpp, *.h and *.cc files take the faults
(default: tools src). A site is one operator of the code, away from comments,
string and character literals, preprocessor lines and static_asserts, and one
way of changing it:

    compare   == and != swapped; <, <=, >, >= negated (< becomes >=)
    bound     <, <=, >, >= moved by one (< becomes <=)
    logic     && and || swapped
    not       a ! dropped
    bool      true and false swapped
    arith     binary + and - swapped, += and -=, ++ and --
    bits      binary & and | swapped, &= and |=
    literal   a whole number beside a comparison or a + or - moved by one

The seed orders every site at random; the run takes them in that order and
stops when N of them have built. Each one is planted in a scratch clone of
the tree under build/mutate/ (the working tree is never written), which is
built incrementally in its own out/native with the native preset, and the
whole native suite runs against it (ctest, each test limited to T seconds,
stopping at the first failure). JOBS (default 4) is the processors the run
uses; each four of them run one more scratch clone side by side, up to
four clones. Each fault ends as one of:

    killed        a test failed, or a test no longer compiled
    timeout       a test ran out of time, or the suite took far longer
    survived      the whole suite passed
    same code     every object file rebuilt is, without its debug
                  information, the original's: the fault changed no code
                  (a branch of #if this build leaves out, a bound that the
                  compiler folds away); the suite does not run
    build failed  the library or the tool did not compile (a table check
                  refused it); it counts in no figure, not even the sample

A survivor that no input can tell apart from the original is equivalent:
its id goes in scripts/dev/mutate-equivalent.txt with the reason, and the score
leaves it out, as it leaves out "same code". The report goes to standard output and to
build/mutate/report-<dirs>-<seed>.txt. --list prints the drawn sites and
builds nothing; --only ID,... runs the sites of those ids from a report
alone; --self-test checks the site finder on a fixture.
"""

import argparse
import concurrent.futures
import hashlib
import os
import random
import re
import shutil
import subprocess
import sys
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SUFFIXES = (".cpp", ".hpp", ".h", ".cc")
EQUIVALENT_FILE = ROOT / "scripts" / "dev" / "mutate-equivalent.txt"

# ---------------------------------------------------------------------------
# Finding the sites


def _ident(c):
    return c.isalnum() or c == "_"


def code_mask(text):
    """The text with comments, string and character literals and preprocessor
    lines blanked (newlines kept), so offsets into it are offsets into text."""
    out = list(text)
    n = len(text)

    def blank(a, b):
        for k in range(a, b):
            if out[k] != "\n":
                out[k] = " "

    def literal(i):
        # The string or character literal opening with the quote at i, to
        # its closing quote or the line's end, blanked; where it ends.
        j = i + 1
        while j < n and text[j] != text[i] and text[j] != "\n":
            j += 2 if text[j] == "\\" else 1
        blank(i, j + 1)
        return j + 1

    i = 0
    line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            line_start = True
            i += 1
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if line_start and c == "#":
            j = i
            while j < n and text[j] != "\n":
                if text[j] == "\\" and j + 1 < n and text[j + 1] == "\n":
                    j += 2
                    continue
                if text.startswith("/*", j):
                    end = text.find("*/", j + 2)
                    j = n if end < 0 else end + 2
                    continue
                j += 1
            blank(i, j)
            i = j
            continue
        line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            blank(i, j)
            i = j
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            j = n if end < 0 else end + 2
            blank(i, j)
            i = j
            continue
        if c == '"':
            # A raw string: R"delim( ... )delim", with any encoding prefix.
            k = i
            while k > 0 and _ident(text[k - 1]):
                k -= 1
            prefix = text[k:i]
            if prefix in ("R", "u8R", "uR", "UR", "LR"):
                open_paren = text.find("(", i)
                delim = text[i + 1 : open_paren]
                end = text.find(")" + delim + '"', open_paren)
                j = n if end < 0 else end + len(delim) + 2
                blank(k, j)
                i = j
                continue
            i = literal(i)
            continue
        if c == "'":
            # A digit separator (1'000) stays; anything else is a literal.
            k = i
            while k > 0 and (_ident(text[k - 1]) or text[k - 1] == "'"):
                k -= 1
            if k < i and text[k].isdigit():
                i += 1
                continue
            i = literal(i)
            continue
        i += 1
    return "".join(out)


def _fenced_calls(masked, word):
    """The spans of every `word(...)` call, parentheses balanced."""
    spans = []
    for m in re.finditer(r"\b%s\s*\(" % word, masked):
        depth = 0
        j = m.end() - 1
        while j < len(masked):
            if masked[j] == "(":
                depth += 1
            elif masked[j] == ")":
                depth -= 1
                if depth == 0:
                    break
            j += 1
        spans.append((m.start(), j + 1))
    return spans


_REL = {
    "<": (("bound", "<="), ("compare", ">=")),
    "<=": (("bound", "<"), ("compare", ">")),
    ">": (("bound", ">="), ("compare", "<=")),
    ">=": (("bound", ">"), ("compare", "<")),
    "==": (("compare", "!="),),
    "!=": (("compare", "=="),),
}
_SWAP = {
    "&&": ("logic", "||"),
    "||": ("logic", "&&"),
    "+": ("arith", "-"),
    "-": ("arith", "+"),
    "+=": ("arith", "-="),
    "-=": ("arith", "+="),
    "&": ("bits", "|"),
    "|": ("bits", "&"),
    "&=": ("bits", "|="),
    "|=": ("bits", "&="),
}
# Binary operators as clang-format writes them: a space on either side. That
# leaves out template brackets, references, unary signs, -> and <=>.
_BINARY = re.compile(r"(?<= )(==|!=|<=|>=|&&|\|\||\+=|-=|&=|\|=|<|>|\+|-|&|\|)(?= )")
_STEP = re.compile(r"\+\+|--")
_BOOL = re.compile(r"(?<![\w.])(true|false)(?!\w)")
_NOT = re.compile(r"!(?!=)")
_NUMBER = re.compile(r"(?<![\w.'])(\d+)(?![\w.'])")
_NUMBER_NEIGHBOURS = {"==", "!=", "<=", ">=", "<", ">", "+", "-", "+=", "-="}


def find_sites(path, text):
    """Every site of one file, as dicts, in the order of the text."""
    masked = code_mask(text)
    fenced = _fenced_calls(masked, "static_assert")

    def usable(offset):
        return not any(a <= offset < b for a, b in fenced)

    found = []

    def add(offset, original, kind, replacement):
        if usable(offset):
            found.append((offset, original, kind, replacement))

    for m in _BINARY.finditer(masked):
        op = m.group(1)
        if op in _REL:
            for kind, replacement in _REL[op]:
                add(m.start(), op, kind, replacement)
        else:
            kind, replacement = _SWAP[op]
            add(m.start(), op, kind, replacement)
    for m in _STEP.finditer(masked):
        before = masked[m.start() - 1] if m.start() else " "
        after = masked[m.end()] if m.end() < len(masked) else " "
        if before in "+-" or after in "+-":
            continue
        add(m.start(), m.group(0), "arith", "--" if m.group(0) == "++" else "++")
    for m in _BOOL.finditer(masked):
        add(m.start(), m.group(1), "bool", "false" if m.group(1) == "true" else "true")
    for m in _NOT.finditer(masked):
        add(m.start(), "!", "not", "")
    for m in _NUMBER.finditer(masked):
        # The operator beside it is one with a space on either side, which
        # leaves out the number in std::array<char, 16>.
        left = masked[max(0, m.start() - 4) : m.start()].split(" ")
        right = masked[m.end() : m.end() + 4].split(" ")
        if not (len(left) >= 3 and left[-1] == "" and left[-2] in _NUMBER_NEIGHBOURS) and not (
            len(right) >= 3 and right[0] == "" and right[1] in _NUMBER_NEIGHBOURS
        ):
            continue
        value = int(m.group(1))
        add(m.start(), m.group(1), "literal", str(value + 1))
        if value > 0:
            add(m.start(), m.group(1), "literal", str(value - 1))

    found.sort()
    line_starts = [0] + [k + 1 for k, c in enumerate(text) if c == "\n"]
    sites = []
    seen = {}
    for offset, original, kind, replacement in found:
        line = _line_index(line_starts, offset)
        start = line_starts[line]
        end = text.find("\n", start)
        end = len(text) if end < 0 else end
        line_text = text[start:end]
        column = offset - start
        stripped = line_text.lstrip()
        key = "\0".join(
            (path, stripped, str(column - (len(line_text) - len(stripped))), original, replacement)
        )
        digest = hashlib.sha1(key.encode()).hexdigest()[:10]
        seen[digest] = seen.get(digest, 0) + 1
        if seen[digest] > 1:
            digest = "%s.%d" % (digest, seen[digest])
        mutated_line = line_text[:column] + replacement + line_text[column + len(original) :]
        sites.append(
            dict(
                id=digest,
                path=path,
                line=line + 1,
                column=column + 1,
                offset=offset,
                kind=kind,
                original=original,
                replacement=replacement,
                before=line_text,
                after=mutated_line,
            )
        )
    return sites


def _line_index(line_starts, offset):
    lo, hi = 0, len(line_starts) - 1
    while lo < hi:
        mid = (lo + hi + 1) // 2
        if line_starts[mid] <= offset:
            lo = mid
        else:
            hi = mid - 1
    return lo


def source_files(dirs):
    listed = subprocess.run(
        ["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard", "--"] + dirs,
        cwd=ROOT,
        check=True,
        capture_output=True,
    ).stdout.decode()
    files = [f for f in listed.split("\0") if f.endswith(SUFFIXES) and (ROOT / f).is_file()]
    return sorted(set(files))


def all_sites(dirs):
    sites = []
    for f in source_files(dirs):
        sites.extend(find_sites(f, (ROOT / f).read_text()))
    return sites


def plant(text, site):
    o = site["offset"]
    assert text[o : o + len(site["original"])] == site["original"]
    return text[:o] + site["replacement"] + text[o + len(site["original"]) :]


# ---------------------------------------------------------------------------
# The scratch trees


def run(cmd, cwd, timeout=None, env=None):
    """Runs cmd in its own process group; returns (returncode, output), with
    returncode None when it ran past timeout (the group is then stopped)."""
    proc = subprocess.Popen(
        cmd,
        cwd=cwd,
        env=env,
        stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT,
        start_new_session=True,
    )
    try:
        out, _ = proc.communicate(timeout=timeout)
        return proc.returncode, out.decode(errors="replace")
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, 9)
        out, _ = proc.communicate()
        return None, out.decode(errors="replace")


class Scratch:
    """A clone of the tree under build/mutate/, with the working tree's
    changes laid over it and its own out/native."""

    def __init__(self, index, jobs, test_timeout):
        self.tree = ROOT / "build" / "mutate" / ("tree%d" % index)
        self.jobs = jobs
        self.test_timeout = test_timeout
        self.suite_limit = None
        self.planted = None
        self.env = dict(os.environ, JOBS=str(jobs))

    def git(self, *args, cwd=None):
        return subprocess.run(
            ["git"] + list(args), cwd=cwd or self.tree, check=True, capture_output=True
        ).stdout

    def prepare(self, log):
        head = self.git("rev-parse", "HEAD", cwd=ROOT).decode().strip()
        if not (self.tree / ".git").exists():
            self.tree.parent.mkdir(parents=True, exist_ok=True)
            self.git("clone", "-q", "--no-checkout", str(ROOT), str(self.tree), cwd=ROOT)
        self.git("fetch", "-q", str(ROOT), "HEAD")
        # checkout and clean touch only what differs, so the build stays
        # incremental from run to run; out/ is ignored and kept.
        self.git("checkout", "-q", "-f", "--detach", head)
        self.git("clean", "-q", "-fd")
        changed = self.git(
            "ls-files", "-z", "--modified", "--others", "--exclude-standard", cwd=ROOT
        ).decode()
        for f in filter(None, changed.split("\0")):
            src = ROOT / f
            dst = self.tree / f
            if src.is_file():
                data = src.read_bytes()
                if not dst.is_file() or dst.read_bytes() != data:
                    dst.parent.mkdir(parents=True, exist_ok=True)
                    dst.write_bytes(data)
                    shutil.copymode(src, dst)
        deleted = self.git("ls-files", "-z", "--deleted", cwd=ROOT).decode()
        for f in filter(None, deleted.split("\0")):
            (self.tree / f).unlink(missing_ok=True)
        rc, out = run(
            ["cmake", "--preset", "native", "-DKESTROVA_TEST_TIMEOUT=%d" % self.test_timeout],
            self.tree,
        )
        if rc != 0:
            raise SystemExit("mutate: configuring %s failed:\n%s" % (self.tree, out[-4000:]))
        rc, out = self.build(None)
        if rc != 0:
            raise SystemExit("mutate: the unchanged tree does not build:\n%s" % out[-4000:])
        start = time.monotonic()
        status, failed, out = self.test(None)
        if status != "passed":
            raise SystemExit(
                "mutate: the unchanged tree fails its tests (%s):\n%s" % (", ".join(failed), out[-4000:])
            )
        took = time.monotonic() - start
        self.base_code = {o: self.code_hash(o) for o in self.objects()}
        # A fault that makes the suite far slower than this counts as a
        # timeout even when each test stays inside its own limit.
        self.suite_limit = max(120.0, 8 * took)
        log("%s: built and tested unchanged in %.0f s" % (self.tree.relative_to(ROOT), took))

    def objects(self):
        return sorted((self.tree / "out" / "native").rglob("*.o"))

    def code_hash(self, obj):
        """The hash of an object file without its debug information, which
        holds the columns of the source and so differs for a fault that
        compiles to the same code."""
        stripped = obj.with_name(obj.name + ".mutate-stripped")
        subprocess.run(["objcopy", "--strip-debug", str(obj), str(stripped)], check=True)
        digest = hashlib.sha1(stripped.read_bytes()).hexdigest()
        stripped.unlink()
        return digest

    def same_code(self, since_ns):
        """Whether every object rebuilt since since_ns is the code of the
        original: the fault then compiled to nothing different, or was not
        compiled at all (a branch of #if that this build leaves out)."""
        for obj in self.objects():
            if obj.stat().st_mtime_ns >= since_ns and self.code_hash(obj) != self.base_code.get(obj):
                return False
        return True

    def build(self, timeout, targets=()):
        cmd = ["cmake", "--build", "out/native", "-j%d" % self.jobs]
        if targets:
            cmd += ["--target"] + list(targets)
        return run(cmd, self.tree, timeout)

    def test(self, timeout):
        # The tests' temporary files go to a folder of the tree's own,
        # emptied after each run: a test stopped for its time, or killed by
        # a fault, leaves none behind to fill the disk.
        scratch = self.tree / "out" / "tmp"
        shutil.rmtree(scratch, ignore_errors=True)
        scratch.mkdir(parents=True)
        try:
            rc, out = run(
                ["ctest", "--test-dir", "out/native", "-j%d" % self.jobs, "--stop-on-failure"],
                self.tree,
                timeout,
                dict(self.env, TMPDIR=str(scratch)),
            )
        finally:
            shutil.rmtree(scratch, ignore_errors=True)
        if rc is None:
            return "timeout", [], out
        if rc == 0:
            return "passed", [], out
        if "No space left on device" in out:
            # Every fault from here on would count as killed: stop the run
            # (the next one puts the scratch trees back first).
            sys.stderr.write("mutate: the disk is full; a test failed for want of space:\n%s\n" % out[-4000:])
            os._exit(3)
        failed = re.findall(r"^\s*\d+ - (\S+) \(([^)]*)\)", out, re.M)
        names = [name for name, _ in failed]
        if any("Timeout" in why for _, why in failed):
            return "timeout", names, out
        return "killed", names, out

    def try_site(self, site):
        """Plants the site's fault in a tree that is otherwise the original,
        builds and tests it. The fault stays until the next site: one in the
        same file replaces it, so the build recompiles that file once."""
        path = self.tree / site["path"]
        if self.planted and self.planted[0] != path:
            self.restore()
        if self.planted is None:
            self.planted = (path, path.read_text())
        path.write_text(plant(self.planted[1], site))
        # Everything a build before this one wrote is older than a second,
        # or is rebuilt now (its file was planted in or given back).
        since = time.time_ns() - 1_000_000_000
        # The library and the tool first: a fault they do not compile is
        # still-born. One that only a test refuses to compile (a check in a
        # constant expression) is caught.
        rc, out = self.build(900, ["kestrova", "kestrova_cli"])
        if rc != 0:
            return dict(site, status="build failed", tests=[])
        rc, out = self.build(900)
        if rc != 0:
            return dict(site, status="killed", tests=["(a test did not compile)"])
        if self.same_code(since):
            return dict(site, status="same code", tests=[])
        status, failed, out = self.test(self.suite_limit)
        if status == "passed":
            status = "survived"
        return dict(site, status=status, tests=failed)

    def restore(self):
        if self.planted:
            self.planted[0].write_text(self.planted[1])
            self.planted = None

    def current_path(self):
        return self.planted[0].relative_to(self.tree).as_posix() if self.planted else None


# ---------------------------------------------------------------------------
# The report


def read_equivalents():
    known = {}
    if EQUIVALENT_FILE.is_file():
        for line in EQUIVALENT_FILE.read_text().splitlines():
            if not line.strip() or line.startswith("#"):
                continue
            parts = line.split(None, 2)
            if len(parts) == 3:
                known[parts[0]] = (parts[1], parts[2])
    return known


def describe(site):
    return "%s:%d:%d %s '%s' -> '%s'" % (
        site["path"],
        site["line"],
        site["column"],
        site["kind"],
        site["original"],
        site["replacement"],
    )


def report(results, args, total_sites, drawn):
    known = read_equivalents()
    lines = []
    built = [r for r in results if r["status"] != "build failed"]
    same = [r for r in built if r["status"] == "same code"]
    killed = [r for r in built if r["status"] in ("killed", "timeout")]
    timeouts = [r for r in built if r["status"] == "timeout"]
    survived = [r for r in built if r["status"] == "survived"]
    equivalent = [r for r in survived if r["id"] in known]
    counted = len(built) - len(same) - len(equivalent)
    score = 100.0 * len(killed) / counted if counted else 100.0
    lines.append("mutation run of %s, seed %d" % (" ".join(args.dirs), args.seed))
    lines.append(
        "sites: %d; drawn: %d; built: %d; build failed: %d"
        % (total_sites, drawn, len(built), len(results) - len(built))
    )
    lines.append(
        "killed: %d (timeouts %d); same code: %d; survived: %d (judged equivalent %d)"
        % (len(killed), len(timeouts), len(same), len(survived), len(equivalent))
    )
    lines.append(
        "score: %d killed of %d that are neither same code nor equivalent = %.1f %%"
        % (len(killed), counted, score)
    )
    lines.append("")
    lines.append("every site drawn, in the seed's order:")
    for r in results:
        status = r["status"]
        if status == "survived" and r["id"] in known:
            status = "equivalent"
        tests = (" [%s]" % ", ".join(r["tests"][:3])) if r.get("tests") else ""
        lines.append("  %-10s %-12s %s%s" % (r["id"], status, describe(r), tests))
    if survived:
        lines.append("")
        lines.append("survivors:")
        for r in survived:
            lines.append("  %s %s" % (r["id"], describe(r)))
            lines.append("    - %s" % r["before"].strip())
            lines.append("    + %s" % r["after"].strip())
            if r["id"] in known:
                lines.append("    equivalent: %s" % known[r["id"]][1])
    stale = [r for r in killed if r["id"] in known]
    for r in stale:
        lines.append("note: %s is listed as equivalent but was killed" % r["id"])
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------


def self_test():
    fixture = r"""// a < b && c
#include <array>
#define LIMIT(x) ((x) > 3)
static_assert(kSize == 4 && kRows > 0);
template <typename T>
std::array<char, 16> f(const T& t, T&& u) {
    const char* s = "a < b || c";
    const char* r = R"x(a == b)x";
    char q = '!';
    int big = 1'000;
    auto g = [](int v) -> int { return -v; };
    if (!t.empty() && t.size() <= 16) return {};
    bool ok = a != b || n + 1 > limit;
    flags |= kBit;
    for (int i = 0; i < n; ++i) ok = true;
    return {};
}
"""
    got = [
        (s["line"], s["kind"], s["original"], s["replacement"])
        for s in find_sites("fixture.cpp", fixture)
    ]
    want = [
        (12, "not", "!", ""),
        (12, "logic", "&&", "||"),
        (12, "bound", "<=", "<"),
        (12, "compare", "<=", ">"),
        (12, "literal", "16", "15"),
        (12, "literal", "16", "17"),
        (13, "compare", "!=", "=="),
        (13, "logic", "||", "&&"),
        (13, "arith", "+", "-"),
        (13, "literal", "1", "0"),
        (13, "literal", "1", "2"),
        (13, "bound", ">", ">="),
        (13, "compare", ">", "<="),
        (14, "bits", "|=", "&="),
        (15, "bound", "<", "<="),
        (15, "compare", "<", ">="),
        (15, "arith", "++", "--"),
        (15, "bool", "true", "false"),
    ]
    if got != want:
        print("mutate: the site finder found, in the fixture:")
        for g in got:
            print("  %r%s" % (g, "" if g in want else "   <- not expected"))
        for w in want:
            if w not in got:
                print("  missing %r" % (w,))
        return 1
    site = find_sites("fixture.cpp", fixture)[1]
    planted = plant(fixture, site)
    if "if (!t.empty() || t.size() <= 16)" not in planted:
        print("mutate: planting && -> || did not give the line expected")
        return 1
    print("mutate: self-test passed (%d sites in the fixture)" % len(got))
    return 0


def main():
    parser = argparse.ArgumentParser(
        description="Plant operator faults one at a time and run the native suite against each."
    )
    parser.add_argument("dirs", nargs="*", default=["tools", "src"], help="folders to mutate")
    parser.add_argument("--sample", type=int, default=60, help="faults that build (default 60)")
    parser.add_argument("--seed", type=int, default=None, help="orders the sites (default: random)")
    parser.add_argument(
        "--timeout", type=int, default=30, help="seconds each test may run (default 30)"
    )
    parser.add_argument(
        "--only", default="", help="comma-separated ids of the report: run these sites alone"
    )
    parser.add_argument("--list", action="store_true", help="print the drawn sites, build nothing")
    parser.add_argument("--self-test", action="store_true", help="check the site finder")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    if args.seed is None:
        args.seed = random.SystemRandom().randrange(1, 1 << 31)
    sites = all_sites(args.dirs)
    if not sites:
        print("mutate: no sites in %s" % " ".join(args.dirs), file=sys.stderr)
        return 2
    order = list(sites)
    random.Random(args.seed).shuffle(order)
    if args.only:
        wanted = set(args.only.split(","))
        order = [s for s in order if s["id"] in wanted]
        missing = wanted - {s["id"] for s in order}
        if missing:
            print("mutate: no such site now: %s" % ", ".join(sorted(missing)), file=sys.stderr)
            return 2
        args.sample = len(order)
    if args.list:
        print("%d sites in %s; seed %d" % (len(sites), " ".join(args.dirs), args.seed))
        for s in order[: args.sample]:
            print("  %-10s %s" % (s["id"], describe(s)))
        return 0

    jobs = max(1, int(os.environ.get("JOBS", "4")))
    slots = max(1, min(4, jobs // 4))
    lock = threading.Lock()

    def log(message):
        with lock:
            print(message, flush=True)

    scratches = [Scratch(k, jobs // slots, args.timeout) for k in range(slots)]
    log(
        "mutate: %d sites in %s; seed %d; %d scratch tree(s) of %d job(s)"
        % (len(sites), " ".join(args.dirs), args.seed, slots, jobs // slots)
    )
    with concurrent.futures.ThreadPoolExecutor(slots) as pool:
        list(pool.map(lambda s: s.prepare(log), scratches))

    results = {}

    def run_batch(batch):
        # The sites of a batch run file by file: a scratch tree keeps to the
        # file of its last fault while the batch has sites there, and starts
        # on a file that the other tree is not in.
        pending = sorted(batch, key=lambda x: (x[1]["path"], x[1]["offset"]))
        batch_lock = threading.Lock()

        def worker(scratch):
            while True:
                with batch_lock:
                    if not pending:
                        return
                    mine = scratch.current_path()
                    others = {s.current_path() for s in scratches if s is not scratch}
                    pick = next((k for k, x in enumerate(pending) if x[1]["path"] == mine), None)
                    if pick is None:
                        pick = next(
                            (k for k, x in enumerate(pending) if x[1]["path"] not in others), 0
                        )
                    index, site = pending.pop(pick)
                    # Claims the file before the lock is let go.
                    if mine != site["path"]:
                        scratch.restore()
                        path = scratch.tree / site["path"]
                        scratch.planted = (path, path.read_text())
                r = scratch.try_site(site)
                with batch_lock:
                    results[index] = r
                log("  [%d] %-12s %s" % (len(results), r["status"], describe(r)))

        threads = [threading.Thread(target=worker, args=(s,)) for s in scratches]
        for t in threads:
            t.start()
        for t in threads:
            t.join()

    # The sample is the shortest run of the seed's order that holds
    # --sample faults that built: the same sites however the trees share
    # the work.
    position = 0
    try:
        while position < len(order):
            built = sum(1 for r in results.values() if r["status"] != "build failed")
            need = args.sample - built
            if need <= 0:
                break
            batch = [(k, order[k]) for k in range(position, min(position + need, len(order)))]
            position += len(batch)
            run_batch(batch)
    finally:
        for s in scratches:
            s.restore()
    kept = [results[k] for k in sorted(results)]
    text = report(kept, args, len(sites), len(kept))
    name = "report-%s-%d.txt" % ("-".join(d.strip("/").replace("/", "_") for d in args.dirs), args.seed)
    out = ROOT / "build" / "mutate" / name
    out.write_text(text)
    print()
    print(text, end="")
    print("report: %s" % out.relative_to(ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
