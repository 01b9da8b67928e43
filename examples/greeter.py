#!/usr/bin/python3
"""greeter: enters a world, welcomes everybody who arrives, answers "hello"
(from people, not from other bots) and leaves on Ctrl-C. The Python twin of
greeter.c.

    LV_PASSWORD=secret greeter.py HOST PORT CITIZEN WORLD [NAME]
"""
import os
import signal
import sys

import lv


def main() -> int:
    if len(sys.argv) < 5 or "LV_PASSWORD" not in os.environ:
        print(f"usage: LV_PASSWORD=... {sys.argv[0]} HOST PORT CITIZEN WORLD [NAME]", file=sys.stderr)
        return 2
    host, port, citizen, world = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    name = sys.argv[5] if len(sys.argv) > 5 else "Greeter"
    stopping = False

    def stop(signum, frame):
        nonlocal stopping
        stopping = True
    signal.signal(signal.SIGINT, stop)
    signal.signal(signal.SIGTERM, stop)

    lv.init()
    bot = lv.Instance(host, port)
    bot.login_owner = citizen
    bot.login_privilege_password = os.environ["LV_PASSWORD"]
    bot.login_name = name

    def say(inst: lv.Instance, line: str) -> None:
        # A refusal (401: more than 100 lines a second) costs the line, not the bot.
        try:
            inst.say(line)
        except lv.Error as error:
            print(f"greeter: cannot say {line!r}: {error}", file=sys.stderr, flush=True)

    @bot.on_event(lv.Event.AVATAR_ADD)
    def arrived(inst: lv.Instance) -> None:
        print(f"greeter: {inst.avatar_name} arrived", flush=True)
        say(inst, f"Welcome to {world}, {inst.avatar_name}!")

    @bot.on_event(lv.Event.CHAT)
    def chat(inst: lv.Instance) -> None:
        name, text = inst.avatar_name, inst.chat_message
        print(f"greeter: {name}: {text}", flush=True)
        # Bots ("[name]") get no answer: two greeters would answer each other for ever.
        if not name.startswith("[") and "hello" in text.lower():
            say(inst, f"Hello, {name}!")

    try:
        bot.login()
        bot.enter(world)
    except lv.Error as error:
        print(f"greeter: cannot log in or enter {world}: {error}", file=sys.stderr)
        return 1
    bot.my_x, bot.my_y, bot.my_z, bot.my_yaw = 0, 0, 0, 0
    bot.state_change()
    print(f"greeter: in {world} as [{name}]", flush=True)

    while not stopping:
        lv.wait(100)

    print("greeter: leaving", flush=True)
    bot.destroy()
    lv.term()
    return 0


if __name__ == "__main__":
    sys.exit(main())
