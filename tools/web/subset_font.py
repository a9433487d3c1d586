#!/usr/bin/python3
"""Writes a copy of a TrueType font with only the glyphs the game can show.

Usage: subset_font.py SOURCE.ttf OUT.ttf FOLDER...

The characters kept: printable ASCII (numbers, scores, any English text) and every other
character that appears in the files under the FOLDERs (the content's texts and the game's
own captions). Kerning and the outlines of those glyphs stay as they were.
"""
import os
import sys

from fontTools import subset


def characters(folders):
    chars = set(chr(c) for c in range(0x20, 0x7F))
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in files:
                if not name.endswith((".json", ".cpp", ".h")):
                    continue
                with open(os.path.join(root, name), encoding="utf-8", errors="ignore") as f:
                    chars.update(c for c in f.read() if ord(c) >= 0xA0)
    return chars


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    source, out, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
    chars = characters(folders)
    options = subset.Options()
    options.layout_features = ["kern"]
    options.hinting = False
    options.notdef_outline = True
    options.name_IDs = ["*"]  # the font's licence travels with it
    font = subset.load_font(source, options)
    sub = subset.Subsetter(options)
    sub.populate(unicodes=[ord(c) for c in chars])
    sub.subset(font)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    subset.save_font(font, out, options)
    print(f"{out}: {len(chars)} characters, {os.path.getsize(out)} bytes "
          f"(from {os.path.getsize(source)})")


if __name__ == "__main__":
    main()
