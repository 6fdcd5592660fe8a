"""Makes the Debian package from the Release build and checks it as a Debian system would.

  check_package.py build    SOURCE_DIR               builds the play preset and its package
  check_package.py CHECK    SOURCE_DIR VERSION FLIGHTSIM
      CHECK: lintian, appstream, desktop, manual, unpacked, versions

The package is unpacked into a temporary folder (dpkg-deb -x), never installed on this machine.
"""
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

METAINFO = "usr/share/metainfo/example.quernlok.FlightSimulator.metainfo.xml"
DESKTOP = "usr/share/applications/flightsim.desktop"
MANUAL = "usr/share/man/man6/flightsim.6.gz"
PROGRAM = "usr/games/flightsim"
SETTINGS_EXAMPLE = "usr/share/doc/flightsim/settings.example.ini"

# A short game: the title, the menu, a mission with a turn, a climb and a burst of fire.
HEADLESS_COMMANDS = """\
wait 1.5
text
key a
wait +1
key 1
wait +2
key left left space
wait +1.5
key down space
wait +1.5
state
text
screenshot mission.png
key x
wait +0.5
key y
wait +1
text
end
"""


def fail(message):
    print("FAILED:", message, file=sys.stderr)
    sys.exit(1)


def run(args, **kwargs):
    print("+", " ".join(args), flush=True)
    return subprocess.run(args, capture_output=True, text=True, timeout=600, **kwargs)


def package_file(source_dir, version):
    pattern = os.path.join(source_dir, "build", "play", "packages", f"flightsim_{version}-*_*.deb")
    found = sorted(glob.glob(pattern))
    if len(found) != 1:
        fail(f"expected one package matching {pattern}, found {found}")
    return found[0]


def unpacked(deb):
    folder = tempfile.mkdtemp(prefix="flightsim-package-")
    result = run(["dpkg-deb", "-x", deb, folder])
    if result.returncode != 0:
        fail(f"dpkg-deb -x: {result.stderr}")
    return folder


def build(source_dir):
    jobs = str(len(os.sched_getaffinity(0)) or 2)
    if not os.path.exists(os.path.join(source_dir, "build", "play", "CMakeCache.txt")):
        # CI's Release builds stop on any warning; a player's own `make run` does not.
        steps = [["cmake", "--preset", "play", "-DCMAKE_COMPILE_WARNING_AS_ERROR=ON"]]
    else:
        steps = []
    steps += [["cmake", "--build", "--preset", "play", "-j", jobs], ["cpack", "--preset", "package"]]
    for step in steps:
        result = run(step, cwd=source_dir)
        if result.returncode != 0:
            fail(f"{' '.join(step)}:\n{result.stdout}\n{result.stderr}")


def check_lintian(deb, _root):
    result = run(["lintian", "--fail-on", "error", "--display-info", "--show-overrides", deb])
    print(result.stdout)
    if result.returncode != 0 or re.search(r"^E: ", result.stdout, re.MULTILINE):
        fail(f"lintian finds errors:\n{result.stdout}\n{result.stderr}")


def check_appstream(_deb, root):
    result = run(["appstreamcli", "validate", "--no-net", os.path.join(root, METAINFO)])
    print(result.stdout)
    if result.returncode != 0:
        fail(f"appstreamcli validate:\n{result.stdout}\n{result.stderr}")


def check_desktop(_deb, root):
    result = run(["desktop-file-validate", os.path.join(root, DESKTOP)])
    if result.returncode != 0 or result.stdout.strip() or result.stderr.strip():
        fail(f"desktop-file-validate:\n{result.stdout}\n{result.stderr}")


def check_manual(_deb, root):
    page = os.path.join(root, MANUAL)
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
    shown = run(["man", "--warnings", "-l", page], env=env)
    if shown.returncode != 0 or shown.stderr.strip():
        fail(f"man --warnings:\n{shown.stderr}")
    with gzip.open(page, "rt", encoding="utf-8") as text:
        source = text.read()
    groff = subprocess.run(["groff", "-man", "-ww", "-z", "-Tutf8"], input=source,
                           capture_output=True, text=True, timeout=60)
    if groff.returncode != 0 or groff.stderr.strip():
        fail(f"groff -ww:\n{groff.stderr}")
    for heading in ("SYNOPSIS", "OPTIONS", "KEYS", "HEADLESS HARNESS", "ENVIRONMENT", "FILES"):
        if not re.search(rf"^{heading}$", shown.stdout, re.MULTILINE):
            fail(f"the manual page has no {heading} section")
    if "@" in shown.stdout.split("\n")[-2]:
        fail(f"the manual page's footer was not filled in: {shown.stdout.splitlines()[-1]}")


def headless_run(program, folder):
    with open(os.path.join(folder, "commands.txt"), "w") as commands:
        commands.write(HEADLESS_COMMANDS)
    result = subprocess.run([program, "--headless", "--commands", "commands.txt"], cwd=folder,
                            capture_output=True, timeout=120)
    with open(os.path.join(folder, "mission.png"), "rb") as picture:
        return result.returncode, result.stdout, picture.read()


