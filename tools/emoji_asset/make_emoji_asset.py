#!/usr/bin/env python3
"""Builds the emoji catalogue asset (assets/emoji/emoji.json) from Debian's Unicode data.

Inputs (Debian packages unicode-data and unicode-cldr-core):
  emoji-test.txt               fully qualified emoji, their groups and their order
  annotations/<lang>.xml       names ("tts") and keywords per language
  annotationsDerived/<lang>.xml  the same for sequences (skin tones, flags, families)

Output: {"categories": [{"id", "emoji": [[emoji, {lang: "name|keyword|…"}], …]}, …]}, with the
languages pt, ja, en, tl (from CLDR's "fil"), zh, vi and es.

Usage: make_emoji_asset.py OUT.json [--emoji-test PATH] [--cldr DIR]
"""
import argparse
import json
import os
import re
import sys
import xml.etree.ElementTree as ET

LANGS = [("pt", "pt"), ("ja", "ja"), ("en", "en"), ("tl", "fil"), ("zh", "zh"), ("vi", "vi"), ("es", "es")]
SKIP_GROUPS = {"Component"}


def read_emoji_test(path):
    groups = []
    current = None
    line_re = re.compile(r"^([0-9A-F ]+?)\s*;\s*fully-qualified\s*#\s*(\S+)")
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("# group:"):
                name = line.split(":", 1)[1].strip()
                current = None if name in SKIP_GROUPS else {"id": slug(name), "emoji": []}
                if current is not None:
                    groups.append(current)
                continue
            m = line_re.match(line)
            if m and current is not None:
                current["emoji"].append("".join(chr(int(cp, 16)) for cp in m.group(1).split()))
    return groups


def slug(name):
    return re.sub(r"[^a-z0-9]+", "_", name.lower().replace("&", "and")).strip("_")


def read_annotations(cldr, lang):
    names = {}
    keywords = {}
    for sub in ("annotations", "annotationsDerived"):
        path = os.path.join(cldr, sub, lang + ".xml")
        if not os.path.exists(path):
            continue
        for node in ET.parse(path).getroot().iter("annotation"):
            cp = node.get("cp")
            text = (node.text or "").strip()
            if not cp or not text or text == "↑↑↑":
                continue
            if node.get("type") == "tts":
                names[cp] = text
            else:
                keywords[cp] = [k.strip() for k in text.split("|") if k.strip()]
    return names, keywords


def names_text(emoji, names, keywords):
    key = emoji if emoji in names else emoji.replace("\ufe0f", "")
    name = names.get(key)
    if not name:
        return None
    parts = [name] + [k for k in keywords.get(key, []) if k != name]
    return "|".join(p.replace("|", " ") for p in parts)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--emoji-test", default="/usr/share/unicode/emoji/emoji-test.txt")
    ap.add_argument("--cldr", default="/usr/share/unicode/cldr/common")
    args = ap.parse_args()
    groups = read_emoji_test(args.emoji_test)
    tables = {ours: read_annotations(args.cldr, theirs) for ours, theirs in LANGS}
    out = []
    for g in groups:
        entries = []
        for e in g["emoji"]:
            langs = {}
            for ours, _ in LANGS:
                text = names_text(e, *tables[ours])
                if text:
                    langs[ours] = text
            if "en" in langs:
                entries.append([e, langs])
        if entries:
            out.append({"id": g["id"], "emoji": entries})
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(args.out, "w", encoding="utf-8") as f:
        json.dump({"categories": out}, f, ensure_ascii=False, separators=(",", ":"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
