// The mind map of the Plan view: the map XML going into the page as a
// string literal and coming back unchanged whatever the topics hold, the
// tool bar's edits, the first map of a document, a page that has not
// answered, the pickers opening under their buttons, and a page that loads
// nothing but itself.

#include "PlanFixture.h"

#include "shell/LocalHttpService.h"

#include "services/SqliteDb.h"

#include <QRegularExpression>
#include <QToolButton>
#include <QXmlStreamWriter>

using namespace mirevo;
using namespace mirevo::test;

namespace {

// A map of a central topic with the given children (ids c0, c1, ...).
QString mapOf(const QString &central, const QStringList &children)
{
    // QXmlStreamWriter escapes the attribute values, so each Tricky text goes in as well-formed
    // XML. For example, mapOf("Plan", {"Alpha", "Beta"}) gives a map with a central topic "Plan"
    // holding empty topics c0 "Alpha" and c1 "Beta".
    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement(QStringLiteral("map"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    w.writeStartElement(QStringLiteral("topic"));
    w.writeAttribute(QStringLiteral("id"), QStringLiteral("root"));
    w.writeAttribute(QStringLiteral("central"), QStringLiteral("true"));
    w.writeAttribute(QStringLiteral("text"), central);
    for (int i = 0; i < children.size(); ++i) {
        // writeAttribute after writeEmptyElement adds to that empty child, which closes itself
        // when the next element starts.
        w.writeEmptyElement(QStringLiteral("topic"));
        w.writeAttribute(QStringLiteral("id"), QStringLiteral("c%1").arg(i));
        w.writeAttribute(QStringLiteral("text"), children[i]);
    }
    // The first call closes the central topic and the second closes map, so the children stay
    // nested inside the central topic.
    w.writeEndElement();
    w.writeEndElement();
    return xml;
}

// Reads the saved file directly rather than through the frame. Only the first rectype 20 row of
// docstreams is read, and an empty string means no such row.
QString storedPlanData(const QString &path)
{
    SqliteDatabase db(path, SqliteDatabase::ReadOnly);
    SqliteStatement q(db, QStringLiteral("select content from docstreams where rectype=20;"));
    return q.step() ? q.text(0) : QString();
}

// Resizes the frame more than half a second after the last resize: the
// page is written and drawn again.
bool redrawByResize(PlanFixture &t)
{
    t.plan->LastResize = QDateTime::currentDateTime().addSecs(-2);
    // A 40-pixel narrowing is a real size change; processEvents delivers the resize before the
    // check.
    t.f->resize(t.f->width() - 40, t.f->height());
    QApplication::processEvents();
    // True only if the resize took the map down at once and the page then drew it again within
    // waitForMapShown's default 30 seconds.
    return !t.plan->Browser->MapShown() && t.waitForMapShown();
}

// Each text tests one way the literal or the XML could break: a single quote, double quotes, a
// backslash before n, LF and CR LF, a closing script tag, a comment with entity-like text, Thaana
// around a U+200F right-to-left mark, and a tab with a U+2028 line separator.
const QStringList Tricky = {
    QStringLiteral("it's"),
    QStringLiteral("say \"hi\""),
    QStringLiteral("back\\slash \\n"),
    QStringLiteral("two\nlines\r\nthree"),
    QStringLiteral("</script><script>document.title='x'</script>"),
    QStringLiteral("<!-- & &amp; &lt;b&gt; -->"),
    Thaana + QStringLiteral(" \u200F") + Thaana,
    QStringLiteral("tab\there \u2028 line sep"),
};

} // namespace

TEST(MindMapText, LiteralInjectionAndTheTextHandedBack)
{
    // The literal is ASCII and never closes the script or the string.
    const QString all = Tricky.join(u'|');
    const QString literal = JavaScriptStringLiteral(all);
    EXPECT_TRUE(literal.startsWith(u'\'') && literal.endsWith(u'\''));
    for (QChar c : literal)
        EXPECT_TRUE(c.unicode() >= 0x20 && c.unicode() < 0x7f) << int(c.unicode());
    EXPECT_FALSE(literal.contains(QStringLiteral("</")));
    // Looks inside the quotes for a single quote with no backslash before it, which would end the
    // string early.
    EXPECT_FALSE(literal.mid(1, literal.size() - 2).contains(QRegularExpression(QStringLiteral("(^|[^\\\\])'"))));
    EXPECT_EQ(JavaScriptStringLiteral(QStringLiteral("a'b\\c\nd")), QStringLiteral("'a\\'b\\\\c\\nd'"));

    // Only the first line that names mapXml is replaced; lines end in CR LF.
    const QString script = QStringLiteral("<script>\nvar mapXml = '';\r\nuse(mapXml);\n</script>");
    // The input mixes LF and CR LF, and every line comes out ending in CR LF. Only the "var
    // mapXml" line is replaced, so use(mapXml) is kept. In the literal, < and > become \x3C and
    // \x3E and the quotes are escaped.
    EXPECT_EQ(InjectMindMapXml(script, QStringLiteral("<map a='1'/>")),
              QStringLiteral("<script>\r\nvar mapXml = '\\x3Cmap a=\\'1\\'/\\x3E';\r\nuse(mapXml);\r\n</script>"));
    // With no line to replace, only the line endings change.
    EXPECT_EQ(InjectMindMapXml(QStringLiteral("no line\nfor it"), QStringLiteral("<map/>")),
              QStringLiteral("no line\r\nfor it"));

    // Entities are read once each, left to right.
    const struct {
        QString in, out;
    } texts[] = {
        {QStringLiteral("&lt;topic text=&quot;a&amp;lt;b&quot;/&gt;"), QStringLiteral("<topic text=\"a&lt;b\"/>")},
        {QStringLiteral("&amp;amp;"), QStringLiteral("&amp;")},
        {QStringLiteral("one<br />\r\ntwo"), QStringLiteral("one\r\ntwo")},
        {QStringLiteral("&unknown; & <br/>"), QStringLiteral("&unknown; & <br/>")},
    };
    for (const auto &t : texts)
        EXPECT_EQ(UnescapeMindMapText(t.in), t.out);
    // The text between MindMapTextHead and MindMapTextTail characters of padding is taken and
    // unescaped; with nothing between them the result is empty.
    const QString head(MindMapTextHead, u'h'), tail(MindMapTextTail, u't');
    EXPECT_EQ(MindMapXmlFromText(head + QStringLiteral("&lt;map/&gt;") + tail), QStringLiteral("<map/>"));
    EXPECT_EQ(MindMapXmlFromText(head + tail), QString());

    // An empty title gives one central topic, "Main Topic"; a title is trimmed but keeps its
    // quotes.
    EXPECT_EQ(topicTexts(DefaultMindMapXml(QString())), QStringList{QStringLiteral("Main Topic")});
    EXPECT_EQ(topicTexts(DefaultMindMapXml(QStringLiteral(" A \"quoted\" title "))),
              QStringList{QStringLiteral("A \"quoted\" title")});
}

TEST(MindMapPage, AnyTopicTextComesBackAfterSaveReopenAndResize)
{
    // The central topic's own text has an apostrophe and double quotes, on top of the Tricky
    // children.
    PlanFixture t(QStringLiteral("<P>Body</P>"), mapOf(QStringLiteral("Plan's \"centre\""), Tricky));
    ASSERT_TRUE(t.showPlan());
    const QStringList expected = QStringList{QStringLiteral("Plan's \"centre\"")} + Tricky;
    EXPECT_EQ(topicTexts(t.map()), expected);
    // The title stays "Mind map", so the "</script><script>document.title='x'" topic did not run
    // as script.
    EXPECT_EQ(t.js(QStringLiteral("document.title")).toString(), QStringLiteral("Mind map"));
    // Drawing the map alone leaves the document unmodified.
    EXPECT_FALSE(t.f->Modified());

    // An edit makes the page's map the plan data.
    ASSERT_TRUE(t.js(QStringLiteral("mirevoMap.select('c3')")).toBool());
    t.plan->ctbold->click();
    // The wait accepts the bold topic's text with either its CR LF kept or turned into LF.
    ASSERT_TRUE(t.waitForMap([](const QString &m) {
        return topicAttribute(m, QStringLiteral("two\nlines\nthree"), QStringLiteral("bold")) == QLatin1String("true")
            || topicAttribute(m, QStringLiteral("two\nlines\r\nthree"), QStringLiteral("bold"))
            == QLatin1String("true");
    })) << t.map().toStdString();
    const QString edited = t.map();
    EXPECT_EQ(topicTexts(edited), expected);
    // After the edit the file's plan data is the page's map, and Save writes that same text to the
    // rectype 20 row.
    EXPECT_EQ(t.f->File().PlanData(), edited);
    ASSERT_EQ(t.life->Save(), SaveOutcome::Saved);
    EXPECT_EQ(storedPlanData(t.path), edited);

    // Reopening and then a redraw forced by a resize both give back the saved map unchanged and
    // unmodified.
    ASSERT_TRUE(t.reopen());
    EXPECT_EQ(t.map(), edited);
    EXPECT_FALSE(t.f->Modified());
    ASSERT_TRUE(redrawByResize(t));
    EXPECT_EQ(t.map(), edited);
    EXPECT_EQ(topicTexts(t.map()), expected);
    EXPECT_FALSE(t.f->Modified());
}

TEST(MindMapPage, ToolbarClicksEditTheMap)
{
    PlanFixture t(QStringLiteral("<P>Body</P>"), mapOf(QStringLiteral("Plan"), {QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    ASSERT_TRUE(t.showPlan());
    // attr reads the view's map afresh on each call, so it sees the latest edit.
    auto attr = [&](const QString &topic, const QString &name) { return topicAttribute(t.map(), topic, name); };
    auto select = [&](const QString &id) { ASSERT_TRUE(t.js(QStringLiteral("mirevoMap.select('%1')").arg(id)).toBool()); };

    // Bold, a note and a link on Alpha.
    select(QStringLiteral("c0"));
    t.plan->ctbold->click();
    ASSERT_TRUE(t.waitForMap([&](const QString &) { return attr(QStringLiteral("Alpha"), QStringLiteral("bold")) == "true"; }));
    t.plan->ctnote->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.js(QStringLiteral("!!document.querySelector('#picker textarea')")).toBool(); }, 10000));
    // The C++ text holds \\n, so the script sets a real newline in the textarea; the expected note
    // has that newline and the double quotes.
    t.js(QStringLiteral("document.querySelector('#picker textarea').value = 'Ask \"Ali\"\\nat noon';"
                        "document.getElementById('popupOk').click();"));
    ASSERT_TRUE(t.waitForMap([&](const QString &) { return attr(QStringLiteral("Alpha"), QStringLiteral("note")) == QStringLiteral("Ask \"Ali\"\nat noon"); }))
        << t.map().toStdString();
    t.plan->ctlink->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.js(QStringLiteral("!!document.querySelector('#picker input')")).toBool(); }, 10000));
    // A javascript: address entered first; the wait below needs a non-empty link, which can only
    // come from the second entry if this one is refused.
    t.js(QStringLiteral("document.querySelector('#picker input').value = 'javascript:alert(1)';"
                        "document.getElementById('popupOk').click();"));
    t.plan->ctlink->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.js(QStringLiteral("!!document.querySelector('#picker input')")).toBool(); }, 10000));
    t.js(QStringLiteral("document.querySelector('#picker input').value = 'example.org/trip';"
                        "document.getElementById('popupOk').click();"));
    ASSERT_TRUE(t.waitForMap([&](const QString &) { return !attr(QStringLiteral("Alpha"), QStringLiteral("link")).isEmpty(); }));
    EXPECT_EQ(attr(QStringLiteral("Alpha"), QStringLiteral("link")), QStringLiteral("http://example.org/trip"))
        << "a script address is refused, a bare one made a web address";

    // A relation from Alpha to Beta.
    t.plan->ctrelate->click();
    select(QStringLiteral("c1"));
    ASSERT_TRUE(t.waitForMap([](const QString &m) {
        return m.contains(QStringLiteral("<relation")) && m.contains(QStringLiteral("from=\"c0\""))
            && m.contains(QStringLiteral("to=\"c1\""));
    })) << t.map().toStdString();

    // Add under Beta, delete it, undo, redo.
    select(QStringLiteral("c1"));
    t.plan->ctadd->click();
    ASSERT_TRUE(t.waitForMap([](const QString &m) { return topicTexts(m).size() == 4; }));
    // The new topic's text box, if one is open, loses focus before Delete is clicked.
    t.js(QStringLiteral("var b = document.getElementById('input-box'); if (b) b.blur();"));
    t.plan->ctdelete->click();
    ASSERT_TRUE(t.waitForMap([](const QString &m) { return topicTexts(m).size() == 3; })) << t.map().toStdString();
    // Undo brings the deleted topic back (four topics) and Redo takes it out again (three).
    t.plan->ctundo->click();
    ASSERT_TRUE(t.waitForMap([](const QString &m) { return topicTexts(m).size() == 4; }));
    t.plan->ctredo->click();
    ASSERT_TRUE(t.waitForMap([](const QString &m) { return topicTexts(m).size() == 3; }));
    EXPECT_EQ(topicTexts(t.map()), (QStringList{QStringLiteral("Plan"), QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    // The tool bar's edits mark the document modified, unlike merely showing the map.
    EXPECT_TRUE(t.f->Modified());

    // Saved and opened again: the same map.
    const QString edited = t.map();
    ASSERT_EQ(t.life->Save(), SaveOutcome::Saved);
    ASSERT_TRUE(t.reopen());
    EXPECT_EQ(t.map(), edited);
}

TEST(MindMapPage, FirstMapIsNamedAfterTheTitleAndAnUnansweredPageKeepsThePlanData)
{
    {
        // No plan data is given, so the first map comes from the title "Trip to " plus the Thaana
        // text.
        PlanFixture t(QStringLiteral("<P>Body</P>"), {}, QString::fromUtf16(u"Trip to ") + Thaana);
        ASSERT_TRUE(t.showPlan());
        EXPECT_EQ(topicTexts(t.map()), QStringList{QString::fromUtf16(u"Trip to ") + Thaana});
        EXPECT_FALSE(t.f->Modified());
        // The default map is shown but not stored: the file's plan data stays empty and nothing is
        // marked modified.
        EXPECT_EQ(t.f->File().PlanData(), QString());
    }
    {
        const QString kept = mapOf(QStringLiteral("Kept"), {QStringLiteral("As it was")});
        PlanFixture t(QStringLiteral("<P>Body</P>"), kept);
        // showPlan(false) returns without waiting, so the page has not drawn its map yet.
        ASSERT_TRUE(t.showPlan(false));
        EXPECT_FALSE(t.plan->Browser->MapShown());
        // While the page has not answered, ReadMindMapXml gives back the stored plan data.
        EXPECT_EQ(t.plan->ReadMindMapXml(), kept);
        t.caret(QStringLiteral("Body"));
        t.type(QStringLiteral("x"));
        // A save caused by editing the text writes the kept map unchanged rather than an empty or
        // default one.
        ASSERT_EQ(t.life->Save(), SaveOutcome::Saved);
        EXPECT_EQ(storedPlanData(t.path), kept);
    }
}

TEST(MindMapPage, PickersOpenUnderTheirButtons)
{
    PlanFixture t(QStringLiteral("<P>Body</P>"), mapOf(QStringLiteral("Plan"), {QStringLiteral("Alpha")}));
    ASSERT_TRUE(t.showPlan());
    ASSERT_TRUE(t.js(QStringLiteral("mirevoMap.select('c0')")).toBool());
    const struct {
        QToolButton *button;
        // offset is added to the button's left edge when working out where the picker should open:
        // 0 for the color picker and 10 for the font and shape pickers.
        int offset;
    } pickers[] = {{t.plan->ctcolor, 0}, {t.plan->ctfont, 10}, {t.plan->ctshape, 10}};
    for (const auto &p : pickers) {
        SCOPED_TRACE(p.button->objectName().toStdString());
        // The button's left edge is taken into the browser's coordinates before the offset is
        // added.
        const int x = t.plan->Browser->mapFromGlobal(p.button->mapToGlobal(QPoint(0, 0))).x() + p.offset;
        p.button->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return t.js(QStringLiteral("document.getElementById('picker').className")).toString() == "picker open"; },
            10000));
        const int left = t.js(QStringLiteral("parseInt(document.getElementById('picker').style.left)")).toInt();
        const int width = t.js(QStringLiteral("document.getElementById('picker').offsetWidth")).toInt();
        // The picker's left edge is kept 4 pixels inside the browser's right edge. For example,
        // with a 1200-pixel browser, a 300-pixel picker and x = 1000, left = min(1000, 896) = 896.
        EXPECT_EQ(left, qMin(x, t.plan->Browser->width() - width - 4));
        EXPECT_GT(x, 0);
        // A click on the map closes the open picker before the next button is tried.
        t.js(QStringLiteral("document.getElementById('mindplot').click()"));
    }
    // A shape from its picker.
    t.plan->ctshape->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return t.js(QStringLiteral("document.getElementById('picker').className")).toString() == "picker open"; },
        10000));
    // Picks the shape item by its visible text; the map stores the shape in lowercase.
    t.js(QStringLiteral("Array.from(document.querySelectorAll('#picker .item')).find(e => e.textContent == 'Ellipse').click()"));
    ASSERT_TRUE(t.waitForMap([](const QString &m) {
        return topicAttribute(m, QStringLiteral("Alpha"), QStringLiteral("shape")) == QLatin1String("ellipse");
    }));
}

