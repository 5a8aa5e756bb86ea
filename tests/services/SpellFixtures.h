/*
 * Holds the text of a made-up Thaana spelling dictionary (affix rules and word list) and
 * hyphenation file, and builds an extension package around them. descriptionXml and
 * dictionariesXcu wrap caller-given fragments into the package's description and registry
 * documents, and dictNode makes one dictionary entry for the registry. thaanaPackage chains
 * everything into a ZipTestWriter, so a test can take bytes() or write() a file. The Locations in
 * each node name entries that thaanaPackage really adds, so a reader that follows them finds the
 * files.
 */
#pragma once
// Small made-up dictionaries for the spell tests: a Thaana spelling pair, a
// Thaana hyphenation file and extension packages built from them.
#include "FoundationFixture.h"
#include "ZipTestWriter.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace mirevo::test {

// Nouns take the plural suffix "ތައް" through flag A.
inline const QByteArray ThaanaAff = "SET UTF-8\n"
                                    "TRY ަިީުޫެޭޮޯްހށނރބޅކއވމފދތލގޏސޑޒޓޔޕޖޗ\n"
                                    "SFX A Y 1\n"
                                    "SFX A 0 ތައް .\n";
// The first line states the five entries that follow; ފޮތް and ރަށް carry flag A, so with the SFX
// rule above each also takes the plural suffix, while the other three words stand alone.
inline const QByteArray ThaanaDic = "5\n"
                                    "ފޮތް/A\n"
                                    "ރަށް/A\n"
                                    "ދިވެހި\n"
                                    "ކަނޑު\n"
                                    "މީހާ\n";
// A break may follow the vowel signs i and e.
inline const QByteArray ThaanaHyph = "UTF-8\n"
                                     "LEFTHYPHENMIN 2\n"
                                     "RIGHTHYPHENMIN 2\n"
                                     "ި1\n"
                                     "ެ1\n";

// names is pasted unescaped inside display-name, so the caller passes ready-made name elements
// such as DvNames; publisher likewise goes in raw, between the name tags.
inline QByteArray descriptionXml(const QByteArray &names, const QByteArray &publisher = "Tarvol Test Press")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<description xmlns=\"http://openoffice.org/extensions/description/2006\" "
           "xmlns:d=\"http://openoffice.org/extensions/description/2006\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n"
           "  <version value=\"1.2\"/>\n"
           "  <identifier value=\"org.example.dictionary.dv\"/>\n"
           "  <display-name>\n"
        + names
        + "  </display-name>\n"
          "  <publisher><name xlink:href=\"http://example.org\" lang=\"en\">"
        + publisher + "</name></publisher>\n</description>\n";
}

// Every argument is pasted raw into the XML; locations is one space-separated list of paths, and
// format selects the kind of dictionary, as in the two nodes below.
inline QByteArray dictNode(const QByteArray &name, const QByteArray &format, const QByteArray &locations,
                           const QByteArray &locales)
{
    return "  <node oor:name=\"" + name + "\" oor:op=\"fuse\">\n"
           "   <prop oor:name=\"Locations\" oor:type=\"oor:string-list\"><value>" + locations + "</value></prop>\n"
           "   <prop oor:name=\"Format\" oor:type=\"xs:string\"><value>" + format + "</value></prop>\n"
           "   <prop oor:name=\"Locales\" oor:type=\"oor:string-list\"><value>" + locales + "</value></prop>\n"
           "  </node>\n";
}

inline QByteArray dictionariesXcu(const QByteArray &nodes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<oor:component-data xmlns:oor=\"http://openoffice.org/2001/registry\" "
           "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" oor:name=\"Linguistic\" oor:package=\"org.openoffice.Office\">\n"
           " <node oor:name=\"ServiceManager\">\n  <node oor:name=\"Dictionaries\">\n"
        + nodes + "  </node>\n </node>\n</oor:component-data>\n";
}

// The two paths spell the origin placeholder in two letter cases, and both point at entries that
// thaanaPackage stores at the archive root.
inline const QByteArray SpellNodeDv =
    dictNode("HunSpellDic_dv", "DICT_SPELL", "%origin%/dv_MV.aff %ORIGIN%/dv_MV.dic", "dv-MV");
// The path points into the hyph/ folder, matching the entry added under that name in
// thaanaPackage.
inline const QByteArray HyphNodeDv = dictNode("HyphDic_dv", "DICT_HYPH", "%origin%/hyph/hyph_dv_MV.dic", "dv-MV");

inline const QByteArray DvNames = "    <name lang=\"en\">Dhivehi</name>\n    <name lang=\"dv\">ދިވެހި</name>\n";

// A complete Dhivehi package: spelling and hyphenation, entries stored and
// deflated, with data descriptors and a long archive comment.
inline ZipTestWriter thaanaPackage()
{
    ZipTestWriter w;
    // Deflated and stored entries, with and without data descriptors, an explicit empty "hyph/"
    // folder entry and a 300-byte comment all go into one archive, so a reader must handle each of
    // them at once.
    w.add("META-INF/manifest.xml", "<manifest/>", ZipTestWriter::Deflated)
        .add("description.xml", descriptionXml(DvNames), ZipTestWriter::Deflated, true)
        .add("dictionaries.xcu", dictionariesXcu(SpellNodeDv + HyphNodeDv), ZipTestWriter::Stored)
        .add("dv_MV.aff", ThaanaAff, ZipTestWriter::Stored, true)
        .add("dv_MV.dic", ThaanaDic, ZipTestWriter::Deflated, true)
        .add("hyph/", "", ZipTestWriter::Stored)
        .add("hyph/hyph_dv_MV.dic", ThaanaHyph, ZipTestWriter::Deflated)
        .comment(QByteArray(300, '*'));
    return w;
}

} // namespace mirevo::test
