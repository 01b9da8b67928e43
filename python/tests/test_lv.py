"""The lv package against a real lvserver: arrivals, chat, object queries,
handlers that end their own instance, and create/destroy without leaks."""
from __future__ import annotations

import gc
import os
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
sys.path.insert(0, str(Path(__file__).resolve().parent))

import lv  # noqa: E402
from lvserver import CITIZEN, PASSWORD, LvServer, wait_until  # noqa: E402


def pump() -> None:
    lv.wait(20)


def resident_bytes() -> int:
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


class Package(unittest.TestCase):
    """What needs no server."""

    def setUp(self) -> None:
        lv.init()

    def test_generated_modules_match_the_header(self) -> None:
        import generate
        here = Path(lv.__file__).resolve().parent
        header = (generate.HEADER).read_text()
        rows = (generate.REASON_TEXTS).read_text()
        self.assertEqual((here / "_names.py").read_text(), generate.names_module(header, rows))
        self.assertEqual((here / "_exports.py").read_text(), generate.exports_module(header))

    def test_reason_codes_carry_their_texts(self) -> None:
        cases = [(lv.Reason.NO_CONNECTION, 439, "no connection"), (lv.Reason.SUCCESS, 0, "success"),
                 (lv.Reason(4), 4, "unable to find old element"),  # the later row wins
                 (lv.Reason.PROXY_CONNECTION_CLOSED, 509, "proxy connection closed")]
        for reason, code, text in cases:
            with self.subTest(code=code):
                self.assertEqual(int(reason), code)
                self.assertEqual(reason.text, text)
        self.assertEqual(lv.reason_text(9999), "9999")

    def test_a_refusal_raises_the_code(self) -> None:
        with self.assertRaises(lv.Error) as caught:
            lv.say("nobody is current")
        self.assertEqual(caught.exception.code, 445)
        self.assertIs(caught.exception.reason, lv.Reason.NO_INSTANCE)
        self.assertIn("no instance", str(caught.exception))

    def test_exports_as_functions(self) -> None:
        self.assertEqual(lv.sdk_build(), 132)
        self.assertEqual(lv.sector_from_cell(-5), -1)
        self.assertEqual(lv.string_from_unicode("Grüße ☃"), "Grüße ☃")
        self.assertEqual(lv.string_to_unicode("Grüße ☃"), "Grüße ☃")
        with self.assertRaises(lv.Error) as caught:
            lv.tunnel_set("proxy.invalid", 8080)
        self.assertEqual(caught.exception.code, 474)


