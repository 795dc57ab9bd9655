#!/usr/bin/env python3
"""The watch mode's frame rate and drawing sizes over the 30 seconds, on a private 1920 x 1080 Xvfb:
brelvik-preview --watch on Linux, then brelvik-watch.exe under Wine, in one run.

   python3 bench/windows_watch_rate.py [build] [windows build] [preview option ...]

Both play from the repository root through the tests' GL driver stand-in (SDL's library variable
for Linux, the libGL.so.1 folder for Wine), which writes a line for each presented frame: when, the
scene time it showed, and the size it was drawn at. It only watches: the driver answers the
pixel-format request as it is made. Per scene: the median of the frames presented in each whole
second of the demo after the scene's first, the sizes chosen over time, when the last change came
after the scene's start, and how many there were. `--full-size` among the options gives the preview's rate
without the controller (brelvik-watch.exe has no such option and is then left out).
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

from private_display import PrivateDisplay

arguments = sys.argv[1:]
build = arguments.pop(0) if arguments and not arguments[0].startswith("--") else "build"
windows_build = (arguments.pop(0) if arguments and not arguments[0].startswith("--")
                 else "build-windows")
options = arguments
load_at_start = open("/proc/loadavg").read().split()[0]
prefix = os.path.abspath(os.path.join(build, "tests", "wine-prefix"))
wine_run = os.path.abspath("tests/windows/wine.sh")
display = PrivateDisplay(SDL_VIDEODRIVER="x11", WAYLAND_DISPLAY="", LC_ALL="C.UTF-8")
environment = display.environment


def presented_frames(command, extra):
    """(demo seconds, scene, drawn size) of each presented frame, or None if it failed."""
    with tempfile.NamedTemporaryFile(suffix=".frames", delete=False) as log:
        path = log.name
    player = subprocess.Popen(command, env=dict(environment, BRELVIK_GL_STANDIN_FRAMES=path,
                                                BRELVIK_GL_STANDIN_WATCH_ONLY="1", **extra),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        status = player.wait(timeout=180)
    except subprocess.TimeoutExpired:
        player.kill()
        player.wait()
        status = None
    frames = []
    with open(path) as text:
        for line in text:
            fields = line.split()
            if len(fields) != 4 or fields[1] not in ("balls", "fractals"):
                continue
            seconds = float(fields[2]) / 1000 + (12.0 if fields[1] == "fractals" else 0.0)
            width, height = (int(v) for v in fields[3].split("x"))
            frames.append((seconds, fields[1], (width, height)))
    os.unlink(path)
    return frames if status == 0 else None


def report(name, frames):
    if not frames:
        print("%s: it did not play to its end" % name)
        return
    print("%s: %d frames presented" % (name, len(frames)))
    for scene, start, end in (("balls", 0.0, 12.0), ("fractals", 12.0, 30.0)):
        rows = [f for f in frames if f[1] == scene]
        if not rows:
            continue
        # Whole seconds of the demo, the scene's first left out: the size is still being chosen.
        counts = [sum(1 for f in rows if second <= f[0] < second + 1)
                  for second in range(int(start) + 1, int(end))]
        changes = []
        for seconds, _, size in rows:
            if not changes or changes[-1][1] != size:
                changes.append((seconds, size))
        sizes = ", ".join("%.1f s %d × %d" % (t, w, h) for t, (w, h) in changes)
        print("  %-8s median %d fps (min %d, max %d); sizes: %s; last change %.1f s after the "
              "start; %d changes" % (scene, statistics.median(counts), min(counts), max(counts),
                                     sizes, changes[-1][0] - start, len(changes) - 1))
    whole = [sum(1 for f in frames if second <= f[0] < second + 1) for second in range(1, 30)]
    print("  whole run: median %d fps" % statistics.median(whole))


try:
    linux = presented_frames([os.path.join(build, "brelvik-preview"), "--watch", *options], {
        "SDL_OPENGL_LIBRARY": os.path.abspath(os.path.join(build, "tests",
                                                           "libbrelvik_gl_standin.so"))})
    watch_exe = os.path.join(windows_build, "brelvik-watch.exe")
    windows = None
    if "--full-size" not in options and os.path.exists(watch_exe):
        # The Wine prefix is made on first use; that once is not part of the run.
        subprocess.run([wine_run, prefix, "cmd", "/c", "exit"], env=environment,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        windows = presented_frames([wine_run, prefix, watch_exe], {
            "LD_LIBRARY_PATH": os.path.abspath(os.path.join(build, "tests", "wine-gl"))})
finally:
    display.close()

print("the machine's load average (1 minute): %s at the start, %s at the end" % (
    load_at_start, open("/proc/loadavg").read().split()[0]))
report("brelvik-preview --watch %s" % " ".join(options), linux)
if windows is not None:
    report("brelvik-watch.exe under Wine", windows)
