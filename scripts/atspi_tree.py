#!/usr/bin/python3
"""Moriso as a screen reader sees it over AT-SPI: prints the running program's
accessible tree (role, name, states, interfaces), then presses the keys given
with --keys through xdotool, one step at a time, and prints the events each
step sends. Run it inside the program's D-Bus session (scripts/accessibility.sh
does that)."""

import argparse
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

SKIP_ROLES = {"menu item", "separator"}


def find_app(name, timeout):
    end = time.time() + timeout
    while time.time() < end:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == name:
                return app
        time.sleep(0.2)
    sys.exit(f"no application named {name!r} on the accessibility bus")


def states(node):
    found = node.get_state_set().get_states()
    names = [Atspi.StateType(s).value_nick for s in found]
    keep = {"focused", "selected", "expandable", "expanded", "collapsed", "editable",
            "focusable", "active", "showing", "read-only", "selectable"}
    return ",".join(n for n in names if n in keep)


def describe(node):
    name = node.get_name() or ""
    description = node.get_description() or ""
    line = f"[{node.get_role_name()}] {name!r}"
    if description:
        line += f" ({description})"
    line += f" <{states(node)}>"
    interfaces = [i for i in node.get_interfaces() if i not in ("Accessible", "Component")]
    if interfaces:
        line += " {" + ",".join(interfaces) + "}"
    return line


def dump(node, depth, max_items):
    print("  " * depth + describe(node))
    count = node.get_child_count()
    role = node.get_role_name()
    if role in ("menu bar", "menu"):
        # Menus by their captions only.
        names = [node.get_child_at_index(i).get_name() for i in range(count)]
        print("  " * (depth + 1) + " | ".join(n for n in names if n))
        return
    shown = count if role not in ("tree", "tree table", "table") else min(count, max_items)
    for i in range(shown):
        child = node.get_child_at_index(i)
        if child is not None:
            dump(child, depth + 1, max_items)
    if shown < count:
        print("  " * (depth + 1) + f"... {count - shown} more items")


def table_summary(app):
    """The outline's rows and selection as the Table interface tells them."""
    def walk(node):
        if node.get_role_name() == "tree":
            return node
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                found = walk(child)
                if found is not None:
                    return found
        return None

    tree = walk(app)
    if tree is None:
        print("no tree")
        return
    rows = Atspi.Table.get_n_rows(tree)
    selected = Atspi.Table.get_selected_rows(tree)
    print(f"outline {tree.get_name()!r}: {rows} rows, selected rows {list(selected)}")


def listen(steps, wait):
    events = []

    def on_event(event):
        source = event.source
        try:
            who = f"[{source.get_role_name()}] {source.get_name()!r}"
        except GLib.Error:
            who = "(gone)"
        detail = f" {event.detail1}" if event.type.startswith("object:state-changed") else ""
        events.append(f"    {event.type}{detail} {who}")

    listener = Atspi.EventListener.new(on_event)
    for kind in ("focus:", "object:state-changed:focused", "object:state-changed:selected",
                 "object:state-changed:expanded", "object:state-changed:showing",
                 "object:children-changed", "object:property-change:accessible-name",
                 "object:property-change:accessible-description", "object:selection-changed",
                 "object:text-changed", "object:text-caret-moved", "window:activate"):
        listener.register(kind)

    loop = GLib.MainLoop()

    def pump(seconds):
        end = time.time() + seconds
        context = loop.get_context()
        while time.time() < end:
            context.iteration(False)
            time.sleep(0.01)

    pump(0.5)
    events.clear()
    for step in steps:
        print(f"step: {step}")
        subprocess.run(["xdotool"] + step.split(), check=True)
        pump(wait)
        for line in events:
            print(line)
        events.clear()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--app", default="moriso")
    parser.add_argument("--items", type=int, default=20, help="outline items to print")
    parser.add_argument("--keys", action="append", default=[],
                        help="an xdotool command for one step, e.g. 'key plus'")
    parser.add_argument("--wait", type=float, default=0.7)
    parser.add_argument("--no-tree", action="store_true")
    args = parser.parse_args()

    app = find_app(args.app, 15)
    if not args.no_tree:
        dump(app, 0, args.items)
        table_summary(app)
    if args.keys:
        listen(args.keys, args.wait)
        dump_after = find_app(args.app, 5)
        table_summary(dump_after)


if __name__ == "__main__":
    main()
