#pragma once
// A document frame as the program builds it, with the Plan view made in the
// test's own process (no module to load), a document of the test's own in
// it, and helpers to wait on the mind-map page.
#include "writing/ComposeObjectsFixture.h"

#include "research/messages/ViewMessageList.h"
#include "research/mindmap/MindMapText.h"
#include "research/mindmap/MindMapView.h"
#include "research/plan/Tqw_planfrm.h"

#include <QTest>
#include <QXmlStreamReader>

namespace mirevo::test {

// Qt WebEngine here: no sandbox (the tests run as root), no GPU.
inline bool webEngineForTests()
{
    static const bool set = [] {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-logging");
        return true;
    }();
    return set;
}

// The topics' texts of a map XML, in document order.
inline QStringList topicTexts(const QString &xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("topic"))
            out << r.attributes().value(QLatin1String("text")).toString();
    }
    return out;
}

// One attribute of the topic with that text ("" when absent).
inline QString topicAttribute(const QString &xml, const QString &text, const QString &name)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("topic")
            && r.attributes().value(QLatin1String("text")) == text)
            return r.attributes().value(name).toString();
    }
    return QString();
}

struct PlanFixture : ObjectsFixture {
    QString oldCommon = CommonDataFolder;
    Tqw_planfrm *plan = nullptr;

    PlanFixture(const QString &inner, const QString &planData = {}, const QString &title = {}, bool rtl = false)
        : ObjectsFixture(inner, rtl, true, [&](DocumentWriteData &d) {
              d.content.planData = planData;
              if (!title.isEmpty())
                  d.content.properties.docTitle = title;
          })
    {
        webEngineForTests();
        CommonDataFolder = shareDir();
        // The first-visit tip counts as seen.
        QFile marker(UserDataFolder + QStringLiteral("plan.mrk"));
        marker.open(QIODevice::WriteOnly);
    }
    ~PlanFixture() { CommonDataFolder = oldCommon; }

    // Shows the frame on the Plan page; true when the page drew its map.
    bool showPlan(bool waitForMap = true)
    {
        f->SetViewFactory(TQWDocFrm::PagePlan, MakePlanView);
        f->resize(1500, 900);
        f->show();
        if (!f->ShowPage(TQWDocFrm::PagePlan))
            return false;
        plan = static_cast<Tqw_planfrm *>(f->PlanView());
        if (!plan)
            return false;
        return !waitForMap || waitForMapShown();
    }
    bool waitForMapShown(int ms = 30000)
    {
        return QTest::qWaitFor([this] { return plan->Browser && plan->Browser->MapShown(); }, ms);
    }
    // Reopens the document and shows the Plan page again.
    bool reopen()
    {
        plan = nullptr;
        open();
        return showPlan();
    }
    // Runs script in the page and waits for its value.
    QVariant js(const QString &script, int ms = 10000)
    {
        QVariant out;
        bool done = false;
        plan->Browser->RunScript(script, [&](const QVariant &v) {
            out = v;
            done = true;
        });
        QTest::qWaitFor([&] { return done; }, ms);
        return out;
    }
    // Waits until the map the view holds passes the test.
    bool waitForMap(const std::function<bool(const QString &)> &test, int ms = 10000)
    {
        return QTest::qWaitFor([&] { return test(plan->ReadMindMapXml()); }, ms);
    }
    QString map() const { return plan->ReadMindMapXml(); }
    QStringList messages() const
    {
        QStringList out;
        for (int i = 0; i < plan->QWDocMsgs->count(); ++i)
            out << plan->QWDocMsgs->item(i)->text();
        return out;
    }
};

} // namespace mirevo::test
