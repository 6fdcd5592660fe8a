#!/usr/bin/env python3
"""Writes docs/setup.md, the set-up costs on a fresh Debian system, from the record that
`make fresh-check` leaves in build/fresh-check/record.json.

    python3 tests/fresh/write_setup.py [RECORD [OUTPUT]]

Run by hand after a fresh check and committed; CI never rewrites it."""
import json
import os
import sys

SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
RECORD = os.path.join(SOURCE_DIR, "build", "fresh-check", "record.json")
OUTPUT = os.path.join(SOURCE_DIR, "docs", "setup.md")

# Each step in the order the check runs them, with what it is in the table.
STEPS = [
    ("debootstrap", "the fresh system: `debootstrap --variant=minbase --include=git,make,ca-certificates bookworm`"),
    ("play-deps", "`make play-deps`: `apt-get update` and the packages `make run` needs"),
    ("play-build", "`make play-build`: configure and build the game alone (Release, `build/play`)"),
    ("test", "`make test`: the rest of the tools, then the whole suite and the sanitizer half"),
]
REQUIRED = ["commit", "date", "cores", "mirror", "title.seconds"] + [
    f"{step}.{field}" for step, _ in STEPS for field in ("seconds", "packages", "download_bytes", "disk_bytes")
]


def megabytes(count):
    return f"{count / 1e6:,.0f} MB"


def minutes(seconds):
    if seconds < 100:
        return f"{seconds:.0f} s"
    return f"{seconds / 60:.1f} min"


def table(record):
    rows = ["| step | packages added | download | disk added | time |", "|---|---|---|---|---|"]
    previous = {"packages": 0, "download_bytes": 0, "disk_bytes": 0}
    for step, what in STEPS:
        added = {field: record[f"{step}.{field}"] - previous[field] for field in previous}
        previous = {field: record[f"{step}.{field}"] for field in previous}
        packages = str(added["packages"]) if added["packages"] else ""
        download = megabytes(added["download_bytes"]) if added["download_bytes"] else ""
        rows.append(f"| {what} | {packages} | {download} | {megabytes(added['disk_bytes'])} "
                    f"| {minutes(record[f'{step}.seconds'])} |")
    return "\n".join(rows)


def page(record):
    title = record["play-deps.seconds"] + record["play-build.seconds"] + record["title.seconds"]
    # Older records lack the check's own total: the steps' sum, without the set-up between them.
    total = record.get("total.seconds",
                       sum(record[f"{step}.seconds"] for step, _ in STEPS) + record["title.seconds"])
    return f"""# What setting up costs

Measured by `make fresh-check` on {record['date']}, commit `{record['commit'][:12]}`, on a machine
with {record['cores']} cores (shared with other work), as root in a fresh Debian 12 system from
{record['mirror']}. Written by `python3 tests/fresh/write_setup.py` from the check's
`build/fresh-check/record.json`; CI runs the same check at every change but never rewrites this
page.

{table(record)}

- `make run` on the fresh system brings the title up after {minutes(title)}: `make play-deps`,
  `make play-build`, and {record['title.seconds']:.1f} s from starting the program to its first
  picture.
- Downloads count Debian's archives only; `make test`'s npm packages and the browser edition's
  compiler cache (built on its first use) are in its disk and time.
- Disk counts the whole fresh system, downloaded archives and build folders included
  (`apt-get clean` frees the archives).
- The whole check, the fresh system included, took {minutes(total)}.
"""


def main():
    record_path = sys.argv[1] if len(sys.argv) > 1 else RECORD
    output = sys.argv[2] if len(sys.argv) > 2 else OUTPUT
    try:
        with open(record_path, encoding="utf-8") as source:
            record = json.load(source)
    except (OSError, ValueError) as error:
        print(f"write_setup: cannot read {record_path}: {error}", file=sys.stderr)
        return 1
    missing = [key for key in REQUIRED if key not in record]
    if missing:
        print(f"write_setup: {record_path} lacks {', '.join(missing)}", file=sys.stderr)
        return 1
    temporary = output + ".tmp"
    try:
        with open(temporary, "w", encoding="utf-8") as out:
            out.write(page(record))
        os.replace(temporary, output)
    except OSError as error:
        print(f"write_setup: cannot write {output}: {error}", file=sys.stderr)
        return 1
    print(f"wrote {output}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
