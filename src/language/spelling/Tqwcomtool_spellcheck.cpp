/*
 * Spell Check side pane that walks a document's misspellings one at a time, always presenting the
 * first entry of LiveSpelling's BadSpellings. Each action (Change, Ignore, Add Word, Restart or a
 * dictionary pick) first alters the document, the ignored words or the dictionary, then asks
 * LiveSpelling for a check through recheckThenShow. That sets m_showPending, and the next
 * checkFinished signal calls ShowNextMisspelling to fill the boxes from the new first entry. While
 * the pane is open LiveSpelling is told so, and PaneClosing hands highlighting back to the Spell
 * toggle.
 */
#include "language/spelling/Tqwcomtool_spellcheck.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "language/spelling/LiveSpelling.h"
#include "services/settings/OndrelSettings.h"
#include "services/spell/DictionaryLending.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace mirevo {

namespace {

// A list item with exactly this text is never copied into the Replace With box.
const QString NoSuggestions = QStringLiteral("No suggestions");

// AvailableDictionaries lines are split at their first '=': "Name=file.dic" gives "Name" here and
// "file.dic" from fileOf; a line without '=' gives the whole line to both.
QString nameOf(const QString &line) { return line.left(line.indexOf(u'=')); }
QString fileOf(const QString &line) { return line.mid(line.indexOf(u'=') + 1); }

} // namespace

// The checkFinished connection is made before the first check is queued, so the end of that check
// shows the first misspelling.
Tqwcomtool_spellcheck::Tqwcomtool_spellcheck(TQWDocFrm *docFrame, QWidget *parent, LiveSpelling &spelling)
    : ComposePane(docFrame, parent), m_spelling(&spelling)
{
    setObjectName(QStringLiteral("Tqwcomtool_spellcheck"));
    build();
    // Only a check the pane asked for moves it on; checks started by typing while the pane is open
    // leave the shown word alone.
    connect(&spelling, &LiveSpelling::checkFinished, this, [this] {
        if (m_showPending)
            ShowNextMisspelling();
    });
    spelling.SetPaneOpen(true);
    FillDictionaryList();
    addtoautocorrectchk->setChecked(spelling.AutoCorrectChanges());
    // The pane starts from a clean slate: highlights are dropped and, once a dictionary is lent,
    // every block is checked again.
    spelling.ClearSpellHighlights();
    if (spelling.DictionaryRef() == -1)
        spelling.AcquireDocumentDictionary();
    recheckThenShow(true);
}

Tqwcomtool_spellcheck::~Tqwcomtool_spellcheck() = default;

void Tqwcomtool_spellcheck::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    // Each field gets its label above it, with the field as the label's buddy.
    auto label = [this, column](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        column->addWidget(l);
        column->addWidget(buddy);
    };
    cmbdictionary = new QComboBox(this);
    cmbdictionary->setObjectName(QStringLiteral("cmbdictionary"));
    label(tr("Dictionary"), cmbdictionary);
    miswordedit = new QLineEdit(this);
    miswordedit->setObjectName(QStringLiteral("miswordedit"));
    miswordedit->setReadOnly(true);
    label(tr("Misspelt Word:"), miswordedit);
    replacewrdedit = new QLineEdit(this);
    replacewrdedit->setObjectName(QStringLiteral("replacewrdedit"));
    label(tr("Replace With:"), replacewrdedit);
    suggestedwrdlst = new QListWidget(this);
    suggestedwrdlst->setObjectName(QStringLiteral("suggestedwrdlst"));
    // Thaana suggestions need the Thaana face; Latin falls back.
    QFont listFont = suggestedwrdlst->font();
    // Listing the right-to-left face first with the list's own family second lets glyphs the first
    // face lacks come from the second.
    listFont.setFamilies({HostSettings().RtlFontName, listFont.family()});
    suggestedwrdlst->setFont(listFont);
    label(tr("Suggested Words:"), suggestedwrdlst);

    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    spchange = button("spchange", tr("Change"));
    spignore = button("spignore", tr("Ignore"));
    spexplain = button("spexplain", tr("Explain"));
    spaddword = button("spaddword", tr("Add Word"));
    sprestartbtn = button("sprestartbtn", tr("Restart"));
    // Two buttons a row: the pane fits the side bar.
    auto *buttons = new QGridLayout;
    buttons->addWidget(spchange, 0, 0);
    buttons->addWidget(spignore, 0, 1);
    buttons->addWidget(spexplain, 1, 0);
    buttons->addWidget(spaddword, 1, 1);
    buttons->addWidget(sprestartbtn, 2, 0);
    column->addLayout(buttons);
    cmbdictionary->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbdictionary->setMinimumContentsLength(8);
    for (QWidget *w : std::initializer_list<QWidget *>{miswordedit, replacewrdedit, suggestedwrdlst})
        w->setMinimumWidth(60);
    addtoautocorrectchk = new QCheckBox(tr("Add change to autocorrect"), this);
    addtoautocorrectchk->setObjectName(QStringLiteral("addtoautocorrectchk"));
    column->addWidget(addtoautocorrectchk);
    column->addStretch(1);

    connect(spchange, &QPushButton::clicked, this, &Tqwcomtool_spellcheck::spchangeClick);
    connect(spignore, &QPushButton::clicked, this, &Tqwcomtool_spellcheck::spignoreClick);
    connect(spexplain, &QPushButton::clicked, this, &Tqwcomtool_spellcheck::spexplainClick);
    connect(spaddword, &QPushButton::clicked, this, &Tqwcomtool_spellcheck::spaddwordClick);
    connect(sprestartbtn, &QPushButton::clicked, this, &Tqwcomtool_spellcheck::sprestartbtnClick);
    connect(suggestedwrdlst, &QListWidget::itemClicked, this, &Tqwcomtool_spellcheck::suggestedwrdlstClick);
    connect(addtoautocorrectchk, &QCheckBox::clicked, this, &Tqwcomtool_spellcheck::addtoautocorrectchkClick);
    connect(cmbdictionary, &QComboBox::activated, this, &Tqwcomtool_spellcheck::cmbdictionaryChange);
}

