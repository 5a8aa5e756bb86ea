// The reference-manager link: the library loaded from the folder the
// settings name, the calls the handlers make in their order, and the
// citations and bibliography that go into the document.

#include "research/citations/CitationMarkup.h"
#include "research/citations/MendeleyBar.h"
#include "research/citations/MendeleyLink.h"

#include "writing/ComposeObjectsFixture.h"

#include "docframe/state/PageLayoutState.h"
#include "engine/css/StyleRule.h"
#include "engine/css/StyleSheet.h"
#include "services/SqliteDb.h"
#include "services/settings/SettingsDatabase.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <dlfcn.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

const QString FakeFolder = QStringLiteral(MIREVO_TEST_MENDELEY_FOLDER);
const QString Letter0784 = QString(QChar(0x0784));

// The stand-in library's own controls.
struct FakeLibrary {
    // Opening the same file MendeleyLink loads returns the same handle, so these controls act on
    // the very copy the link calls into, and calls() sees what the link did.
    void *handle = dlopen(QFile::encodeName(FakeFolder + QLatin1String(MendeleyLink::LibraryName)).constData(),
                          RTLD_NOW | RTLD_LOCAL);
    // Each export is looked up by name on every use; a missing one gives a null pointer that is
    // called as is.
    template <class F> F fn(const char *name) const { return reinterpret_cast<F>(dlsym(handle, name)); }
    void reset() const { fn<void (*)()>("fakeReset")(); }
    QStringList calls() const
    {
        // The library reports its calls as one UTF-8 string with a line per call; empty lines are
        // dropped, so no calls gives an empty list.
        return QString::fromUtf8(fn<const char *(*)()>("fakeCalls")()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Sets the field code the citation editor hands back. After reset(), with no answer set, the
    // editor returns as if closed without a choice (see
    // ClosingTheCitationEditorWithoutAChoiceChangesNothing).
    void setEditorAnswer(const QByteArray &code) const { fn<void (*)(const char *)>("fakeSetEditorAnswer")(code); }
    void setBibliography(const QString &path) const
    {
        fn<void (*)(const char *)>("fakeSetBibliographyPath")(QFile::encodeName(path));
    }
};

// Sets an environment variable for the life of the object.
struct EnvSetting {
    // The members are declared in the same order as the constructor's initializers, so the old
    // value and whether it existed are read before the body overwrites them.
    QByteArray name, old;
    // Keeps "was unset" apart from "was set to an empty value", so the destructor can restore
    // either one exactly.
    bool had;
    EnvSetting(const char *n, const QString &value) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n))
    {
        qputenv(n, value.toUtf8());
    }
    ~EnvSetting()
    {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }
};

} // namespace

// The escape holds a decimal code point: 1924 is 0x0784 and 128512 is 0x1F600, a character outside
// the BMP that becomes a surrogate pair. Bytes that are not UTF-8 are read in a single-byte code
// page, where 0x93 and 0x94 become curly quotes.
TEST(ReferenceLinkText, DecodeUnicodeEscapes)
{
    // The rejected escapes are 1114112 (0x110000, one past the last code point) and 55296 (0xD800,
    // a lone surrogate). An escape with no closing tag is also kept as written, and a bad escape
    // does not stop later ones from being decoded.
    const QList<QPair<QByteArray, QString>> cases = {
        {QByteArrayLiteral("x<unicode>1924</unicode>y"), QStringLiteral("x") + Letter0784 + QStringLiteral("y")},
        {QByteArrayLiteral("plain text"), QStringLiteral("plain text")},
        {QByteArrayLiteral("\x93quoted\x94 \xe9"), QString::fromUtf16(u"\u201Cquoted\u201D \u00E9")},
        // The pilcrow and double dagger of the code page are text.
        {QByteArrayLiteral("\xb6 1 \x87"), QString::fromUtf16(u"\u00B6 1 \u2021")},
        {QByteArrayLiteral("<unicode>128512</unicode>!"), QString::fromUtf16(u"\U0001F600!")},
        {QByteArrayLiteral("<unicode>1924</unicode><unicode>1931</unicode>"), QString::fromUtf16(u"\u0784\u078B")},
        // Escapes that name no character stay as written.
        {QByteArrayLiteral("a<unicode>x1</unicode>b"), QStringLiteral("a<unicode>x1</unicode>b")},
        {QByteArrayLiteral("<unicode></unicode>"), QStringLiteral("<unicode></unicode>")},
        {QByteArrayLiteral("<unicode>1114112</unicode>"), QStringLiteral("<unicode>1114112</unicode>")},
        {QByteArrayLiteral("<unicode>55296</unicode>"), QStringLiteral("<unicode>55296</unicode>")},
        {QByteArrayLiteral("cut <unicode>1924"), QStringLiteral("cut <unicode>1924")},
        {QByteArrayLiteral("<unicode>bad</unicode> <unicode>1924</unicode>"),
         QStringLiteral("<unicode>bad</unicode> ") + Letter0784},
    };
    // The raw input is printed on failure, so the failing case can be found.
    for (const auto &[in, out] : cases)
        EXPECT_EQ(DecodeUnicodeEscapes(in), out) << in.constData();
}

