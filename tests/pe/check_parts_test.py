#!/usr/bin/env python3
"""check_parts.py against altered program lists over the real maps: each
fault it must name, and none on the list as built.

Usage: check_parts_test.py PROGRAMS_JSON
"""
import copy
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_parts  # noqa: E402


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        programs = json.load(f)
    failures = []

    def expect(what, altered, wanted):
        faults, _ = check_parts.check(altered)
        if not any(wanted in fault for fault in faults):
            failures.append(f"{what}: no fault naming {wanted!r}, got {faults}")

    faults, _ = check_parts.check(programs)
    if faults:
        failures.append(f"the list as built: {faults}")

    first, second = programs[0], programs[1]
    # A mark moved to the other program: the first now holds the second's.
    mark = first["marks"][1]
    altered = copy.deepcopy(programs)
    altered[0]["marks"].remove(mark)
    altered[1]["marks"].append(mark)
    expect("a mark of the other program", altered, f"{first['name']}.exe holds {mark}")

    # A part the program takes objects from but does not link.
    altered = copy.deepcopy(programs)
    altered[1]["parts"].remove("nuvo_clipboard")
    expect("a part not linked", altered, "from nuvo_clipboard, which it does not link")

    with tempfile.TemporaryDirectory() as folder:
        # A map that names nothing.
        empty = os.path.join(folder, "empty.map")
        open(empty, "w").close()
        altered = copy.deepcopy(programs)
        altered[0]["map"] = empty
        expect("an empty map", altered, "is it a map of the link?")
        expect("an empty map", altered, "operator new from None")

        # The runtime's operator new in place of the program's own.
        runtime = os.path.join(folder, "runtime.map")
        with open(second["map"], encoding="latin-1") as f, \
                open(runtime, "w", encoding="latin-1") as out:
            out.write(f.read().replace(check_parts.OWN_NEW, "libstdc++.a(new_op.o)"))
        altered = copy.deepcopy(programs)
        altered[1]["map"] = runtime
        expect("the runtime's operator new", altered, "operator new from libstdc++.a(new_op.o)")

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