void Tqwcomtool_spellcheck::message(const QString &text)
{
    if (DocFrame)
        DocFrame->ShowDocMessage(text);
}

void Tqwcomtool_spellcheck::FillDictionaryList()
{
    // Rebuilding and reselecting would otherwise emit the combo's change signals for every step.
    QSignalBlocker quiet(cmbdictionary);
    cmbdictionary->clear();
    for (const QString &line : AvailableDictionaries)
        cmbdictionary->addItem(nameOf(line));
    if (!m_spelling)
        return;
    // The pane's own choice wins; without one, the line whose file matches the document's
    // direction is selected, and with no match the index stays -1 and nothing is selected.
    int pick = m_spelling->DictionaryListIndex();
    if (pick == -1 && DocFrame) {
        const QString file = LiveSpelling::DictionaryFileFor(DocFrame->File().IsRtl());
        for (int i = 0; i < AvailableDictionaries.size(); ++i)
            if (fileOf(AvailableDictionaries[i]) == file)
                pick = i;  // the last of several
    }
    cmbdictionary->setCurrentIndex(pick);
}

// m_showPending is set before the check starts so the pane updates however soon checkFinished
// arrives. A full check redoes every block; otherwise only changed blocks are checked and entries
// the dictionaries or ignored words now accept are dropped.
void Tqwcomtool_spellcheck::recheckThenShow(bool full)
{
    if (!m_spelling)
        return;
    m_showPending = true;
    if (full) {
        m_spelling->ClearSpellHighlights();
        m_spelling->HighlightMisspellings();
    } else {
        m_spelling->Recheck();
    }
}

// Change, Ignore and Explain follow on alone.
void Tqwcomtool_spellcheck::setActionsEnabled(bool on)
{
    for (QPushButton *b : {spchange, spignore, spexplain})
        b->setEnabled(on);
    // Adding needs a dictionary to add to.
    spaddword->setEnabled(on && m_spelling && m_spelling->DictionaryRef() != -1);
}

// Always works on entry 0, the first misspelling in document order; when none remain the fields
// are disabled and focus returns to the composer. misspellingShown is emitted in both cases.
void Tqwcomtool_spellcheck::ShowNextMisspelling()
{
    m_showPending = false;
    if (!m_spelling)
        return;
    message(QStringLiteral("Spell checking"));
    const auto &bad = m_spelling->BadSpellings();
    if (!bad.isEmpty()) {
        m_spelling->HighlightCurrentMisspelling(0);
        replacewrdedit->clear();
        // Right-to-left words take the list's font, which carries the right-to-left face, at the
        // list's point size.
        QFont f = bad[0].direction == 1 ? suggestedwrdlst->font() : replacewrdedit->font();
        f.setPointSizeF(suggestedwrdlst->font().pointSizeF());
        miswordedit->setFont(f);
        // A right-to-left word is shown with one leading blank; Explain trims it before quoting
        // the word.
        miswordedit->setText(bad[0].direction == 1 ? u' ' + bad[0].word : bad[0].word);
        miswordedit->setLayoutDirection(bad[0].direction == 1 ? Qt::RightToLeft : Qt::LeftToRight);
        // Lets Explain report this word once.
        m_explained = false;
        QStringList list;
        m_spelling->GetSpellSuggestions(bad[0].word, list);
        suggestedwrdlst->clear();
        suggestedwrdlst->addItems(list);
        // Thaana suggestions stand at the right like the text they replace.
        suggestedwrdlst->setLayoutDirection(bad[0].direction == 1 ? Qt::RightToLeft : Qt::LeftToRight);
        replacewrdedit->setLayoutDirection(bad[0].direction == 1 ? Qt::RightToLeft : Qt::LeftToRight);
        for (QWidget *w : std::initializer_list<QWidget *>{miswordedit, replacewrdedit, suggestedwrdlst})
            w->setEnabled(true);
        setActionsEnabled(true);
    } else {
        miswordedit->clear();
        replacewrdedit->clear();
        suggestedwrdlst->clear();
        for (QWidget *w : std::initializer_list<QWidget *>{miswordedit, replacewrdedit, suggestedwrdlst})
            w->setEnabled(false);
        setActionsEnabled(false);
        message(QStringLiteral("Spell check complete"));
        if (DocFrame)
            if (auto *ed = DocFrame->Part<ComposeEditor>())
                ed->FocusComposer();
    }
    emit misspellingShown();
}

