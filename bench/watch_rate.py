#!/usr/bin/env python3
"""The watch mode's frame rate and drawing sizes over the 30 seconds, on a private 1920 x 1080 Xvfb.

   python3 bench/watch_rate.py [build] [preview option ...]

brelvik-preview --watch plays from the repository root; its title, read every 100 ms, gives the
frames of the last second and, below the full size, the size drawn at. Per scene: the median rate,
the sizes chosen over time, when the last change came after the scene's start, and how many
changes there were. `--full-size` among the options gives the rate without the controller.
"""
import os
import re
import statistics
import subprocess
import sys
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
options = sys.argv[2:]
display = ":%d" % (300 + os.getpid() % 500)
server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(1)
environment = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", WAYLAND_DISPLAY="",
                   LC_ALL="C.UTF-8")
manager = subprocess.Popen(["openbox", "--sm-disable"], env=environment,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(1)

title_pattern = re.compile(r"— (\d+\.\d+) s — (balls|fractals) — playing — (\d+) fps, \d+ ms"
                           r"(?: — drawn at (\d+) × (\d+))?")
samples = []  # (demo seconds, scene, fps, size)
try:
    preview = subprocess.Popen([os.path.join(build, "brelvik-preview"), "--watch", *options],
                               env=environment, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    window = None
    deadline = time.monotonic() + 90
    while preview.poll() is None and time.monotonic() < deadline:
        if window is None:
            found = subprocess.run(["xdotool", "search", "--pid", str(preview.pid)], env=environment,
                                   capture_output=True, text=True)
            window = found.stdout.split()[0] if found.returncode == 0 and found.stdout else None
        else:
            title = subprocess.run(["xprop", "-id", window, "_NET_WM_NAME"], env=environment,
                                   capture_output=True, text=True).stdout
            match = title_pattern.search(title)
            if match:
                size = (int(match[4]), int(match[5])) if match[4] else (1920, 1080)
                samples.append((float(match[1]), match[2], int(match[3]), size))
        time.sleep(0.1)
    preview.wait(timeout=30)
finally:
    manager.terminate()
    server.terminate()

print("brelvik-preview --watch %s, %d samples of the title" % (" ".join(options), len(samples)))
for scene, start in (("balls", 0.0), ("fractals", 12.0)):
    # The first second of a scene still counts the frames of the one before.
    rows = [s for s in samples if s[1] == scene and s[0] >= start + 1.0]
    if not rows:
        continue
    changes = []
    for row in [s for s in samples if s[1] == scene]:
        if not changes or changes[-1][1] != row[3]:
            changes.append((row[0], row[3]))
    sizes = ", ".join("%.1f s %d × %d" % (t, w, h) for t, (w, h) in changes)
    print("%-8s median %d fps (min %d, max %d); sizes: %s; last change %.1f s after the start; "
          "%d changes" % (scene, statistics.median(r[2] for r in rows), min(r[2] for r in rows),
                          max(r[2] for r in rows), sizes, changes[-1][0] - start,
                          len(changes) - 1))
everything = [s[2] for s in samples if s[0] >= 1.0]
if everything:
    print("whole run: median %d fps" % statistics.median(everything))