TEST(ReferenceLinkText, CitationMarkupKeepsTextAndCodeAsData)
{
    // The field code carries quotes, angle brackets and an ampersand, to show that each one
    // survives as data and not as markup.
    const QString code = QStringLiteral("{\"id\":\"ITEM-1\",\"title\":\"<b> & more\"}");
    const QString html = CitationHtml(code, QStringLiteral("(Ali <i>& Co</i>)"), false);
    // In the attribute each double quote becomes U+2022, and <, > and & become entities. The label
    // text is escaped the same way, so no tags are created. The output keeps two spaces before dir
    // and one space after </cite>.
    EXPECT_EQ(html, QStringLiteral("<cite id=citation  dir=ltr fieldcode=\"{\u2022id\u2022:\u2022ITEM-1\u2022,"
                                   "\u2022title\u2022:\u2022&lt;b&gt; &amp; more\u2022}\">(Ali &lt;i&gt;&amp; Co"
                                   "&lt;/i&gt;)</cite> "));
    // The third argument chooses the direction: true writes dir=rtl.
    EXPECT_TRUE(CitationHtml(code, QString(), true).contains(QStringLiteral("dir=rtl")));

    // The bare <cite> has no fieldcode, and the third citation is right-to-left, so field-code
    // reading is checked across both directions.
    auto doc = engine::Document::fromHtml(QStringLiteral("<body>") + html + QStringLiteral("<cite>no</cite>")
                                          + CitationHtml(QStringLiteral("two \"2\""), QStringLiteral("t"), true)
                                          + QStringLiteral("</body>"));
    // Codes come back in document order with the bullets turned back into quotes; a cite with no
    // fieldcode is skipped.
    EXPECT_EQ(CitationFieldCodes(doc.get()), (QStringList{code, QStringLiteral("two \"2\"")}));
    // A null document gives an empty list and does not crash.
    EXPECT_EQ(CitationFieldCodes(nullptr), QStringList());
}