class World(unittest.TestCase):
    """One lvserver for the class; every test starts from lv.init."""

    server: LvServer

    @classmethod
    def setUpClass(cls) -> None:
        cls.server = LvServer()
        cls.server.start()

    @classmethod
    def tearDownClass(cls) -> None:
        lv.term()
        cls.server.stop()

    def setUp(self) -> None:
        lv.init()

    def bot(self, name: str, world: str = "Beta", x: int = 0) -> lv.Instance:
        inst = lv.Instance("127.0.0.1", self.server.port)
        inst.login_owner = CITIZEN
        inst.login_privilege_password = PASSWORD
        inst.login_name = name
        inst.login()
        inst.enter(world)
        inst.my_x, inst.my_z = x, 0
        inst.state_change()
        return inst

    def test_attributes_are_properties(self) -> None:
        inst = lv.Instance("127.0.0.1", self.server.port)
        inst.login_name = "Grüße ☃"
        self.assertEqual(inst.login_name, "Grüße ☃")
        inst.login_owner = 7
        self.assertEqual(inst.login_owner, 7)
        inst.enter_global = True
        self.assertIs(inst.enter_global, True)
        inst.cav_definition = b"\x00\x01\xff"
        self.assertEqual(inst.cav_definition, b"\x00\x01\xff")
        inst.world_light_x = 1.5
        self.assertAlmostEqual(inst.world_light_x, 1.5)
        self.assertEqual(inst.get(lv.Attribute.LOGIN_OWNER), 7)
        for attribute, value, code in ((lv.Attribute.LOGIN_NAME, "x" * 256, 450),
                                       (lv.Attribute.LOGIN_PRIVILEGE_NAME, "x", 451)):
            with self.subTest(attribute=attribute.name), self.assertRaises(lv.Error) as caught:
                inst.set(attribute, value)
            self.assertEqual(caught.exception.code, code)
        with self.assertRaises(lv.Error) as caught:
            inst.say("not in a world yet")
        self.assertEqual(caught.exception.code, 439)
        self.assertEqual(lv.check_right(5, "1~10"), 1)
        self.assertEqual(lv.check_right(5, "1~10, -5"), 0)

    def test_arrival_and_chat(self) -> None:
        host = self.bot("Host")
        arrivals: list[str] = []
        heard: list[tuple[str, str]] = []
        answers: list[str] = []

        @host.on_event(lv.Event.AVATAR_ADD)
        def arrived(inst: lv.Instance) -> None:
            self.assertIs(inst, host)
            arrivals.append(inst.avatar_name)

        @host.on_event(lv.Event.CHAT)
        def chat(inst: lv.Instance) -> None:
            heard.append((inst.avatar_name, inst.chat_message))
            if "hello" in inst.chat_message.lower():
                inst.say(f"Hello, {inst.avatar_name}! ☃")

        guest = self.bot("Guest", x=500)
        guest.on_event(lv.Event.CHAT, lambda inst: answers.append(inst.chat_message))
        self.assertTrue(wait_until(lambda: "[Guest]" in arrivals, pump), arrivals)
        guest.say("well hello there")
        self.assertTrue(wait_until(lambda: answers, pump), heard)
        self.assertIn(("[Guest]", "well hello there"), heard)
        self.assertEqual(answers, ["Hello, [Guest]! ☃"])

    def test_object_query(self) -> None:
        builder = self.bot("Builder")
        built = [("wall01", 1000, 2000), ("tree03", -3000, 500), ("wall01", 7000, -7000)]
        for model, x, z in built:
            builder.object_type = 0
            builder.object_model = model
            builder.object_description = ""
            builder.object_action = ""
            builder.object_x, builder.object_y, builder.object_z = x, 0, z
            builder.object_yaw = builder.object_tilt = builder.object_roll = 0
            builder.object_add()
        found: list[tuple[str, int]] = []
        builder.on_event(lv.Event.CELL_OBJECT, lambda inst: found.append((inst.object_model, inst.object_owner)))
        builder.query_5x5(0, 0)
        self.assertTrue(builder.query_complete)
        self.assertEqual(sorted(found), sorted((model, CITIZEN) for model, _, _ in built))

    def test_a_handler_ends_its_own_instance(self) -> None:
        quitter = self.bot("Quitter")
        calls: list[str] = []

        @quitter.on_event(lv.Event.CHAT)
        def chat(inst: lv.Instance) -> None:
            calls.append(inst.chat_message)
            inst.destroy()

        witness = self.bot("Witness", x=300)
        gone: list[str] = []
        witness.on_event(lv.Event.AVATAR_DELETE, lambda inst: gone.append(inst.avatar_name))
        witness.say("leave now")
        self.assertTrue(wait_until(lambda: "[Quitter]" in gone, pump), (calls, gone))
        witness.say("are you still there")
        for _ in range(10):
            pump()
        self.assertEqual(calls, ["leave now"])
        self.assertTrue(quitter.destroyed)
        self.assertEqual(list(lv.instances()), [witness])
        with self.assertRaises(lv.Error):
            quitter.say("from beyond")

    def test_callbacks_make_requests_return_at_once(self) -> None:
        results: list[tuple[lv.Instance, int]] = []
        inst = lv.Instance("127.0.0.1", self.server.port)
        inst.on_callback(lv.Callback.LOGIN, lambda i, reason: results.append((i, reason)))
        inst.login_owner = CITIZEN
        inst.login_privilege_password = "wrong password"
        inst.login_name = "Hasty"
        inst.login()
        self.assertEqual(results, [])
        self.assertTrue(wait_until(lambda: results, pump))
        self.assertEqual(results, [(inst, int(lv.Reason.INVALID_PASSWORD))])

    def test_an_exception_in_a_handler_comes_out_of_wait(self) -> None:
        host = self.bot("Thrower")

        @host.on_event(lv.Event.AVATAR_ADD)
        def arrived(inst: lv.Instance) -> None:
            raise KeyError(inst.avatar_name)

        self.bot("Target", x=200)
        with self.assertRaises(KeyError):
            wait_until(lambda: False, pump, seconds=30)

    def test_no_leak_across_create_and_destroy(self) -> None:
        def cycle(n: int) -> None:
            for _ in range(n):
                inst = lv.Instance("127.0.0.1", self.server.port)
                inst.on_event(lv.Event.CHAT, lambda i: None)
                inst.login_name = "Cycle"
                inst.destroy()
                lv.wait(0)
        cycle(100)
        gc.collect()
        before = resident_bytes()
        cycle(1000)
        gc.collect()
        grown = resident_bytes() - before
        self.assertEqual(list(lv.instances()), [])
        self.assertIsNone(lv.current())
        self.assertLess(grown, 2 * 1024 * 1024, f"resident memory grew by {grown} bytes over 1000 cycles")


if __name__ == "__main__":
    unittest.main()
