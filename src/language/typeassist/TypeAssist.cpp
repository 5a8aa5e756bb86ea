#include "language/typeassist/TypeAssist.h"

#include "docframe/CaretLinePlace.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/dom/Element.h"
#include "engine/editing/Caret.h"
#include "engine/editing/Editor.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextRange.h"
#include "engine/view/HtmlView.h"
#include "language/DocumentLanguage.h"
#include "language/typeassist/NgramLearnerQueue.h"
#include "language/typeassist/SuggestionGrid.h"
#include "language/typeassist/TypeAssistFiles.h"
#include "services/AppFolders.h"

#include <QEvent>
#include <QFileInfo>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirevo {

namespace {

constexpr int KeyBlank = 32;
constexpr int BoxMargin = 15;     // the box is the grid and this much more
constexpr int MinBoxWidth = 180;

const QString NotAvailable = QStringLiteral("Type Assist not available for this language");

} // namespace

TypeAssist::TypeAssist(TQWDocFrm &frame, NgramLearnerQueue *learner)
    : QObject(&frame), FramePart(frame), m_learner(learner)
{
    engine::HtmlView *le = frame.com_le;
    if ((m_box = frame.tasuggestbox)) {
        // Over the editor's text wherever the view goes (full screen, the
        // Plan and Research views), in the caret's own coordinates.
        m_box->setParent(le->viewport());
        m_box->hide();
        m_box->setFocusPolicy(Qt::NoFocus);
        m_box->setAttribute(Qt::WA_StyledBackground);
        m_box->setStyleSheet(QStringLiteral("#tasuggestbox { background: white; border: 1px solid #9aa5b8; }"));
        auto *layout = new QVBoxLayout(m_box);
        layout->setContentsMargins(1, 1, 1, BoxMargin);
        m_grid = new SuggestionGrid(m_box);
        layout->addWidget(m_grid);
        m_box->installEventFilter(this);
        connect(m_grid, &SuggestionGrid::RowPressed, this, [this](int row) {
            insertSuggestion(row);
            hideBox();
            // The caret stays after the inserted text.
            Frame().com_le->setFocus(Qt::OtherFocusReason);
        });
    }
    if (QToolButton *b = frame.cttypeassist) {
        TQWDocFrm::MarkButtonWired(b);
        b->setEnabled(true);
        connect(b, &QToolButton::clicked, this, [this] { cttypeassistClick(); });
    }
    connect(&m_suggester, &TypeAssistSuggester::SuggestionsReady, this, &TypeAssist::suggestionsReady);
    connect(&m_suggester, &TypeAssistSuggester::SuggestionsFailed, this, [this](quint64, const QString &error) {
        m_suggestionList.clear();
        ShowSuggestionGrid();
        // Once per switching on, not on every key.
        if (!m_failureShown) {
            m_failureShown = true;
            Frame().ShowDocMessage(TypeAssistFiles::CannotOpenMessage(error));
        }
    });
    if (m_learner) {
        connect(m_learner, &NgramLearnerQueue::LearnFinished, this,
                [this](quint64 run, bool learnt, const QString &error) {
                    if (!m_myRuns.removeOne(run))
                        return;
                    if (!error.isEmpty())
                        Frame().ShowDocMessage(error);
                    emit learnFinished(learnt, error);
                });
    }
    if (auto *ed = frame.Part<ComposeEditor>()) {
        m_editor = ed;
        ed->hooks.TypeAssistOn = [this] { return m_on; };
        ed->hooks.ChooseSuggestion = [this](int digit) {
            if (!DigitPicksSuggestion())
                return false;
            SelectSuggestionByKey(QChar(u'0' + digit));
            return true;  // the digit never reaches the document
        };
        ed->hooks.TypeAssistKeyPress = [this](int key) { TypeAssistKeyPress(key); };
        ed->hooks.AddToTypeAssist = [this](const QString &phrase) { return AddPhraseToTypeAssist(phrase); };
    }
    if (DocumentLifecycle *life = Lifecycle(frame))
        connect(life, &DocumentLifecycle::saved, this, [this] { LearnDocumentText(); });
    connect(le, &engine::HtmlView::selectionChanged, this, &TypeAssist::selectionMoved);
    connect(le, &engine::HtmlView::scrolled, this, [this] {
        if (m_box && m_box->isVisible())
            placeBox();
    });
}

TypeAssist::~TypeAssist()
{
    releaseEditor();
}

