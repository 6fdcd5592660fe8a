"""Every file the harness writes is written whole or not at all: a picture goes to a temporary
file beside its name and is renamed into place, so a failure leaves what was there untouched and
nothing else is ever removed. A name that is anything but a regular file or a free name is refused
before anything is opened. A failure to write is told in the answer of the command during which
it happened, with the system's reason and the count of pictures lost, and makes the exit status 1;
refused commands keep making it 2."""
import os
import stat
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import FLIGHTSIM, Run, check, is_root, passed, png_problem, skip, tempdir  # noqa: E402

checks = 0


def leftovers(folder):
    return [n for n in os.listdir(folder) if n.endswith(".tmp")]


# Names that are refused, each made in a fresh folder; what was there is left exactly as it was.
def make_device(d):
    if not is_root():
        return None
    path = os.path.join(d, "full")
    os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 7))  # a copy of /dev/full
    return path


def make_read_only(d):
    path = os.path.join(d, "kept.png")
    with open(path, "wb") as f:
        f.write(b"what was here")
    os.chmod(path, 0o444)
    return path


def make_symlink(d):
    with open(os.path.join(d, "target"), "wb") as f:
        f.write(b"target")
    os.symlink("target", os.path.join(d, "link.png"))
    return os.path.join(d, "link.png")


def make_pipe(d):
    os.mkfifo(os.path.join(d, "pipe"))
    return os.path.join(d, "pipe")


def make_folder(d):
    os.mkdir(os.path.join(d, "folder"))
    return os.path.join(d, "folder")


refused = [  # (what, how to make it, reason in the answer)
    ("a device made by mknod", make_device, "it is a device"),
    ("/dev/full itself", lambda d: "/dev/full", "it is a device"),
    ("a read-only file", make_read_only, "it is a read-only file"),
    ("a symbolic link", make_symlink, "it is a symbolic link"),
    ("a pipe", make_pipe, "it is a pipe"),
    ("a folder", make_folder, "it is a folder"),
    ("a name ending in /", lambda d: d + "/", "it names a folder"),
    ("a missing folder", lambda d: os.path.join(d, "no", "x.png"), "No such file or directory"),
]
for what, make, reason in refused:
    d = tempdir()
    path = make(d)
    if path is None:
        skip(f"{what}: mknod needs root")
        continue
    before = {n: os.lstat(os.path.join(d, n)) for n in os.listdir(d)}
    run = Run([f"screenshot {path}", "end"])
    check(run.status == 2, f"{what}: refused, status 2, got {run.status}")
    check(not run.answers[0]["ok"] and reason in run.answers[0]["error"], f"{what}: {run.answers[0]}")
    after = {n: os.lstat(os.path.join(d, n)) for n in os.listdir(d)}
    check(before.keys() == after.keys() and all(
        (before[n].st_mode, before[n].st_size, before[n].st_mtime_ns) ==
        (after[n].st_mode, after[n].st_size, after[n].st_mtime_ns) for n in before), f"{what}: left untouched")
    checks += 3

# A NUL byte in a name is refused, not cut at (which would write "a").
d = tempdir()
for line in (f"screenshot {d}/a\0b.png", f"frames {d}/a\0b"):
    proc = subprocess.run([FLIGHTSIM, "--headless"], input=(line + "\nend\n").encode(), capture_output=True,
                          timeout=60)
    check(proc.returncode == 2 and b"NUL" in proc.stdout.splitlines()[0], f"{line!r}: {proc.stdout[:200]}")
    check(os.listdir(d) == [], f"{line!r}: nothing written: {os.listdir(d)}")
    checks += 2

# An existing picture is replaced by a whole new one, with its permissions; no temporary file
# is left; trailing blanks are not part of the name.
d = tempdir()
old = os.path.join(d, "shot.png")
with open(old, "wb") as f:
    f.write(b"old")
os.chmod(old, 0o640)
run = Run(["wait 1", f"screenshot {old}   ", "end"])
check(run.status == 0 and run.answers[1] == {"ok": True}, f"replacing a picture: {run.answers} {run.stderr}")
check(png_problem(old) is None and stat.S_IMODE(os.stat(old).st_mode) == 0o640, "a whole new picture, same mode")
check(os.listdir(d) == ["shot.png"], f"nothing else in the folder: {os.listdir(d)}")
checks += 3

# Over the file-size limit (no root needed): the write fails with the system's reason, the old
# picture stays, the run goes on, and the exit status is 1.
d = tempdir()
old = os.path.join(d, "kept.png")
with open(old, "wb") as f:
    f.write(b"old picture")
