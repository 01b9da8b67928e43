"""The examples run against a real lvserver: both greeters welcome an arrival,
answer "hello" and leave on SIGINT; the census counts what was built."""
from __future__ import annotations

import os
import signal
import subprocess
import sys
import threading
import unittest
from pathlib import Path
from typing import List

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
sys.path.insert(0, str(HERE))

import lv  # noqa: E402
from lvserver import CITIZEN, PASSWORD, LvServer, wait_until  # noqa: E402

EXAMPLES = HERE.parent.parent / "examples"


class Program:
    """A running example whose output lines are collected as they come."""

    def __init__(self, argv: List[str]):
        env = dict(os.environ, LV_PASSWORD=PASSWORD, PYTHONPATH=str(HERE.parent))
        self.process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, text=True)
        self.lines: List[str] = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self) -> None:
        assert self.process.stdout is not None
        for line in self.process.stdout:
            self.lines.append(line.rstrip("\n"))

    def finish(self, timeout: float = 30) -> int:
        try:
            code = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = self.process.wait()
        self.reader.join(5)
        if self.process.stdout:
            self.process.stdout.close()
        return code


def pump() -> None:
    lv.wait(20)


class Examples(unittest.TestCase):
    server: LvServer

    @classmethod
    def setUpClass(cls) -> None:
        # Ann, a person the server plays, comes by every few seconds and says hello.
        cls.server = LvServer("""
[visitor Ann]
world = Beta
citizen = 9
repeat = 3s
at 1s arrive 100 0 100 0
at 1500ms say hello everybody
at 2500ms leave
""")
        cls.server.start()

    @classmethod
    def tearDownClass(cls) -> None:
        lv.term()
        cls.server.stop()

    def setUp(self) -> None:
        lv.init()

    def visitor(self, name: str) -> lv.Instance:
        inst = lv.Instance("127.0.0.1", self.server.port)
        inst.login_owner, inst.login_privilege_password, inst.login_name = CITIZEN, PASSWORD, name
        inst.login()
        inst.enter("Beta")
        return inst

    def check_greeter(self, argv: List[str], name: str) -> None:
        program = Program(argv + ["127.0.0.1", str(self.server.port), str(CITIZEN), "Beta", name])
        try:
            self.assertTrue(wait_until(lambda: any("greeter: in Beta" in l for l in program.lines)
                                       or program.process.poll() is not None, lambda: lv.wait(50)),
                            program.lines)
            self.assertIn(f"greeter: in Beta as [{name}]", program.lines)
            # A silent bot watches; its own "hello" must go unanswered (bots do not answer bots).
            witness = self.visitor("Witness" + name)
            heard: List[str] = []
            gone: List[str] = []
            witness.on_event(lv.Event.CHAT, lambda inst: heard.append(f"{inst.avatar_name}: {inst.chat_message}"))
            witness.on_event(lv.Event.AVATAR_DELETE, lambda inst: gone.append(inst.avatar_name))
            witness.my_x = 200
            witness.state_change()
            witness.say("hello from a bot")
            welcome, answer = f"[{name}]: Welcome to Beta, Ann!", f"[{name}]: Hello, Ann!"
            self.assertTrue(wait_until(lambda: welcome in heard and answer in heard, pump), (heard, program.lines))
            self.assertNotIn(f"[{name}]: Hello, [Witness{name}]!", heard)
            program.process.send_signal(signal.SIGINT)
            self.assertTrue(wait_until(lambda: f"[{name}]" in gone, pump), (gone, program.lines))
            self.assertEqual(program.finish(), 0, program.lines)
            self.assertEqual(program.lines[-1], "greeter: leaving")
            self.assertIn("greeter: Ann: hello everybody", program.lines)
            print(f"\n--- {name} ---\n" + "\n".join(program.lines) + "\n--- heard by the witness ---\n"
                  + "\n".join(heard), file=sys.stderr)
        finally:
            if program.process.poll() is None:
                program.process.kill()
            program.finish()

    def test_c_greeter(self) -> None:
        self.check_greeter([os.environ["LV_GREETER"]], "CGreeter")

    def test_python_greeter(self) -> None:
        self.check_greeter([sys.executable, str(EXAMPLES / "greeter.py")], "PyGreeter")

    def test_census(self) -> None:
        builder = self.visitor("Mason")
        for model, x, z in [("wall01", 1000, 2000), ("tree03", -3000, 500), ("wall01", 7000, -19000),
                            ("wall01", 50000, 0)]:  # the last one lies outside the 5 x 5 sectors
            builder.object_type = 0
            builder.object_model, builder.object_description, builder.object_action = model, "", ""
            builder.object_x, builder.object_y, builder.object_z = x, 0, z
            builder.object_add()
        builder.destroy()
        program = Program([os.environ["LV_CENSUS"], "127.0.0.1", str(self.server.port), str(CITIZEN), "Beta"])
        self.assertEqual(program.finish(), 0, program.lines)
        self.assertEqual(program.lines[0], "census: 3 objects in the 5x5 sectors around sector 0 0 (1 rounds)")
        self.assertEqual(program.lines[1:], [f"owner {CITIZEN}: 3", "model wall01: 2", "model tree03: 1"])


if __name__ == "__main__":
    unittest.main()
