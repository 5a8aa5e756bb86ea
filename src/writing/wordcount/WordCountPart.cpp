/*
 * Counts the words of the compose body, either on a worker thread started from the editor's idle
 * ticks or at once from the message list's menu. StartCount copies the body text and summary words
 * into the thread, which queues finished() back to this object. finished() stores the result,
 * updates the footer and emits WordCountReady. A shared stop flag lets stopWorker end a running
 * count before the part goes.
 */
#include "writing/wordcount/WordCountPart.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "engine/dom/Element.h"
#include "writing/wordcount/WordCount.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTimer>

namespace mirevo {

namespace {

// The writer's text of the compose body. While the margin notes are shown
// at its start, their labels (and the shadow block behind them) are the
// program's words: only the notes themselves count.
QString bodyText(TQWDocFrm &frame)
{
    engine::Element *body = frame.ComposeBody();
    if (!body)
        return {};
    QString notes, rest;
    bool margins = false;
    // Only the body's direct children are walked: a shadow block, a cover holding edit boxes "a"
    // and "b", then a paragraph "x" give "a\nb\nx\n".
    for (engine::Node *n = body->firstChild(); n; n = n->nextSibling()) {
        engine::Element *e = n->isElement() ? n->asElement() : nullptr;
        if (e && e->id() == QLatin1String("xmbcshadow")) {
            margins = true;
        } else if (e && e->id() == QLatin1String("qwdmarginblockcover")) {
            margins = true;
            for (engine::Element *box : e->all())
                if (box->hasClass(u"qwdmargineditbox"))
                    notes += box->innerText() + u'\n';
        } else {
            rest += (e ? e->innerText() : n->textContent()) + u'\n';
        }
    }
    // The collected notes and rest are used only when one of the two marker elements was met;
    // otherwise the body's own innerText is used.
    return margins ? notes + rest : body->innerText();
}

} // namespace

WordCountPart::WordCountPart(TQWDocFrm &frame) : FramePart(frame)
{
    if (auto *editor = frame.Part<ComposeEditor>())
        connect(editor, &ComposeEditor::undoTrackTicked, this, &WordCountPart::trackerTicked);

    // The footer and the menu action exist only when the frame has these widgets; both are held by
    // QPointer, which turns null if they are deleted, so later checks cover that too.
    if (frame.Panel1 && frame.Panel1->layout()) {
        m_footer = new QLabel(frame.Panel1);
        m_footer->setObjectName(QStringLiteral("wccountlbl"));
        m_footer->setContentsMargins(6, 1, 6, 1);
        m_footer->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_footer->setText(tr("Word Count:") + QStringLiteral(" 0") + tr(" words"));
        frame.Panel1->layout()->addWidget(m_footer);
    }
    if (frame.QWDocMsgs) {
        m_action = new QAction(tr("Word Count"), frame.QWDocMsgs);
        m_action->setObjectName(QStringLiteral("WordCount1"));
        frame.QWDocMsgs->setContextMenuPolicy(Qt::ActionsContextMenu);
        frame.QWDocMsgs->addAction(m_action);
        connect(m_action, &QAction::triggered, this, &WordCountPart::WordCount1Click);
    }
}

WordCountPart::~WordCountPart()
{
    stopWorker();
}

void WordCountPart::BeforeDestruction()
{
    stopWorker();
}

void WordCountPart::stopWorker()
{
    // With the flag set, the worker posts no result, and the join waits for it to return so no
    // thread outlives the part.
    if (m_stop)
        m_stop->store(true);
    if (m_worker.joinable())
        m_worker.join();
    m_running = false;
}

quint64 WordCountPart::changeCount() const
{
    auto *editor = Frame().Part<ComposeEditor>();
    // The editor's history sequence is the change stamp; with no editor it is 0.
    return editor ? editor->history().sequence() : 0;
}

void WordCountPart::trackerTicked(int idleTenths)
{
    if (idleTenths >= 4 && Frame().PageOnView() == TQWDocFrm::PageCompose)
        StartCount();
}

bool WordCountPart::StartCount()
{
    TQWDocFrm &f = Frame();
    if (m_running || f.File().Closing() || !f.ComposeBody())
        return false;
    const quint64 at = changeCount();
    // m_countedAt is recorded when a count starts, so idle ticks at an unchanged history sequence
    // start nothing.
    if (m_countedAt && *m_countedAt == at)
        return false;
    // Assigning to a joinable std::thread calls std::terminate, so any earlier thread is joined
    // first.
    if (m_worker.joinable())
        m_worker.join();
    m_countedAt = at;
    m_running = true;
    m_stop = std::make_shared<std::atomic_bool>(false);
    // Each run gets a new number so finished() can tell its own answer from a late one.
    const quint64 run = ++m_run;
    // The worker gets copies only and answers through the event queue of
    // this part, which joins it before it goes.
    m_worker = std::thread([this, run, text = bodyText(f), summary = f.File().SummaryData(), stop = m_stop] {
        const int n = CountWords(text);
        const QString frequent = WordFrequencyList(text, n, summary, stop.get());
        if (stop->load())
            return;
        QMetaObject::invokeMethod(
            this, [this, run, n, frequent] { finished(run, n, frequent); }, Qt::QueuedConnection);
    });
    return true;
}

void WordCountPart::finished(quint64 run, int count, const QString &frequent)
{
    // An answer from an earlier run is dropped.
    if (run != m_run)
        return;
    if (m_worker.joinable())
        m_worker.join();
    m_running = false;
    if (Frame().File().Closing())
        return;
    m_count = count;
    m_frequent = frequent; // empty for two words or fewer
    if (m_footer) {
        QString line = tr("Word Count:") + u' ' + QString::number(count) + tr(" words");
        if (!m_frequent.isEmpty()) {
            QString shown = m_frequent;
            // "the,cat," loses its trailing comma and becomes "the, cat" in the footer.
            shown.chop(1);
            line += QStringLiteral("    ") + tr("Frequent words:") + u' ' + shown.replace(u',', QStringLiteral(", "));
        }
        m_footer->setText(line);
    }
    emit Frame().WordCountReady(count, m_frequent);
}

void WordCountPart::WordCount1Click()
{
    TQWDocFrm &f = Frame();
    // The loader decides when the document is complete; a count now would
    // count half a document.
    if (f.docldr && f.docldr->isActive()) {
        f.ShowDocMessage(tr("Loading…"));
        return;
    }
    // Counts on the GUI thread and leaves the stored results and footer untouched.
    f.ShowDocMessage(QString::number(CountWords(bodyText(f))) + tr(" words"));
}

} // namespace mirevo
