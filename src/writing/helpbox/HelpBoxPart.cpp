/*
 * Adds two editable help combo boxes, one in the frame's help area and one on sToolBar2. Their
 * typing is handled key by key against a fixed topic list. What the user enters becomes either an
 * animated tour or a call to the help-index callback. A tour is a list of Steps, each a delay and
 * an action, which runStep plays through a TourClock. A QTimer-based clock is used unless one is
 * supplied. m_tour works as a generation counter: StopTour increments it, so queued callbacks of
 * an older tour return at once. A tour shows a HelpCharacter that speaks and moves to buttons,
 * then ends with the composer focused and TourFinished emitted.
 */
#include "writing/helpbox/HelpBoxPart.h"

#include "docframe/ComposePaneBar.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "writing/helpbox/HelpCharacter.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace mirevo {

namespace {

// Default clock: runs fn once after ms; QTimer drops the call if context is destroyed first.
class TimerClock : public TourClock {
public:
    void After(int ms, QObject *context, std::function<void()> fn) override
    {
        QTimer::singleShot(ms, context, std::move(fn));
    }
};

// One keyword-triggered tour of the Compose page; the button is a member pointer, read from the
// frame only when the tour plays.
struct ObjectTour {
    std::vector<const char *> keywords; // any of them asks for the tour
    QToolButton *TQWDocFrm::*button; // the Compose tool bar's button shown first
    int pane;      // compose tool pane to open
    int paneDown;  // where the character stands beside it
    const char *first;
    const char *second;
    // further: each line's seconds are the wait after it is said and before the next step, not
    // before it.
    std::vector<std::pair<const char *, int>> further; // text, seconds shown
};

const std::vector<ObjectTour> &objectTours()
{
    // Order matters: when keywords of several tours occur, the first tour in this list wins.
    static const std::vector<ObjectTour> tours = {
        {{"list"}, &TQWDocFrm::ctuolist, ComposePaneBar::Lists, 100, "Insert lists using the list button",
         "You can modify the list using the List tab of the side bar",
         {{"More list formatting options are available when creating the Layout", 4}}},
        {{"picture"}, &TQWDocFrm::ctimg, ComposePaneBar::Picture, 50, "Insert a picture placeholder using the picture button",
         "Assign a picture using the picture tab of the side bar",
         {{"More picture formatting options are available when creating the Layout", 4}}},
        {{"table"}, &TQWDocFrm::cttable, ComposePaneBar::Table, 130, "Insert a blank table using the table button",
         "You can either edit the table in the document directly, or edit the table using then Table tab of the "
         "side bar",
         {{"It is generally easier to edit the table in the table editor.", 3},
          {"When you are done editing, click the update button", 4},
          {"More Table formatting features are available when you do the Layout", 4}}},
        {{"header", "footer", "page number"}, &TQWDocFrm::ctmargin, ComposePaneBar::QuickClips, 60,
         "Type the header and the footer in the margin notes using the Margins button",
         "The page number, the number of pages, the author, the title and the company are in Quick Clips: choose "
         "one and click Paste",
         {{"Or type its shortcut (page, pages, author, title, company) and press F5", 5},
          {"The Layout page shows the header and the footer with the real page numbers", 4}}},
    };
    return tours;
}

} // namespace

// Typing completes to the first topic in this order that starts with the text, so "create a "
// offers "create a list" before "create a table".
const QStringList &HelpBoxPart::Topics()
{
    static const QStringList topics = {
        QStringLiteral("create a list"), QStringLiteral("create a table"), QStringLiteral("insert a picture"),
        QStringLiteral("translate"),     QStringLiteral("latin"),          QStringLiteral("transliterate"),
        QStringLiteral("suggest"),       QStringLiteral("correction"),     QStringLiteral("spell"),
        QStringLiteral("heading"),       QStringLiteral("header"),         QStringLiteral("footer"),
        QStringLiteral("bold"),          QStringLiteral("underline"),      QStringLiteral("italic"),
    };
    return topics;
}