TEST(ReferenceLinkText, BibliographyFileIsReadSafely)
{
    ScratchDir dir;
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.file(name);
    };
    QString html;
    // The leading bytes are the UTF-8 byte-order mark, which is dropped; the two bytes in the
    // paragraph decode to Letter0784.
    ASSERT_TRUE(ReadBibliographyFile(write(QStringLiteral("u.htm"), "\xef\xbb\xbf<p>\xde\x84</p>"), html));
    EXPECT_EQ(html, QStringLiteral("<p>") + Letter0784 + QStringLiteral("</p>"));
    // This file is not valid UTF-8, so the reader falls back to the code page, as
    // DecodeUnicodeEscapes does.
    ASSERT_TRUE(ReadBibliographyFile(write(QStringLiteral("w.htm"), "<p>caf\xe9 \x93x\x94</p>"), html));
    EXPECT_EQ(html, QString::fromUtf16(u"<p>caf\u00E9 \u201Cx\u201D</p>"));
    // Each failure case below passes why, so the reason-giving path is used too.
    QString why;
    html = QStringLiteral("kept");
    // A directory is refused even though the path exists.
    EXPECT_FALSE(ReadBibliographyFile(dir.path(), html, &why));
    EXPECT_FALSE(ReadBibliographyFile(dir.file(QStringLiteral("none.htm")), html, &why));
    QFile big(dir.file(QStringLiteral("big.htm")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // A file of exactly MaxBibliographySize bytes is already too big, so the limit is exclusive.
    ASSERT_TRUE(big.resize(MaxBibliographySize));
    big.close();
    EXPECT_FALSE(ReadBibliographyFile(big.fileName(), html, &why));
    // On every failure the output string stays as it was; it is written only on success.
    EXPECT_EQ(html, QStringLiteral("kept"));
}

TEST(ReferenceLinkLibrary, LoadsFromTheFolderAndLooksExportsUpByName)
{
    FakeLibrary fake;
    // dlerror() explains why the library in FakeFolder failed to open.
    ASSERT_NE(fake.handle, nullptr) << dlerror();
    fake.reset();

    // A link that has never loaded answers every export call with NotLoaded, and TextResult gives
    // an empty array.
    MendeleyLink none;
    EXPECT_EQ(none.getCitationStyleNames(), MendeleyLink::NotLoaded);
    EXPECT_EQ(none.getFormattedCitation(0), MendeleyLink::NotLoaded);
    EXPECT_EQ(none.TextResult(5), QByteArray());
    EXPECT_EQ(none.LoadFrom(QString()), MendeleyLink::NoFolder);
    // Only absolute folders are tried; empty and relative ones give NoFolder before any file is
    // opened.
    EXPECT_EQ(none.LoadFrom(QStringLiteral("relative/folder")), MendeleyLink::NoFolder);
    ScratchDir empty;
    EXPECT_EQ(none.LoadFrom(empty.path()), MendeleyLink::NotLoadable);
    // LibraryPath is recorded even when loading fails, as the folder plus the fixed
    // wordPlugin/LinkToMendeleyVba2.so suffix.
    EXPECT_EQ(none.LibraryPath(), empty.path() + QStringLiteral("/wordPlugin/LinkToMendeleyVba2.so"));
    EXPECT_FALSE(none.IsLoaded());

    // A library without the exports.
    Dl_info info{};
    // dladdr gives the file of the shared library that holds sqlite3_libversion. That is a library
    // that really loads but has none of the expected exports.
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&sqlite3_libversion), &info), 0);
    ScratchDir other;
    ASSERT_TRUE(QDir().mkpath(other.file(QStringLiteral("wordPlugin"))));
    ASSERT_TRUE(QFile::link(QFile::decodeName(info.dli_fname),
                            other.file(QStringLiteral("wordPlugin/LinkToMendeleyVba2.so"))));
    MendeleyLink wrong;
    // Loading succeeds without checking exports, because exports are looked up by name at each
    // call, and each missing one then gives NoExport.
    EXPECT_EQ(wrong.LoadFrom(other.path()), MendeleyLink::Linked);
    EXPECT_EQ(wrong.getCitationStyleIds(), MendeleyLink::NoExport);
    EXPECT_EQ(wrong.addCitation("x"), MendeleyLink::NoExport);

    // The stand-in: a reference manager that is not running is started.
    MendeleyLink link;
    EXPECT_EQ(link.LoadFrom(FakeFolder), MendeleyLink::Linked);
    // Loading asks whether the reference manager is running and, since it is not, launches it, in
    // that order.
    EXPECT_EQ(fake.calls(), (QStringList{QStringLiteral("isMendeleyRunning"), QStringLiteral("launchMendeley")}));
    // Once a library is loaded, LoadFrom keeps it and does not look at the folder argument, even
    // an empty one.
    EXPECT_EQ(link.LoadFrom(QString()), MendeleyLink::Linked) << "stays loaded";
    // The return value is a handle into the library's text result; style names come back joined by
    // ';'.
    const int n = link.getCitationStyleNames();
    EXPECT_EQ(link.TextResult(n), QByteArray("American Psychological Association 6th edition;Chicago Manual of Style"));
    // Handle 0 names no result and gives an empty array.
    EXPECT_EQ(link.TextResult(0), QByteArray());
}

namespace {

// A document with two citations, the bar on its frame, and a link of the
// test's own to the stand-in library.
struct BarFixture : ObjectsFixture {
    // Declared before link, so the library is already open when link is built, and this handle is
    // released only after link is destroyed.
    FakeLibrary fake;
    MendeleyLink link;
    MendeleyBar bar;
    QStringList said;

