#!/usr/bin/python3
"""Reads a running program through the desktop's accessibility bus (AT-SPI).

  atspi_reader.py focused APP   the focused object: "role<TAB>name"
  atspi_reader.py tree APP      every showing object: "depth role<TAB>name"
  atspi_reader.py states APP    every showing object: "depth role<TAB>name<TAB>
                                states<TAB>text<TAB>description", states among
                                checked, selected, focused; text what its text
                                says
  atspi_reader.py watch APP TEXT DEPTH
                                prints "ready" after its first look, then
                                looks again (and at each object the program
                                shows) until a showing object no deeper
                                than DEPTH has TEXT in its name or text, and
                                prints its line as states does: for what
                                shows only a moment (a notice)

APP is the application's name on the bus. Exits 2 when the bus or the
application is not there, 3 when nothing has the focus, 5 when the
application did not answer in time.
"""
import collections
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The library gives up on a call after 0.8 s, and then answers as if the
# object had no children and no states: a program whose window thread is
# busy for a second (a first sync) read as showing nothing, and a notice
# shown meanwhile was missed. A call waits as long as the program may take;
# the caller bounds the whole read.
CALL_MS = 20000


class Unanswered(Exception):
    """The program did not answer a call in time."""


def application(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == name:
            return app
    return None


def walk(node, depth, visit, deepest=None):
    if node is None or (deepest is not None and depth > deepest):
        return
    # An object gone while the walk went (a list refilled by a sync) is
    # passed over: it used to end the whole walk, so a notice after a busy
    # list was never reached.
    try:
        states = node.get_state_set()
        if depth > 0 and not states.contains(Atspi.StateType.SHOWING):
            return False
        if visit(node, depth, states):
            return True
        count = node.get_child_count()
    except GLib.Error:
        return False
    if count < 0:
        # No count: the object is gone (it then has no name either) or the
        # program did not answer.
        try:
            where = describe(node)
        except GLib.Error:
            return False
        raise Unanswered(where)
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except GLib.Error:
            continue
        if walk(child, depth + 1, visit, deepest):
            return True
    return False


def describe(node):
    return "%s\t%s" % (node.get_role_name(), (node.get_name() or "").replace("\n", " "))


STATES = (("checked", Atspi.StateType.CHECKED), ("selected", Atspi.StateType.SELECTED),
          ("focused", Atspi.StateType.FOCUSED))


def text_of(node):
    text = node.get_text_iface()
    if text is None:
        return ""
    return (text.get_text(0, min(text.get_character_count(), 4000)) or "").replace("\n", " | ")


def line_of(node, depth, states):
    marks = ",".join(name for name, state in STATES if states.contains(state))
    description = (node.get_description() or "").replace("\n", " | ")
    return "%d %s\t%s\t%s\t%s" % (depth, describe(node), marks, text_of(node), description)


def described(node, depth, states):
    print(line_of(node, depth, states))
    return False


def watch(name, text, deepest):
    # A walk of the whole tree asks the program for every object, one call
    # each: on a loaded machine one walk can outlast a notice of a few
    # seconds. So the objects the program announces as shown (or added) are
    # looked at as they come, and the tree is walked again between them.
    found = []
    printed = []
    context = GLib.MainContext.default()
    # The announced objects, newest last. A sync refilling a list announces
    # hundreds a second: a look at each as it came starved the walks, and the
    # notice's own announcement waited behind them. So the newest few are
    # kept and looked at first, and one with many children (a list) only by
    # itself.
    announced_sources = collections.deque(maxlen=64)
    draining = []

    # For a miss: how the looks went, on stderr now and then.
    seen = {"walks": 0, "objects": 0, "events": 0, "failed": ""}

    def visit(node, depth, states):
        seen["objects"] += 1
        # The objects announced meanwhile are looked at between the whole
        # walk's steps: behind a walk of some seconds, a notice announced at
        # its start would be gone by the time its turn came.
        while not found and context.pending():
            context.iteration(False)
        drain(4)
        if found:
            return True
        if text in (node.get_name() or "") or text in text_of(node):
            found.append(line_of(node, depth, states))
            return True
        return False

    def look(node, deepest_here):
        try:
            walk(node, 0, visit, deepest_here)
        except Exception as error:  # noqa: BLE001 - a window that closed under the walk: look again
            seen["failed"] = repr(error)[:200]
        if found and not printed:
            printed.append(True)
            print(found[0], flush=True)
            Atspi.event_quit()

    def drain(most):
        if draining:
            return
        draining.append(True)
        try:
            for _ in range(most):
                if found or not announced_sources:
                    break
                source = announced_sources.pop()
                try:
                    many = source.get_child_count() > 16
                except GLib.Error:
                    continue
                look(source, 0 if many else 2)
        finally:
            draining.clear()

    def announced(event):
        seen["events"] += 1
        if not found and event.source is not None:
            announced_sources.append(event.source)

    listener = Atspi.EventListener.new(announced)
    listener.register("object:state-changed:showing")
    listener.register("object:children-changed:add")

    walking = []

    def whole():
        # The timer may fire inside a walk's own look at announced objects.
        drain(16)
        if not found and not walking:
            walking.append(True)
            seen["walks"] += 1
            seen["objects"] = 0
            try:
                app = application(name)
                if app is not None:
                    look(app, deepest)
                else:
                    seen["failed"] = "no application " + name
            except Exception as error:  # noqa: BLE001 - the bus slow to answer on a loaded machine: look again
                seen["failed"] = repr(error)[:200]
            finally:
                walking.clear()
            if seen["walks"] % 10 == 0:
                print("walk %(walks)d: %(objects)d objects, %(events)d events so far, last failure: %(failed)s" % seen,
                      file=sys.stderr, flush=True)
        return not found

    if not whole():
        return 0
    print("ready", flush=True)
    GLib.timeout_add(100, whole)
    Atspi.event_main()
    return 0


def place(name, text, role):
    app = application(name)
    if app is None:
        return 2
    found = []

    def visit(node, depth, states):
        if text not in ((node.get_name() or ""), (node.get_description() or "")):
            return False
        if role and node.get_role_name() != role:
            return False
        found.append(node.get_extents(Atspi.CoordType.SCREEN))
        return True

    walk(app, 0, visit)
    if not found:
        return 4
    print("%d %d %d %d" % (found[0].x, found[0].y, found[0].width, found[0].height))
    return 0


def main(argv):
    Atspi.set_timeout(CALL_MS, CALL_MS)
    try:
        return read(argv)
    except Unanswered as unanswered:
        print("no answer in time under %s" % unanswered, file=sys.stderr)
        return 5


def read(argv):
    if argv[1:2] == ["watch"] and len(argv) == 5:
        return watch(argv[2], argv[3], int(argv[4]))
    if argv[1:2] == ["place"] and len(argv) in (4, 5):
        return place(argv[2], argv[3], argv[4] if len(argv) == 5 else "")
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 64
    app = application(argv[2])
    if app is None:
        return 2
    if argv[1] == "focused":
        found = []
        walk(app, 0, lambda n, d, s: s.contains(Atspi.StateType.FOCUSED) and found.append(n) and False)
        # A tab bar's current tab reads as focused wherever the focus is, and
        # a widget whose focus goes to a part of it (a tab widget's bar) reads
        # as focused with that part: the innermost control is the one.
        controls = [n for n in found if n.get_role() != Atspi.Role.PAGE_TAB] or found
        if not controls:
            return 3
        innermost = controls[-1]
        # An editable choice list's text part speaks for the list, and a
        # scroll area for its unnamed viewport.
        parent = innermost.get_parent()
        if parent is not None and (parent.get_role() == Atspi.Role.COMBO_BOX or
                                   (not innermost.get_name() and parent in controls)):
            innermost = parent
        print(describe(innermost))
        return 0
    if argv[1] == "tree":
        walk(app, 0, lambda n, d, s: print("%d %s" % (d, describe(n))) and False)
        return 0
    if argv[1] == "states":
        walk(app, 0, described)
        return 0
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv))