QString HelpBoxPart::Prompt() { return QStringLiteral("How do I ... ?"); }

HelpBoxPart::HelpBoxPart(TQWDocFrm &frame, HelpIndex showHelpIndex, TourClock *clock)
    : FramePart(frame), m_showHelpIndex(std::move(showHelpIndex)), m_clock(clock)
{
    // A supplied clock is not owned; the default one lives as long as the part.
    if (!m_clock) {
        m_ownClock = std::make_unique<TimerClock>();
        m_clock = m_ownClock.get();
    }
    // Each box is built only where its host widget exists; the help area gets a vertical layout if
    // it has none.
    if (frame.helpbox) {
        m_box = makeBox(frame.helpbox, QStringLiteral("helpboxedit"));
        if (!frame.helpbox->layout())
            new QVBoxLayout(frame.helpbox);
        frame.helpbox->layout()->addWidget(m_box);
        frame.helpbox->show();
    }
    if (frame.sToolBar2) {
        m_fileBox = makeBox(frame.sToolBar2, QStringLiteral("TntComboBox1"));
        m_fileBox->setMinimumWidth(180);
        frame.sToolBar2->addWidget(m_fileBox);
    }
}

HelpBoxPart::~HelpBoxPart()
{
    StopTour();
}

void HelpBoxPart::BeforeDestruction()
{
    StopTour();
}

void HelpBoxPart::PageLeaving(int page)
{
    if (page == TQWDocFrm::PageCompose)
        StopTour();
}

QComboBox *HelpBoxPart::makeBox(QWidget *parent, const QString &name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr); // the box completes by its own rule
    box->addItems(Topics());
    // With no current item, the prompt shows instead of the first topic.
    box->setCurrentIndex(-1);
    box->setEditText(Prompt());
    box->setToolTip(tr("Help (F1)"));
    box->lineEdit()->setPlaceholderText(tr("Help (F1)"));
    // Keys and focus reach the box itself, which hands them on to its line
    // edit directly (tests may send to the line edit).
    box->installEventFilter(this);
    box->lineEdit()->installEventFilter(this);
    connect(box, &QComboBox::activated, this, [this, box](int index) { helpboxSelect(box, index); });
    return box;
}