    // The document holds two citations, with field codes A "1" and B, before " end."; a second
    // paragraph holds "Last".
    BarFixture()
        : ObjectsFixture(QStringLiteral("<p>Before the citations ") + CitationHtml(QStringLiteral("A \"1\""), QStringLiteral("(A)"), false)
                         + CitationHtml(QStringLiteral("B"), QStringLiteral("(B)"), false) + QStringLiteral(" end.</p><p>Last</p>"))
    {
        // Clears the record of earlier tests, because the library's state lives in the process for
        // as long as it stays loaded.
        fake.reset();
        bar.SetFrame(f, false);
        bar.SetLink(&link);
        // Every status message the bar shows is collected in said, in order.
        QObject::connect(&bar, &MendeleyBar::message, [this](const QString &t) { said << t; });
    }
    // Start Link with the stand-in, and the style list filled.
    void linked()
    {
        // The variable exists only while linked() runs. The folder is read during the click, so it
        // must be set before the click.
        EnvSetting folder("MIREVO_REFERENCE_MANAGER_FOLDER", FakeFolder);
        bar.mstartbtn->click();
        // The style list is filled after the click returns, and the insert-citation button is
        // enabled only once that is done, so this waits up to five seconds.
        ASSERT_TRUE(QTest::qWaitFor([this] { return bar.minscitbtn->isEnabled(); }, 5000));
        // Clearing here leaves each test with only the calls and messages that come from its own
        // steps.
        fake.reset();
        said.clear();
    }
    QList<engine::Element *> citations() const
    {
        QList<engine::Element *> out;
        // getElementsByTagName's result is copied into a plain list in document order, so tests
        // can index it.
        for (engine::Element *e : doc()->getElementsByTagName(u"cite"))
            out << e;
        return out;
    }
};

} // namespace

TEST(ReferenceLinkBar, StartLinkSaysWhatHappened)
{
    BarFixture t;
    // Every Start Link click first shows this message, then its outcome.
    const QString trying = QStringLiteral("Trying to link with Mendeley");
    {
        // An empty folder value counts as not installed, which is a different message from a
        // folder where nothing loads.
        EnvSetting folder("MIREVO_REFERENCE_MANAGER_FOLDER", QString());
        t.bar.mstartbtn->click();
        EXPECT_EQ(t.said, (QStringList{trying, QStringLiteral("Mendeley Desktop not installed")}));
    }
    ScratchDir empty;
    t.said.clear();
    {
        EnvSetting folder("MIREVO_REFERENCE_MANAGER_FOLDER", empty.path());
        t.bar.mstartbtn->click();
        EXPECT_EQ(t.said, (QStringList{trying, QStringLiteral("Error linking to Mendeley")}));
    }
    // After both failures nothing is loaded, nothing is pending, and every control that needs the
    // link stays disabled.
    EXPECT_FALSE(t.link.IsLoaded());
    EXPECT_FALSE(t.bar.mcontrol->isActive());
    for (QWidget *w : std::initializer_list<QWidget *>{t.bar.minscitbtn, t.bar.minsbibbtn, t.bar.mstylescmb})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

    // Without the variable the settings row names the folder.
    t.said.clear();
    // With the variable gone, GetMendeleyFolder falls back to the settings database.
    qunsetenv("MIREVO_REFERENCE_MANAGER_FOLDER");
    {
        // The block closes the database before the folder is read, so the inserted row can be
        // seen.
        SqliteDatabase db(SettingsFile, SqliteDatabase::ReadWriteCreate);
        createSettingsTables(db);
        SqliteStatement set(db, QStringLiteral("insert into settings (name, value) values (?, ?);"));
        set.bind(1, SettingReferenceManagerFolder).bind(2, FakeFolder).exec();
    }
    EXPECT_EQ(MendeleyLink::GetMendeleyFolder(), FakeFolder);
    t.bar.mstartbtn->click();
    EXPECT_EQ(t.said, (QStringList{trying, QStringLiteral("Mendeley link successful")}));
    // The control is active right after linking while the style list is still pending, and
    // inactive once the buttons are enabled.
    EXPECT_TRUE(t.bar.mcontrol->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.bar.minscitbtn->isEnabled(); }, 5000));
    EXPECT_FALSE(t.bar.mcontrol->isActive());
    EXPECT_TRUE(t.bar.minsbibbtn->isEnabled());
    EXPECT_TRUE(t.bar.mstylescmb->isEnabled());
    ASSERT_EQ(t.bar.mstylescmb->count(), 2);
    EXPECT_EQ(t.bar.mstylescmb->itemText(1), QStringLiteral("Chicago Manual of Style"));
    EXPECT_EQ(t.bar.mstylescmb->currentIndex(), 0);
    // StyleIds runs parallel to the combo box: index 1 is the id sent by setCitationStyle in the
    // next test.
    EXPECT_EQ(t.bar.StyleIds, (QStringList{QStringLiteral("http://www.zotero.org/styles/apa"),
                                           QStringLiteral("http://www.zotero.org/styles/chicago-author-date")}));
}

