#!/usr/bin/env python3
"""Time to the first presented frame of brelvik.exe under Wine beside the Linux demo, A B A B ...

   python3 bench/windows_startup.py [build] [windows build] [rounds]

Both run under a private Xvfb with openbox and the GL driver stand-in (SDL's library variable for
the Linux demo, the libGL.so.1 folder for Wine), from the repository root; the stand-in writes the
monotonic time of the first swap, which is compared with the time of the process's start.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

from private_display import PrivateDisplay

build = sys.argv[1] if len(sys.argv) > 1 else "build"
windows_build = sys.argv[2] if len(sys.argv) > 2 else "build-windows"
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
prefix = os.path.abspath(os.path.join(build, "tests", "wine-prefix"))
wine_run = os.path.abspath("tests/windows/wine.sh")

display = PrivateDisplay("1280x720", 200)
environment = display.environment


def first_frame_ms(command, extra):
    with tempfile.NamedTemporaryFile(suffix=".log", delete=False) as log:
        path = log.name
    run_environment = dict(environment, BRELVIK_GL_STANDIN_LOG=path, **extra)
    started = time.monotonic_ns()
    demo = subprocess.Popen(command, env=run_environment, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    swap = None
    deadline = time.monotonic() + 120
    while swap is None and time.monotonic() < deadline:
        time.sleep(0.02)
        with open(path) as text:
            for line in text:
                if line.startswith("first swap at "):
                    swap = int(line.split()[-1])
    subprocess.run(["wmctrl", "-c", "Brelvik"], env=environment, stderr=subprocess.DEVNULL)
    try:
        demo.wait(60)
    except subprocess.TimeoutExpired:
        demo.kill()
        demo.wait()
    os.unlink(path)
    return None if swap is None else (swap - started) / 1e6


linux = []
windows = []
try:
    # The Wine prefix is made on first use; that once is not a start-up.
    subprocess.run([wine_run, prefix, "cmd", "/c", "exit"], env=environment,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(rounds):
        linux.append(first_frame_ms([os.path.join(build, "brelvik")], {
            "SDL_VIDEODRIVER": "x11",
            "SDL_OPENGL_LIBRARY": os.path.join(build, "tests", "libbrelvik_gl_standin.so")}))
        windows.append(first_frame_ms(
            [wine_run, prefix, os.path.join(windows_build, "brelvik.exe")],
            {"LD_LIBRARY_PATH": os.path.join(build, "tests", "wine-gl")}))
finally:
    display.close()

for name, figures in (("Linux demo", linux), ("brelvik.exe under Wine", windows)):
    taken = [f for f in figures if f is not None]
    if taken:
        print("%-24s first frame after %.0f ms (median of %d; %.0f-%.0f)" % (
            name, statistics.median(taken), len(taken), min(taken), max(taken)))
    else:
        print("%-24s never presented a frame" % name)
