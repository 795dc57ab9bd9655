"""A private Xvfb screen with openbox for the benchmarks that play a window, and its end."""
import os
import subprocess
import time


class PrivateDisplay:
    """Xvfb on a display number of this process's own, with a window manager; `environment` is
    the caller's environment with DISPLAY set to it and the names given added."""

    def __init__(self, screen="1920x1080", first_number=300, **names):
        self.name = ":%d" % (first_number + os.getpid() % 500)
        self.server = subprocess.Popen(
            ["Xvfb", self.name, "-screen", "0", screen + "x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        self.environment = dict(os.environ, DISPLAY=self.name, **names)
        self.manager = subprocess.Popen(["openbox", "--sm-disable"], env=self.environment,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)

    def close(self):
        self.manager.terminate()
        self.server.terminate()
