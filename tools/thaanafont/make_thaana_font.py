#!/usr/bin/python3
"""Derive "Mirevo Thaana" from Noto Sans Thaana.

Qt only picks a font for Thaana text when the font's GSUB table lists the
'thaa' script. The packaged Noto Sans Thaana has no GSUB, so we add an empty
one (a 'thaa' script with a default language system and no features) and
rename the family, as the font's licence asks for modified versions.
"""
import sys
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import otTables as ot


def add_gsub(font):
    if "GSUB" in font:
        gsub = font["GSUB"].table
        tags = [r.ScriptTag for r in gsub.ScriptList.ScriptRecord]
        if "thaa" in tags:
            return
    table = ot.GSUB()
    table.Version = 0x00010000
    table.ScriptList = ot.ScriptList()
    table.ScriptList.ScriptRecord = []
    for tag in ("DFLT", "thaa"):
        rec = ot.ScriptRecord()
        rec.ScriptTag = tag
        rec.Script = ot.Script()
        rec.Script.DefaultLangSys = ot.DefaultLangSys()
        rec.Script.DefaultLangSys.LookupOrder = None
        rec.Script.DefaultLangSys.ReqFeatureIndex = 0xFFFF
        rec.Script.DefaultLangSys.FeatureIndex = []
        rec.Script.DefaultLangSys.FeatureCount = 0
        rec.Script.LangSysRecord = []
        rec.Script.LangSysCount = 0
        table.ScriptList.ScriptRecord.append(rec)
    table.ScriptList.ScriptCount = len(table.ScriptList.ScriptRecord)
    table.FeatureList = ot.FeatureList()
    table.FeatureList.FeatureRecord = []
    table.FeatureList.FeatureCount = 0
    table.LookupList = ot.LookupList()
    table.LookupList.Lookup = []
    table.LookupList.LookupCount = 0
    gsub = newTable("GSUB")
    gsub.table = table
    font["GSUB"] = gsub


def rename(font, family):
    name = font["name"]
    style = "Regular"
    sub = name.getName(2, 3, 1, 0x409)
    if sub is not None:
        style = str(sub)
    ps = family.replace(" ", "") + "-" + style.replace(" ", "")
    for rec in list(name.names):
        if rec.nameID in (1, 16):
            name.setName(family, rec.nameID, rec.platformID, rec.platEncID, rec.langID)
        elif rec.nameID == 4:
            full = family if style == "Regular" else family + " " + style
            name.setName(full, rec.nameID, rec.platformID, rec.platEncID, rec.langID)
        elif rec.nameID == 6:
            name.setName(ps, rec.nameID, rec.platformID, rec.platEncID, rec.langID)
        elif rec.nameID == 3:
            name.setName("Tarvol: " + ps, rec.nameID, rec.platformID, rec.platEncID, rec.langID)
    if "CFF " in font:
        font["CFF "].cff.fontNames = [ps]


def main():
    if len(sys.argv) != 3:
        print("usage: make_thaana_font.py <NotoSansThaana.ttf> <out.ttf>", file=sys.stderr)
        return 2
    font = TTFont(sys.argv[1])
    add_gsub(font)
    rename(font, "Mirevo Thaana")
    font.save(sys.argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
