/*
 * Checks that TOxtParser turns XML bytes into a tree of TOxtNode objects that can be searched and
 * read. Each test builds a parser from a byte string and reaches nodes only through Root(), then
 * FindNode, FindNodes, Child and Parent. The tests cover tree levels, pre-order search, attribute
 * and text rules, single-pass entity decoding, comment skipping, decoding in the declared charset,
 * and input that is deeply nested or cut short. Node pointers are used only while their parser is
 * in scope.
 */
#include "services/zip/TOxtParser.h"

#include <gtest/gtest.h>

using mirevo::TOxtNode;
using mirevo::TOxtParser;

namespace {
QStringList attr(const QList<TOxtNode *> &nodes, const char *name)
{
    QStringList out;
    for (const TOxtNode *n : nodes)
        out << n->AttributeValue(QString::fromLatin1(name));
    return out;
}
} // namespace

TEST(OxtParser, ReadsAPackageDescription)
{
    TOxtParser p(R"(<?xml version="1.0" encoding="UTF-8"?>
<description xmlns="http://openoffice.org/extensions/description/2006"
             xmlns:xlink="http://www.w3.org/1999/xlink">
  <version value="2.1.0" />
  <identifier value='org.example.dv'/>
  <display-name>
    <name lang="en">Dhivehi spelling</name>
    <name lang="dv">ދިވެހި</name>
  </display-name>
  <publisher><name xlink:href="http://example.org" lang="en">Example Press</name></publisher>
</description>)");
    const TOxtNode *root = p.Root();
    EXPECT_EQ(root->Level(), -1);
    ASSERT_EQ(root->ChildCount(), 1);
    // The declaration is a node of its own that holds the document.
    const TOxtNode *decl = root->Child(0);
    EXPECT_EQ(decl->NodeName(), QStringLiteral("?xml"));
    // Attribute names match regardless of case, so "ENCODING" finds the lowercase encoding
    // attribute.
    EXPECT_EQ(decl->AttributeValue(QStringLiteral("ENCODING")), QStringLiteral("UTF-8"));
    EXPECT_TRUE(p.Utf8());

    // The search goes through descendants, not only direct children: version is found three levels
    // below root.
    const TOxtNode *version = root->FindNode(QStringLiteral("version"));
    ASSERT_TRUE(version);
    EXPECT_EQ(version->AttributeValue(QStringLiteral("value")), QStringLiteral("2.1.0"));
    EXPECT_EQ(version->Parent()->NodeName(), QStringLiteral("description"));
    EXPECT_EQ(version->Level(), 2);
    EXPECT_EQ(root->FindNode(QStringLiteral("identifier"))->AttributeValue(QStringLiteral("value")),
              QStringLiteral("org.example.dv"));

    QList<TOxtNode *> names;
    // The search starts at display-name, so the publisher's name, which lies outside that subtree,
    // is not collected and the count stays 2.
    root->FindNode(QStringLiteral("display-name"))->FindNodes(QStringLiteral("name"), names);
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[1]->NodeText(), QStringLiteral("ދިވެހި"));
    EXPECT_EQ(attr(names, "lang"), QStringList({"en", "dv"}));
    const TOxtNode *pub = root->FindNode(QStringLiteral("publisher"))->FindNode(QStringLiteral("name"));
    EXPECT_EQ(pub->NodeText(), QStringLiteral("Example Press"));
    // The namespace prefix stays part of the attribute name.
    EXPECT_EQ(pub->AttributeValue(QStringLiteral("xlink:href")), QStringLiteral("http://example.org"));
    EXPECT_EQ(pub->AttributeValue(QStringLiteral("missing")), QString());
}

