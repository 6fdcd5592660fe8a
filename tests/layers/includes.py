#!/usr/bin/env python3
"""Refuses includes that climb out of a folder ("../enemies/kinds.hpp", "enemies/../game/x.hpp"):
each folder reaches another only through the include folder of a target it links, so the layers
hold only while no include path goes round them.

    includes.py ROOT [SKIPPED ...]

Every C and C++ source under ROOT is read, except under build folders, node_modules and the
SKIPPED folders (relative to ROOT). Each climbing include is named with its file and line, and
the status is 1 when there is one."""
import os
import re
import sys

SOURCE_ENDINGS = (".c", ".cc", ".cpp", ".h", ".hh", ".hpp", ".inc", ".ipp")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]*)[">]')
NEVER_READ = {"build", "node_modules", ".git"}


def climbing_includes(root, skipped):
    found = []
    skipped = {os.path.normpath(os.path.join(root, folder)) for folder in skipped}
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(name for name in subfolders
                               if name not in NEVER_READ and not name.startswith("build")
                               and os.path.normpath(os.path.join(folder, name)) not in skipped)
        for name in sorted(files):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if match and ".." in re.split(r"[/\\]", match.group(1)):
                        found.append(f"{os.path.relpath(path, root)}:{number}: includes {match.group(1)}")
    return found


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    found = climbing_includes(sys.argv[1], sys.argv[2:])
    for place in found:
        print(place, file=sys.stderr)
    if found:
        print(f"{len(found)} includes climb out of their folder: include through the target's include folder",
              file=sys.stderr)
        return 1
    print("no include climbs out of its folder")
    return 0


if __name__ == "__main__":
    sys.exit(main())