TEST(ReferenceLinkBar, InsertCitationTellsTheDocumentsCitationsFirst)
{
    BarFixture t;
    ASSERT_NO_FATAL_FAILURE(t.linked());
    // Choosing index 1 means setCitationStyle must send the second id from StyleIds.
    t.bar.mstylescmb->setCurrentIndex(1);
    const QByteArray code = "{\"citationID\":\"c1\",\"title\":\"Sea & <sand>\"}";
    t.fake.setEditorAnswer(code);
    // The caret goes after " end.", so the new citation follows both existing ones and becomes the
    // third in document order.
    t.caret(QStringLiteral(" end."), true);
    t.bar.minscitbtn->click();

    const QString style = QStringLiteral("setCitationStyle(http://www.zotero.org/styles/chicago-author-date)");
    const QString told = QString::fromLatin1(code);
    // The editor is asked first. Before any formatting, each existing citation is added, formatted
    // and the whole set reformatted in document order, and only then the new code.
    // getFormattedCitation(2) of 3 asks, by zero-based index, for the new citation among the
    // three.
    EXPECT_EQ(t.fake.calls(),
              (QStringList{QStringLiteral("getFieldCodeFromCitationEditor()"), style, QStringLiteral("resetCitations"),
                           style, QStringLiteral("resetCitations"), QStringLiteral("addCitation(A \"1\")"),
                           QStringLiteral("addFormattedCitation(A \"1\")"),
                           QStringLiteral("formatCitationsAndBibliography"), QStringLiteral("addCitation(B)"),
                           QStringLiteral("addFormattedCitation(B)"), QStringLiteral("formatCitationsAndBibliography"),
                           QStringLiteral("addCitation(") + told + u')', QStringLiteral("addFormattedCitation(") + told + u')',
                           QStringLiteral("formatCitationsAndBibliography"),
                           QStringLiteral("getFormattedCitation(2) of 3")}));
    EXPECT_TRUE(t.said.contains(QStringLiteral("Searching for citations")));

    const QList<engine::Element *> cites = t.citations();
    ASSERT_EQ(cites.size(), 3);
    engine::Element *cite = cites.at(2);
    EXPECT_EQ(cite->id(), QStringLiteral("citation"));
    EXPECT_EQ(cite->getAttribute(u"dir"), QStringLiteral("ltr"));
    EXPECT_EQ(cite->getAttribute(u"fieldcode"),
              QString::fromUtf16(u"{\u2022citationID\u2022:\u2022c1\u2022,\u2022title\u2022:\u2022Sea & <sand>\u2022}"));
    // The library's formatted text contains an escape that is decoded to Letter0784. The & stays a
    // literal character.
    EXPECT_EQ(cite->innerText(), QStringLiteral("(Ali x") + Letter0784 + QStringLiteral("y & Co, 3)"));
    // A single child means the formatted text was inserted as one text node, not parsed as markup.
    EXPECT_EQ(cite->firstChild(), cite->lastChild()) << "the text is text";
    // Reading the field codes back undoes the bullet encoding and returns exactly the code the
    // editor gave.
    EXPECT_EQ(CitationFieldCodes(t.doc()).last(), told);
    // Either text is accepted, so where the new citation lands next to the (B) label is left open.
    EXPECT_TRUE(t.text().contains(QStringLiteral("(B) end.(Ali")) || t.text().contains(QStringLiteral(" end.(Ali")))
        << t.text().toStdString();
}

TEST(ReferenceLinkBar, ClosingTheCitationEditorWithoutAChoiceChangesNothing)
{
    BarFixture t;
    ASSERT_NO_FATAL_FAILURE(t.linked());
    const QString before = t.root()->innerHTML();
    t.bar.minscitbtn->click();
    // An empty editor answer stops the handler after its first call: no style is set and no
    // citation is added.
    EXPECT_EQ(t.fake.calls(), QStringList{QStringLiteral("getFieldCodeFromCitationEditor()")});
    EXPECT_EQ(t.root()->innerHTML(), before);
    // The frame is not marked modified, so cancelling does not make the document dirty.
    EXPECT_FALSE(t.f->Modified());
}

