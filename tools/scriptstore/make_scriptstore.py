#!/usr/bin/env python3
"""Writes the plain script store: one row per file named, the file's name
without its extension as the script's name, its text as the code.

    make_scriptstore.py <out.db> <script file> ...
"""
import os
import sqlite3
import sys


def main():
    if len(sys.argv) < 2:
        sys.exit('usage: make_scriptstore.py <out.db> <script file> ...')
    out = sys.argv[1]
    tmp = out + '.new'
    if os.path.exists(tmp):
        os.remove(tmp)
    db = sqlite3.connect(tmp)
    db.execute('create table scripts (name text, code text)')
    seen = set()
    for path in sys.argv[2:]:
        name = os.path.splitext(os.path.basename(path))[0]
        if name in seen:
            sys.exit('make_scriptstore: two scripts are named ' + name)
        seen.add(name)
        with open(path, encoding='utf-8', newline='') as f:
            db.execute('insert into scripts values (?, ?)', (name, f.read()))
    db.commit()
    db.close()
    os.replace(tmp, out)


if __name__ == '__main__':
    main()
