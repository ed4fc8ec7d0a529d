#!/usr/bin/python3
"""A desktop notification service on the session bus of the environment, for
journeys that read what the program tells its user: it owns
org.freedesktop.Notifications, answers as a plain-text service (body, no
actions), and prints "summary<TAB>body" on a line of its own for each notice,
flushed at once. Prints "ready" once it owns the name; exits 2 when it cannot.
"""
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>
"""

last_id = 0


def one_line(text):
    return text.replace("\t", " ").replace("\n", " | ")


def on_call(connection, sender, path, interface, method, parameters, invocation):
    global last_id
    if method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["body"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("catcher", "orvo-tests", "1", "1.2")))
    elif method == "Notify":
        _app, replaces, _icon, summary, body, _actions, _hints, _timeout = parameters.unpack()
        last_id = replaces if replaces else last_id + 1
        print("%s\t%s" % (one_line(summary), one_line(body)), flush=True)
        invocation.return_value(GLib.Variant("(u)", (last_id,)))
    else:
        invocation.return_value(None)


def main():
    loop = GLib.MainLoop()
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)

    def on_bus(connection, _name):
        connection.register_object("/org/freedesktop/Notifications", node.interfaces[0], on_call, None, None)

    def on_lost(_connection, _name):
        print("lost the name", file=sys.stderr, flush=True)
        sys.exit(2)

    Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications", Gio.BusNameOwnerFlags.NONE, on_bus,
                     lambda _c, _n: print("ready", flush=True), on_lost)
    loop.run()


if __name__ == "__main__":
    main()