TEST(OxtParser, SearchesDepthFirstInDocumentOrder)
{
    // In document order the matches are c1 under b, then its child c2, then the sibling c3, then
    // c4 under d. The expected 1,2,3,4 shows that a parent comes before its children.
    TOxtParser p("<a><b><c id='1'><c id='2'/></c></b><c id='3'/><d><c id='4'/></d></a>");
    const TOxtNode *a = p.Root()->FindNode(QStringLiteral("a"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->FindNode(QStringLiteral("a")), nullptr); // the node itself is not tested
    EXPECT_EQ(a->FindNode(QStringLiteral("c"))->AttributeValue(QStringLiteral("id")), QStringLiteral("1"));
    QList<TOxtNode *> cs;
    a->FindNodes(QStringLiteral("c"), cs);
    EXPECT_EQ(attr(cs, "id"), QStringList({"1", "2", "3", "4"}));
    // Only b, c(id 3) and d are direct children of a; the nested c elements count toward their own
    // parents.
    EXPECT_EQ(a->ChildCount(), 3);
    EXPECT_EQ(cs[1]->Parent(), cs[0]);
    // The levels run a 0, b 1, c1 2, c2 3.
    EXPECT_EQ(cs[1]->Level(), 3);
    EXPECT_EQ(p.Root()->FindNode(QStringLiteral("zz")), nullptr);
}

TEST(OxtParser, AttributesAndWhitespace)
{
    // Tab, CR and LF are each folded to one space and are not merged. So "a\tb\r\nc" becomes "a b
    // c" (two spaces from CR LF), and in the text "one\r\ntwo" gets two spaces while the existing
    // double space is kept.
    TOxtParser p("<prop oor:name=\"Locations\" OOR:NAME='second' title=\"a\tb\r\nc\" empty=\"\" q='say \"hi\"'>"
                 "one\r\ntwo  three</prop>");
    const TOxtNode *prop = p.Root()->FindNode(QStringLiteral("prop"));
    ASSERT_TRUE(prop);
    // OOR:NAME matches oor:name regardless of case, and only the first of the duplicates is kept.
    EXPECT_EQ(prop->AttributeValue(QStringLiteral("oor:name")), QStringLiteral("Locations")); // first wins
    EXPECT_EQ(prop->AttributeValue(QStringLiteral("title")), QStringLiteral("a b  c"));
    EXPECT_EQ(prop->AttributeValue(QStringLiteral("empty")), QString());
    // A single-quoted value may hold double quotes unchanged.
    EXPECT_EQ(prop->AttributeValue(QStringLiteral("q")), QStringLiteral("say \"hi\""));
    EXPECT_EQ(prop->NodeText(), QStringLiteral("one  two  three"));
}

TEST(OxtParser, DecodesEntitiesOnce)
{
    // Decoding is a single pass, so "&amp;lt;" yields "&lt;" and not "<". Entity names match
    // regardless of case. Numeric references are accepted in decimal, in hex with x or X, and
    // above the BMP. Zero, a surrogate, a value past the Unicode range, empty digits, a missing
    // semicolon, non-digits, a bare & and unknown names are all copied through unchanged. Expected
    // text is written as UTF-8 bytes.
    struct Case {
        const char *raw;
        const char *decoded;
    } cases[] = {
        {"&amp;", "&"},
        {"&lt;b&gt;", "<b>"},
        {"&amp;lt;", "&lt;"}, // an escaped entity stays an entity
        {"&amp;amp;", "&amp;"},
        {"&AMP;&Quot;x&APOS;", "&\"x'"},
        // numeric references, decimal and hexadecimal, decoded once
        {"&#65; &#x41;", "A A"},
        {"A&lt;B &#x0783;", "A<B \xde\x83"},
        {"&#1920;&#X1F600;", "\xde\x80\xf0\x9f\x98\x80"},
        {"&amp;#65;", "&#65;"},
        {"&#0; &#xD800; &#x110000; &#; &#x; &#65 &#6a;", "&#0; &#xD800; &#x110000; &#; &#x; &#65 &#6a;"},
        {"a & b &", "a & b &"},
        {"&unknown; &lt", "&unknown; &lt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(TOxtParser::DecodeEntities(QString::fromUtf8(c.raw)), QString::fromUtf8(c.decoded));
        // Element text and attribute values go through the same decoding.
        TOxtParser p("<n v=\"" + QByteArray(c.raw) + "\">" + QByteArray(c.raw) + "</n>");
        const TOxtNode *n = p.Root()->FindNode(QStringLiteral("n"));
        ASSERT_TRUE(n);
        EXPECT_EQ(n->NodeText(), QString::fromUtf8(c.decoded));
        EXPECT_EQ(n->AttributeValue(QStringLiteral("v")), QString::fromUtf8(c.decoded));
    }
}

TEST(OxtParser, SkipsCommentsAndKeepsNesting)
{
    TOxtParser p(R"(<?xml version="1.0"?>
<!-- a comment before the document, with <tags> and a / slash -->
<oor:component-data>
  <node oor:name="Dictionaries">
    <!-- <node oor:name="Fake"><prop><value>DICT_SPELL</value></prop></node> -->
    <node oor:name="HunSpellDic_dv">
      <prop oor:name="Format"><value>DICT<!-- inside the text -->_SPELL</value></prop>
      <prop oor:name="Locales"><value>dv-MV</value></prop>
    </node>
  </node>
  <!-- unterminated comment swallows the rest <node oor:name="Lost"/>)");
    QList<TOxtNode *> nodes;
    p.Root()->FindNodes(QStringLiteral("node"), nodes);
    // The commented-out Fake node is never built, and the unterminated comment hides Lost, so only
    // two nodes remain.
    EXPECT_EQ(attr(nodes, "oor:name"), QStringList({"Dictionaries", "HunSpellDic_dv"}));
    QList<TOxtNode *> values;
    p.Root()->FindNodes(QStringLiteral("value"), values);
    ASSERT_EQ(values.size(), 2);
    // A comment inside element text is dropped and the text on both sides is joined.
    EXPECT_EQ(values[0]->NodeText(), QStringLiteral("DICT_SPELL"));
    // value -> prop -> node: the loader relies on this nesting.
    EXPECT_EQ(values[0]->Parent()->Parent(), nodes[1]);
    EXPECT_EQ(values[1]->Parent()->AttributeValue(QStringLiteral("oor:name")), QStringLiteral("Locales"));
}

TEST(OxtParser, QuotesBetweenTagsDoNotSwallowMarkup)
{
    // A quote or apostrophe in text between tags must not start a quoted run that hides the next
    // tags. The check is that a still has its three children b, c and d.
    TOxtParser p("<a><b>x</b> it's <c>y</c> \"quoted\" <d/></a>");
    const TOxtNode *a = p.Root()->FindNode(QStringLiteral("a"));
    ASSERT_TRUE(a);
    ASSERT_EQ(a->ChildCount(), 3);
    EXPECT_EQ(a->Child(1)->NodeName(), QStringLiteral("c"));
    EXPECT_EQ(a->Child(1)->NodeText(), QStringLiteral("y"));
    EXPECT_EQ(a->Child(2)->NodeName(), QStringLiteral("d"));
}

TEST(OxtParser, DecodesTheDeclaredCharset)
{
    // The raw bytes are single-byte characters in the declared charset. Getting "café" and "naïve"
    // back proves that both text and attributes were decoded with that charset and not as UTF-8.
    TOxtParser latin1("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><n a=\"na\xEFve\">caf\xE9</n>");
    EXPECT_EQ(latin1.CodePage(), 28591);
    EXPECT_FALSE(latin1.Utf8());
    EXPECT_EQ(latin1.Root()->FindNode(QStringLiteral("n"))->NodeText(), QStringLiteral("café"));
    EXPECT_EQ(latin1.Root()->FindNode(QStringLiteral("n"))->AttributeValue(QStringLiteral("a")), QStringLiteral("naïve"));

    // KOI8-R "мир"
    TOxtParser koi("<?xml version='1.0' encoding='koi8-r'?><n>\xCD\xC9\xD2</n>");
    EXPECT_EQ(koi.CodePage(), 20866);
    EXPECT_EQ(koi.Root()->FindNode(QStringLiteral("n"))->NodeText(), QStringLiteral("мир"));

    // With no declaration the bytes are read as UTF-8.
    TOxtParser undeclared("<n>ދިވެހި</n>");
    EXPECT_TRUE(undeclared.Utf8());
    EXPECT_EQ(undeclared.Root()->FindNode(QStringLiteral("n"))->NodeText(), QStringLiteral("ދިވެހި"));

    struct Case {
        const char *name;
        int codePage;
    } cases[] = {{"iso-8859-2", 28592}, {"ISO8859-9", 28599}, {"iso-8859-13", 28603}, {"iso-8859-15", 28605},
                 {"iso-8859-11", 0},    {"koi8-u", 21866},    {"windows-1251", 1251}, {"UTF-8", 65001},
                 {"x-unknown", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(TOxtParser::CodePageOf(QString::fromLatin1(c.name)), c.codePage) << c.name;
}

TEST(OxtParser, SurvivesHostileInput)
{
    // Deep nesting must neither overflow the stack in searches nor on free.
    QByteArray deep;
    // Every <n> stays open, so each one nests inside the previous one. That gives 200000 levels
    // with the leaf at the bottom.
    for (int i = 0; i < 200000; ++i)
        deep += "<n>";
    deep += "<leaf/>";
    {
        TOxtParser p(deep);
        EXPECT_TRUE(p.Root()->FindNode(QStringLiteral("leaf")));
        QList<TOxtNode *> all;
        p.Root()->FindNodes(QStringLiteral("n"), all);
        EXPECT_EQ(all.size(), 200000);
    }
    // Empty input, lone markup characters and an unterminated tag, attribute or comment must each
    // still give a parser whose Root can be searched.
    for (const char *junk : {"", "<", "/", ">", "</", "<a", "<a b=\"", "<!--", "<!-", "'<a>'", "<<<>>>///"}) {
        TOxtParser p(junk);
        EXPECT_EQ(p.Root()->FindNode(QStringLiteral("zz")), nullptr) << junk;
    }
}
