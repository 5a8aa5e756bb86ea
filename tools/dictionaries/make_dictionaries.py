#!/usr/bin/env python3
"""Makes the shipped dictionary folder: the empty user word list user.tmd
and an English extension package (en_US.oxt) built from the system's
Hunspell (and, when present, Hyphen) dictionaries."""
import argparse
import os
import sqlite3
import subprocess
import zipfile

FIXED_TIME = (2011, 1, 1, 0, 0, 0)  # reproducible archives


def make_user_list(path):
    tmp = path + ".tmp"
    if os.path.exists(tmp):
        os.remove(tmp)
    db = sqlite3.connect(tmp)
    db.execute("create table dic (w text)")
    db.commit()
    db.close()
    os.replace(tmp, path)


def package_version(name):
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name],
                             capture_output=True, text=True, timeout=30)
        if out.returncode == 0 and out.stdout.strip():
            return out.stdout.strip().split(":")[-1]
    except (OSError, subprocess.SubprocessError):
        pass
    return "1.0"


def make_english_package(path, aff, dic, hyph, copyright_file):
    locale = "en-US"
    description = f"""<?xml version="1.0" encoding="UTF-8"?>
<description xmlns="http://openoffice.org/extensions/description/2006"
             xmlns:d="http://openoffice.org/extensions/description/2006"
             xmlns:xlink="http://www.w3.org/1999/xlink">
  <version value="{package_version('hunspell-en-us')}"/>
  <identifier value="com.tarvol.mirevo.dictionary.en_US"/>
  <display-name>
    <name lang="en">English (United States)</name>
  </display-name>
  <publisher>
    <name xlink:href="http://wordlist.aspell.net/" lang="en">SCOWL (Kevin Atkinson), packaged by Debian</name>
  </publisher>
</description>
"""
    nodes = f"""  <node oor:name="HunSpellDic_en_US" oor:op="fuse">
   <prop oor:name="Locations" oor:type="oor:string-list"><value>%origin%/en_US.aff %origin%/en_US.dic</value></prop>
   <prop oor:name="Format" oor:type="xs:string"><value>DICT_SPELL</value></prop>
   <prop oor:name="Locales" oor:type="oor:string-list"><value>{locale}</value></prop>
  </node>
"""
    if hyph:
        nodes += f"""  <node oor:name="HyphDic_en_US" oor:op="fuse">
   <prop oor:name="Locations" oor:type="oor:string-list"><value>%origin%/hyph_en_US.dic</value></prop>
   <prop oor:name="Format" oor:type="xs:string"><value>DICT_HYPH</value></prop>
   <prop oor:name="Locales" oor:type="oor:string-list"><value>{locale}</value></prop>
  </node>
"""
    xcu = f"""<?xml version="1.0" encoding="UTF-8"?>
<oor:component-data xmlns:oor="http://openoffice.org/2001/registry"
    xmlns:xs="http://www.w3.org/2001/XMLSchema" oor:name="Linguistic" oor:package="org.openoffice.Office">
 <node oor:name="ServiceManager">
  <node oor:name="Dictionaries">
{nodes}  </node>
 </node>
</oor:component-data>
"""
    manifest = """<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="http://openoffice.org/2001/manifest">
 <manifest:file-entry manifest:media-type="application/vnd.sun.star.configuration-data" manifest:full-path="dictionaries.xcu"/>
</manifest:manifest>
"""
    entries = [("META-INF/manifest.xml", manifest.encode()),
               ("description.xml", description.encode()),
               ("dictionaries.xcu", xcu.encode())]
    for name, src in (("en_US.aff", aff), ("en_US.dic", dic), ("hyph_en_US.dic", hyph),
                      ("README_en_US.txt", copyright_file)):
        if src and os.path.isfile(src):
            with open(src, "rb") as f:
                entries.append((name, f.read()))
    tmp = path + ".tmp"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, data)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True, help="the dictionaries folder to fill")
    ap.add_argument("--aff")
    ap.add_argument("--dic")
    ap.add_argument("--hyph")
    ap.add_argument("--copyright")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    make_user_list(os.path.join(a.out, "user.tmd"))
    if a.aff and a.dic:
        make_english_package(os.path.join(a.out, "en_US.oxt"), a.aff, a.dic, a.hyph, a.copyright)


if __name__ == "__main__":
    main()
