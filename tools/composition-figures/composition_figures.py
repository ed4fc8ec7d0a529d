#!/usr/bin/env python3
"""Figures of how the program is put together, read from the sources.

    tools/composition-figures/composition_figures.py [--rev REV] [--details]

Reads the working tree, or the tree of REV (a commit of this repository),
and prints:
  - folder pairs whose includes run against the layer order,
  - include cycles between units (a unit is a header with its source file),
  - getInstance()/instance() calls inside app/features,
  - route registrations and opens that name their route by a string,
  - binding places outside the composition root (process-wide setters of ports),
  - lines the purchase and sales-order pages share.
Tests, benchmarks and tools are not read. Python 3 standard library only.
"""

import argparse
import difflib
import os
import re
import subprocess
import sys
import tarfile
import tempfile
from collections import defaultdict

SOURCE_ROOTS = ("app", "chat", "base", "backend", "host")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")

# Lowest first; the app layers in the order app/CMakeLists.txt adds them.
# The feature framework (features/core) sits below the features it serves.
LAYERS = [
    "host/platform", "host/api", "base", "backend", "chat",
    "app/core", "app/utils", "app/models", "app/domain", "app/data", "app/services",
    "app/services/sync", "app/theme", "app/l10n", "app/widgets", "app/providers", "app/pages",
    "app/features/core", "app/features", "app/screens", "app/startup",
    "host",
]
RANK = {name: index for index, name in enumerate(LAYERS)}

# Setters that install a port on a process-wide object: each call outside the
# root is a place where the program is put together.
BINDING_SETTER = re.compile(
    r"\b(?:[A-Z]\w*::(?:getInstance|instance)\(\)\s*\.|[A-Z]\w*::)"
    r"(set\w*(?:Gate|Refresher|Refresh\w*|Hook|Probe|Dialogs|Navigator|Handler|Listener|Callback|Sink|Sync|"
    r"ViewState|Opener|Source|Road))\s*\(")
FREE_BINDING_SETTER = re.compile(r"(?<![\w:.>])(set\w*(?:Refresh\w*|Hook|Probe))\s*\(")
ROUTE_CALL = re.compile(
    r"\b(PageRegistry::(?:registerPage|create|open|has|unregisterPage)|ContactWidgets::openRoute"
    r"|pushNamed|pushReplacementNamed)\s*\(")
ROUTE_DEFINITION = re.compile(r'(?:Route|RouteWith<\w+>)\s+(\w+)\{\{?"(/[\w/]+)"')
INSTANCE_CALL = re.compile(r"\b(?:getInstance|instance)\s*\(\s*\)")

PURCHASE_PAGES = ("app/features/purchases/pages/purchase_page.cpp",
                  "app/features/purchases/pages/purchase_page_actions.cpp")
SALES_PAGES = ("app/features/sales_orders/pages/sales_orders_page.cpp",
               "app/features/sales_orders/pages/sales_orders_page_actions.cpp",
               "app/features/sales_orders/pages/sales_orders_page_printing.cpp")
SHARED_RUN = 3
ROOT_OUTSIDERS = ("app/startup/app_main.cpp",)  # consecutive lines that make a shared block