TEST(ReferenceLinkBar, BibliographyArrivesWithItsStylesAsClassRules)
{
    BarFixture t;
    ASSERT_NO_FATAL_FAILURE(t.linked());
    const QString file = t.dir.file(QStringLiteral("bibliography.htm"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Uppercase tags and an inline style attribute, with a byte that is not UTF-8, check how
        // the bibliography HTML is normalised and decoded.
        f.write("<html><body><P style=\"MARGIN-LEFT: 24pt; TEXT-INDENT: -24pt\">Ali, A. (2010). <I>The sea</I> and "
                "<B>the sand</B>. Mal\xe9.</P><P>Second entry</P></body></html>");
    }
    t.fake.setBibliography(file);
    // New class rules are added to the layout style sheet, so its rule count before insertion is
    // the baseline for the final check.
    engine::StyleSheet *sheet = t.bar.FetchLayoutStyleSheet();
    ASSERT_NE(sheet, nullptr);
    const int rulesBefore = sheet->ruleCount();
    t.caret(QStringLiteral("Last"));
    t.key(Qt::Key_Return);
    t.key(Qt::Key_Up);
    t.bar.minsbibbtn->click();
    // "of 2" is the number of citations the document held when the bibliography was asked for.
    EXPECT_TRUE(t.fake.calls().contains(QStringLiteral("getFormattedBibliography of 2"))) << t.fake.calls().join(u'\n').toStdString();

    auto ruleOf = [&](engine::Element *e) -> engine::StyleRule * {
        // Each inserted element's style is found as the last rule whose selector is its class.
        return sheet->lastRuleWithSelector(u'.' + e->className());
    };
    engine::Element *italic = nullptr, *bold = nullptr;
    for (engine::Element *span : t.doc()->getElementsByTagName(u"span")) {
        if (span->getAttribute(u"name") == QLatin1String("xilsoi"))
            italic = span;
        if (span->getAttribute(u"name") == QLatin1String("xilsob"))
            bold = span;
    }
    ASSERT_TRUE(italic && bold);
    EXPECT_EQ(italic->innerText(), QStringLiteral("The sea"));
    EXPECT_EQ(bold->innerText(), QStringLiteral("the sand"));
    for (engine::Element *span : {italic, bold}) {
        EXPECT_TRUE(span->className().startsWith(QLatin1String("QW_"))) << span->className().toStdString();
        EXPECT_FALSE(span->hasAttribute(u"style"));
    }
    ASSERT_TRUE(ruleOf(italic) && ruleOf(bold));
    EXPECT_EQ(ruleOf(italic)->style()->getPropertyValue(u"font-style"), QStringLiteral("italic"));
    EXPECT_EQ(ruleOf(bold)->style()->getPropertyValue(u"font-weight"), QStringLiteral("bold"));

    QList<engine::Element *> paragraphs;
    for (engine::Element *p : t.doc()->getElementsByTagName(u"p"))
        if (p->id() == QLatin1String("bibliograph"))
            paragraphs << p;
    ASSERT_EQ(paragraphs.size(), 2) << t.root()->innerHTML().toStdString();
    for (engine::Element *p : paragraphs) {
        EXPECT_EQ(p->getAttribute(u"name"), QStringLiteral("parablock"));
        EXPECT_EQ(p->getAttribute(u"dir"), QStringLiteral("ltr"));
    }
    EXPECT_TRUE(paragraphs.at(0)->innerText().contains(QString::fromUtf16(u"Mal\u00E9.")));
    engine::StyleRule *margin = ruleOf(paragraphs.at(0));
    ASSERT_NE(margin, nullptr);
    // The inline margin-left becomes an !important class rule, while text-indent is copied without
    // importance.
    EXPECT_TRUE(margin->style()->isImportant(u"margin-left")) << margin->cssText().toStdString();
    EXPECT_EQ(margin->style()->getPropertyValue(u"margin-left"), QStringLiteral("24pt"));
    EXPECT_FALSE(margin->style()->isImportant(u"text-indent"));
    EXPECT_FALSE(paragraphs.at(0)->hasAttribute(u"style"));
    // A paragraph with no inline style gets no class and no rule.
    EXPECT_EQ(paragraphs.at(1)->className(), QString());
    // Three new rules: the italic span, the bold span and the first paragraph.
    EXPECT_EQ(sheet->ruleCount(), rulesBefore + 3);
}

TEST(ReferenceLinkBar, ABibliographyPathWithNoFileInsertsNothing)
{
    BarFixture t;
    ASSERT_NO_FATAL_FAILURE(t.linked());
    const QString before = t.root()->innerHTML();
    // The library names a file that does not exist, so reading fails before anything is inserted.
    t.fake.setBibliography(t.dir.file(QStringLiteral("gone.htm")));
    t.bar.minsbibbtn->click();
    EXPECT_EQ(t.root()->innerHTML(), before);
    // The read fails without a message of its own, so only the search message is shown.
    EXPECT_EQ(t.said, QStringList{QStringLiteral("Searching for citations")});
}