TEST(MindMapPage, ThePageLoadsNothingButItself)
{
    // The service answers any request with "reached" and records its target, so any request that
    // gets out shows up in targets().
    LocalHttpService service([](const HttpRequest &) { return HttpReply{"text/plain", "reached"}; });
    ASSERT_TRUE(service.listen());
    PlanFixture t(QStringLiteral("<P>Body</P>"));
    ASSERT_TRUE(t.showPlan());
    const QUrl page = t.plan->Browser->url();
    EXPECT_TRUE(page.isLocalFile());

    // Four loads each call done whether they succeed or fail: an image, a fetch to the service, a
    // fetch of a local file and a script. window.open is tried as well.
    t.js(QStringLiteral("window.tries = 0;"
                        "var done = function () { window.tries++; };"
                        "var img = new Image(); img.onerror = done; img.onload = done; img.src = '%1/picture.png';"
                        "fetch('%1/fetch').then(done, done);"
                        "fetch('file:///etc/hostname').then(done, done);"
                        "var s = document.createElement('script'); s.onerror = done; s.onload = done;"
                        "s.src = '%1/script.js'; document.head.appendChild(s);"
                        "window.opened = window.open('%1/window');")
             .arg(service.base()));
    // Waits up to 20 seconds for all four loads to settle, so the final check sees every attempt.
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.js(QStringLiteral("window.tries")).toInt() == 4; }, 20000));
    // window.open gave back no window.
    EXPECT_FALSE(t.js(QStringLiteral("!!window.opened")).toBool());
    // After the navigation attempt the map script is still present and the URL has not changed, so
    // the page did not leave.
    t.js(QStringLiteral("location.href = '%1/away';").arg(service.base()));
    EXPECT_EQ(t.js(QStringLiteral("typeof mirevoMap")).toString(), QStringLiteral("object"));
    EXPECT_EQ(t.plan->Browser->url(), page);
    // The failure message lists every target that reached the service.
    EXPECT_TRUE(service.targets().isEmpty()) << service.targets().join(' ').toStdString();
}
