#!/usr/bin/env python3
"""Adds the glyphs of some Unicode blocks from one TrueType font to another.

The game draws text glyph by glyph (FreeType through SFML, autohinted, without shaping), so a font only
needs a cmap entry, an outline and an advance per character. The base font keeps every glyph, glyph id,
metric and table it has (English text measures exactly as with the base font alone); the added glyphs go
after its last glyph, scaled so that the added font's capital H is as tall as the base font's, which keeps
the proportion the added font's designers chose between their script and Latin. Characters the base
already maps stay the base's. Layout tables of the added font (GSUB, GPOS, kern) and its hinting
instructions are left behind: the game's text has no shaping and the autohinter ignores bytecode.

Usage: merge_fonts.py BASE[#FACE] ADDED FIRST-LAST[,FIRST-LAST...] NOTE OUTPUT
  FACE picks a face of a font collection (.ttc); FIRST-LAST are hexadecimal code points; NOTE is added to
  the copyright and licence entries of the name table (where the added glyphs come from, under what licence).
"""

import os
import sys

from fontTools.misc.fixedTools import otRound
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import ttProgram

# Tables of device widths per glyph for the bytecode hinter, which the merge does not extend; the game forces
# FreeType's autohinter, which never reads them. (DejaVu Sans and WenQuanYi Micro Hei have none.)
PER_GLYPH_DEVICE_TABLES = ("hdmx", "LTSH", "VDMX")

# OS/2 Unicode range bits of the blocks the game adds (Thai, Hangul Jamo, Hangul Syllables).
UNICODE_RANGE_BITS = ((0x0E00, 0x0E7F, 10), (0x1100, 0x11FF, 28), (0xAC00, 0xD7AF, 56))


def fail(message):
    sys.stderr.write("merge_fonts.py: " + message + "\n")
    sys.exit(1)


def parse_ranges(text):
    ranges = []
    for part in text.split(","):
        first, _, last = part.partition("-")
        try:
            ranges.append((int(first, 16), int(last or first, 16)))
        except ValueError:
            fail("bad code point range: " + part)
    return ranges


def open_font(source):
    path, _, face = source.partition("#")
    try:
        # The base's own glyphs are written back as read: its bounds and maxp values are extended by the
        # added glyphs below instead of recomputed over every glyph on saving (which takes long).
        return TTFont(path, fontNumber=int(face) if face else -1, recalcTimestamp=False, recalcBBoxes=False)
    except Exception as error:  # fontTools raises many kinds on a broken or missing file
        fail("cannot read %s: %s" % (source, error))


def cap_height(font):
    name = font.getBestCmap().get(ord("H"))
    if name is None:
        fail("font has no capital H to measure")
    glyph = font["glyf"][name]
    return glyph.yMax


def components_closure(glyf, names):
    """The glyphs in names and every glyph their composites use, in a stable order."""
    seen = []
    known = set()
    stack = list(reversed(names))
    while stack:
        name = stack.pop()
        if name in known:
            continue
        known.add(name)
        seen.append(name)
        glyph = glyf[name]
        if glyph.isComposite():
            stack.extend(reversed([c.glyphName for c in glyph.components]))
    return seen


def scale_glyph(glyph, scale, rename):
    """Scales glyph's outline (or component offsets) in place and drops its instructions."""
    if glyph.isComposite():
        for component in glyph.components:
            component.glyphName = rename[component.glyphName]
            if hasattr(component, "x"):  # placed by an offset, not by matching points
                component.x = otRound(component.x * scale)
                component.y = otRound(component.y * scale)
        if hasattr(glyph, "program"):
            del glyph.program
    elif glyph.numberOfContours > 0:
        glyph.coordinates.scale((scale, scale))
        glyph.coordinates.toInt()
        glyph.program = ttProgram.Program()
        glyph.program.fromBytecode(b"")
    return glyph


