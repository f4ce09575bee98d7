#!/usr/bin/env python3
"""Draws the project's includes as a newcomer reads them.

    python3 tools/include_graph.py            folders, their includes and any circles
    python3 tools/include_graph.py --units    also every circle among units

A unit is a header with its source file (engine/eq/EqPass.h and .cpp); a
folder is where units live (engine/eq). A circle is a set of units or
folders that include each other round. Prints the largest files beside.
"""
import os
import re
import subprocess
import sys
from collections import defaultdict

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def sources():
    out = subprocess.run(["git", "ls-files", "*.h", "*.cpp"], cwd=ROOT, capture_output=True, text=True, check=True)
    return [f for f in out.stdout.split() if f]


def resolve(path, target, known):
    for candidate in (os.path.normpath(os.path.join(os.path.dirname(path), target)), os.path.normpath(target)):
        if candidate in known:
            return candidate
    return None


def circles(edges):
    """Strongly connected components of more than one node (Tarjan)."""
    index, low, stack, on, found, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in edges.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in list(edges):
        if v not in index:
            visit(v)
    return found


def main():
    files = sources()
    known = set(files)
    unit_edges, folder_edges = defaultdict(set), defaultdict(set)

    for f in files:
        with open(os.path.join(ROOT, f), encoding="utf-8", errors="replace") as handle:
            text = handle.read()
        for target in INCLUDE.findall(text):
            to = resolve(f, target, known)
            if to is None:
                continue
            a, b = os.path.splitext(f)[0], os.path.splitext(to)[0]
            if a != b:
                unit_edges[a].add(b)
            fa, fb = os.path.dirname(f), os.path.dirname(to)
            if fa != fb:
                folder_edges[fa].add(fb)

    print("folders and what they include:")
    for folder in sorted(set(folder_edges) | {os.path.dirname(f) for f in files}):
        print(f"  {folder or '.'} -> {', '.join(sorted(folder_edges.get(folder, ()))) or '(nothing of the project)'}")

    folder_circles = circles(folder_edges)
    print("circles among folders:", "none" if not folder_circles else "")
    for c in folder_circles:
        print("  " + " <-> ".join(c))

    if "--units" in sys.argv:
        unit_circles = circles(unit_edges)
        print("circles among units:", "none" if not unit_circles else "")
        for c in unit_circles:
            print("  " + " <-> ".join(c))

    sizes = []
    for f in files:
        with open(os.path.join(ROOT, f), encoding="utf-8", errors="replace") as handle:
            sizes.append((sum(1 for _ in handle), f))
    print("largest files:", ", ".join(f"{f} {n}" for n, f in sorted(sizes, reverse=True)[:6]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
