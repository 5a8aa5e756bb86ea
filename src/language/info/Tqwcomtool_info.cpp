/*
 * Runs the Information pane. Its first part is a word count and a clickable word-frequency list,
 * both fed by the document frame. Its second part is two toggle buttons that take turns filling
 * the frame's top panel. Analyze moves through stages: Probing; TranslatingInput for text not in
 * English; Analyzing through the PHP bridge; then TranslatingCells. Each run ends in showReport or
 * stopAnalysis. The values in m_run, m_stage, m_serviceRequest and m_phpRequest decide which
 * answer still counts, so late answers from a dropped run are ignored. Lookup shows a view made by
 * the hooks. PaneClosing tears both down.
 */
#include "language/info/Tqwcomtool_info.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextRange.h"
#include "engine/view/HtmlView.h"
#include "services/ConnectivityProbe.h"
#include "services/LanguageService.h"
#include "services/PhpBridge.h"
#include "services/Tqwresoshare.h"
#include "services/Vocabulary.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QShortcut>
#include <QTableWidget>
#include <QToolButton>

#include <cmath>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this file-level helper.
static void initInformationResources()
{
    Q_INIT_RESOURCE(information);
}

namespace mirevo {

namespace {
// The cap on characters sent for analysis, counted in UTF-16 units.
constexpr int MaxAnalysisChars = 1000;
constexpr int ProbeTimeoutMs = 5000;
} // namespace

// Reads the analysis script from the resource on every call; an unreadable resource gives an empty
// script.
QString Tqwcomtool_info::ampcode()
{
    initInformationResources();
    QFile f(QStringLiteral(":/information/ampcode.php"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Only "dv" and the codes in TranslateLanguages are accepted.
bool Tqwcomtool_info::AnalysisLanguage(const QString &code)
{
    if (code == QLatin1String("dv"))
        return true;
    for (const LanguageCode &l : TranslateLanguages)
        if (l.code == code)
            return true;
    return false;
}

Tqwcomtool_info::Tqwcomtool_info(TQWDocFrm *docFrame, QWidget *parent, InformationHooks hooks)
    : ComposePane(docFrame, parent), m_hooks(std::move(hooks)), m_bridge(new PhpBridge(this)),
      m_service(new LanguageService(this))
{
    setObjectName(QStringLiteral("Tqwcomtool_info"));
    m_service->setReferer(InformationServiceSettings().referer.toUtf8());
    // Each answer carries its request id, and only the id in m_serviceRequest is current. Clearing
    // the id before acting lets the handler start the next request.
    connect(m_service, &LanguageService::answered, this, [this](quint64 request, const QString &text) {
        if (request != m_serviceRequest)
            return;
        m_serviceRequest = 0;
        // The stage tells what the answer is. It is either the English input for the script, or
        // the translation of the first queued cell, which is written to both the report and the
        // grid item.
        if (m_stage == Stage::TranslatingInput) {
            runScript(text);
        } else if (m_stage == Stage::TranslatingCells && !m_pendingCells.isEmpty()) {
            const auto [row, column] = m_pendingCells.takeFirst();
            m_report.rows[row][column] = text;
            if (m_grid)
                if (QTableWidgetItem *item = m_grid->item(row, column))
                    item->setText(text);
            translateNextCell();
        }
    });
    // A failure during input translation ends the run. A failed cell keeps its English text, and
    // the queue moves on.
    connect(m_service, &LanguageService::failed, this, [this](quint64 request, const QString &) {
        if (request != m_serviceRequest)
            return;
        m_serviceRequest = 0;
        if (m_stage == Stage::TranslatingInput) {
            stopAnalysis(tr("Translation Server Error."));
        } else if (m_stage == Stage::TranslatingCells && !m_pendingCells.isEmpty()) {
            say(tr("Translation Server Error."));
            m_pendingCells.removeFirst();
            translateNextCell();
        }
    });
    // Only the Finished status counts as success; any other status reaches scriptFinished as a
    // failure with the bridge's error text.
    connect(m_bridge, &PhpBridge::requestFinished, this,
            [this](int request, PhpBridge::Status status, const QString &error) {
                scriptFinished(request, error, status == PhpBridge::Status::Finished);
            });
    build();
    if (docFrame)
        connect(docFrame, &TQWDocFrm::WordCountReady, this, &Tqwcomtool_info::WordListReady);
    // A count made before the pane existed is shown at once; a negative count means there is none
    // yet. The frequent-words hook is optional.
    if (m_hooks.lastCount && m_hooks.lastCount() >= 0)
        WordListReady(m_hooks.lastCount(), m_hooks.lastFrequentWords ? m_hooks.lastFrequentWords() : QString());
    ResetHighlightedWord();
}

Tqwcomtool_info::~Tqwcomtool_info()
{
    // The destructor runs the same teardown as closing, so the highlight is removed and any
    // outstanding requests are dropped.
    PaneClosing();
}

void Tqwcomtool_info::build()
{
    auto *column = new QVBoxLayout(this);
    wccountlbl = new QLabel(tr("Word Count:"), this);
    wccountlbl->setObjectName(QStringLiteral("wccountlbl"));
    column->addWidget(wccountlbl);

    auto *buttons = new QHBoxLayout;
    // Analyze and Lookup are checkable; the click handlers read their checked state to decide
    // whether to start or release.
    auto makeButton = [this, buttons](const char *name, const QString &text, bool toggle) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setCheckable(toggle);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        buttons->addWidget(b);
        return b;
    };
    analyzebtn = makeButton("analyzebtn", tr("Analyze"), true);
    clearhibtn = makeButton("clearhibtn", tr("Clear"), false);
    clearhibtn->setToolTip(tr("Removes the highlight from the words"));
    lookupbtn = makeButton("lookupbtn", tr("Lookup"), true);
    // Lookup is shown only when the hooks can make its view.
    lookupbtn->setVisible(bool(m_hooks.makeLookupView));
    buttons->addStretch();
    column->addLayout(buttons);
    connect(analyzebtn, &QToolButton::clicked, this, &Tqwcomtool_info::analyzebtnClick);
    connect(clearhibtn, &QToolButton::clicked, this, &Tqwcomtool_info::clearhibtnClick);
    connect(lookupbtn, &QToolButton::clicked, this, &Tqwcomtool_info::lookupbtnClick);

    column->addWidget(new QLabel(tr("Word Frequency:"), this));
    wordlist = new QListWidget(this);
    wordlist->setObjectName(QStringLiteral("wordlist"));
    wordlist->setToolTip(tr("Click a word to highlight them"));
    column->addWidget(wordlist, 1);
    connect(wordlist, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { wordlistClick(item->text()); });
}

// Messages go to the frame's message area; with no frame they are dropped.
void Tqwcomtool_info::say(const QString &text)
{
    if (DocFrame)
        DocFrame->ShowDocMessage(text);
}

// ---- word list ----

void Tqwcomtool_info::WordListReady(int count, const QString &frequentWords)
{
    // For example, a count of 250 reads "Word Count: 250 words".
    wccountlbl->setText(tr("Word Count:") + u' ' + QString::number(count) + tr(" words"));
    // The selected row is kept by index across the rebuild if the new list is long enough. Updates
    // are paused so the list repaints only once.
    const int selected = wordlist->currentRow();
    wordlist->setUpdatesEnabled(false);
    wordlist->clear();
    // The word list is comma-separated, and empty pieces are skipped. Right-to-left words are
    // right-aligned.
    for (const QString &word : frequentWords.split(u',', Qt::SkipEmptyParts)) {
        auto *item = new QListWidgetItem(word, wordlist);
        if (word.isRightToLeft())
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (selected != -1 && selected < wordlist->count())
        wordlist->setCurrentRow(selected);
    wordlist->setUpdatesEnabled(true);
}

void Tqwcomtool_info::wordlistClick(const QString &word)
{
    // Without a highlight hook, clicks do nothing. The previous word goes back to the hook with
    // its last flag false before the new word goes with true, so at most one word stays
    // highlighted.
    if (!m_hooks.highlight)
        return;
    if (!m_highlightedWord.isEmpty())
        m_hooks.highlight(m_highlightedWord, true, false);
    m_highlightedWord = word;
    if (!word.isEmpty())
        m_hooks.highlight(word, true, true);
}

void Tqwcomtool_info::clearhibtnClick()
{
    // The highlight is removed, but the word is kept.
    if (!m_highlightedWord.isEmpty() && m_hooks.highlight)
        m_hooks.highlight(m_highlightedWord, true, false);
}

void Tqwcomtool_info::ResetHighlightedWord()
{
    // Forgets the word without calling the hook.
    m_highlightedWord.clear();
}

void Tqwcomtool_info::PaneClosing()
{
    if (!m_highlightedWord.isEmpty() && m_hooks.highlight)
        m_hooks.highlight(m_highlightedWord, true, false);
    m_highlightedWord.clear();
    // Bumping m_run and zeroing both request ids makes any answer still in flight fail its run or
    // id check.
    ++m_run;
    m_stage = Stage::Idle;
    m_serviceRequest = 0;
    if (m_service)
        m_service->cancel();
    // Deleting through the QPointer is harmless when it is null. Once the probe is deleted, its
    // finished connection is gone.
    delete m_probe.data();
    if (m_phpRequest && m_bridge)
        m_bridge->DoneRequest(m_phpRequest);
    m_phpRequest = 0;
    // The grid and the browser are deleted here, before hideTopPanel resets the panel.
    delete m_grid.data();
    delete m_browser.data();
    hideTopPanel();
}

// ---- top panel ----

void Tqwcomtool_info::showTopPanel(QWidget *content)
{
    // Needs the frame's top panel; without it nothing is shown and m_topShown stays false.
    TQWDocFrm *f = DocFrame;
    if (!f || !f->comletop)
        return;
    // The layout is created only once. Content is added beside anything already in it, so callers
    // remove the other view first.
    if (!f->comletop->layout())
        new QVBoxLayout(f->comletop);
    f->comletop->layout()->setContentsMargins(0, 0, 0, 0);
    f->comletop->layout()->addWidget(content);
    const int editorHeight = f->com_le ? f->com_le->height() : 0;
    // The panel height is the editor height divided by 2.5, rounded: a 500-pixel editor gives 200.
    f->comletop->setFixedHeight(int(std::lround(editorHeight / 2.5)));
    f->comletop->show();
    if (f->comletopsplit)
        f->comletopsplit->show();
    m_topShown = true;
}

void Tqwcomtool_info::hideTopPanel()
{
    TQWDocFrm *f = DocFrame;
    // Only a panel this pane has shown is collapsed; a height of 0 plus hide closes it.
    if (!m_topShown || !f)
        return;
    m_topShown = false;
    if (f->comletop) {
        f->comletop->setFixedHeight(0);
        f->comletop->hide();
    }
    if (f->comletopsplit)
        f->comletopsplit->hide();
}

// ---- Analyze ----

void Tqwcomtool_info::analyzebtnClick()
{
    // Unchecking releases the run. Checking closes Lookup first, because both share the top panel,
    // and then starts a fresh run.
    if (!analyzebtn->isChecked()) {
        releaseAnalysis();
        return;
    }
    if (lookupbtn->isChecked())
        releaseLookup();
    dropAnalysis();
    // The run number captured by the probe lambda ties its answer to this click.
    const quint64 run = ++m_run;
    m_stage = Stage::Probing;
    auto *probe = new ConnectivityProbe(this);
    m_probe = probe;
    // The probe deletes itself later. m_probe is cleared only if it still points to this probe.
    connect(probe, &ConnectivityProbe::finished, this, [this, probe, run](bool online) {
        probe->deleteLater();
        if (m_probe == probe)
            m_probe = nullptr;
        probed(run, online);
    });
    probe->probe(ProbeTimeoutMs);
}

void Tqwcomtool_info::probed(quint64 run, bool online)
{
    TQWDocFrm *f = DocFrame;
    // Ignores answers from an older run, answers after the stage has moved on, and answers when
    // there is no frame.
    if (run != m_run || m_stage != Stage::Probing || !f)
        return;
    if (!online) {
        stopAnalysis(tr("Internet connection needed for this function"));
        return;
    }
    m_langCode = f->File().DocLangCode();
    if (!AnalysisLanguage(m_langCode)) {
        // The file's language name is used when it has one, otherwise the bare code.
        const QString name = f->File().DocLangName().isEmpty() ? m_langCode : f->File().DocLangName();
        say(name + tr(" is not supported yet"));
        stopAnalysis(name + tr(" for this function"));
        return;
    }
    engine::Selection *sel = f->com_le ? f->com_le->selection() : nullptr;
    // Only a text selection counts; any other kind of selection, or none, gives empty text.
    QString text = sel && sel->kind() == engine::Selection::Text ? sel->createRange().text() : QString();
    if (text.trimmed().isEmpty()) {
        stopAnalysis(tr("Please select text to analyze"));
        return;
    }
    // Truncation counts UTF-16 units. If the cut splits a surrogate pair, the lone high surrogate
    // is chopped, so 1000 units ending in one leave 999.
    if (text.size() > MaxAnalysisChars) {
        say(tr("Only the 1000 characters"));
        say(tr("would be analyzed"));
        text.truncate(MaxAnalysisChars);
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    m_analysisText = text;
    say(tr("Starting analysis..."));
    // The service address is checked before any request goes out.
    const QString problem = WebAddressProblem(InformationServiceSettings().analysisAddress);
    if (!problem.isEmpty()) {
        stopAnalysis(tr("Analysis failed: the text-analysis service: %1").arg(problem));
        return;
    }
    // English text goes straight to the script; any other language is first translated into
    // English.
    if (m_langCode == QLatin1String("en")) {
        runScript(text);
        return;
    }
    m_stage = Stage::TranslatingInput;
    m_serviceRequest = m_service->translate(text, m_langCode, QStringLiteral("en"));
}

void Tqwcomtool_info::runScript(const QString &text)
{
    const InformationServices &services = InformationServiceSettings();
    m_stage = Stage::Analyzing;
    // A zero id means no request could be made.
    m_phpRequest = m_bridge->InitRequest();
    if (!m_phpRequest) {
        stopAnalysis(tr("Analysis failed: no PHP interpreter"));
        return;
    }
    // The text goes as a variable: it never becomes part of the script.
    m_bridge->RegisterVariable(m_phpRequest, QStringLiteral("inputText"), text);
    m_bridge->RegisterVariable(m_phpRequest, QStringLiteral("apiKey"), services.apiKey);
    m_bridge->RegisterVariable(m_phpRequest, QStringLiteral("analysisUrl"), services.analysisAddress);
    // The outcome comes back through requestFinished to scriptFinished.
    m_bridge->ExecuteCode(m_phpRequest, ampcode());
}

void Tqwcomtool_info::scriptFinished(int request, const QString &error, bool ok)
{
    // Only the current request, in the Analyzing stage, is handled.
    if (request != m_phpRequest || m_stage != Stage::Analyzing)
        return;
    // The first call, with no buffer, gives the result length; the second call fills a buffer of
    // that size, which is left unzeroed because the copy overwrites it.
    QByteArray reply(m_bridge->GetResultText(request, nullptr, 0), Qt::Uninitialized);
    if (!reply.isEmpty())
        m_bridge->GetResultText(request, reply.data(), reply.size());
    m_bridge->DoneRequest(request);
    m_phpRequest = 0;
    if (!ok) {
        // Only the last line of the error is shown, so "Warning\nFatal: timeout" gives "Fatal:
        // timeout"; with no text, a generic reason is used.
        const QString reason = error.trimmed().section(u'\n', -1).trimmed();
        stopAnalysis(tr("Analysis failed: %1").arg(reason.isEmpty() ? tr("the analysis script failed") : reason));
        return;
    }
    const ParsedAnalysis parsed = ParseAnalysisReply(reply);
    if (!parsed.ok()) {
        stopAnalysis(tr("Analysis failed: %1").arg(parsed.error));
        return;
    }
    m_report = BuildAnalysisReport(parsed.xml);

    // The grid has one cell per report cell. It has no parent until showTopPanel puts it in the
    // panel's layout, and until then it is deleted only through m_grid.
    auto *grid = new QTableWidget(int(m_report.rows.size()), AnalysisReport::Columns);
    grid->setObjectName(QStringLiteral("dsg"));
    if (DocFrame && DocFrame->File().IsRtl())
        grid->setLayoutDirection(Qt::RightToLeft);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    grid->setFont(font);
    grid->setShowGrid(false);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Thin header strips without captions: grips for resizing by mouse.
    grid->horizontalHeader()->setFixedHeight(6);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->verticalHeader()->setFixedWidth(6);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    QFont bold = font;
    bold.setBold(true);
    // Rows the builder marked as headers get the bold font. Blank header items keep the 6-pixel
    // strips free of numbers.
    for (int r = 0; r < m_report.rows.size(); ++r) {
        grid->setVerticalHeaderItem(r, new QTableWidgetItem(QString()));
        for (int c = 0; c < AnalysisReport::Columns; ++c) {
            auto *item = new QTableWidgetItem(m_report.rows[r][c]);
            if (m_report.isHeader(r))
                item->setFont(bold);
            grid->setItem(r, c, item);
        }
    }
    for (int c = 0; c < AnalysisReport::Columns; ++c)
        grid->setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
    // The Copy key in the grid copies the first selected range only, with cells separated by tabs
    // and rows by newlines; a missing item gives an empty cell.
    auto *copy = new QShortcut(QKeySequence::Copy, grid, nullptr, nullptr, Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, grid, [grid] {
        const QList<QTableWidgetSelectionRange> ranges = grid->selectedRanges();
        if (ranges.isEmpty())
            return;
        const QTableWidgetSelectionRange r = ranges.first();
        QStringList lines;
        for (int row = r.topRow(); row <= r.bottomRow(); ++row) {
            QStringList cells;
            for (int c = r.leftColumn(); c <= r.rightColumn(); ++c)
                cells << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
            lines << cells.join(u'\t');
        }
        QApplication::clipboard()->setText(lines.join(u'\n'));
    });
    m_grid = grid;

    // English needs no translation back. Otherwise every non-empty cell is queued in row-major
    // order and translated one at a time.
    if (m_langCode == QLatin1String("en")) {
        showReport();
        return;
    }
    say(tr("Translating..."));
    m_stage = Stage::TranslatingCells;
    m_pendingCells.clear();
    for (int r = 0; r < m_report.rows.size(); ++r)
        for (int c = 0; c < AnalysisReport::Columns; ++c)
            if (!m_report.rows[r][c].isEmpty())
                m_pendingCells.append({r, c});
    translateNextCell();
}

void Tqwcomtool_info::translateNextCell()
{
    // Every answer and every failure calls back in here, so the queue drains one request at a time
    // and the report shows once the queue is empty.
    if (m_stage != Stage::TranslatingCells)
        return;
    if (m_pendingCells.isEmpty()) {
        showReport();
        return;
    }
    const auto [row, column] = m_pendingCells.first();
    m_serviceRequest = m_service->translate(m_report.rows[row][column], QStringLiteral("en"), m_langCode);
}

void Tqwcomtool_info::showReport()
{
    m_stage = Stage::Idle;
    say(tr("Done."));
    // With no grid, the run ends as failed.
    if (!m_grid) {
        emit analysisEnded(false);
        return;
    }
    m_grid->resizeColumnsToContents();
    m_grid->resizeRowsToContents();
    // Room between neighbouring texts.
    for (int c = 1; c < AnalysisReport::Columns; ++c)
        m_grid->setColumnWidth(c, m_grid->columnWidth(c) + 16);
    showTopPanel(m_grid);
    emit analysisEnded(true);
}

void Tqwcomtool_info::stopAnalysis(const QString &message)
{
    say(message);
    // The order is: the message first, then the teardown, then the signal.
    releaseAnalysis();
    emit analysisEnded(false);
}

void Tqwcomtool_info::releaseAnalysis()
{
    dropAnalysis();
    {
        // Signals are blocked so that unchecking does not call analyzebtnClick again.
        const QSignalBlocker quiet(analyzebtn);
        analyzebtn->setChecked(false);
    }
    // Focus returns to the composer after every release.
    if (DocFrame)
        if (ComposeEditor *editor = DocFrame->Part<ComposeEditor>())
            editor->FocusComposer();
}

void Tqwcomtool_info::dropAnalysis()
{
    // Invalidates every answer still on the way by changing the run number, resetting the stage,
    // clearing the cell queue and zeroing both request ids.
    ++m_run;
    m_stage = Stage::Idle;
    m_pendingCells.clear();
    if (m_serviceRequest) {
        m_serviceRequest = 0;
        m_service->cancel();
    }
    delete m_probe.data();
    if (m_phpRequest) {
        m_bridge->DoneRequest(m_phpRequest);
        m_phpRequest = 0;
    }
    // The panel is hidden only if there was a grid, so dropping an analysis never closes a Lookup
    // view's panel.
    const bool had = m_grid;
    delete m_grid.data();
    m_report = {};
    if (had)
        hideTopPanel();
}

// ---- Lookup ----

void Tqwcomtool_info::lookupbtnClick()
{
    if (!lookupbtn->isChecked()) {
        releaseLookup();
        return;
    }
    // Checking Lookup first ends any analysis, whether its button is checked or it is still
    // running.
    if (analyzebtn->isChecked() || Analyzing()) {
        dropAnalysis();
        const QSignalBlocker quiet(analyzebtn);
        analyzebtn->setChecked(false);
    }
    // Stops here when a view is already open, when there is no view maker, or when there is no top
    // panel.
    if (m_browser || !m_hooks.makeLookupView || !DocFrame || !DocFrame->comletop)
        return;
    const QString page = InformationServiceSettings().dictionaryPage;
    const QString problem = WebAddressProblem(page);
    // A bad dictionary address is reported and the button pops back up.
    if (!problem.isEmpty()) {
        say(tr("The online dictionary: %1").arg(problem));
        const QSignalBlocker quiet(lookupbtn);
        lookupbtn->setChecked(false);
        return;
    }
    QWidget *view = m_hooks.makeLookupView(DocFrame->comletop, page);
    if (!view) {
        // The maker said why; the button doesn't stay down over nothing.
        const QSignalBlocker quiet(lookupbtn);
        lookupbtn->setChecked(false);
        return;
    }
    m_browser = view;
    showTopPanel(view);
    say(tr("Opening"));
}

void Tqwcomtool_info::releaseLookup()
{
    {
        const QSignalBlocker quiet(lookupbtn);
        lookupbtn->setChecked(false);
    }
    // Hides the panel only if a browser was open, leaving an analysis grid's panel alone.
    const bool had = m_browser;
    delete m_browser.data();
    if (had)
        hideTopPanel();
}

// Returns a new pane on the frame; the caller takes it as a ComposePane.
ComposePane *MakeInformationPane(TQWDocFrm &frame, QWidget *parent, const InformationHooks &hooks)
{
    return new Tqwcomtool_info(&frame, parent, hooks);
}

} // namespace mirevo