def merge(base, added, ranges, note):
    base_cmap = base.getBestCmap()
    added_cmap = added.getBestCmap()
    wanted = {}
    for first, last in ranges:
        for code in range(first, last + 1):
            if code in added_cmap and code not in base_cmap:
                wanted[code] = added_cmap[code]
    if not wanted:
        fail("the added font has none of the wanted characters the base lacks")

    for tag in PER_GLYPH_DEVICE_TABLES:
        if tag in base:
            del base[tag]

    scale = cap_height(base) / cap_height(added)
    added_glyf = added["glyf"]
    sources = components_closure(added_glyf, sorted(set(wanted.values()), key=added.getGlyphID))
    base_order = base.getGlyphOrder()
    taken = set(base_order)
    rename = {}
    for name in sources:
        new_name = "added." + name
        while new_name in taken:
            new_name += "_"
        taken.add(new_name)
        rename[name] = new_name

    base_glyf = base["glyf"]
    hmtx = base["hmtx"]
    added_hmtx = added["hmtx"]
    vmtx = base["vmtx"] if "vmtx" in base else None
    if vmtx is not None:
        reference = base_cmap.get(ord("A"))
        ref_advance, ref_tsb = vmtx[reference]
        ref_top = base_glyf[reference].yMax
    new_order = list(base_order)
    for name in sources:
        new_name = rename[name]
        # The added font is read for this merge only: its glyphs move over as they are.
        base_glyf.glyphs[new_name] = scale_glyph(added_glyf[name], scale, rename)
        new_order.append(new_name)
    base.setGlyphOrder(new_order)
    base_glyf.setGlyphOrder(new_order)
    # glyf looks component names up in its glyph order list one by one; a map keeps writing the added
    # composites quick.
    glyph_ids = {name: index for index, name in enumerate(new_order)}
    base_glyf.getGlyphID = glyph_ids.__getitem__

    head, hhea, maxp = base["head"], base["hhea"], base["maxp"]
    for name in sources:
        new_name = rename[name]
        glyph = base_glyf[new_name]
        glyph.recalcBounds(base_glyf)
        advance = otRound(added_hmtx[name][0] * scale)
        hhea.advanceWidthMax = max(hhea.advanceWidthMax, advance)
        if glyph.numberOfContours == 0:
            hmtx[new_name] = (advance, 0)
            if vmtx is not None:
                vmtx[new_name] = (ref_advance, ref_tsb)
            continue
        hmtx[new_name] = (advance, glyph.xMin)
        if vmtx is not None:
            vmtx[new_name] = (ref_advance, ref_tsb - ref_top + glyph.yMax)
        head.xMin, head.yMin = min(head.xMin, glyph.xMin), min(head.yMin, glyph.yMin)
        head.xMax, head.yMax = max(head.xMax, glyph.xMax), max(head.yMax, glyph.yMax)
        hhea.minLeftSideBearing = min(hhea.minLeftSideBearing, glyph.xMin)
        hhea.minRightSideBearing = min(hhea.minRightSideBearing, advance - glyph.xMax)
        hhea.xMaxExtent = max(hhea.xMaxExtent, glyph.xMax)
        if glyph.numberOfContours > 0:
            points, contours = glyph.getMaxpValues()
            maxp.maxPoints = max(maxp.maxPoints, points)
            maxp.maxContours = max(maxp.maxContours, contours)
        else:
            points, contours, depth = glyph.getCompositeMaxpValues(base_glyf)
            maxp.maxCompositePoints = max(maxp.maxCompositePoints, points)
            maxp.maxCompositeContours = max(maxp.maxCompositeContours, contours)
            maxp.maxComponentElements = max(maxp.maxComponentElements, len(glyph.components))
            maxp.maxComponentDepth = max(maxp.maxComponentDepth, depth)

    for table in base["cmap"].tables:
        if table.isUnicode() and table.format in (4, 12):
            for code, name in wanted.items():
                if code <= 0xFFFF or table.format == 12:
                    table.cmap[code] = rename[name]

    os2 = base["OS/2"]
    bits = set(os2.getUnicodeRanges())
    for first, last, bit in UNICODE_RANGE_BITS:
        if any(first <= code <= last for code in wanted):
            bits.add(bit)
    os2.setUnicodeRanges(bits)

    # The copyright and licence entries name the added glyphs' source; an entry whose encoding cannot hold the
    # note keeps its text.
    for record in base["name"].names:
        if record.nameID in (0, 13):
            text = record.toUnicode()
            record.string = text + "\n" + note
            try:
                record.toBytes()
            except UnicodeError:
                record.string = text
    return len(wanted), len(sources), scale


def main(argv):
    if len(argv) != 6:
        sys.stderr.write(__doc__)
        return 2
    base = open_font(argv[1])
    added = open_font(argv[2])
    for font, source in ((base, argv[1]), (added, argv[2])):
        if "glyf" not in font:
            fail(source + " has no TrueType outlines")
    characters, glyphs, scale = merge(base, added, parse_ranges(argv[3]), argv[4])
    # Written beside the output and renamed, so that a failed run leaves no half font for the next build.
    partial = argv[5] + ".part"
    try:
        base.save(partial)
        os.replace(partial, argv[5])
    except OSError as error:
        fail("cannot write %s: %s" % (argv[5], error))
    print("%s: %d characters (%d glyphs) from %s, scaled by %.4f" % (argv[5], characters, glyphs, argv[2], scale))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