void TypeAssist::releaseEditor()
{
    if (!m_editor)
        return;
    ComposeEditor::PartHooks &h = m_editor->hooks;
    h.TypeAssistOn = nullptr;
    h.ChooseSuggestion = nullptr;
    h.TypeAssistKeyPress = nullptr;
    h.AddToTypeAssist = nullptr;
    m_editor = nullptr;
}

QWidget *TypeAssist::tasuggestbox() const
{
    return m_box;
}

QString TypeAssist::folder() const
{
    return UserTypeAssistFolder;
}

void TypeAssist::setToggle(bool down)
{
    if (QToolButton *b = Frame().cttypeassist) {
        const QSignalBlocker block(b);
        b->setChecked(down);
    }
}

// ---------------------------------------------------------------------------
// Switching on and off

void TypeAssist::cttypeassistClick()
{
    const QToolButton *b = Frame().cttypeassist;
    const bool down = b ? b->isChecked() : !m_on;
    if (down && !m_on)
        switchOn();
    else if (!down && m_on)
        switchOff();
}

void TypeAssist::switchOn()
{
    TQWDocFrm &f = Frame();
    m_on = true;
    m_failureShown = false;
    setToggle(true);
    f.ShowDocMessage(QStringLiteral("Type Assist On"));
    const QString iso = DocLangIso(f);
    if (!TypeAssistFiles::Available(folder(), iso)) {
        f.ShowDocMessage(NotAvailable);
        switchOff();
        return;
    }
    const QString ngrams = TypeAssistFiles::NgramsPath(folder(), iso);
    const QString words = TypeAssistFiles::WordsPath(folder(), iso);
    const QString corrections = TypeAssistFiles::CorrectionsPath(folder(), iso);
    const bool wordsEnciphered = TypeAssistFiles::WordsEnciphered(iso);
    const bool hasWords = QFileInfo(words).isFile();
    try {
        // A file that is there but can't be read is named now, not on the
        // first key; a language without a word list or corrections still
        // gets its learnt words.
        m_ngramsDb.emplace(TypeAssistFiles::OpenNgrams(ngrams, SqliteDatabase::ReadOnly));
        if (hasWords)
            m_wordsDb.emplace(TypeAssistFiles::OpenWords(words, wordsEnciphered, SqliteDatabase::ReadOnly));
        if (QFileInfo(corrections).isFile())
            m_correctionsDb.emplace(TypeAssistFiles::OpenCorrections(corrections, SqliteDatabase::ReadOnly));
    } catch (const SqliteError &e) {
        f.ShowDocMessage(TypeAssistFiles::CannotOpenMessage(e.message()));
        switchOff();
        return;
    }
    m_suggester.SetFiles({ngrams, hasWords ? words : QString(), wordsEnciphered, f.File().IsRtl()});
    if (m_box)
        m_box->raise();
    emit typeAssistChanged(true);
}

void TypeAssist::switchOff(bool announce)
{
    if (announce)
        Frame().ShowDocMessage(QStringLiteral("Type Assist Off"));
    // The jobs hold connections of their own and finish on their own; what
    // they answer is dropped.
    m_suggester.Cancel();
    m_wordsDb.reset();
    m_ngramsDb.reset();
    m_correctionsDb.reset();
    m_suggestionList.clear();
    hideBox();
    const bool was = m_on;
    m_on = false;
    setToggle(false);
    if (was)
        emit typeAssistChanged(false);
}

// ---------------------------------------------------------------------------
// Learning

void TypeAssist::LearnDocumentText()
{
    const engine::Element *root = Frame().ComposeRoot();
    if (!root)
        return;
    const QString text = root->innerText();
    if (text.trimmed().isEmpty())
        return;
    learn(text);
}

void TypeAssist::learn(const QString &text)
{
    const QString iso = DocLangIso(Frame());
    // A language without type-assist files learns nothing.
    if (!m_learner || !TypeAssistFiles::Available(folder(), iso))
        return;
    m_myRuns.append(m_learner->Learn(TypeAssistFiles::NgramsPath(folder(), iso), text, Frame().File().IsRtl()));
}

bool TypeAssist::AddPhraseToTypeAssist(const QString &phrase)
{
    if (!m_learner || !TypeAssistFiles::Available(folder(), DocLangIso(Frame()))) {
        Frame().ShowDocMessage(NotAvailable);
        return false;
    }
    learn(phrase);
    return true;
}

// ---------------------------------------------------------------------------
// Suggestions