// Needs a non-empty Replace With text; without one only a message is shown.
void Tqwcomtool_spellcheck::spchangeClick()
{
    if (!m_spelling || m_spelling->BadSpellings().isEmpty())
        return;
    const QString replacement = replacewrdedit->text();
    if (replacement.isEmpty()) {
        message(QStringLiteral("Spell check: Please select a word from the list or type a word in the box to "
                               "replace the misspelt word"));
        return;
    }
    // Taken before replacing, since the replacement changes entry 0; the autocorrect pair is the
    // trimmed old word and the new text.
    const QString misspelt = m_spelling->BadSpellings()[0].word.trimmed();
    m_spelling->ReplaceMisspelling(0, replacement);
    if (addtoautocorrectchk->isChecked())
        m_spelling->AddAutoCorrection(misspelt, replacement);
    // Only changed blocks need checking again after a replacement.
    recheckThenShow(false);
}

void Tqwcomtool_spellcheck::spignoreClick()
{
    // The word given to IgnoreSpelling is the text of the Misspelt Word box as shown.
    if (!m_spelling || m_spelling->BadSpellings().isEmpty())
        return;
    m_spelling->IgnoreSpelling(miswordedit->text());
    recheckThenShow(false);
}

void Tqwcomtool_spellcheck::spaddwordClick()
{
    // Does nothing while no dictionary is lent, matching the disabled button.
    if (!m_spelling || m_spelling->BadSpellings().isEmpty() || m_spelling->DictionaryRef() == -1)
        return;
    m_spelling->AddToUserDictionary(0);
    recheckThenShow(false);
}

void Tqwcomtool_spellcheck::spexplainClick()
{
    // Repeated clicks on the same misspelling do nothing; ShowNextMisspelling clears the flag.
    if (m_explained)
        return;
    m_explained = true;
    message(QStringLiteral("The word \"") + miswordedit->text().trimmed()
            + QStringLiteral("\" was not found in the dictionary"));
}

void Tqwcomtool_spellcheck::suggestedwrdlstClick(QListWidgetItem *item)
{
    // Items containing '(' are not words to insert and are ignored like the no-suggestions line.
    if (!item || item->text() == NoSuggestions || item->text().contains(u'('))
        return;
    replacewrdedit->setText(item->text());
}

// Re-enables the fields, lends a dictionary if the document has none, and starts a full check.
void Tqwcomtool_spellcheck::sprestartbtnClick()
{
    for (QWidget *w : std::initializer_list<QWidget *>{miswordedit, replacewrdedit, suggestedwrdlst})
        w->setEnabled(true);
    if (m_spelling && m_spelling->DictionaryRef() == -1)
        m_spelling->AcquireDocumentDictionary();
    setActionsEnabled(true);
    recheckThenShow(true);
}

void Tqwcomtool_spellcheck::addtoautocorrectchkClick()
{
    if (m_spelling)
        m_spelling->SetAutoCorrectChanges(addtoautocorrectchk->isChecked());
}

// The chosen name is matched to the first AvailableDictionaries line with that name; with no match
// the dictionary is left as it was, but a full restart still runs.
void Tqwcomtool_spellcheck::cmbdictionaryChange()
{
    if (!m_spelling)
        return;
    const QString name = cmbdictionary->currentText();
    for (int i = 0; i < AvailableDictionaries.size(); ++i) {
        if (nameOf(AvailableDictionaries[i]) == name) {
            m_spelling->ChangeDictionary(i);
            break;
        }
    }
    sprestartbtnClick();
}

// A check still under way can no longer update the pane. Clearing and leaving the open state hands
// highlighting back to the Spell toggle, which, when on, rechecks the whole document.
void Tqwcomtool_spellcheck::PaneClosing()
{
    m_showPending = false;
    if (!m_spelling)
        return;
    m_spelling->ClearSpellHighlights();
    m_spelling->SetPaneOpen(false);
    if (m_spelling->SpellHighlightOn())
        m_spelling->HighlightMisspellings();
}

// Returns null when the frame has no LiveSpelling part, so no pane is made.
ComposePane *MakeSpellCheckPane(TQWDocFrm &frame, QWidget *parent)
{
    auto *spelling = frame.Part<LiveSpelling>();
    return spelling ? new Tqwcomtool_spellcheck(&frame, parent, *spelling) : nullptr;
}

} // namespace mirevo
