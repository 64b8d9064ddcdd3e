#!/usr/bin/env python3
"""Checks from the link maps that each program holds only the parts it uses.

Usage: check_parts.py PROGRAMS_JSON

PROGRAMS_JSON is the build's list of programs (programs.json, written by the
top CMakeLists.txt): for each program its link map, the parts it links (with
the parts they use) and its marks, the names that only it may hold. The maps
(ld -Map) name every object and symbol that went into the images, although the
images themselves ship stripped. A program must take objects only from its
own parts, hold none of another program's marks (nuvop.exe nothing of the
capture or of the placement, nuvo.exe nothing of nuvop's screen or of the
clipboard's reading), nothing that only the tests use, and the program's own
operator new rather than the runtime's. Names are looked for as they stand in
the mangled symbols.
"""
import json
import re
import sys

# Defined for the tests only.
TEST_ONLY = ["TextPieces6Joined"]

# The archive of a part, as the map names the objects taken from it.
ARCHIVE = re.compile(r"\blib(nuvo_\w+)\.a\(")
# The section of the allocation function and the object it came from.
OPERATOR_NEW = re.compile(r"^ \.text\$_Znwj\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+(\S+)")
OWN_NEW = "libnuvo_run.a(memory_win32.cpp.obj)"


def read_map(path):
    """The symbols, the parts' archives and the operator new the map names."""
    names, archives, new = set(), set(), None
    with open(path, encoding="latin-1") as f:
        for line in f:
            archives.update(ARCHIVE.findall(line))
            match = OPERATOR_NEW.match(line)
            if match:
                new = match.group(1)
            for field in line.split():
                if field.startswith(("_Z", ".text$_Z", ".rdata$_Z", ".data$_Z", ".bss$_Z")):
                    names.add(field)
    return names, archives, new


def unwanted(names, needles):
    return sorted({n for n in needles for name in names if n in name})


def check(programs):
    faults, counts = [], []
    maps = {p["name"]: read_map(p["map"]) for p in programs}
    for program in programs:
        label = program["name"] + ".exe"
        names, archives, new = maps[program["name"]]
        # Against a map that names nothing, every check would pass.
        first = program["marks"][0]
        if not unwanted(names, [first]):
            faults.append(f"{label}: the map does not name {first}; is it a map of the link?")
        others = [mark for other in programs if other is not program for mark in other["marks"]
                  if mark not in program["marks"]]
        for needle in unwanted(names, others + TEST_ONLY):
            faults.append(f"{label} holds {needle}")
        for part in sorted(archives - set(program["parts"])):
            faults.append(f"{label} takes objects from {part}, which it does not link")
        if new != OWN_NEW:
            faults.append(f"{label} takes operator new from {new}, not from {OWN_NEW}")
        counts.append(f"{label}: {len(names)} symbols")
    return faults, counts


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        programs = json.load(f)
    faults, counts = check(programs)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(", ".join(counts) + "; each holds only its own parts")
    return 0


if __name__ == "__main__":
    sys.exit(main())