void TypeAssist::TypeAssistKeyPress(int key)
{
    if (!m_on || !TypeAssistReady() || !m_editor)
        return;
    // The key put the caret where it is: the box may stay. (The caret's
    // line is read when the answer is placed: reading it here would lay
    // the text out again inside the key.)
    m_caretMoved = false;
    if (key == KeyBlank) {
        if (ApplyAutoCorrect)
            ApplyAutoCorrect();
        m_phraseContext = m_editor->LastTwoWordsBeforeCaret();
        m_suggester.RequestPhrases(m_phraseContext);
    } else if (key > KeyBlank) {
        // Enter, Esc and Ctrl with a letter type nothing to complete.
        m_wordPrefix = m_editor->LastWordBeforeCaret();
        m_suggester.RequestCompletions(m_wordPrefix);
    } else {
        m_suggester.Cancel();
        hideBox();
    }
}

void TypeAssist::suggestionsReady(quint64, int mode, const QStringList &list)
{
    if (!m_on)
        return;
    m_suggestionList = list;
    m_mode = mode;
    ShowSuggestionGrid();
}

void TypeAssist::ShowSuggestionGrid()
{
    if (!m_grid || !m_box)
        return;
    m_grid->Clear();
    if (m_suggestionList.isEmpty()) {
        hideBox();
        emit suggestionGridShown(false);
        return;
    }
    m_grid->SetRows(m_suggestionList, m_mode, Frame().File().IsRtl());
    placeBox();
    m_box->raise();
    m_box->show();
    emit suggestionGridShown(true);
}

void TypeAssist::placeBox()
{
    engine::HtmlView *le = Frame().com_le;
    const QWidget *room = le->viewport();
    const int width = qMin(qMax(MinBoxWidth, m_grid->PreferredWidth() + 2), qMax(MinBoxWidth, room->width()));
    const int height = m_grid->GridHeight() + BoxMargin + 1;
    const CaretLine line = CaretLineOf(le);
    m_caretLineHeight = line.line.height();
    // Below the caret's line (above it without room); right to left the box
    // ends by the caret.
    const int left = Frame().File().IsRtl() ? line.caretX - width + 20 : line.caretX + 50;
    m_box->setGeometry(PlaceBesideLine(le, line, QSize(width, height), left));
}

void TypeAssist::SelectSuggestionByKey(QChar digit)
{
    const int n = digit == u'0' ? 10 : digit.digitValue();
    if (m_grid && n >= 1 && m_grid->RowCount() >= n)
        insertSuggestion(n - 1);
    hideBox();
}

bool TypeAssist::DigitPicksSuggestion() const
{
    return m_box && m_box->isVisible() && m_grid && m_grid->Mode() == SuggestionGrid::Words && !m_wordPrefix.isEmpty()
        && !m_wordPrefix.back().isDigit() && !m_wordPrefix.back().isSpace();
}

void TypeAssist::insertSuggestion(int row)
{
    TQWDocFrm &f = Frame();
    const QString text = m_grid ? m_grid->RowText(row) : QString();
    if (!m_editor || text.isEmpty())
        return;
    if (m_grid->Mode() == SuggestionGrid::Words) {
        // The letters already typed give way to the whole word.
        engine::TextRange typed = f.com_le->selection()->createRange();
        typed.collapse(false);
        typed.moveStart(QStringLiteral("word"), -1);
        const QString letters = typed.text();
        if (!letters.isEmpty() && !letters.back().isSpace() && !letters.contains(u'\n'))
            typed.select();
    }
    // Plain text: learnt words may hold "<".
    m_editor->InsertPlainText(text);
}

void TypeAssist::hideBox()
{
    if (m_box)
        m_box->hide();
}

void TypeAssist::selectionMoved()
{
    if (!m_on)
        return;
    m_caretMoved = true;
    if (m_checkQueued)
        return;
    m_checkQueued = true;
    // Once the event is over: a typed key has asked again from the new
    // place by then; a caret moved any other way leaves the suggestions
    // behind, those on show and those still to come.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_checkQueued = false;
            if (!m_caretMoved)
                return;
            m_suggester.Cancel();
            hideBox();
        },
        Qt::QueuedConnection);
}

bool TypeAssist::eventFilter(QObject *watched, QEvent *event)
{
    // Hidden by Esc or a click in the text: an answer still to come must
    // not bring it back.
    if (watched == m_box && event->type() == QEvent::Hide && !event->spontaneous())
        m_suggester.Cancel();
    return QObject::eventFilter(watched, event);
}

void TypeAssist::PageLeaving(int)
{
    m_suggester.Cancel();
    hideBox();
}

void TypeAssist::BeforeDestruction()
{
    releaseEditor();
    switchOff(false);
    m_suggester.WaitForDone();
}

} // namespace mirevo
