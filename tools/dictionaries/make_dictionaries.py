#!/usr/bin/env python3
"""Makes the shipped dictionary folder: the empty user word list user.tmd,
an English extension package (en_US.oxt) built from the system's Hunspell
(and, when present, Hyphen) dictionaries, and a Dhivehi package (dv_MV.oxt)
made from the Thaana words of tesseract-ocr-div."""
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
    entries = []
    for name, src in (("en_US.aff", aff), ("en_US.dic", dic), ("hyph_en_US.dic", hyph),
                      ("README_en_US.txt", copyright_file)):
        if src and os.path.isfile(src):
            with open(src, "rb") as f:
                entries.append((name, f.read()))
    write_package(path, "en_US", "en-US", "English (United States)", package_version('hunspell-en-us'),
                  "SCOWL (Kevin Atkinson), packaged by Debian", "http://wordlist.aspell.net/",
                  bool(hyph and os.path.isfile(hyph)), entries)


# Thaana letters, then the vowel signs and the sukun: what suggestions try.
THAANA_TRY = "".join(chr(c) for c in range(0x0780, 0x07A6)) + chr(0x07B1) + \
    "".join(chr(c) for c in range(0x07A6, 0x07B1))


def make_dhivehi_package(path, words_file, copyright_file):
    with open(words_file, encoding="utf-8") as f:
        words = sorted({w.strip() for w in f if w.strip()})
    aff = "SET UTF-8\nTRY " + THAANA_TRY + "\n"
    dic = str(len(words)) + "\n" + "".join(w + "\n" for w in words)
    licence = b"Word list taken from the LSTM word list of Debian's tesseract-ocr-div.\n\n"
    if copyright_file and os.path.isfile(copyright_file):
        with open(copyright_file, "rb") as f:
            licence += f.read()
    entries = [("dv_MV.aff", aff.encode("utf-8")), ("dv_MV.dic", dic.encode("utf-8")),
               ("README_dv_MV.txt", licence)]
    write_package(path, "dv_MV", "dv-MV", "Divehi (Maldives)", package_version('tesseract-ocr-div'),
                  "Tesseract OCR language data, packaged by Debian", "https://github.com/tesseract-ocr/tessdata",
                  False, entries)


def write_package(path, tag, locale, language, version, publisher, publisher_url, hyph, files):
    description = f"""<?xml version="1.0" encoding="UTF-8"?>
<description xmlns="http://openoffice.org/extensions/description/2006"
             xmlns:d="http://openoffice.org/extensions/description/2006"
             xmlns:xlink="http://www.w3.org/1999/xlink">
  <version value="{version}"/>
  <identifier value="com.tarvol.mirevo.dictionary.{tag}"/>
  <display-name>
    <name lang="en">{language}</name>
  </display-name>
  <publisher>
    <name xlink:href="{publisher_url}" lang="en">{publisher}</name>
  </publisher>
</description>
"""
    nodes = f"""  <node oor:name="HunSpellDic_{tag}" oor:op="fuse">
   <prop oor:name="Locations" oor:type="oor:string-list"><value>%origin%/{tag}.aff %origin%/{tag}.dic</value></prop>
   <prop oor:name="Format" oor:type="xs:string"><value>DICT_SPELL</value></prop>
   <prop oor:name="Locales" oor:type="oor:string-list"><value>{locale}</value></prop>
  </node>
"""
    if hyph:
        nodes += f"""  <node oor:name="HyphDic_{tag}" oor:op="fuse">
   <prop oor:name="Locations" oor:type="oor:string-list"><value>%origin%/hyph_{tag}.dic</value></prop>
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
               ("dictionaries.xcu", xcu.encode())] + files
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
    ap.add_argument("--thaana-words", help="Thaana words, one a line")
    ap.add_argument("--thaana-copyright")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    make_user_list(os.path.join(a.out, "user.tmd"))
    if a.aff and a.dic:
        make_english_package(os.path.join(a.out, "en_US.oxt"), a.aff, a.dic, a.hyph, a.copyright)
    if a.thaana_words:
        make_dhivehi_package(os.path.join(a.out, "dv_MV.oxt"), a.thaana_words, a.thaana_copyright)


if __name__ == "__main__":
    main()
