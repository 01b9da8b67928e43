#!/usr/bin/python3
"""instances.c through the Python package: N bots, the same phases and figures.

    LV_PASSWORD=... instances.py HOST PORT CITIZEN WORLD [N [SECONDS]]
"""
import os
import resource
import sys
import time

import lv


def main() -> int:
    host, port, citizen, world = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    n = int(sys.argv[5]) if len(sys.argv) > 5 else 100
    seconds = int(sys.argv[6]) if len(sys.argv) > 6 else 5
    counts = {"arrivals": 0, "lines": 0}
    start = time.monotonic()
    lv.init()

    @lv.on_event(lv.Event.AVATAR_ADD)
    def arrived(inst: lv.Instance) -> None:
        counts["arrivals"] += 1

    @lv.on_event(lv.Event.CHAT)
    def chat(inst: lv.Instance) -> None:
        counts["lines"] += 1

    bots = []
    for i in range(n):
        bot = lv.Instance(host, port)
        bot.login_owner, bot.login_privilege_password, bot.login_name = citizen, os.environ["LV_PASSWORD"], f"Py{i}"
        bot.login()
        bot.enter(world)
        bot.my_x, bot.my_z = (i % 10) * 200, (i // 10) * 200
        bot.state_change()
        bots.append(bot)
    entered, cpu_before = time.monotonic(), time.process_time()
    for bot in bots[::10]:
        bot.say("hello from Python")
    lv.wait(seconds * 1000)
    cpu_pump = time.process_time() - cpu_before
    for bot in bots:
        bot.destroy()
    lv.wait(0)
    lv.term()
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(f"Python {n} bots: in the world after {entered - start:.2f} s, {cpu_pump:.2f} s CPU pumping for "
          f"{seconds} s ({counts['arrivals']} arrivals, {counts['lines']} chat lines), total "
          f"{time.monotonic() - start:.2f} s ({time.process_time():.2f} s CPU), peak RSS {peak} KiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
