"""A real lvserver on loopback for the tests: a throw-away configuration and
data folder, a free port, and its message log."""
from __future__ import annotations

import os
import re
import select
import shutil
import subprocess
import tempfile
import time
from pathlib import Path
from typing import Callable, Optional

PASSWORD = "keeperpw"
CITIZEN = 5

BASE_CONFIG = f"""
[server]
bind = 127.0.0.1
universe = Testverse

[citizen {CITIZEN}]
name = Keeper
password = {PASSWORD}
bot_limit = 500

[world Beta]
title = Beta
build_right = *
caretakers = {CITIZEN}
"""


def lvserver_path() -> str:
    path = os.environ.get("LVSERVER")
    if not path:
        raise RuntimeError("LVSERVER names the lvserver program to test against")
    return path


class LvServer:
    def __init__(self, extra: str = ""):
        self.dir = Path(tempfile.mkdtemp(prefix="lv-python-"))
        (self.dir / "lvserver.conf").write_text(BASE_CONFIG + extra)
        self.process: Optional[subprocess.Popen] = None
        self.port = 0

    def __enter__(self) -> "LvServer":
        self.start()
        return self

    def __exit__(self, *exc: object) -> None:
        self.stop()

    def start(self) -> None:
        self.process = subprocess.Popen(
            [lvserver_path(), "--config", str(self.dir / "lvserver.conf"), "--port", "0",
             "--data", str(self.dir / "data"), "--log", str(self.dir / "messages.log")],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        assert self.process.stdout is not None
        ready, _, _ = select.select([self.process.stdout], [], [], 10)
        line = self.process.stdout.readline().decode() if ready else ""
        match = re.search(r"universe on [0-9.]+:(\d+)", line)
        if not match:
            self.stop()
            raise RuntimeError(f"lvserver did not start: {line!r}")
        self.port = int(match.group(1))

    def stop(self) -> None:
        if self.process is not None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            for stream in (self.process.stdout, self.process.stderr):
                if stream:
                    stream.close()
            self.process = None
        shutil.rmtree(self.dir, ignore_errors=True)

    def log(self) -> str:
        path = self.dir / "messages.log"
        return path.read_text(errors="replace") if path.exists() else ""


def wait_until(condition: Callable[[], bool], pump: Callable[[], None], seconds: float = 30) -> bool:
    """Pumps until condition holds; generous, since the machine may be loaded."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        pump()
    return condition()