def check_unpacked(deb, root, flightsim, version, source_dir):
    program = os.path.join(root, PROGRAM)
    if not os.access(program, os.X_OK):
        fail(f"the package has no program at /{PROGRAM}")
    if os.path.exists(os.path.join(root, "usr", "bin")):
        fail("the package puts files in /usr/bin; games belong in /usr/games")
    described = run(["file", "-b", program]).stdout
    if "not stripped" in described or "stripped" not in described:
        fail(f"the packaged program is not stripped: {described}")
    depends = run(["dpkg-deb", "-f", deb, "Depends"]).stdout
    for library in ("libc6", "libsdl2-2.0-0", "libpng16-16", "libgif7", "libstdc++6"):
        if not re.search(rf"(^|, ){re.escape(library)}( |,|$)", depends.strip()):
            fail(f"Depends lacks {library}: {depends}")
    # The README sends players to the example settings installed with the documentation.
    example = os.path.join(root, SETTINGS_EXAMPLE)
    if not os.path.isfile(example):
        fail(f"the package has no /{SETTINGS_EXAMPLE}")
    with open(example, "rb") as packaged_example, \
            open(os.path.join(source_dir, "hosts", "window", "settings.example.ini"), "rb") as source_example:
        if packaged_example.read() != source_example.read():
            fail(f"/{SETTINGS_EXAMPLE} differs from hosts/window/settings.example.ini")

    packaged_version = run([program, "--version"])
    built_version = run([flightsim, "--version"])
    if packaged_version.returncode != 0 or packaged_version.stdout != f"flightsim {version}\n":
        fail(f"packaged --version: {packaged_version.returncode} {packaged_version.stdout!r}")
    if packaged_version.stdout != built_version.stdout:
        fail(f"--version differs: {packaged_version.stdout!r} vs {built_version.stdout!r}")

    # The player's program has exactly the options --help lists: the window tests' hidden test
    # gamepad is built into test builds only.
    helped = run([program, "--help"]).stdout
    test_option = run([program, "--headless", "--test-gamepad", "/dev/null"])
    if "--test-gamepad" in helped or test_option.returncode != 2 or "--test-gamepad" not in test_option.stderr:
        fail(f"the packaged program takes --test-gamepad: {test_option.returncode} {test_option.stderr!r}")

    with tempfile.TemporaryDirectory(prefix="flightsim-packaged-") as folder:
        packaged = headless_run(program, folder)
    with tempfile.TemporaryDirectory(prefix="flightsim-built-") as folder:
        built = headless_run(flightsim, folder)
    if packaged[0] != 0 or built[0] != 0:
        fail(f"headless runs ended with {packaged[0]} (package) and {built[0]} (build)")
    if packaged[1] != built[1]:
        fail("the packaged program's answers differ from the build's:\n"
             f"{packaged[1].decode()}\n---\n{built[1].decode()}")
    if packaged[2] != built[2]:
        fail("the packaged program's picture differs from the build's")
    if b'"mission"' not in packaged[1]:
        fail(f"the headless run never reached a mission:\n{packaged[1].decode()}")


def check_versions(deb, root, version):
    deb_version = run(["dpkg-deb", "-f", deb, "Version"]).stdout.strip()
    if not deb_version.startswith(version + "-"):
        fail(f"package version {deb_version}, project version {version}")
    with gzip.open(os.path.join(root, "usr/share/doc/flightsim/changelog.Debian.gz"), "rt") as log:
        first = log.readline()
    if not first.startswith(f"flightsim ({deb_version}) "):
        fail(f"the Debian changelog starts with {first!r}, the package is {deb_version}")
    releases = ElementTree.parse(os.path.join(root, METAINFO)).getroot().find("releases")
    newest = releases[0].get("version") if releases is not None and len(releases) else None
    if newest != version:
        fail(f"the metainfo's newest release is {newest}, the project is {version}")
    with gzip.open(os.path.join(root, "usr/share/doc/flightsim/changelog.gz"), "rt") as log:
        headings = re.findall(r"^## (\S+)", log.read(), re.MULTILINE)
    if not headings or headings[0] != version:
        fail(f"the changelog's newest entry is {headings[:1]}, the project is {version}")


def main():
    if len(sys.argv) < 3:
        fail(__doc__)
    check, source_dir = sys.argv[1], sys.argv[2]
    if check == "build":
        build(source_dir)
        print("package built")
        return
    version, flightsim = sys.argv[3], sys.argv[4]
    deb = package_file(source_dir, version)
    root = unpacked(deb)
    try:
        if check == "lintian":
            check_lintian(deb, root)
        elif check == "appstream":
            check_appstream(deb, root)
        elif check == "desktop":
            check_desktop(deb, root)
        elif check == "manual":
            check_manual(deb, root)
        elif check == "unpacked":
            check_unpacked(deb, root, flightsim, version, source_dir)
        elif check == "versions":
            check_versions(deb, root, version)
        else:
            fail(f"unknown check {check}")
    finally:
        shutil.rmtree(root)
    print(f"package.{check}: passed")


if __name__ == "__main__":
    main()
