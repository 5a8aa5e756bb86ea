// Style sheets: the files (listing two folders, what counts as a sheet,
// how one is written), the default style page, the Style Page button, and
// the Styles palette's loads, Save As and Delete in a whole frame.
#include "layoutpage/LayoutFrameFixture.h"

#include "docframe/docdb/BlankTemplates.h"
#include "engine/css/CssStyleDeclaration.h"
#include "engine/css/StyleRule.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Element.h"
#include "format/FormatCommands.h"
#include "format/palettes/FormatPaletteBar.h"
#include "format/palettes/FormatPalettes.h"
#include "format/palettes/Tqwformat_style.h"
#include "format/stylesheets/StylePageResources.h"
#include "format/stylesheets/StylePageSwitch.h"
#include "format/stylesheets/StyleSheetFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// Content every frame here opens with; its H1 with dir=ltr is what the H1[dir=ltr] rules edited
// and looked up below apply to.
const QString kContent = QStringLiteral("<P dir=ltr>One two three</P><H1 dir=ltr>A heading</H1>");

// Builds the smallest page these tests treat as a sheet: a STYLE with id templatesheet holding the
// rules, the three header DIVs (name, author, comments) that the palette reads and writes, and one
// sample H1 whose class is its own selector. The default rules set an H1 colour and a 16pt H2
// size.
QString sheetPage(const QString &name,
                  const QString &rules = QStringLiteral("H1[dir=ltr] {color: #000000}\nH2[dir=ltr] {font-size: 16pt}"))
{
    return QStringLiteral("<HEAD><STYLE id=templatesheet>%1</STYLE></HEAD><BODY>"
                          "<DIV id=styletmpltname>%2</DIV><DIV id=styletmpltauthor>Someone</DIV>"
                          "<DIV id=styletmpltcomments>Notes</DIV>"
                          "<H1 dir=ltr class=\"H1[dir=ltr]\">Heading 1</H1></BODY>")
        .arg(rules, name);
}

// Creates any missing parent folders first, so a sheet can be written into a user folder that does
// not exist yet. A failed open fails the test, but the ASSERT returns only from this helper, not
// from its caller.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// Gives an empty array for a file that cannot be opened, so a missing file never equals bytes that
// were expected to be written.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Drops the first two bytes, the byte-order mark, and decodes the rest as UTF-16 LE. Callers check
// that the bytes start with FF FE before relying on this.
QString fromUtf16(const QByteArray &bytes)
{
    QStringDecoder d(QStringConverter::Utf16LE);
    return d.decode(bytes.mid(2));
}

// Returns the trimmed text of the element with that id, or "<missing>" when there is no document
// or no such element, so a comparison fails with a readable value instead of crashing.
QString textOf(engine::HtmlView *view, const char16_t *id)
{
    engine::Element *e = view->document() ? view->document()->getElementById(id) : nullptr;
    return e ? e->innerText().trimmed() : QStringLiteral("<missing>");
}

// Lists the combo's item texts in order. The tests expect the three fixed entries "", "Existing"
// and "Default" first, then the sheet names.
QStringList entries(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// A frame on the Layout page with the style page shown, the Styles palette
// reading a shipped and a user folder of the test's own.
struct StyleFrame : LayoutFrame {
    // Scratch folder handed to the library as its shipped folder; tests write sheets here to make
    // them appear beside the user's.
    ScratchDir shipped;
    // Ends in a slash, so file names are appended directly.
    QString userFolder;
    FormatCommands *fc = nullptr;
    FormatPalettes *palettes = nullptr;
    // Stays null if the Styles item is not a Tqwformat_style; every test asserts it is non-null
    // before going on.
    Tqwformat_style *styles = nullptr;
    // Collects each DocMessageShown line in order; tests clear it before an action and then check
    // its count and text.
    QStringList shownMessages;
    // The start folder that the save dialog hook was given.
    QString askedFolder;
    // Counts AskDetails calls; only the hooks set by tests increment it.
    int detailsAsked = 0;
    // Names passed to ConfirmDelete, in order.
    QStringList deleteAsked;

    // The order matters. The message spy is connected before any click, the Style Page button must
    // be clicked and the event loop settled before the Styles frame is looked up, and the hooks
    // are replaced before anything could open a dialog.
    StyleFrame() : LayoutFrame(kContent)
    {
        showLayout();
        fc = frame->Part<FormatCommands>();
        palettes = frame->Part<FormatPalettes>();
        QObject::connect(frame.get(), &TQWDocFrm::DocMessageShown, [this](const QString &l) { shownMessages << l; });
        userFolder = UserDataFolder + QStringLiteral("StyleSheets/");
        frame->ltstylepage->click();
        settle();
        styles = qobject_cast<Tqwformat_style *>(palettes->forpal()->ItemFrame(FormatPaletteBar::Styles));
        if (!styles)
            return;
        // Points the palette at the scratch shipped folder and the user folder.
        styles->Library = StyleSheetLibrary(shipped.path(), userFolder);
        // Default hooks refuse everything: the save dialog returns an empty path, details are
        // declined and deletes are not confirmed. Tests override only the hooks they need.
        styles->ChooseSaveFile = [](const QString &) { return QString(); };
        styles->AskDetails = [](QString &, QString &, QString &) { return false; };
        styles->ConfirmDelete = [](const QString &) { return false; };
        // Needed because the Library was replaced after the palette filled its list.
        styles->ReloadStyleSheetList();
    }

    // The style page view; a load that replaces the page swaps its document object.
    engine::HtmlView *page() const { return frame->style_le; }
    // setCurrentIndex alone does not emit activated, which QComboBox sends only for user choices,
    // so the helper emits it itself and then lets the load settle. An unknown entry fails the
    // test, but the ASSERT returns only from this helper.
    void choose(const QString &entry)
    {
        const int i = styles->fmtstylestylenames->findText(entry);
        ASSERT_GE(i, 0) << entry.toStdString();
        styles->fmtstylestylenames->setCurrentIndex(i);
        emit styles->fmtstylestylenames->activated(i);
        settle();
    }
    // May return null; callers here dereference it directly.
    engine::StyleRule *pageRule(const QString &selector) const
    {
        return fc->FindStylePageRule(selector);
    }
};

} // namespace

