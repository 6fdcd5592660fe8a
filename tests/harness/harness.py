"""Runs flightsim in the headless harness and reads its answers."""
import json
import os
import subprocess
import sys
import tempfile

FLIGHTSIM = sys.argv[1] if len(sys.argv) > 1 else "flightsim"


class Run:
    """One finished harness run: its answers (parsed JSON lines), exit status and stderr."""

    def __init__(self, commands, clock_start=None, extra_args=(), cwd=None):
        args = [FLIGHTSIM, "--headless", *extra_args]
        if clock_start is not None:
            args += ["--clock-start", str(clock_start)]
        text = "\n".join(commands) + "\n"
        proc = subprocess.run(args, input=text, capture_output=True, text=True, timeout=600, cwd=cwd)
        self.status = proc.returncode
        self.stderr = proc.stderr
        self.raw = proc.stdout
        self.answers = [json.loads(line) for line in proc.stdout.splitlines()]


def check(condition, message):
    if not condition:
        print("FAILED:", message, file=sys.stderr)
        sys.exit(1)


def tempdir():
    return tempfile.mkdtemp(prefix="flightsim-test-")


def passed(name, count):
    print(f"{name}: {count} passed, 0 failed")


def png_problem(path):
    """Why the file at `path` is not a whole PNG picture (every chunk's CRC right, the image data
    inflating to exactly its rows, IEND last), or None when it is."""
    import struct
    import zlib
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return f"no PNG signature ({len(data)} bytes)"
    pos, chunks, idat = 8, [], b""
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc = data[pos + 8 + length:pos + 12 + length]
        if len(body) != length or len(crc) != 4:
            return f"chunk {kind!r} cut short"
        if zlib.crc32(kind + body) != struct.unpack(">I", crc)[0]:
            return f"chunk {kind!r} has a bad CRC"
        chunks.append(kind)
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        if kind == b"IDAT":
            idat += body
        pos += 12 + length
    if not chunks or chunks[0] != b"IHDR" or chunks[-1] != b"IEND" or pos != len(data):
        return f"chunks {chunks}, {len(data) - pos} bytes after them"
    try:
        rows = zlib.decompress(idat)
    except zlib.error as e:
        return f"image data: {e}"
    if len(rows) != height * (width + 1):
        return f"image data inflates to {len(rows)} bytes, not {height * (width + 1)}"
    return None


def is_root():
    return os.geteuid() == 0


def skip(reason):
    print("SKIPPED:", reason)
