#!/usr/bin/env python3
"""Checks from the link maps that each program holds only the parts it uses.

Usage: check_parts.py NUVO_MAP NUVOP_MAP

The maps (ld -Map) name every symbol that went into nuvo.exe and nuvop.exe,
although the images themselves ship stripped. nuvop.exe must hold nothing of
the capture or of the placement, nuvo.exe nothing of nuvop's screen or of the
clipboard's reading, and neither anything that only the tests use. Names are
looked for as they stand in the mangled symbols.
"""
import sys

# nuvo's alone: reading standard input into the copy text and placing it.
CAPTURE = ["CaptureInput", "ReadAllLines", "CopyExpandingSse2", "CopyExpandingLineEnds",
           "FindLineByte", "InputReader", "TextPieces", "PlaceOnClipboard", "CopyText",
           "HeadOnly", "TailOnly", "GuardCopy", "CancelCame", "PlacementHold",
           "ActionFor", "TClipboard7SetText", "WriteHelpScreen", "ShowHelpScreen"]
# nuvop's alone: its screen, the clipboard's reading (text, file lists, formats)
# and the unbuffered write.
NUVOP = ["WriteNuvopHelpScreen", "ShowNuvopHelpScreen", "ReadClipboardText",
         "TClipboard7GetText", "WriteThrough", "ReadClipboardFiles", "ParseFileList",
         "ListClipboardFormats", "FormatLine", "AnsiFromWide"]
# Defined for the tests only.
TEST_ONLY = ["TextPieces6Joined"]


def symbols(path):
    """The names that the map gives for symbols the link took in."""
    names = set()
    with open(path, encoding="latin-1") as f:
        for line in f:
            for field in line.split():
                if field.startswith(("_Z", ".text$_Z", ".rdata$_Z", ".data$_Z", ".bss$_Z")):
                    names.add(field)
    return names


def unwanted(names, needles):
    return sorted({n for n in needles for name in names if n in name})


def main():
    nuvo_map, nuvop_map = sys.argv[1:3]
    nuvo, nuvop = symbols(nuvo_map), symbols(nuvop_map)
    faults = []
    # Against a map that names nothing, every check would pass.
    for label, names, expected in (("nuvo.exe", nuvo, "CaptureInput"),
                                   ("nuvop.exe", nuvop, "ReadClipboardText")):
        if not unwanted(names, [expected]):
            faults.append(f"{label}: the map does not name {expected}; is it a map of the link?")
    for label, names, needles in (("nuvo.exe", nuvo, NUVOP + TEST_ONLY),
                                  ("nuvop.exe", nuvop, CAPTURE + TEST_ONLY)):
        for needle in unwanted(names, needles):
            faults.append(f"{label} holds {needle}")
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("nuvo.exe: %d symbols, nuvop.exe: %d; each holds only its own parts" %
          (len(nuvo), len(nuvop)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