TEST(StyleSheetFile, ListsShippedAndUserSheetsEachOnceTheUsersFirst)
{
    ScratchDir shipped, user;
    // Only the two .qwss names and the upper-case .QWSS are sheets; readme.txt is not listed.
    for (const char *name : {"Alpha.qwss", "Shared.qwss", "readme.txt", "Upper.QWSS"})
        writeBytes(shipped.file(QString::fromLatin1(name)), "x");
    // The user's Shared.qwss overrides the shipped one; ".qwss" has an empty base name and is not
    // listed.
    for (const char *name : {"Shared.qwss", "beta.qwss", ".qwss"})
        writeBytes(user.file(QString::fromLatin1(name)), "x");
    // A folder whose name ends in .qwss is not a sheet.
    QDir(user.path()).mkdir(QStringLiteral("Folder.qwss"));

    const StyleSheetLibrary lib(shipped.path(), user.path());
    // The names are sorted without regard to case, so "beta" falls between "Alpha" and "Shared",
    // and Shared appears once although it is in both folders.
    EXPECT_EQ(lib.Names(), (QStringList{"Alpha", "beta", "Shared", "Upper"}));
    // When a name is in both folders, the user's copy wins.
    EXPECT_EQ(lib.PathOf(QStringLiteral("Shared")), user.file(QStringLiteral("Shared.qwss")));
    EXPECT_EQ(lib.PathOf(QStringLiteral("Alpha")), shipped.file(QStringLiteral("Alpha.qwss")));
    EXPECT_EQ(lib.PathOf(QStringLiteral("Upper")), shipped.file(QStringLiteral("Upper.QWSS")));
    // UserPathOf is empty for a name found only in the shipped folder.
    EXPECT_TRUE(lib.UserPathOf(QStringLiteral("Alpha")).isEmpty());
    EXPECT_TRUE(lib.PathOf(QStringLiteral("Folder")).isEmpty());
    // A name with path parts does not resolve to a file in either folder.
    EXPECT_TRUE(lib.PathOf(QStringLiteral("../Alpha")).isEmpty());

    // A missing shipped folder and an empty user path give an empty list rather than an error.
    const StyleSheetLibrary none(shipped.file(QStringLiteral("no such")), QString());
    EXPECT_TRUE(none.Names().isEmpty());
}

