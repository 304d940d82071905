#!/usr/bin/env python3
"""Lists what the app's layers offer but the assembled app never uses.

A piece can be built and unit-tested and still never be connected: a hook nobody assigns, a
setter nobody calls, a signal nobody connects, a component only the tests construct, an
installable service nobody installs. This reads the sources of the app (app/, host/, bridge/)
without the tests and reports each such piece:

  hook       a std::function member or accessor without a default that no app code assigns
  setter     a set...() member function that no app code calls or names
  signal     a signal that no app code connects (no &Class::signal, no SIGNAL(...))
  component  a QObject class that no app code constructs or derives from
  install    an install...() function that no app code calls

It is a text search, not a compiler: names shared by several classes count as used when any of
them is used, so it errs on the side of silence. Entries that are only for tests, or used in a
way the search cannot see, go into the allowlist (unwired_allowlist.txt next to this script),
each with its reason. The run fails when it finds an entry outside the allowlist or when an
allowlist entry has no reason; allowlist entries it no longer finds are reported so the list can
shrink.

Usage: unwired.py [--root DIR] [--allowlist FILE] [--all]
  --all  print every finding, also the allowed ones, and exit 0
"""

import argparse
import os
import re
import sys

APP_DIRS = ("app", "host", "bridge")
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc")


