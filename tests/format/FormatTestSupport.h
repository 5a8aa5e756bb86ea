#pragma once
// A layout document made by the test, its formatter and readable results:
// class names "QW_" + 11 characters are numbered in order of appearance
// (QW_1, QW_2, ...) the same way in the body and in the rules.

#include "engine/css/StyleRule.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "engine/editing/ChangeLog.h"
#include "engine/editing/MarkupServices.h"
#include "format/LayoutFormatter.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace mirevo::test {

// The layout document of a stored file, without content of its own.
inline QString LayoutHtml(const QString &body, const QString &rules = {}, const QString &defaults = {})
{
    return QStringLiteral("<HTML><HEAD><STYLE id=qwdefaults>") + defaults
           + QStringLiteral("</STYLE><STYLE id=masterlayoutsheet>") + rules
           + QStringLiteral("</STYLE></HEAD><BODY>") + body + QStringLiteral("</BODY></HTML>");
}

struct LayoutFixture {
    std::unique_ptr<engine::Document> doc;
    LayoutFormatter f{20240613};
    QHash<QString, QString> names;

    // `body` may hold '|' markers: two give the selection (start, end),
    // one a caret. They are taken out of the text.
    explicit LayoutFixture(const QString &body, const QString &rules = {}, const QString &defaults = {})
    {
        doc = engine::Document::fromHtml(LayoutHtml(body, rules, defaults));
        std::vector<std::pair<engine::Node *, int>> marks;
        for (;;) {
            engine::Text *found = nullptr;
            int offset = -1;
            for (engine::Node *n = doc->body(); n; n = n->nextInPreOrder(doc->body()))
                if (n->isText() && (offset = int(n->asText()->data().indexOf(u'|'))) >= 0) {
                    found = n->asText();
                    break;
                }
            if (!found)
                break;
            QString d = found->data();
            d.remove(offset, 1);
            found->setData(d);
            marks.emplace_back(found, offset);
        }
        engine::MarkupServices &ms = doc->markupServices();
        if (!marks.empty()) {
            ms.selectionAnchor().moveTo(marks.front().first, marks.front().second);
            ms.caret().moveTo(marks.back().first, marks.back().second);
        }
        FormatDocuments d;
        d.layout = doc.get();
        d.layoutSheet = sheet();
        f.SetDocuments(d);
    }

    engine::StyleSheet *sheet() const { return doc->getElementById(u"masterlayoutsheet")->sheet(); }
    engine::Element *byId(const char *id) const { return doc->getElementById(QString::fromLatin1(id)); }

    QString normalise(const QString &text)
    {
        static const QRegularExpression name(QStringLiteral("QW_[A-Z0-9]{11}"));
        QString out = text;
        auto it = name.globalMatch(text);
        while (it.hasNext()) {
            const QString n = it.next().captured();
            if (!names.contains(n))
                names.insert(n, QStringLiteral("QW_%1").arg(names.size() + 1));
        }
        for (auto i = names.cbegin(); i != names.cend(); ++i)
            out.replace(i.key(), i.value());
        return out;
    }
    QString body() { return normalise(doc->body()->innerHTML()); }
    // The rules as "selector {declarations}" lines.
    QString rules() { return normalise(sheet()->cssText()).trimmed(); }
    QString rule(const QString &selector)
    {
        // Selectors are given with numbered names: map them back.
        static const QRegularExpression numbered(QStringLiteral("QW_[0-9]+(?![0-9A-Z])"));
        QString real = selector;
        const auto m = numbered.match(selector);
        if (m.hasMatch())
            real.replace(m.capturedStart(), m.capturedLength(), names.key(m.captured()));
        engine::StyleRule *r = sheet()->lastRuleWithSelector(real);
        return r ? r->cssText() : QStringLiteral("<no rule>");
    }
    // The text of the selection, as the document holds it now.
    QString selectedText() const
    {
        engine::MarkupServices &ms = doc->markupServices();
        engine::MarkupPointer p(ms.selectionAnchor());
        QString text;
        while (p.isLeftOf(ms.caret())) {
            QString t;
            if (p.right(true, nullptr, &t) == engine::MarkupContext::None)
                break;
            text += t;
        }
        return text;
    }
    QString apply(const QString &code, bool flag = true)
    {
        f.CurrentFormat.CommandKind = KindText;
        f.CurrentFormat.CommandCode = code;
        f.CurrentFormat.ApplyFlag = flag;
        return f.ApplyFormatCommand();
    }
};

// Collects the change records of a document, one batch per notification.
struct RecordingSink : engine::ChangeSink {
    std::vector<std::vector<QByteArray>> batches;
    void changesRecorded(engine::ChangeLog *log) override
    {
        std::vector<QByteArray> batch;
        for (QByteArray r = log->takeNextChange(); !r.isEmpty(); r = log->takeNextChange())
            batch.push_back(r);
        batches.push_back(std::move(batch));
    }
    // Plays the newest batch backwards; false when a record was refused.
    bool undoLast(engine::MarkupServices &ms)
    {
        if (batches.empty())
            return false;
        auto batch = batches.back();
        batches.pop_back();
        bool ok = true;
        ms.beginUndoUnit(engine::ChangeOrigin::Replay);
        for (size_t k = batch.size(); k-- > 0;)
            ok &= ms.execChange(batch[k], false) == engine::MarkupServices::ExecResult::Applied;
        ms.endUndoUnit();
        batches.pop_back(); // the replay's own batch
        return ok;
    }
};

} // namespace mirevo::test