TEST(StyleSheetFile, OnlyTextWithATemplateSheetIsAStyleSheet)
{
    // A page with a name in escaped Unicode, so each accepted encoding must decode that name
    // intact.
    const QString good = sheetPage(QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8"));
    // WriteBom makes this encoder emit UTF-16 BE with its mark.
    QStringEncoder be(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    // Dropping the last byte leaves an odd byte count, half a UTF-16 character.
    QByteArray oddUtf16 = StyleSheetBytes(good);
    oddUtf16.chop(1);
    // MaxStyleSheetBytes spaces are appended to the whole page, so the result exceeds the limit by
    // the page's own length.
    QByteArray tooLarge = good.toUtf8();
    tooLarge.append(QByteArray(MaxStyleSheetBytes, ' '));
    // The cases that hold a NUL pass an explicit length, so the bytes after the NUL are kept. The
    // 8-bit case holds a byte that is not valid UTF-8 and has no mark, and it is refused rather
    // than guessed.
    struct Case {
        const char *what;
        QByteArray bytes;
        bool sheet;
    } cases[] = {
        {"as written: UTF-16 LE with its mark", StyleSheetBytes(good), true},
        {"UTF-16 BE with its mark", QByteArray(be.encode(good)), true},
        {"UTF-8 without a mark", good.toUtf8(), true},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + good.toUtf8(), true},
        {"no templatesheet", QByteArray("<BODY><P>Just a page</P></BODY>"), false},
        {"templatesheet that is no STYLE", QByteArray("<BODY><DIV id=templatesheet>H1 {}</DIV></BODY>"), false},
        {"a picture", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false},
        {"text with a NUL", QByteArray("<STYLE id=templatesheet>\0</STYLE>", 33), false},
        {"8-bit text", QByteArray("<STYLE id=templatesheet></STYLE><P>caf\xE9</P>"), false},
        {"half a UTF-16 character", oddUtf16, false},
        {"too large", tooLarge, false},
    };
    ScratchDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reuses one path; writeBytes truncates, so a longer earlier case leaves
        // nothing behind.
        const QString path = dir.file(QStringLiteral("Sheet.qwss"));
        writeBytes(path, c.bytes);
        QString why;
        // Yields the page text, or nullopt with the reason in why.
        const std::optional<QString> page = ReadStyleSheet(path, QStringLiteral("Sheet"), &why);
        EXPECT_EQ(page.has_value(), c.sheet);
        if (c.sheet)
            EXPECT_TRUE(page->contains(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8"));
        else
            EXPECT_EQ(why, u"Not a style sheet: Sheet");
    }
    QString why;
    // A missing file and a path that is a folder are refused as well; their reason is not checked.
    EXPECT_FALSE(ReadStyleSheet(dir.file(QStringLiteral("missing.qwss")), QStringLiteral("missing"), &why));
    EXPECT_FALSE(ReadStyleSheet(dir.path(), QStringLiteral("folder"), &why));
}

TEST(StyleSheetFile, WrittenAsUtf16WithCrLfLinesAndReadBack)
{
    // The page mixes a bare LF, a CR LF pair and a bare CR, and has no final line break.
    const QString page = QStringLiteral(u"<HEAD><STYLE id=templatesheet>p {}\n</STYLE></HEAD>\r\n<BODY>\u078B\ry\n</BODY>");
    const QByteArray bytes = StyleSheetBytes(page);
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString text = fromUtf16(bytes);
    // Every line break comes out as CR LF: LF becomes CR LF, a bare CR becomes CR LF, an existing
    // CR LF stays a single pair, and one CR LF is added at the end.
    EXPECT_EQ(text, QStringLiteral(u"<HEAD><STYLE id=templatesheet>p {}\r\n</STYLE></HEAD>\r\n<BODY>\u078B\r\ny\r\n</BODY>\r\n"));
    // A META naming a character set would misname the UTF-16 file: it goes,
    // whatever its form; other METAs stay.
    for (const char *meta : {"<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n",
                             "<meta charset=windows-1252>", "<Meta Content='text/html;charset=UTF-8' http-equiv=Content-Type>\r\n"}) {
        SCOPED_TRACE(meta);
        // Each charset META goes before a META that must survive.
        const QString withMeta = QStringLiteral("<HEAD>%1<META name=author content=x><STYLE id=templatesheet></STYLE></HEAD>")
                                     .arg(QString::fromLatin1(meta));
        // The charset META is gone along with its own line break; the author META stays, and the
        // text still gains its final CR LF.
        EXPECT_EQ(fromUtf16(StyleSheetBytes(withMeta)),
                  u"<HEAD><META name=author content=x><STYLE id=templatesheet></STYLE></HEAD>\r\n");
    }

    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("Mine.qwss"));
    // Old contents are there beforehand, so the check below shows the write replaced them
    // entirely.
    writeBytes(path, "old");
    QString why;
    ASSERT_TRUE(WriteStyleSheet(path, page, &why)) << why.toStdString();
    // The file holds exactly the bytes StyleSheetBytes gives.
    EXPECT_EQ(readBytes(path), bytes);
    // Reading back gives the normalised text with CR LF, not the page as it was passed in.
    EXPECT_EQ(ReadStyleSheet(path, QStringLiteral("Mine")), text);
    // Nothing but the sheet is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Mine.qwss"});

    // "plain" is a file, so no folder can be made under it; the write fails and gives a reason.
    writeBytes(dir.file(QStringLiteral("plain")), "a file");
    EXPECT_FALSE(WriteStyleSheet(dir.file(QStringLiteral("plain/Other.qwss")), page, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(StyleSheetFile, DefaultStylePageIsOurOwnUtf8PageWithTheBlankDocumentsRules)
{
    // The default page is first checked as text for markers it must not carry.
    const QString html = DefaultStylePageHtml();
    for (const char *foreign : {"windows-1252", "IE=8", "X-UA-Compatible", "/*templatesheet*/"})
        EXPECT_FALSE(html.contains(QLatin1String(foreign), Qt::CaseInsensitive)) << foreign;
    EXPECT_TRUE(html.contains(u"charset=utf-8", Qt::CaseInsensitive));

    auto page = engine::Document::fromHtml(html, DefaultStylePageUrl());
    EXPECT_EQ(page->getElementsByTagName(u"title").value(0)->innerText(), u"Style Sheet Name");
    EXPECT_EQ(page->getElementById(u"styletmpltname")->innerText(), u"Default");
    ASSERT_NE(page->getElementById(u"styletmpltauthor"), nullptr);
    ASSERT_NE(page->getElementById(u"styletmpltcomments"), nullptr);

    // Its rules are the ones a blank document writes into its defaults.
    auto blank = engine::Document::fromHtml(BlankDocumentContent(false).editorHtml[1]);
    // The rules a blank document writes into its qwdefaults STYLE.
    engine::StyleSheet *defaults = blank->getElementById(u"qwdefaults")->sheet();
    engine::StyleSheet *sheet = page->getElementById(u"templatesheet")->sheet();
    ASSERT_NE(sheet, nullptr);
    // The template sheet holds exactly one extra rule, "#styles td", at the front, followed by the
    // defaults in the same order and with the same text.
    ASSERT_EQ(sheet->ruleCount(), defaults->ruleCount() + 1);
    EXPECT_EQ(sheet->rule(0)->selectorText(), u"#styles td");
    for (int i = 0; i < defaults->ruleCount(); ++i) {
        EXPECT_EQ(sheet->rule(i + 1)->selectorText(), defaults->rule(i)->selectorText()) << i;
        EXPECT_EQ(sheet->rule(i + 1)->cssText(), defaults->rule(i)->cssText()) << i;
    }

    // Every sample finds its rule by its class, list items their marker's too.
    auto hasRule = [&](const QString &selector) {
        for (engine::StyleRule *r : sheet->rules())
            if (r->selectorText().compare(selector, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Each element that has a class is a sample, and its class must match a rule's selector,
    // compared without regard to case; samples with a bval attribute must also have the class's
    // :before rule.
    int samples = 0;
    for (engine::Element *e : page->documentElement()->all()) {
        const QString cls = e->className();
        if (cls.isEmpty())
            continue;
        ++samples;
        EXPECT_TRUE(hasRule(cls)) << cls.toStdString();
        if (e->hasAttribute(u"bval")) {
            EXPECT_TRUE(hasRule(cls + QStringLiteral(":before"))) << cls.toStdString();
        }
    }
    // At least 40 samples, so a page with few or no samples cannot pass the loop above.
    EXPECT_GE(samples, 40);
    // Each of these selectors must be the exact class of at least one sample; found stays true
    // once any element matches.
    for (const char *cls : {"H1[dir=ltr]", "H4[dir=rtl]", "p[dir=rtl]", "DIV[dir=rtl][olist]>P", "cite[dir=ltr]",
                            "P[dir=rtl][id=bibliograph]", "table[dir=rtl]>tbody>tr>td", "img", "*[dir=rtl]"}) {
        bool found = false;
        for (engine::Element *e : page->documentElement()->all())
            found = found || e->className() == QLatin1String(cls);
        EXPECT_TRUE(found) << cls;
    }
}

TEST(StyleSheetFile, TheStylePageReadsOnlyItsOwnResources)
{
    StylePageResources res;
    // A picture under the style page's own prefix is found and decodes as an image.
    const auto picture = res.fetch(QUrl(QStringLiteral("qrc:/stylepage/sample.png")));
    ASSERT_TRUE(picture.found);
    EXPECT_FALSE(QImage::fromData(picture.data).isNull());
    // The default page itself is one of the resources.
    EXPECT_TRUE(res.fetch(DefaultStylePageUrl()).found);
    // Refused: a parent-folder step out of the prefix, an unknown file, another qrc prefix, and
    // the file, http and qwdoc schemes.
    for (const char *address : {"qrc:/stylepage/../printing/page.htm", "qrc:/stylepage/none.png", "qrc:/other/x.png",
                                "file:///etc/hostname", "http://127.0.0.1/x.png", "qwdoc:/pictures/1.png"})
        EXPECT_FALSE(res.fetch(QUrl(QString::fromLatin1(address))).found) << address;
}

TEST(StyleSheetFile, StylePageButtonShowsTheStylesPaletteAndCopiesTheRulesBack)
{
    LayoutFrame lf(kContent);
    lf.showLayout();
    auto *palettes = lf.frame->Part<FormatPalettes>();
    auto *fc = lf.frame->Part<FormatCommands>();
    FormatPaletteBar *bar = palettes->forpal();
    // The default style page is there from the start.
    EXPECT_EQ(textOf(lf.frame->style_le, u"styletmpltname"), u"Default");
    EXPECT_FALSE(bar->IsItemVisible(FormatPaletteBar::Styles));
    ASSERT_TRUE(lf.frame->ltstylepage->isVisibleTo(lf.frame.get()));
    ASSERT_TRUE(lf.frame->ltstylepage->isEnabled());

    // The first click turns style page mode on: the Styles palette is shown and open, and the
    // style view takes exactly the layout view's geometry.
    lf.frame->ltstylepage->click();
    settle();
    EXPECT_TRUE(fc->CurrentFormat().StylePageMode);
    EXPECT_TRUE(bar->IsItemVisible(FormatPaletteBar::Styles));
    EXPECT_TRUE(bar->IsOpen(FormatPaletteBar::Styles));
    auto *styles = qobject_cast<Tqwformat_style *>(bar->ItemFrame(FormatPaletteBar::Styles));
    ASSERT_NE(styles, nullptr);
    EXPECT_EQ(entries(styles->fmtstylestylenames).mid(0, 3), (QStringList{"", "Existing", "Default"}));
    EXPECT_TRUE(lf.frame->style_le->isVisible());
    EXPECT_EQ(lf.frame->style_le->geometry(), lf.frame->lay_le->geometry());

    // A rule changed on the style page must reach the document when the mode ends.
    engine::StyleRule *h1 = fc->FindStylePageRule(QStringLiteral("H1[dir=ltr]"));
    ASSERT_NE(h1, nullptr);
    h1->style()->setProperty(u"font-size", QStringLiteral("30pt"));
    // The spy is created before the second click, so it catches the pagination that follows
    // copying the rules back.
    QSignalSpy paginated(lf.view, &LayoutView::paginated);
    // The second click leaves the mode: the palette and view are hidden, the edited rule is copied
    // into the document's qwdefaults sheet, the document is marked modified, and it is paginated
    // at least once.
    lf.frame->ltstylepage->click();
    settle();
    EXPECT_FALSE(fc->CurrentFormat().StylePageMode);
    EXPECT_FALSE(bar->IsItemVisible(FormatPaletteBar::Styles));
    EXPECT_FALSE(lf.frame->style_le->isVisible());
    engine::StyleSheet *defaults = lf.layoutDoc()->getElementById(u"qwdefaults")->sheet();
    // The last rule with this selector is the one that wins in the cascade, and it carries the new
    // size.
    EXPECT_EQ(defaults->lastRuleWithSelector(u"H1[dir=ltr]")->style()->getPropertyValue(u"font-size"), u"30pt");
    EXPECT_TRUE(lf.frame->Modified());
    EXPECT_GE(paginated.size(), 1);
}

TEST(StyleSheetFile, TheThreeLoadsAndFilesThatAreNoSheets)
{
    StyleFrame sf;
    ASSERT_NE(sf.styles, nullptr);
    // A UTF-16 user sheet whose H1 is green.
    writeBytes(sf.userFolder + QStringLiteral("Mine.qwss"),
               StyleSheetBytes(sheetPage(QStringLiteral("Mine sheet"), QStringLiteral("H1[dir=ltr] {color: #00ff00}"))));
    // Listed because of its extension, although it is not a sheet; the failure shows only when it
    // is loaded.
    writeBytes(sf.userFolder + QStringLiteral("Broken.qwss"), "<BODY><P>no rules here</P></BODY>");
    // Written as UTF-8 without a mark, which reading accepts.
    writeBytes(sf.shipped.file(QStringLiteral("Shipped.qwss")), sheetPage(QStringLiteral("Shipped sheet")).toUtf8());
    // Reloaded so the new files are listed.
    sf.styles->ReloadStyleSheetList();
    EXPECT_EQ(entries(sf.styles->fmtstylestylenames),
              (QStringList{"", "Existing", "Default", "Broken", "Mine", "Shipped"}));
    // Reloading leaves the empty entry selected, so no sheet is loaded by it.
    EXPECT_EQ(sf.styles->fmtstylestylenames->currentIndex(), 0);

    // The document's own H2 size is changed before the loads, so the last check can tell the
    // document's rules from a sheet's.
    engine::StyleSheet *defaults = sf.layoutDoc()->getElementById(u"qwdefaults")->sheet();
    defaults->lastRuleWithSelector(u"H2[dir=ltr]")->style()->setProperty(u"font-size", QStringLiteral("21pt"));

    struct Case {
        const char *entry;
        const char *name;     // the style page's name field after
        bool samePage;        // the style page's document stays
        const char *message;  // shown, or null
    } cases[] = {
        {"Mine", "Mine sheet", false, nullptr},
        {"Default", "Default", false, nullptr},
        {"Shipped", "Shipped sheet", false, nullptr},
        {"Broken", "Shipped sheet", true, "Not a style sheet: Broken"},
        {"", "Shipped sheet", true, nullptr},
        {"Existing", "Shipped sheet", true, nullptr},
    };
    // The cases depend on their order. Broken, the empty entry and Existing follow Shipped, so a
    // name still reading "Shipped sheet" shows they did not replace the page. Existing keeps the
    // same document and header, yet brings in the document's rules.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        sf.shownMessages.clear();
        // A load that replaces the page gives the view a new document, so comparing pointers tells
        // a replacement from an in-place change.
        engine::Document *before = sf.page()->document();
        sf.choose(QString::fromLatin1(c.entry));
        EXPECT_EQ(textOf(sf.page(), u"styletmpltname"), QString::fromLatin1(c.name));
        EXPECT_EQ(sf.page()->document() == before, c.samePage);
        ASSERT_EQ(sf.shownMessages.size(), c.message ? 1 : 0);
        if (c.message) {
            // The message may carry text before the reason, so only its end is compared.
            EXPECT_TRUE(sf.shownMessages[0].endsWith(QLatin1String(c.message))) << sf.shownMessages[0].toStdString();
        }
    }
    // "Existing" brought the document's own rules.
    EXPECT_EQ(sf.pageRule(QStringLiteral("H2[dir=ltr]"))->style()->getPropertyValue(u"font-size"), u"21pt");
}

TEST(StyleSheetFile, SaveAsWritesTheDetailsWithoutTheOutlineAndLoadsBack)
{
    StyleFrame sf;
    ASSERT_NE(sf.styles, nullptr);
    // The hook records its start folder and returns a path without an extension; the file is then
    // expected at that path with .qwss added.
    sf.styles->ChooseSaveFile = [&](const QString &start) {
        sf.askedFolder = start;
        return sf.userFolder + QStringLiteral("Fresh");
    };
    QString author = QStringLiteral("An Author");
    // author is captured by reference, so the second save writes the changed author.
    sf.styles->AskDetails = [&](QString &name, QString &a, QString &comments) {
        ++sf.detailsAsked;
        name = QStringLiteral(u"Fresh \u078B\u07A8\u0788\u07AC\u0780\u07A8");
        a = author;
        comments = QStringLiteral("Some comments");
        return true;
    };
    // A clicked sample with its outline, and a changed rule.
    engine::Element *h1 = nullptr;
    // Takes the first sample whose class is the H1 selector.
    for (engine::Element *e : sf.page()->document()->documentElement()->all())
        if (!h1 && e->className() == u"H1[dir=ltr]")
            h1 = e;
    ASSERT_NE(h1, nullptr);
    // These steps mimic a clicked sample: an outline style and an FP attribute, with the element
    // set as the current StylePageElement. The file must be written without them, while the screen
    // keeps them.
    h1->setAttribute(QStringLiteral("style"), QStringLiteral("outline:3px solid #D0DAFD"));
    h1->setAttribute(QStringLiteral("FP"), QStringLiteral("yes"));
    sf.fc->CurrentFormat().StylePageElement = h1;
    // This red colour must reach the file; the check after reloading below proves it.
    sf.pageRule(QStringLiteral("H1[dir=ltr]"))->style()->setProperty(u"color", QStringLiteral("#ff0000"));

    sf.styles->fmtstylesavestyle->click();
    settle();
    // The save dialog opens in the user's sheet folder.
    EXPECT_EQ(sf.askedFolder, sf.userFolder);
    const QString path = sf.userFolder + QStringLiteral("Fresh.qwss");
    const QByteArray bytes = readBytes(path);
    // On failure, the messages shown are printed to explain why nothing was written.
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE")) << sf.shownMessages.join(u'\n').toStdString();
    const QString text = fromUtf16(bytes);
    // The file has no outline, no FP attribute, no html element and no charset declaration.
    EXPECT_FALSE(text.contains(u"outline", Qt::CaseInsensitive));
    EXPECT_FALSE(text.contains(u"fp=", Qt::CaseInsensitive));
    EXPECT_FALSE(text.contains(u"<html", Qt::CaseInsensitive));
    EXPECT_FALSE(text.contains(u"charset", Qt::CaseInsensitive));
    EXPECT_TRUE(text.contains(u"An Author"));
    // The page on screen keeps its own header and the sample its outline.
    EXPECT_EQ(textOf(sf.page(), u"styletmpltname"), u"Default");
    EXPECT_EQ(textOf(sf.page(), u"styletmpltauthor"), u"Mirevo");
    EXPECT_TRUE(h1->getAttribute(u"style").contains(u"outline"));
    EXPECT_EQ(h1->getAttribute(u"FP"), u"yes");
    // The saved sheet is listed once, under its file name.
    EXPECT_EQ(entries(sf.styles->fmtstylestylenames).count(u"Fresh"), 1);

    // Saved again over itself: still listed once.
    author = QStringLiteral("Second Author");
    // Saving over the same file does not add a second entry.
    sf.styles->fmtstylesavestyle->click();
    EXPECT_EQ(entries(sf.styles->fmtstylestylenames).count(u"Fresh"), 1);

    // Loading Default first restores the black H1, so the red colour read after loading Fresh must
    // come from the file.
    sf.choose(QStringLiteral("Default"));
    EXPECT_EQ(sf.pageRule(QStringLiteral("H1[dir=ltr]"))->style()->getPropertyValue(u"color"), u"#000000");
    sf.choose(QStringLiteral("Fresh"));
    EXPECT_EQ(textOf(sf.page(), u"styletmpltname"), QStringLiteral(u"Fresh \u078B\u07A8\u0788\u07AC\u0780\u07A8"));
    EXPECT_EQ(textOf(sf.page(), u"styletmpltauthor"), u"Second Author");
    EXPECT_EQ(textOf(sf.page(), u"styletmpltcomments"), u"Some comments");
    EXPECT_EQ(sf.pageRule(QStringLiteral("H1[dir=ltr]"))->style()->getPropertyValue(u"color"), u"#ff0000");
    EXPECT_TRUE(sf.shownMessages.isEmpty()) << sf.shownMessages.join(u'\n').toStdString();
}

TEST(StyleSheetFile, CancelWritesNothingAndAFailedSaveSaysSo)
{
    StyleFrame sf;
    ASSERT_NE(sf.styles, nullptr);
    // The hooks read target and save when they are called, so each case sets them before its
    // click.
    QString target;
    sf.styles->ChooseSaveFile = [&](const QString &) { return target; };
    bool save = false;
    sf.styles->AskDetails = [&](QString &name, QString &author, QString &comments) {
        ++sf.detailsAsked;
        name = QStringLiteral("New name");
        author = QStringLiteral("New author");
        comments = QStringLiteral("New comments");
        return save;
    };
    // A file named afile makes the path afile/Inside.qwss impossible to create.
    writeBytes(sf.userFolder + QStringLiteral("afile"), "not a folder");
    // Has the template sheet and a name DIV but no author or comments DIVs; saving it fails with
    // "was not saved".
    writeBytes(sf.userFolder + QStringLiteral("Partial.qwss"),
               StyleSheetBytes(QStringLiteral("<HEAD><STYLE id=templatesheet></STYLE></HEAD><BODY>"
                                              "<DIV id=styletmpltname>Partial</DIV></BODY>")));
    sf.styles->ReloadStyleSheetList();

    struct Case {
        const char *what;
        QString target;
        bool save;
        const char *load; // loaded first, or null
        int detailsAsked;
        const char *message; // part of the message, or null
    } cases[] = {
        {"the save dialog cancelled", QString(), true, nullptr, 0, nullptr},
        {"the details cancelled", sf.userFolder + QStringLiteral("Cancelled.qwss"), false, nullptr, 1, nullptr},
        {"a folder that is a file", sf.userFolder + QStringLiteral("afile/Inside.qwss"), true, nullptr, 1,
         "could not be saved"},
        {"a page without its header fields", sf.userFolder + QStringLiteral("Headless.qwss"), true, "Partial", 1,
         "was not saved"},
    };
    // In each case, details are asked zero times when the save dialog is cancelled, since that
    // dialog comes first, and once otherwise. No file appears at the target, and neither the page
    // name nor the list changes.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Only the last case loads Partial, and it stays loaded.
        if (c.load)
            sf.choose(QString::fromLatin1(c.load));
        const QString nameBefore = textOf(sf.page(), u"styletmpltname");
        const QStringList listBefore = entries(sf.styles->fmtstylestylenames);
        target = c.target;
        save = c.save;
        sf.detailsAsked = 0;
        sf.shownMessages.clear();
        sf.styles->fmtstylesavestyle->click();
        EXPECT_EQ(sf.detailsAsked, c.detailsAsked);
        // An empty target names no file to check.
        if (!c.target.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.target));
        }
        EXPECT_EQ(textOf(sf.page(), u"styletmpltname"), nameBefore);
        EXPECT_EQ(entries(sf.styles->fmtstylestylenames), listBefore);
        if (c.message) {
            ASSERT_EQ(sf.shownMessages.size(), 1);
            EXPECT_TRUE(sf.shownMessages[0].contains(QLatin1String(c.message))) << sf.shownMessages[0].toStdString();
        } else {
            EXPECT_TRUE(sf.shownMessages.isEmpty());
        }
    }
    // Only the two files written beforehand remain, with no hidden leftovers from the failed or
    // cancelled saves.
    EXPECT_EQ(QDir(sf.userFolder).entryList(QDir::Files | QDir::Hidden), (QStringList{"afile", "Partial.qwss"}));
}

TEST(StyleSheetFile, DeleteAsksFirstAndActsOnlyOnTheUsersSheets)
{
    StyleFrame sf;
    ASSERT_NE(sf.styles, nullptr);
    // The same sheet bytes go into every file.
    const QByteArray sheet = StyleSheetBytes(sheetPage(QStringLiteral("x")));
    // Mine is only in the user folder, Shipped only in the shipped folder, and Shared in both.
    for (const char *name : {"Mine.qwss", "Shared.qwss"})
        writeBytes(sf.userFolder + QString::fromLatin1(name), sheet);
    for (const char *name : {"Shipped.qwss", "Shared.qwss"})
        writeBytes(sf.shipped.file(QString::fromLatin1(name)), sheet);
    bool confirm = false;
    // Records each name asked about; confirm is read at the moment the hook is called.
    sf.styles->ConfirmDelete = [&](const QString &name) {
        sf.deleteAsked << name;
        return confirm;
    };
    sf.styles->ReloadStyleSheetList();

    struct Case {
        const char *entry;
        bool confirm;
        bool asked;
        const char *message; // part of the message, or null
        QStringList listAfter; // after the fixed entries
    } cases[] = {
        {"Mine", false, true, nullptr, {"Mine", "Shared", "Shipped"}},
        {"Mine", true, true, nullptr, {"Shared", "Shipped"}},
        {"Default", true, false, "file not found", {"Shared", "Shipped"}},
        {"Existing", true, false, "file not found", {"Shared", "Shipped"}},
        {"Shipped", true, false, "can't be deleted", {"Shared", "Shipped"}},
        // The user's copy goes; the shipped one shows again.
        {"Shared", true, true, nullptr, {"Shared", "Shipped"}},
        {"Shared", true, false, "can't be deleted", {"Shared", "Shipped"}},
        {"", true, false, nullptr, {"Shared", "Shipped"}},
    };
    // The cases depend on their order. Mine, declined, stays and is then deleted once confirmed.
    // Default and Existing are not files and are refused without asking. Shipped cannot be
    // deleted. The first Shared delete removes the user's copy, so the shipped Shared is listed
    // again, and the second is refused. The empty entry does nothing.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.confirm ? " confirmed" : " declined"));
        sf.choose(QString::fromLatin1(c.entry));
        confirm = c.confirm;
        sf.deleteAsked.clear();
        sf.shownMessages.clear();
        sf.styles->fmtstyledelete->click();
        EXPECT_EQ(sf.deleteAsked, c.asked ? QStringList{QString::fromLatin1(c.entry)} : QStringList{});
        if (c.message) {
            ASSERT_EQ(sf.shownMessages.size(), 1);
            EXPECT_TRUE(sf.shownMessages[0].contains(QLatin1String(c.message))) << sf.shownMessages[0].toStdString();
        } else {
            EXPECT_TRUE(sf.shownMessages.isEmpty());
        }
        // mid(3) skips the three fixed entries.
        EXPECT_EQ(entries(sf.styles->fmtstylestylenames).mid(3), c.listAfter);
    }
    // Neither a refused delete nor the Shared delete touched the shipped folder.
    EXPECT_TRUE(QFileInfo::exists(sf.shipped.file(QStringLiteral("Shared.qwss"))));
    EXPECT_TRUE(QFileInfo::exists(sf.shipped.file(QStringLiteral("Shipped.qwss"))));
}