proc = subprocess.run(["sh", "-c", 'ulimit -f 1 && exec "$0" --headless', FLIGHTSIM],
                      input=f"wait 1\nscreenshot {old}\nframes {d}/f\nwait 2\nframes off\nstate\nend\n",
                      capture_output=True, text=True, timeout=60)
import json  # noqa: E402
answers = [json.loads(line) for line in proc.stdout.splitlines()]
check(proc.returncode == 1, f"ulimit -f: status 1, got {proc.returncode}: {proc.stderr}")
check(not answers[1]["ok"] and "File too large" in answers[1]["error"], f"ulimit -f: screenshot {answers[1]}")
check(open(old, "rb").read() == b"old picture" and leftovers(d) == [], "ulimit -f: the old picture stays")
check(not answers[3]["ok"] and answers[3]["lost"] > 0 and "File too large" in answers[3]["error"],
      f"ulimit -f: the wait tells the lost pictures: {answers[3]}")
check(not answers[4]["ok"] and answers[4]["lost"] == answers[3]["lost"], f"frames off: the total {answers[4]}")
check(answers[5]["ok"] and len(answers) == 7, "later commands still run")
checks += 6


def mounted_tmpfs(size):
    d = tempdir()
    subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", d], check=True)
    return d


def frames_checked(what, folder, answers, status, stderr, loss_reason):
    """The frames run's pictures: those listed in the index are whole; losses are told."""
    global checks
    names = sorted(n for n in os.listdir(folder) if n.endswith(".png"))
    bad = [(n, png_problem(os.path.join(folder, n))) for n in names]
    bad = [b for b in bad if b[1]]
    check(not bad, f"{what}: every picture left is whole: {bad[:3]}")
    check(leftovers(folder) == [], f"{what}: no temporary file left: {leftovers(folder)[:3]}")
    failed = [a for a in answers if not a["ok"]]
    check(failed and all(loss_reason in a["error"] and a["lost"] > 0 for a in failed),
          f"{what}: losses told with the reason: {failed[:2]}")
    check(status == 1, f"{what}: status 1, got {status}: {stderr}")
    listed = [line.split()[0] for line in open(os.path.join(folder, "index.txt")).read().splitlines()]
    check(all(f"{int(n):06d}.png" in names for n in listed), f"{what}: every picture in the index is there")
    checks += 5
    return names, failed


# A full filesystem and one made read-only while the pictures are written (root: a chmod does
# not stop root, so the filesystem itself is made read-only).
if not is_root():
    skip("full and read-only filesystems: mounting a tmpfs needs root")
else:
    # Full: a 1 MB tmpfs holds a few hundred pictures of some 3 kB.
    d = mounted_tmpfs("1m")
    try:
        run = Run([f"frames {d}/f", "wait 20", "state", "wait 40", "frames off", "end"])
        names, failed = frames_checked("full disk", f"{d}/f", run.answers, run.status, run.stderr,
                                       "No space left on device")
        total = run.answers[4]
        check(not total["ok"] and total["lost"] == run.answers[1]["lost"] + run.answers[3]["lost"],
              f"full disk: frames off tells the total: {total}")
        check(run.answers[2]["ok"] and run.answers[3]["time"] >= 40, "full disk: the waits run to their end")
        checks += 2
        print(f"full 1 MB tmpfs: {len(names)} pictures written, {total['lost']} lost and told")
    finally:
        subprocess.run(["umount", "-l", d])
    # Read-only after a second of real time.
    d = mounted_tmpfs("64m")
    try:
        proc = subprocess.Popen([FLIGHTSIM, "--headless"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        proc.stdin.write(f"frames {d}/f\nwait 200\nframes off\nend\n")
        proc.stdin.flush()
        time.sleep(1.0)
        # A remount is refused while a file there is open for writing: try until it falls between
        # two pictures.
        for attempt in range(200):
            if subprocess.run(["mount", "-o", "remount,ro", d], stderr=subprocess.DEVNULL).returncode == 0:
                break
            time.sleep(0.005)
        else:
            check(False, "remounting the tmpfs read-only")
        out, err = proc.communicate(timeout=600)
        answers = [json.loads(line) for line in out.splitlines()]
        names, failed = frames_checked("made read-only", f"{d}/f", answers, proc.returncode, err,
                                       "Read-only file system")
        check(answers[1]["time"] >= 200 and answers[2]["lost"] == answers[1]["lost"],
              f"made read-only: the wait ran to its end, frames off tells the total: {answers[1:3]}")
        checks += 1
        print(f"tmpfs made read-only after 1 s: {len(names)} pictures written, {answers[2]['lost']} lost and told")
    finally:
        subprocess.run(["umount", "-l", d])

passed("file writes", checks)