def strip_code(text):
    """Blanks comments and string/char literals, keeping line breaks and offsets."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "/" and i + 1 < n and text[i + 1] == "/":
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif c == "/" and i + 1 < n and text[i + 1] == "*":
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:j]))
            i = j
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            q = c
            j = i + 1
            while j < n and text[j] != q and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(q + " " * max(0, j - i - 2) + (q if j - i >= 2 else ""))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read_sources(root):
    files = {}
    for d in APP_DIRS:
        base = os.path.join(root, d)
        for dirpath, _, names in os.walk(base):
            for name in names:
                if name.endswith(SOURCE_EXT):
                    path = os.path.join(dirpath, name)
                    with open(path, encoding="utf-8", errors="replace") as f:
                        files[os.path.relpath(path, root)] = strip_code(f.read())
    return files


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


class Finding:
    def __init__(self, kind, name, where):
        self.kind, self.name, self.where = kind, name, where

    @property
    def key(self):
        return f"{self.kind} {self.name}"


def words_index(files):
    """All identifier occurrences: name -> list of (file, offset)."""
    index = {}
    for path, text in files.items():
        for m in re.finditer(r"[A-Za-z_]\w*", text):
            index.setdefault(m.group(0), []).append((path, m.start()))
    return index


# ---- hooks ----------------------------------------------------------------------------------

FUNC_ALIAS = re.compile(r"\busing\s+(\w+)\s*=\s*std::function\s*<")
ACCESSOR = re.compile(r"std::function\s*<[^;{}]*>\s*&\s*(\w+)\s*\(\s*\)\s*;")


def member_decls(text, types):
    """std::function members (or members of an alias type) declared in a header."""
    found = []
    type_re = r"(?:std::function\s*<[^;{}()]*(?:\([^;{}]*\))?[^;{}]*>|" + "|".join(map(re.escape, types)) + r")" if types else \
        r"std::function\s*<[^;{}()]*(?:\([^;{}]*\))?[^;{}]*>"
    pattern = re.compile(r"^[ \t]*(?:static\s+|inline\s+|mutable\s+)*" + type_re + r"\s+(\w+)\s*(=\s*[^;]+|\{[^;]*\})?\s*;", re.M)
    for m in pattern.finditer(text):
        found.append((m.group(1), m.group(2), m.start(1)))
    return found


def find_hooks(files, index):
    aliases = set()
    for path, text in files.items():
        for m in FUNC_ALIAS.finditer(text):
            aliases.add(m.group(1))
    findings = []
    for path, text in files.items():
        if not path.endswith((".h", ".hpp")):
            continue
        for name, init, pos in member_decls(text, sorted(aliases)):
            if name.endswith("_") or init:
                continue  # private state, or a default that is the real behaviour
            if not assigned_member(name, files, index, (path, pos)):
                findings.append(Finding("hook", name, f"{path}:{line_of(text, pos)}"))
        for m in ACCESSOR.finditer(text):
            name = m.group(1)
            if accessor_has_default(name, files):
                continue
            if not assigned_accessor(name, files, index, (path, m.start(1))):
                findings.append(Finding("hook", name + "()", f"{path}:{line_of(text, m.start(1))}"))
    return findings


def assigned_member(name, files, index, decl):
    for path, pos in index.get(name, []):
        if (path, pos) == decl:
            continue
        text = files[path]
        rest = text[pos + len(name):pos + len(name) + 40]
        if re.match(r"\s*=(?!=)", rest):
            return True  # assigned
        if re.match(r"\s*[({]", rest) and re.search(r"[:,]\s*$", text[max(0, pos - 200):pos]):
            return True  # initialised in a constructor's list
    return False


def accessor_has_default(name, files):
    for path, text in files.items():
        if not path.endswith((".cpp", ".cc")) or name not in text:
            continue
        for m in re.finditer(r"\b" + re.escape(name) + r"\s*\(\s*\)\s*\{", text):
            body = text[m.end():m.end() + 400]
            body = body[:body.find("}") + 1] if "}" in body else body
            static = re.search(r"static\s+std::function\s*<[^;]*>\s+\w+\s*(=|\{\s*\S)", body)
            if static:
                return True
    return False


def assigned_accessor(name, files, index, decl):
    for path, pos in index.get(name, []):
        if (path, pos) == decl:
            continue
        rest = files[path][pos + len(name):pos + len(name) + 20]
        if re.match(r"\s*\(\s*\)\s*=(?!=)", rest):
            return True
    return False


# ---- setters --------------------------------------------------------------------------------

SETTER_NAME = re.compile(r"\b(set[A-Z]\w*)\s*\(")
DECL_HEAD = re.compile(r"^\s*(?:virtual\s+|static\s+|inline\s+|Q_INVOKABLE\s+|QUILTA_APP_EXPORT\s+)*[\w:<>,]+[\s*&]+$")


def find_setters(files, index):
    findings = []
    seen = set()
    for path, text in files.items():
        if not path.endswith((".h", ".hpp")):
            continue
        for m in SETTER_NAME.finditer(text):
            name = m.group(1)
            line_start = text.rfind("\n", 0, m.start(1)) + 1
            if not DECL_HEAD.match(text[line_start:m.start(1)]):
                continue  # a call, not a declaration
            line_end = text.find(";", m.end())
            tail = text[m.end():line_end if line_end >= 0 else len(text)]
            if "override" in tail.split("{")[0] or "Test" in name:
                continue
            if (path, name) in seen:
                continue
            seen.add((path, name))
            if not setter_used(name, files, index):
                findings.append(Finding("setter", name, f"{path}:{line_of(text, m.start(1))}"))
    return findings


def setter_used(name, files, index):
    for path, pos in index.get(name, []):
        text = files[path]
        before = text[max(0, pos - 120):pos]
        if before.endswith("::") and re.search(r"&\s*[\w:]*$", before):
            return True  # &Class::setX
        if before.endswith("::"):
            # A definition "Type Class::setX(...) {" or a static call "Class::setX(...)".
            line_start = text.rfind("\n", 0, pos) + 1
            head = text[line_start:pos]
            if re.match(r"^\s*(?:[\w:<>,]+[\s*&]+)+[\w:]+::$", head) and \
                    not re.match(r"^\s*(return|co_return|co_await|else|case)\b", head):
                continue  # a definition
            return True
        line_start = text.rfind("\n", 0, pos) + 1
        head = text[line_start:pos]
        if re.match(r"^\s*(?:virtual\s+|static\s+|inline\s+|Q_INVOKABLE\s+)*[\w:<>,]+[\s*&]+$", head) and \
                not re.search(r"\b(return|co_return|co_await|else|do)\s*$", head):
            continue  # a declaration "void setX(" in a header
        return True  # a call, a Q_PROPERTY WRITE, or the name handed on
    return False


# ---- signals --------------------------------------------------------------------------------

def signal_sections(text):
    for m in re.finditer(r"^\s*(?:signals|Q_SIGNALS)\s*:", text, re.M):
        end = re.compile(r"^\s*(?:public|private|protected|signals|Q_SIGNALS|public\s+slots|private\s+slots|protected\s+slots)\s*:|^\s*\};", re.M)
        e = end.search(text, m.end())
        yield m.end(), (e.start() if e else len(text))


def find_signals(files, index):
    findings = []
    for path, text in files.items():
        if not path.endswith((".h", ".hpp")):
            continue
        for start, end in signal_sections(text):
            for m in re.finditer(r"\bvoid\s+(\w+)\s*\(", text[start:end]):
                name = m.group(1)
                if not signal_connected(name, files, index):
                    findings.append(Finding("signal", name, f"{path}:{line_of(text, start + m.start(1))}"))
    return findings


def signal_connected(name, files, index):
    for path, pos in index.get(name, []):
        text = files[path]
        before = text[max(0, pos - 120):pos]
        if before.endswith("::") and re.search(r"&\s*[\w:]+::$", before):
            return True
        if re.search(r"SIGNAL\s*\(\s*$", before):
            return True
    return False


# ---- components -----------------------------------------------------------------------------

CLASS_DECL = re.compile(r"\bclass\s+(?:QUILTA_APP_EXPORT\s+|\w+_EXPORT\s+)?(\w+)\s*(?:final\s*)?:\s*(?:public|protected|private)\s+[\w:<>]+[^{;]*\{", re.M)


def find_components(files, index):
    findings = []
    for path, text in files.items():
        if not path.endswith((".h", ".hpp")):
            continue
        for m in CLASS_DECL.finditer(text):
            body = text[m.end():m.end() + 300]
            if "Q_OBJECT" not in body.split("}")[0] and "Q_GADGET" not in body.split("}")[0]:
                continue
            name = m.group(1)
            if not constructed(name, files, index, path):
                findings.append(Finding("component", name, f"{path}:{line_of(text, m.start(1))}"))
    return findings


def constructed(name, files, index, decl_path):
    forms = [
        r"\bnew\s+(?:[\w:]+::)?" + re.escape(name) + r"\b",
        r"make_(?:unique|shared)\s*<\s*(?:[\w:]+::)?" + re.escape(name) + r"\s*>",
        r"(?:public|protected|private)\s+(?:[\w:]+::)?" + re.escape(name) + r"\b",
        r"(?:^|[;{}(,]\s*|\bconst\s+|\bstatic\s+)(?:[\w:]+::)?" + re.escape(name) + r"\s+\w+\s*[({;=]",
        r"\b" + re.escape(name) + r"\s*\{[^}]*\}\s*[;,)]",
        r"return\s+" + re.escape(name) + r"\s*[({]",
        r"\b" + re.escape(name) + r"\s*\([^)]*\)\s*\.",
    ]
    pattern = re.compile("|".join("(?:%s)" % f for f in forms), re.M)
    # A class derived from it in its own header (a base with its concrete kinds beside it) uses
    # it as well; the derived class is then swept on its own.
    derived = re.compile(r"\bclass\s+(?:\w+_EXPORT\s+)?\w+\s*(?:final\s*)?:[^{;]*\b(?:public|protected|private)\s+(?:[\w:]+::)?"
                         + re.escape(name) + r"\b")
    if derived.search(files.get(decl_path, "")):
        return True
    for path, text in files.items():
        if path == decl_path:
            continue
        if name not in text:
            continue
        for m in pattern.finditer(text):
            # "class Name : public Base" in its own declaration is not a use of Name.
            return True
    return False


# ---- installable services -------------------------------------------------------------------

INSTALL_DECL = re.compile(r"^[ \t]*(?:static\s+|QUILTA_APP_EXPORT\s+|inline\s+)*[\w:<>]+\s+(install\w*)\s*\(", re.M)


def find_installs(files, index):
    findings = []
    for path, text in files.items():
        if not path.endswith((".h", ".hpp")):
            continue
        for m in INSTALL_DECL.finditer(text):
            name = m.group(1)
            if not setter_used(name, files, index):
                findings.append(Finding("install", name, f"{path}:{line_of(text, m.start(1))}"))
    return findings


# ---- allowlist and main ---------------------------------------------------------------------

def read_allowlist(path):
    entries, problems = {}, []
    if not os.path.exists(path):
        return entries, problems
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            head, _, reason = line.partition("#")
            parts = head.split()
            if len(parts) != 2:
                problems.append(f"{path}:{number}: expected '<kind> <name>  # reason'")
                continue
            if not reason.strip():
                problems.append(f"{path}:{number}: '{' '.join(parts)}' has no reason")
            entries[" ".join(parts)] = reason.strip()
    return entries, problems


def sweep(root):
    files = read_sources(root)
    index = words_index(files)
    findings = []
    for finder in (find_hooks, find_setters, find_signals, find_components, find_installs):
        findings.extend(finder(files, index))
    unique = {}
    for f in findings:
        unique.setdefault(f.key, f)
    return sorted(unique.values(), key=lambda f: (f.kind, f.name))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("--allowlist", default=os.path.join(here, "unwired_allowlist.txt"))
    parser.add_argument("--all", action="store_true")
    args = parser.parse_args()

    findings = sweep(args.root)
    allowed, problems = read_allowlist(args.allowlist)
    if args.all:
        for f in findings:
            mark = "allowed" if f.key in allowed else "NEW"
            print(f"{mark:8} {f.kind:9} {f.name:40} {f.where}")
        return 0
    new = [f for f in findings if f.key not in allowed]
    found = {f.key for f in findings}
    stale = [k for k in allowed if k not in found]
    for p in problems:
        print("allowlist:", p)
    for f in new:
        print(f"unwired {f.kind} {f.name} ({f.where}): wire it where it is used, delete it, or allowlist it with a reason")
    for k in stale:
        print(f"note: allowlist entry '{k}' is no longer found; remove it")
    print(f"unwired sweep: {len(findings)} found, {len(findings) - len(new)} allowed, {len(new)} new")
    return 1 if new or problems else 0


if __name__ == "__main__":
    sys.exit(main())
