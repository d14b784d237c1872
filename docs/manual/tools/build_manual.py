#!/usr/bin/env python3
"""Turns the manual's Markdown pages into linked HTML pages.

Every page under the source folder except README.md becomes a page of the
same name with ".html" in the output folder. The reading order starts at
index.md and follows each page's links to other pages depth first; every page
gets a bar with links to the contents and to the previous and next page.
Links between pages are written as links to the ".md" files (so they also
work when the Markdown is read on its own) and rewritten to ".html".

The build fails (exit code 1, one line per fault) when a page is not reached
from the contents, or a link names a page or an anchor that does not exist.
"""
import argparse
import html
import os
import re
import shutil
import sys

import markdown

EXTENSIONS = ["tables", "fenced_code", "toc", "attr_list", "sane_lists"]
LINK = re.compile(r'href="([^"#:]*)(#[^"]*)?"')
MD_LINK = re.compile(r"\]\(([^)#:\s]+\.md)(#[^)\s]*)?\)")
ID = re.compile(r'\sid="([^"]+)"')

TEMPLATE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{title} - Velloc manual</title>
<link rel="stylesheet" href="{root}style.css">
</head>
<body>
{nav}
<main>
{body}
</main>
{nav}
</body>
</html>
"""


def pages_under(source):
    pages = []
    for folder, dirs, files in os.walk(source):
        dirs[:] = sorted(d for d in dirs if d != "tools")
        for name in sorted(files):
            rel = os.path.relpath(os.path.join(folder, name), source).replace(os.sep, "/")
            if name.endswith(".md") and rel != "README.md":
                pages.append(rel)
    return pages


def linked_pages(page, text):
    """The pages a page links to, in the order of their first link."""
    found = []
    base = os.path.dirname(page)
    for m in MD_LINK.finditer(text):
        target = os.path.normpath(os.path.join(base, m.group(1))).replace(os.sep, "/")
        if target not in found:
            found.append(target)
    return found


def reading_order(texts):
    order, seen = [], set()

    def visit(page):
        if page in seen or page not in texts:
            return
        seen.add(page)
        order.append(page)
        for target in linked_pages(page, texts[page]):
            visit(target)

    visit("index.md")
    return order


def title_of(text, page):
    for line in text.splitlines():
        if line.startswith("# "):
            return line[2:].strip().replace("`", "")
    return page


def relative(from_page, to_page):
    rel = os.path.relpath(to_page, os.path.dirname(from_page) or ".")
    return rel.replace(os.sep, "/")


def html_name(page):
    return page[:-3] + ".html"


def nav_bar(page, order, titles):
    i = order.index(page)
    parts = ['<a href="%s">Contents</a>' % relative(page, "index.html")]
    if i > 0:
        prev = order[i - 1]
        parts.append('<a href="%s">&larr; %s</a>' % (relative(page, html_name(prev)), html.escape(titles[prev])))
    if i + 1 < len(order):
        nxt = order[i + 1]
        parts.append('<a href="%s">%s &rarr;</a>' % (relative(page, html_name(nxt)), html.escape(titles[nxt])))
    return '<nav>' + " | ".join(parts) + "</nav>"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()

    texts = {}
    for page in pages_under(args.source):
        with open(os.path.join(args.source, page), encoding="utf-8") as f:
            texts[page] = f.read()
    faults = []
    order = reading_order(texts)
    for page in texts:
        if page not in order:
            faults.append("%s: not reached from the contents (index.md)" % page)
    titles = {page: title_of(text, page) for page, text in texts.items()}

    bodies, ids = {}, {}
    for page in order:
        body = markdown.markdown(texts[page], extensions=EXTENSIONS, output_format="html")
        body = LINK.sub(lambda m: 'href="%s%s"' % (re.sub(r"\.md$", ".html", m.group(1)), m.group(2) or ""), body)
        body = body.replace('src="../images/', 'src="%simages/' % relative(page, "x")[:-1])
        bodies[page] = body
        ids[html_name(page)] = set(ID.findall(body))

    for page in order:
        base = os.path.dirname(page)
        for m in LINK.finditer(bodies[page]):
            target, anchor = m.group(1), (m.group(2) or "")[1:]
            if target.startswith("//"):
                continue
            name = os.path.normpath(os.path.join(base, target)).replace(os.sep, "/") if target else html_name(page)
            if name not in ids:
                faults.append("%s: link to a missing page %s" % (page, target))
            elif anchor and anchor not in ids[name]:
                faults.append("%s: link to a missing anchor %s#%s" % (page, target, anchor))
    if faults:
        for fault in faults:
            print(fault, file=sys.stderr)
        return 1

    if os.path.isdir(args.output):
        shutil.rmtree(args.output)
    for page in order:
        out = os.path.join(args.output, html_name(page))
        os.makedirs(os.path.dirname(out), exist_ok=True)
        root = relative(page, "x")[:-1]
        nav = nav_bar(page, order, titles)
        with open(out, "w", encoding="utf-8") as f:
            f.write(TEMPLATE.format(title=html.escape(titles[page]), root=root, nav=nav, body=bodies[page]))
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "style.css"),
                os.path.join(args.output, "style.css"))
    # Pictures are kept in docs/images and linked as "../images/..." from the
    # pages, which read the same on the source tree; the HTML pages find them
    # in an "images" folder of their own.
    pictures = os.path.join(args.source, "..", "images")
    if os.path.isdir(pictures):
        shutil.copytree(pictures, os.path.join(args.output, "images"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