def strip_comments(text):
    """The text with comments blanked and string literals kept, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "/" and i + 1 < n and text[i + 1] == "/":
            while i < n and text[i] != "\n":
                i += 1
        elif c == "/" and i + 1 < n and text[i + 1] == "*":
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def source_files(root):
    for top in SOURCE_ROOTS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if d not in ("tests", "test"))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.join(folder, name)
                    yield os.path.relpath(path, root)


def layer_of(path):
    parts = path.split("/")
    if parts[0] == "host" and len(parts) > 2 and parts[1] in ("api", "platform"):
        return "host/" + parts[1]  # the platform layer under everything
    if parts[0] != "app":
        return parts[0]
    if len(parts) > 2 and parts[1] == "features":
        return "app/features/" + parts[2] if len(parts) > 3 else "app/features"
    if len(parts) > 3 and parts[1] == "services" and parts[2] == "sync":
        return "app/services/sync"
    return "app/" + parts[1] if len(parts) > 2 else "app"


def rank_of(layer):
    if layer.startswith("app/features/") and layer != "app/features/core":
        return RANK["app/features"]
    return RANK.get(layer)


def call_arguments(text, start):
    """The arguments of the call whose '(' is at start."""
    depth, i, begin, found = 0, start, start + 1, []
    while i < len(text):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                found.append(text[begin:i].strip())
                return found
        elif c == "," and depth == 1:
            found.append(text[begin:i].strip())
            begin = i + 1
        elif c == '"':
            i += 1
            while i < len(text) and text[i] != '"':
                i += 2 if text[i] == "\\" else 1
        i += 1
    found.append(text[begin:].strip())
    return found


def is_declaration(argument):
    return bool(re.match(r"^(const\s+)?[\w:<>]+\s*[&*]?\s+\w+$", argument))


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


class Tree:
    def __init__(self, root):
        self.root = root
        self.files = list(source_files(root))
        self.text = {}
        for path in self.files:
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                self.text[path] = strip_comments(f.read())
        self.known = set(self.files)

    def includes(self, path):
        for match in re.finditer(r'^\s*#\s*include\s*"([^"]+)"', self.text[path], re.M):
            target = match.group(1)
            if target in self.known:
                yield target
            else:
                local = os.path.normpath(os.path.join(os.path.dirname(path), target))
                if local in self.known:
                    yield local


def against_layer_order(tree):
    pairs = defaultdict(list)
    for path in tree.files:
        source = layer_of(path)
        for target in tree.includes(path):
            wanted = layer_of(target)
            if source == wanted:
                continue
            a, b = rank_of(source), rank_of(wanted)
            if a is not None and b is not None and b > a:
                pairs[(source, wanted)].append(path + " -> " + target)
    return pairs


def unit_cycles(tree):
    graph = defaultdict(set)
    for path in tree.files:
        unit = os.path.splitext(path)[0]
        graph[unit]
        for target in tree.includes(path):
            other = os.path.splitext(target)[0]
            if other != unit:
                graph[unit].add(other)
    # Tarjan's strongly connected components, iteratively.
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return sorted(found)


def instance_calls(tree):
    calls = []
    for path in tree.files:
        if not path.startswith("app/features/"):
            continue
        text = tree.text[path]
        for match in INSTANCE_CALL.finditer(text):
            # A definition (`Foo& Foo::instance()`) is not a call.
            before = text[text.rfind("\n", 0, match.start()) + 1:match.start()]
            if re.search(r"^\s*(static\s+)?[\w:<>]+[&*]?\s+[\w:]*$", before):
                continue
            calls.append("%s:%d" % (path, line_of(text, match.start())))
    return calls


def route_names(tree):
    names = {}
    text = tree.text.get("app/core/routes.h", "")
    for match in ROUTE_DEFINITION.finditer(text):
        names[match.group(2)] = match.group(1)
    return names


def string_routes(tree):
    """Calls that register or open a route by a string instead of a routes:: constant,
    and route names written outside routes.h."""
    names = route_names(tree)
    registrations, opens, definitions = [], [], []
    for path in tree.files:
        if path == "app/core/routes.h" or path == "app/pages/page_registry.cpp":
            continue
        text = tree.text[path]
        for match in ROUTE_CALL.finditer(text):
            arguments = call_arguments(text, match.end() - 1)
            argument = arguments[1 if "openRoute" in match.group(1) and len(arguments) > 1 else 0]
            # A plain name, or a member named route, passes on a route its caller
            # chose: the caller is counted.
            if (argument.startswith("routes::") or is_declaration(arguments[0]) or re.match(r"^\w+$", argument)
                    or re.match(r"^[\w.>-]*[.>]route$", argument)):
                continue
            if path == "app/pages/page_registry.h":
                continue
            where = "%s:%d %s(%s)" % (path, line_of(text, match.start()), match.group(1), argument.split("\n")[0])
            (registrations if "register" in match.group(1) else opens).append(where)
        for match in re.finditer(r'"(/[\w/]+)"', text):
            if match.group(1) not in names:
                continue
            line = text[text.rfind("\n", 0, match.start()) + 1:text.find("\n", match.start())]
            if ROUTE_CALL.search(line):
                continue  # counted above
            definitions.append("%s:%d %s" % (path, line_of(text, match.start()), line.strip()))
    return registrations, opens, definitions


def binding_places(tree):
    places = defaultdict(list)
    for path in tree.files:
        # The root is app/startup; the process entry (app_main) binds as others do.
        if (path.startswith("app/startup/") and path not in ROOT_OUTSIDERS) or path.startswith("host/"):
            continue
        text = tree.text[path]
        for pattern in (BINDING_SETTER, FREE_BINDING_SETTER):
            for match in pattern.finditer(text):
                line_start = text.rfind("\n", 0, match.start()) + 1
                before = text[line_start:match.start()]
                # A declaration or definition of the setter is not a binding.
                if re.search(r"^\s*(\[\[\w+\]\]\s*)?(static\s+|virtual\s+)?(void|bool|[A-Z][\w:]*(<[^>]*>)?)[&*]?\s+(\w+::)?$", before):
                    continue
                # A hook made for the caller to keep, or a port taken away, binds nothing.
                if re.search(r"(=|return)\s*$", before):
                    continue
                if call_arguments(text, match.end() - 1)[0] in ("{}", "nullptr", ""):
                    continue
                places[path].append("%d %s" % (line_of(text, match.start()), match.group(1)))
        # A function-local static handed to a process-wide object.
        for match in re.finditer(r"^\s+static\s+[A-Z]\w+\s+(\w+);\s*\n\s*\w+::instance\(\)\.set\w*\(&\1\)",
                                 text, re.M):
            places[path].append("%d static %s" % (line_of(text, match.start()), match.group(1)))
    for path in places:
        places[path] = sorted(set(places[path]), key=lambda item: int(item.split()[0]))
    return places


def normalised_lines(tree, paths):
    lines = []
    for path in paths:
        for raw in tree.text.get(path, "").splitlines():
            line = " ".join(raw.split())
            if line and line not in ("{", "}", "};", "});", "} else {", ")", ");"):
                lines.append(line)
    return lines


def shared_page_lines(tree):
    purchase = normalised_lines(tree, PURCHASE_PAGES)
    sales = normalised_lines(tree, SALES_PAGES)
    matcher = difflib.SequenceMatcher(None, purchase, sales, autojunk=False)
    return sum(block.size for block in matcher.get_matching_blocks() if block.size >= SHARED_RUN)


def tree_at(rev, into):
    archive = subprocess.run(["git", "archive", "--format=tar", rev] + list(SOURCE_ROOTS),
                             check=True, stdout=subprocess.PIPE).stdout
    path = os.path.join(into, "tree.tar")
    with open(path, "wb") as f:
        f.write(archive)
    with tarfile.open(path) as tar:
        tar.extractall(into)
    return into


def report(tree, details):
    pairs = against_layer_order(tree)
    cycles = unit_cycles(tree)
    instances = instance_calls(tree)
    app_database = [c for c in instances
                    if "AppDatabase::getInstance" in tree.text[c.split(":")[0]].splitlines()[int(c.split(":")[1]) - 1]]
    registrations, opens, definitions = string_routes(tree)
    places = binding_places(tree)
    shared = shared_page_lines(tree)

    print("folder pairs whose includes run against the layer order: %d" % len(pairs))
    print("  of them involving app/features/core: %d" % sum(1 for p in pairs if "app/features/core" in p))
    print("include cycles between units: %d (units in them: %d)" % (len(cycles), sum(len(c) for c in cycles)))
    print("getInstance()/instance() calls in app/features: %d" % len(instances))
    print("  of them AppDatabase::getInstance(): %d" % len(app_database))
    print("string route registrations: %d, string route opens: %d, route names outside routes.h: %d"
          % (len(registrations), len(opens), len(definitions)))
    print("binding places outside the composition root: %d (setter calls: %d)"
          % (len(places), sum(len(v) for v in places.values())))
    print("lines shared by the purchase and sales-order pages: %d" % shared)
    if not details:
        return
    print("\n-- folder pairs against the layer order")
    for (a, b), hits in sorted(pairs.items()):
        print("%s -> %s (%d), e.g. %s" % (a, b, len(hits), hits[0]))
    print("\n-- include cycles between units")
    for cycle in cycles:
        print("  " + ", ".join(cycle))
    print("\n-- string route registrations")
    for item in registrations:
        print("  " + item)
    print("\n-- string route opens")
    for item in opens:
        print("  " + item)
    print("\n-- route names outside routes.h")
    for item in definitions:
        print("  " + item)
    print("\n-- binding places outside the composition root")
    for path, hits in sorted(places.items()):
        print("  %s: %s" % (path, "; ".join(hits)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rev", help="read the tree of this commit instead of the working tree")
    parser.add_argument("--details", action="store_true", help="list what each figure counts")
    args = parser.parse_args()
    top = subprocess.run(["git", "rev-parse", "--show-toplevel"], check=True, stdout=subprocess.PIPE,
                         text=True).stdout.strip()
    os.chdir(top)
    if args.rev:
        with tempfile.TemporaryDirectory() as folder:
            report(Tree(tree_at(args.rev, folder)), args.details)
    else:
        report(Tree(top), args.details)
    return 0


if __name__ == "__main__":
    sys.exit(main())
