#!/usr/bin/python3
"""Makes the page's two fonts small enough to download with it.

The label font keeps every glyph and loses only its hinting, which the game's rasteriser never
reads. The fallback font keeps only the emoji and symbol blocks a player may put in a name, and of
those only what the label font lacks (the game asks the fallback only then).

    subset_fonts.py LABEL_FONT FALLBACK_FONT OUT_DIR
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# Pictographs, emoticons, transport and map, supplemental symbols, misc symbols and dingbats.
NAME_BLOCKS = [(0x2600, 0x27BF), (0x2B00, 0x2BFF), (0x1F000, 0x1F0FF), (0x1F300, 0x1F5FF),
               (0x1F600, 0x1F64F), (0x1F680, 0x1F6FF), (0x1F900, 0x1F9FF), (0x1FA70, 0x1FAFF)]


def cut(src, dst, unicodes):
    options = subset.Options()
    options.hinting = False
    options.layout_features = ["*"]
    options.notdef_outline = True
    options.name_IDs = ["*"]
    options.glyph_names = False
    font = TTFont(src)
    subsetter = subset.Subsetter(options)
    if unicodes is None:
        subsetter.populate(glyphs=font.getGlyphOrder())
    else:
        subsetter.populate(unicodes=unicodes)
    subsetter.subset(font)
    font.save(dst)


def main():
    label, fallback, out = sys.argv[1:4]
    os.makedirs(out, exist_ok=True)
    cut(label, os.path.join(out, os.path.basename(label)), None)
    covered = set(TTFont(label).getBestCmap())
    wanted = [c for lo, hi in NAME_BLOCKS for c in range(lo, hi + 1) if c not in covered]
    cut(fallback, os.path.join(out, os.path.basename(fallback)), wanted)


if __name__ == "__main__":
    main()
