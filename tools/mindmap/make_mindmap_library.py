#!/usr/bin/env python3
"""Puts the mind-map library into the shared data folder.

The library ships as an ES module; the mind-map page is a file of the
user's data folder that may load nothing but itself, so the view puts the
library into the page as a classic script. This writes that script (the
module's text in a function, its default export as window.MindElixir),
the library's style sheet and its licence.

    make_mindmap_library.py <package folder> <output folder>
"""
import os
import re
import sys


def classic_script(module_text):
    exports = list(re.finditer(r'export\s*\{([^}]*)\}\s*;?\s*$', module_text))
    if not exports:
        sys.exit('make_mindmap_library: the library names no exports at its end')
    last = exports[-1]
    names = {}
    for part in last.group(1).split(','):
        part = part.strip()
        if not part:
            continue
        local, _, exported = part.partition(' as ')
        names[(exported or local).strip()] = local.strip()
    if 'default' not in names:
        sys.exit('make_mindmap_library: the library has no default export')
    body = module_text[:last.start()]
    if re.search(r'^\s*(import|export)\b', body, re.M):
        sys.exit('make_mindmap_library: the library imports or exports elsewhere than at its end')
    exports = ', '.join("'%s': %s" % (name, local) for name, local in sorted(names.items()) if name != 'default')
    return ("(function () {\n'use strict';\n" + body + "\nwindow.MindElixir = " + names['default']
            + ";\nwindow.MindElixirExports = {" + exports + "};\n})();\n")


def write(path, text):
    tmp = path + '.new'
    with open(tmp, 'w', encoding='utf-8', newline='\n') as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: make_mindmap_library.py <package folder> <output folder>')
    package, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(package, 'dist', 'MindElixir.js'), encoding='utf-8') as f:
        write(os.path.join(out, 'mind-elixir.js'), classic_script(f.read()))
    with open(os.path.join(package, 'dist', 'MindElixir.css'), encoding='utf-8') as f:
        write(os.path.join(out, 'mind-elixir.css'), f.read())
    with open(os.path.join(package, 'LICENSE'), encoding='utf-8') as f:
        write(os.path.join(out, 'LICENSE.mind-elixir'), f.read())


if __name__ == '__main__':
    main()
