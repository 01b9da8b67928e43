"""lv for Python: ctypes over liblv.so.1.

    import lv
    lv.init()
    bot = lv.Instance("127.0.0.1", 6670)       # lv_create
    bot.login_owner = 5                        # attributes are properties
    bot.login_privilege_password = "secret"
    bot.login_name = "Greeter"
    bot.login()                                # exports are methods...
    bot.enter("Beta")

    @bot.on_event(lv.Event.CHAT)               # ...events and callbacks decorators
    def chat(inst):
        if "hello" in inst.chat_message.lower():
            inst.say(f"Hello, {inst.avatar_name}!")

    while True:
        lv.wait(100)

Every export is also a module function named without its lv_ prefix
(lv.say, lv.int_, lv.string_set, ...; int, bool and float take a trailing
underscore), acting on the current instance. Strings are UTF-8 (the package
sets code page 65001 in lv.init). A non-zero reason code raises lv.Error,
whose .code and .reason (a lv.Reason with its .text) tell which.

The library is $LV_LIBRARY when set, else a liblv.so.1 next to this
package, else the system's liblv.so.1.
"""
from ._exports import *  # noqa: F401,F403 - the exports as functions
from ._exports import __all__ as _export_names
from ._core import (CODEPAGE_UTF8, LV_BUILD, Instance, current, data, debug_callback_set, init,
                    init_bind, instance_wait, instances, object_camera, object_mover,
                    object_particles, object_zone, on_callback, on_event, query, query_5x5,
                    sdk_build, term, traffic_count, unzip, wait, world_attribute_get,
                    world_attribute_getW, zip)
from ._library import Error, Reason, lib, library_path, reason_text
from ._names import Attribute, Callback, Event


def create(host: "str | None" = None, port: int = 0) -> Instance:
    """lv_create: a new instance connected to a universe; it becomes current."""
    return Instance(host, port)


def destroy() -> None:
    """lv_destroy: destroys the current instance."""
    inst = current()
    if inst is None:
        raise Error(445, "lv_destroy")
    inst.destroy()


__all__ = list(_export_names) + [
    "Attribute", "CODEPAGE_UTF8", "Callback", "Error", "Event", "Instance", "LV_BUILD", "Reason",
    "create", "current", "data", "debug_callback_set", "destroy", "init", "init_bind",
    "instance_wait", "instances", "lib", "library_path", "object_camera", "object_mover",
    "object_particles", "object_zone", "on_callback", "on_event", "query", "query_5x5",
    "reason_text", "sdk_build", "term", "traffic_count", "unzip", "wait", "world_attribute_get",
    "world_attribute_getW", "zip",
]
