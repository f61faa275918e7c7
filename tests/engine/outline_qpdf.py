#!/usr/bin/env python3
"""Prints a PDF's outline as qpdf reads it, in the form of `velquin outline`:
two spaces per level, "title -> page" (0 when qpdf finds no page)."""
import json
import subprocess
import sys


def walk(items, depth, out):
    for item in items:
        page = item.get("destpageposfrom1") or 0
        out.append("%s%s -> %d" % ("  " * depth, item["title"], page))
        walk(item.get("kids", []), depth + 1, out)


data = subprocess.run(["qpdf", "--json", "--json-key=outlines", sys.argv[1]], check=True, capture_output=True).stdout
lines = []
walk(json.loads(data)["outlines"], 0, lines)
sys.stdout.write("".join(line + "\n" for line in lines))
