#!/usr/bin/env python3
"""The watch mode's frame rate and drawing sizes over the 30 seconds, on a private 1920 x 1080 Xvfb.

   python3 bench/watch_rate.py [build] [--vblank HZ] [--cpus LIST] [--screen WxH] [preview option ...]

brelvik-preview --watch plays from the repository root. Its title, read every 100 ms, gives the
demo's time, the scene and, below the full size, the size drawn at; the frames are counted at the
swap, by libbrelvik_vblank_pacing.so loaded as SDL's GL library (from the build's bench folder, or
the file BRELVIK_VBLANK_LIBRARY names), each sample's rate being the swaps of the second before
it; the same library times the real swap, Xvfb's copy of the window. Per scene: the median rate, the sizes chosen over time, when the last change came after the
scene's start, how many changes there were, and the size held longest in the scene's last 5 s.
`--full-size` among the options gives the rate without the controller. With BRELVIK_PLOT_DATA=PREFIX
set, each frame's interval (PREFIX-frames.tsv: demo seconds, scene, milliseconds since the frame
before) and each title sample's drawing size (PREFIX-sizes.tsv: demo seconds, scene, width,
height) are written for bench/plots.sh. Xvfb presents without
waiting: `--vblank HZ` makes each swap return at the next vertical blank of a display of that
rate, as a swap with vsync does. `--cpus LIST` runs the preview on those processors only
(taskset -c LIST). `--screen WxH` gives Xvfb a screen of another size (the window, the scaled
blit and the swap's copy follow it; the drawing sizes do not).
"""
import bisect
import collections
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

from private_display import PrivateDisplay

build = sys.argv[1] if len(sys.argv) > 1 else "build"
options = sys.argv[2:]
vblank_hz = "0"
cpus = None
screen = "1920x1080"
for flag in ("--vblank", "--cpus", "--screen"):
    if flag in options:
        at = options.index(flag)
        value = options[at + 1]
        del options[at:at + 2]
        if flag == "--vblank":
            vblank_hz = value
        elif flag == "--cpus":
            cpus = value
        else:
            screen = value
library = os.environ.get("BRELVIK_VBLANK_LIBRARY",
                         os.path.join(build, "bench", "libbrelvik_vblank_pacing.so"))
if not os.path.exists(library):
    sys.exit("watch_rate.py: no %s (build the benchmarks, or name it in BRELVIK_VBLANK_LIBRARY)"
             % library)
swaps_file = tempfile.NamedTemporaryFile(prefix="brelvik-swaps-", delete=False)
swaps_file.close()

display = PrivateDisplay(screen, SDL_VIDEODRIVER="x11", WAYLAND_DISPLAY="", LC_ALL="C.UTF-8",
                          SDL_OPENGL_LIBRARY=os.path.abspath(library), BRELVIK_VBLANK_HZ=vblank_hz,
                          BRELVIK_VBLANK_LOG=swaps_file.name)
environment = display.environment

title_pattern = re.compile(r"— (\d+\.\d+) s — (balls|fractals) — playing"
                           r"(?:.*— drawn at (\d+) × (\d+))?")
samples = []  # (monotonic seconds, demo seconds, scene, size)
try:
    pinned = ["taskset", "-c", cpus] if cpus else []
    preview = subprocess.Popen([*pinned, os.path.join(build, "brelvik-preview"), "--watch",
                                *options], env=environment, stdout=subprocess.DEVNULL,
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
                size = (int(match[3]), int(match[4])) if match[3] else (1920, 1080)
                samples.append((time.monotonic(), float(match[1]), match[2], size))
        time.sleep(0.1)
    preview.wait(timeout=30)
finally:
    display.close()
with open(swaps_file.name) as log:
    logged = [line.split() for line in log if line.strip()]
swaps = [int(fields[0]) / 1e9 for fields in logged]
swap_costs = [int(fields[1]) / 1e6 for fields in logged if len(fields) > 1]
os.unlink(swaps_file.name)


def rate(at):
    """The swaps of the second before a moment."""
    return bisect.bisect_right(swaps, at) - bisect.bisect_right(swaps, at - 1.0)


print("brelvik-preview --watch %s%s%s, a %s screen: %d samples of the title, %d swaps, the real swap %.1f ms "
      "(median)" % (" ".join(options), ", vsync at %s Hz" % vblank_hz if vblank_hz != "0" else "",
                   ", on processors %s" % cpus if cpus else "", screen, len(samples), len(swaps),
                   statistics.median(swap_costs) if swap_costs else float("nan")))
for scene, start, end in (("balls", 0.0, 12.0), ("fractals", 12.0, 30.0)):
    # The first second of a scene still counts the frames of the one before.
    rows = [s for s in samples if s[2] == scene and s[1] >= start + 1.0]
    if not rows:
        continue
    rates = [rate(r[0]) for r in rows]
    changes = []
    for row in [s for s in samples if s[2] == scene]:
        if not changes or changes[-1][1] != row[3]:
            changes.append((row[1], row[3]))
    sizes = ", ".join("%.1f s %d × %d" % (t, w, h) for t, (w, h) in changes)
    settled = collections.Counter(r[3] for r in rows if r[1] >= end - 5.0).most_common(1)
    settled_text = "%d × %d" % settled[0][0] if settled else "-"
    print("%-8s median %d fps (min %d, max %d); settled at %s; sizes: %s; last change %.1f s "
          "after the start; %d changes" % (scene, statistics.median(rates), min(rates), max(rates),
                                           settled_text, sizes, changes[-1][0] - start,
                                           len(changes) - 1))
plot_prefix = os.environ.get("BRELVIK_PLOT_DATA")
if plot_prefix and samples:
    clock = [row[0] for row in samples]

    def demo_row(at):
        """The title sample nearest before a moment, or the first."""
        return samples[max(bisect.bisect_right(clock, at) - 1, 0)]

    def demo_time(at):
        # The title gives the demo's time to a tenth: the clock since that sample adds the rest.
        row = demo_row(at)
        return row[1] + max(at - row[0], 0.0)

    with open(plot_prefix + "-frames.tsv", "w") as out:
        out.write("# demo_s\tscene\tframe_ms\n")
        for before, at in zip(swaps, swaps[1:]):
            if samples[0][0] <= at <= samples[-1][0]:
                out.write("%.3f\t%s\t%.3f\n" % (demo_time(at), demo_row(at)[2], (at - before) * 1e3))
    with open(plot_prefix + "-sizes.tsv", "w") as out:
        out.write("# demo_s\tscene\twidth\theight\n")
        for row in samples:
            out.write("%.1f\t%s\t%d\t%d\n" % (row[1], row[2], row[3][0], row[3][1]))
everything = [rate(s[0]) for s in samples if s[1] >= 1.0]
if everything:
    print("whole run: median %d fps" % statistics.median(everything))