bool HelpBoxPart::eventFilter(QObject *watched, QEvent *event)
{
    // A box that is absent reads null and is skipped; events for any other object fall through to
    // the base filter.
    for (QComboBox *box : {m_box.data(), m_fileBox.data()}) {
        if (!box || (watched != box && watched != box->lineEdit()))
            continue;
        switch (event->type()) {
        case QEvent::FocusIn:
            box->lineEdit()->clear(); // helpboxEnter
            break;
        case QEvent::FocusOut:
            if (!box->view()->isVisible()) // helpboxExit, not when the list opens
                box->setEditText(Prompt());
            break;
        case QEvent::KeyPress:
            // Key presses are eaten or passed on according to helpboxKeyPress's result.
            return helpboxKeyPress(box, static_cast<QKeyEvent *>(event));
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Handles typing in place of the line edit. Enter plays a tour for the text. Backspace deletes. A
// printable key is inserted and completed against Topics, and the completed tail is selected after
// the caret.
bool HelpBoxPart::helpboxKeyPress(QComboBox *box, QKeyEvent *event)
{
    QLineEdit *edit = box->lineEdit();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QString text = edit->text();
        edit->clear();
        PlayAssistantTour(text);
        return true;
    }
    const bool backspace = event->key() == Qt::Key_Backspace;
    QString typed = event->text();
    // Keys without printable text, or with Ctrl or Alt held, return false so the box handles them
    // itself.
    if (!backspace && (typed.isEmpty() || !typed.at(0).isPrint() ||
                       (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))))
        return false; // movement, shortcuts: the box's own
    // Only a single capital A-Z letter is lowered, to match the lowercase topics.
    if (typed.size() == 1 && typed.at(0) >= u'A' && typed.at(0) <= u'Z')
        typed = typed.toLower();

    QString text = edit->text();
    // With a selection, its start acts as the caret, since the key replaces the selected text or
    // offered completion.
    int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int selected = int(edit->selectedText().size());
    if (backspace) {
        // Backspace takes back the offered completion, or the character
        // before the caret; it never completes again.
        if (selected > 0)
            text.remove(caret, selected);
        else if (caret > 0)
            text.remove(--caret, 1);
        // Reaching caret 0 clears the whole line, even text after the caret: "ab" with caret 1
        // becomes empty, not "b".
        if (caret == 0)
            edit->clear();
        else {
            edit->setText(text);
            edit->setCursorPosition(caret);
        }
        return true;
    }
    // Example: text "cr" is typed from "c" with caret 1 and no selection; the caret becomes 2.
    text.replace(caret, selected, typed);
    caret += int(typed.size());
    const QStringList &topics = Topics();
    for (int i = 0; i < topics.size(); ++i) {
        if (topics.at(i).startsWith(text)) {
            box->setCurrentIndex(i);
            box->setEditText(topics.at(i));
            // For "cr", "create a list" (13 characters) is set, and setSelection(13, -11) selects
            // characters 2 to 13 backwards, leaving the caret at 2 before the untyped tail.
            edit->setSelection(int(topics.at(i).size()), caret - int(topics.at(i).size()));
            return true;
        }
    }
    // No topic starts with the text, so it stays exactly as typed.
    edit->setText(text);
    edit->setCursorPosition(caret);
    return true;
}

void HelpBoxPart::helpboxSelect(QComboBox *box, int index)
{
    // Index -1 falls back to the box's current text.
    const QString text = index >= 0 ? box->itemText(index) : box->currentText();
    box->setCurrentIndex(-1);
    box->clearEditText();
    PlayAssistantTour(text);
}

QPoint HelpBoxPart::nearLowerRight() const
{
    QScreen *screen = Frame().screen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QSize fig = HelpCharacter::FigureSize();
    // Two figure sizes in from the right and bottom: for a 1920x1080 screen at 0,0 and a 100x100
    // figure, (1720, 880).
    return {area.left() + area.width() - 2 * fig.width(), area.top() + area.height() - 2 * fig.height()};
}

void HelpBoxPart::moveToButton(QWidget *button, int dx, int dy)
{
    if (m_character && button)
        m_character->MoveTo(button->mapToGlobal(QPoint(0, 0)) + QPoint(dx, dy));
}

bool HelpBoxPart::PlayAssistantTour(const QString &text)
{
    // Any running tour is stopped first, so at most one character is up at a time.
    StopTour();
    TQWDocFrm &f = Frame();
    const bool onCompose = f.PageOnView() == TQWDocFrm::PageCompose;
    // Keywords match as lowercase substrings anywhere in the asked text.
    const QString asked = text.toLower();
    std::vector<Step> steps;
    auto say = [this](const QString &line) {
        return [this, line] {
            m_character->Say(line);
            m_character->Gesture();
        };
    };

    const ObjectTour *tour = nullptr;
    for (const ObjectTour &t : objectTours())
        for (const char *keyword : t.keywords)
            if (asked.contains(QLatin1StringView(keyword)))
                tour = tour ? tour : &t;
    const bool language = asked.contains(u"latin") || asked.contains(u"translate") || asked.contains(u"transliterate");

    // Tours play only on the Compose page; otherwise, or with no matching keyword, the text goes
    // to the help index and false is returned.
    if (onCompose && tour) {
        QWidget *button = f.*(tour->button);
        steps.push_back({0, say(tr("Hello"))});
        // Each delay is the wait after the previous step; the first step runs at once.
        steps.push_back({2000, [this, button] { moveToButton(button, 60, 20); }});
        steps.push_back({1000, say(tr(tour->first))});
        steps.push_back({3000, [this, tour] {
                             TQWDocFrm &fr = Frame();
                             m_character->CloseBalloon();
                             // Every compose pane is closed before the tour's pane opens, then the
                             // character stands left of the tools panel, paneDown pixels from its
                             // top.
                             for (int i = 0; i < ComposePaneBar::ItemCount; ++i)
                                 fr.compal->CloseItem(i);
                             fr.compal->OpenItem(tour->pane);
                             if (fr.composertoolspnl)
                                 m_character->MoveTo(fr.composertoolspnl->mapToGlobal(QPoint(0, tour->paneDown)) -
                                                     QPoint(HelpCharacter::FigureSize().width(), 0));
                         }});
        steps.push_back({2000, say(tr(tour->second))});
        int delay = 5000;
        for (const auto &[line, seconds] : tour->further) {
            steps.push_back({delay, say(tr(line))});
            delay = seconds * 1000;
        }
        // The empty last step keeps the final line on screen for its seconds before the tour
        // finishes.
        steps.push_back({delay, [] {}});
    } else if (onCompose && language) {
        steps.push_back({0, say(tr("Hello"))});
        steps.push_back({2000, [this] { moveToButton(Frame().ctlangtools, 60, 20); }});
        // The Tools button is clicked only when checkable, enabled and unchecked, so a toolbar
        // that is already open stays open.
        steps.push_back({1000, [this, say] {
                             QToolButton *tools = Frame().ctlangtools;
                             if (tools && tools->isCheckable() && !tools->isChecked() && tools->isEnabled())
                                 tools->click();
                             say(tr("To type in latin, Open the language toolbar using the Tools button"))();
                         }});
        steps.push_back({3000, [this, say] {
                             moveToButton(Frame().findChild<QWidget *>(QStringLiteral("ltxlite")), -130, 20);
                             say(tr("Click Transliterate and select the language. You can then type in the input "
                                    "box in Latin and text would be converted to thaana"))();
                         }});
        steps.push_back({5000, say(tr("Remember,languages other than Divehi are available only when connected to "
                                      "the internet"))});
        steps.push_back({5000, [] {}});
    } else {
        if (m_showHelpIndex)
            m_showHelpIndex(text);
        return false;
    }

    // The character is created only once a tour has been chosen.
    m_character = new HelpCharacter;
    m_character->MoveTo(nearLowerRight());
    m_character->show();
    runSteps(std::move(steps));
    return true;
}

void HelpBoxPart::runSteps(std::vector<Step> steps)
{
    m_steps = std::move(steps);
    // Each run gets a new tour number, which its queued callbacks capture.
    runStep(++m_tour, 0);
}

void HelpBoxPart::runStep(quint64 tour, size_t index)
{
    // A callback from a stopped or replaced tour, or one that arrives after the character is gone,
    // does nothing.
    if (tour != m_tour || !m_character)
        return;
    if (index >= m_steps.size()) {
        finishTour();
        return;
    }
    m_steps[index].run();
    // After the last step's action the tour ends at once, so any final wait must come from an
    // empty trailing step.
    if (index + 1 >= m_steps.size()) {
        finishTour();
        return;
    }
    // The part is the timer's context, so a pending step is dropped if the part is destroyed.
    m_clock->After(m_steps[index + 1].delay, this, [this, tour, index] { runStep(tour, index + 1); });
}

void HelpBoxPart::finishTour()
{
    // Stopping first removes the character and invalidates queued steps before the composer takes
    // focus and the signal goes out.
    StopTour();
    if (auto *editor = Frame().Part<ComposeEditor>())
        editor->FocusComposer();
    emit TourFinished();
}

void HelpBoxPart::StopTour()
{
    ++m_tour; // steps still queued find a newer tour and do nothing
    m_steps.clear();
    if (HelpCharacter *c = m_character) {
        // The pointer is cleared before hiding, so runStep sees no character from here on;
        // deletion waits for the event loop.
        m_character = nullptr;
        c->hide();
        c->deleteLater();
    }
}

} // namespace mirevo
