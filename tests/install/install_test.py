#!/usr/bin/env python3
"""The client as installed: `cmake --install` into a temporary prefix, or the
Debian package that `cpack -G DEB` makes unpacked into a temporary root, then
the installed program run headless (no display, no --resources) to its login
form, which it writes as a PNG."""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def run(args, **kwargs):
    print("$ " + " ".join(args), flush=True)
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)


def fail(message, output=""):
    if output:
        print(output)
    print("FAILED: " + message)
    sys.exit(1)


def check_installed_tree(root):
    """The standard places under an installed prefix."""
    expected = [
        "bin/kivclient",
        "share/kivclient/Info.txt",
        "share/kivclient/sys_parameter.xml",
        "share/kivclient/LORVANE_KIV.sqlite",
        "share/kivclient/zh-Hans.lproj/Localizable.strings",
        "share/applications/kivclient.desktop",
        "share/icons/hicolor/scalable/apps/kivclient.svg",
    ]
    for path in expected:
        full = os.path.join(root, path)
        if not os.path.isfile(full) or os.path.getsize(full) == 0:
            fail("missing or empty after the install: " + full)
    if not os.access(os.path.join(root, "bin/kivclient"), os.X_OK):
        fail("bin/kivclient is not executable")
    with open(os.path.join(root, "share/applications/kivclient.desktop"), encoding="utf-8") as f:
        entry = f.read().splitlines()
    for line in ("Exec=kivclient --open-url %u", "Icon=kivclient", "Type=Application"):
        if line not in entry:
            fail("the desktop entry has no line " + line)
    with open(os.path.join(root, "share/icons/hicolor/scalable/apps/kivclient.svg"), encoding="utf-8") as f:
        if "<svg" not in f.read():
            fail("the icon is no SVG picture")


def run_headless(root, work):
    """The installed program, from a folder of its own, with no display and
    nothing naming its resources: it finds them beside itself."""
    program = os.path.join(root, "bin/kivclient")
    data = os.path.join(work, "data")
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "KIV_RESOURCES", "KIV_HOME")}
    env["HOME"] = os.path.join(work, "home")
    env["XDG_DATA_HOME"] = os.path.join(work, "home/.local/share")
    env["SDL_AUDIODRIVER"] = "dummy"
    os.makedirs(env["HOME"], exist_ok=True)
    result = run([program, "--data", data], cwd=work, env=env, timeout=180)
    if result.returncode != 0:
        fail("the installed client ended with %d" % result.returncode, result.stdout)
    resources = os.path.realpath(os.path.join(root, "share/kivclient"))
    found = [l.split(":", 1)[1].strip() for l in result.stdout.splitlines() if l.startswith("resources:")]
    if not found or os.path.realpath(found[0]) != resources:
        fail("the installed client did not use %s" % resources, result.stdout)
    shot = os.path.join(data, "first-screen.png")
    if not os.path.isfile(shot) or os.path.getsize(shot) < 1000:
        fail("no picture of the login form at " + shot, result.stdout)
    with open(shot, "rb") as f:
        if f.read(8) != PNG_SIGNATURE:
            fail(shot + " is no PNG file")
    if "db_version:    1" not in result.stdout:
        fail("the installed client did not set up its database", result.stdout)
    print(result.stdout)
    print("the installed client wrote its login form to %s (%d bytes)" % (shot, os.path.getsize(shot)))


def install(args, work):
    prefix = os.path.join(work, "prefix")
    result = run([args.cmake, "--install", args.build, "--prefix", prefix])
    if result.returncode != 0:
        fail("cmake --install failed", result.stdout)
    check_installed_tree(prefix)
    run_headless(prefix, work)


def package(args, work):
    dpkg_deb = shutil.which("dpkg-deb")
    if not dpkg_deb:
        print("dpkg-deb is not installed (tools/install-deps.sh installs it): no package to check")
        sys.exit(77)
    out = os.path.join(work, "package")
    result = run([args.cpack, "-G", "DEB", "--config", os.path.join(args.build, "CPackConfig.cmake"), "-B", out])
    if result.returncode != 0:
        fail("cpack -G DEB failed", result.stdout)
    debs = glob.glob(os.path.join(out, "*.deb"))
    if len(debs) != 1:
        fail("cpack made %d packages" % len(debs), result.stdout)
    info = run([dpkg_deb, "--field", debs[0], "Package", "Depends"])
    if info.returncode != 0 or "Package: kivclient" not in info.stdout:
        fail("the package is not kivclient", info.stdout)
    depends = [l for l in info.stdout.splitlines() if l.startswith("Depends:")]
    if not depends or "fonts-noto-cjk" not in depends[0] or "libc6" not in depends[0]:
        fail("the package does not name what it needs", info.stdout)
    print(info.stdout)
    # What dpkg -i puts on the system, unpacked into a root of our own.
    root = os.path.join(work, "root")
    result = run([dpkg_deb, "-x", debs[0], root])
    if result.returncode != 0:
        fail("the package does not unpack", result.stdout)
    usr = os.path.join(root, "usr")
    check_installed_tree(usr)
    run_headless(usr, work)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["install", "package"])
    parser.add_argument("--build", required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--cpack", default="cpack")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="kivclient-%s-" % args.mode)
    try:
        if args.mode == "install":
            install(args, work)
        else:
            package(args, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("PASSED")


if __name__ == "__main__":
    main()
