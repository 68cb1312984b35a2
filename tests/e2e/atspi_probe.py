#!/usr/bin/python3
# Reads and works the program's window through the desktop's accessibility tree
# (AT-SPI), as a screen reader does. A PATH names a node by the names from a named
# ancestor down, "Design area/area 8"; the first part is found anywhere in the window.
#
#   atspi_probe.py tree                       the window's inside: "depth role|name|description|states"
#   atspi_probe.py table PATH                 "ROWS COLUMNS" and the name of each cell, row by row
#   atspi_probe.py do PATH ACTION             runs the action ("Press", "Set Background") on the node
#   atspi_probe.py wait PATH WHAT TIMEOUT     waits until the node's WHAT holds; WHAT is
#                                             "description=TEXT", "state=NAME" or "state=!NAME"
#   atspi_probe.py told PATH ACTION EVENT SOURCE TIMEOUT
#                                             runs the action and waits for the event (as a screen
#                                             reader listens: "object:state-changed:selected") from
#                                             the node named SOURCE
# Exits 1 with a message on stderr when the program, a node or an action is not there.
import sys
import time

import pyatspi


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def app():
    # The program registers a moment after its window shows.
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        for a in pyatspi.Registry.getDesktop(0):
            if a is not None and a.name == "Vantrel":
                return a
        time.sleep(0.1)
    fail("no application named Vantrel on the accessibility bus")


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def find(root, name):
    todo = [root]
    while todo:
        node = todo.pop(0)
        if node.name == name and node is not root:
            return node
        if node.getRole() != pyatspi.ROLE_MENU_BAR:
            todo.extend(children(node))
    return None


def lookup(path):
    first, *rest = path.split("/")
    node = find(app(), first)
    if node is None:
        fail(f"no node named {first!r}")
    for name in rest:
        match = [c for c in children(node) if c.name == name]
        if not match:
            fail(f"{node.name!r} has no child {name!r}; it has {[c.name for c in children(node)][:20]}")
        node = match[0]
    return node


def states(node):
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def client():
    frame = [c for c in children(app()) if c.getRole() == pyatspi.ROLE_FRAME]
    if not frame:
        fail("the program has no frame")
    inside = [c for c in children(frame[0]) if c.getRole() != pyatspi.ROLE_MENU_BAR]
    return inside[0]


def tree(node, depth=0):
    for c in children(node):
        shown = sorted(states(c) & {"checked", "selected", "focused", "selectable", "checkable"})
        print(f"{depth} {c.getRoleName()}|{c.name}|{c.description}|{','.join(shown)}")
        tree(c, depth + 1)


def main():
    cmd = sys.argv[1] if len(sys.argv) > 1 else ""
    if cmd == "tree":
        tree(client())
    elif cmd == "table" and len(sys.argv) == 3:
        t = lookup(sys.argv[2]).queryTable()
        print(t.nRows, t.nColumns)
        for r in range(t.nRows):
            print("|".join(t.getAccessibleAt(r, c).name for c in range(t.nColumns)))
    elif cmd == "do" and len(sys.argv) == 4:
        action = lookup(sys.argv[2]).queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if sys.argv[3] not in names:
            fail(f"{sys.argv[2]!r} has no action {sys.argv[3]!r}; it has {names}")
        action.doAction(names.index(sys.argv[3]))
    elif cmd == "wait" and len(sys.argv) == 5:
        what, value = sys.argv[3].split("=", 1)
        deadline = time.monotonic() + float(sys.argv[4])
        while True:
            node = lookup(sys.argv[2])
            if what == "description":
                now = node.description
                holds = now == value
            else:
                now = sorted(states(node))
                holds = (value[1:] not in now) if value.startswith("!") else (value in now)
            if holds:
                return
            if time.monotonic() > deadline:
                fail(f"{sys.argv[2]!r}: {what} is {now}, not {value}")
            time.sleep(0.05)
    elif cmd == "told" and len(sys.argv) == 7:
        path, name, kind, source, timeout = sys.argv[2:7]
        action = lookup(path).queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if name not in names:
            fail(f"{path!r} has no action {name!r}; it has {names}")
        heard = []

        def listen(event):
            if event.source is not None and event.source.name == source:
                heard.append(event.type)
                pyatspi.Registry.stop()

        def act():
            action.doAction(names.index(name))
            return False

        def give_up():
            pyatspi.Registry.stop()
            return False

        from gi.repository import GLib
        pyatspi.Registry.registerEventListener(listen, kind)
        GLib.idle_add(act)
        GLib.timeout_add(int(float(timeout) * 1000), give_up)
        pyatspi.Registry.start()
        if not heard:
            fail(f"no {kind} event from {source!r} within {timeout} s of {name} on {path!r}")
    else:
        fail("usage: see the head of atspi_probe.py")


main()
