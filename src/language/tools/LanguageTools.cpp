/*
 * Runs the compose footer's language tools bar: a box whose text is transliterated or translated
 * into the document when a break key is typed, a button that speaks the selection, and the report
 * of what the active layout's language supports. Keys reach LangToolInputKeyPress through
 * eventFilter. Local transliteration is done at once, and other targets go to LanguageService,
 * whose answered and failed signals come back keyed by request number. An idle editor tick can
 * fetch a preview shown in InputHint, which the next break key inserts without asking again.
 */
#include "language/tools/LanguageTools.h"

#include "docframe/CaretLinePlace.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextRange.h"
#include "engine/view/HtmlView.h"
#include "language/tools/InputHint.h"
#include "language/tools/LanguageReport.h"
#include "language/tools/SpeechOutput.h"
#include "language/tools/TypedKeyMapper.h"
#include "services/AppFolders.h"
#include "services/ConnectivityProbe.h"
#include "services/LanguageService.h"
#include "services/TessdataFolder.h"
#include "services/Vocabulary.h"
#include "services/keyboard/KeyboardLayouts.h"
#include "services/settings/OndrelSettings.h"
#include "services/spell/DictionaryLending.h"
#include "services/thaana/ThaanaText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QToolButton>

namespace mirevo {

namespace {

// Stands for both Return keys; LangToolInputKeyPress treats it as a break that adds no character
// of its own.
const QChar Enter = u'\r';

QToolButton *toggle(QWidget *parent, const QString &name, const QString &text, bool checkable)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setCheckable(checkable);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QComboBox *targetList(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    // One width for every list, so that showing one moves no button.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(14);
    // Keeping the size while hidden holds the grid cell's room even when both lists are hidden;
    // each list starts hidden.
    QSizePolicy keep = c->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    c->setSizePolicy(keep);
    c->hide();
    return c;
}

} // namespace

// The bar is built first so its widgets exist before anything is connected. The key mapper is made
// only when the frame has an editor view, and the editor and lifecycle signals are connected only
// when those parts exist.
LanguageTools::LanguageTools(TQWDocFrm &frame, KeyboardLayouts &keyboards)
    : FramePart(frame), m_keyboards(keyboards), m_service(new LanguageService(this)), m_speech(new SpeechOutput(this))
{
    buildToolsBar();
    connect(m_service, &LanguageService::answered, this, &LanguageTools::answered);
    connect(m_service, &LanguageService::failed, this, &LanguageTools::failed);
    connect(m_speech, &SpeechOutput::message, &frame, &TQWDocFrm::ShowDocMessage);
    if (frame.com_le)
        m_keyMapper = new TypedKeyMapper(m_keyboards, frame.com_le);
    if (ComposeEditor *ed = frame.Part<ComposeEditor>()) {
        connect(ed, &ComposeEditor::undoTrackTicked, this, &LanguageTools::undoTrackTicked);
        // The hint goes with the next command state update (an edit in the document).
        connect(ed, &ComposeEditor::commandStatesUpdated, this, &LanguageTools::HideInputHint);
    }
    if (DocumentLifecycle *life = frame.Part<DocumentLifecycle>())
        connect(life, &DocumentLifecycle::loadFinished, this, &LanguageTools::loadFinished);
}

LanguageTools::~LanguageTools()
{
    delete m_hint;
}

void LanguageTools::buildToolsBar()
{
    TQWDocFrm &f = Frame();
    // Without a footer panel no bar widgets are created, and their pointers stay null.
    if (!f.cmpfootpnl)
        return;
    cmplangtools = new QWidget(f.cmpfootpnl);
    cmplangtools->setObjectName(QStringLiteral("cmplangtools"));
    auto *row = new QHBoxLayout(cmplangtools);
    row->setContentsMargins(4, 2, 4, 2);
    LangToolInput = new QLineEdit(cmplangtools);
    LangToolInput->setObjectName(QStringLiteral("LangToolInput"));
    LangToolInput->installEventFilter(this);
    ltxlite = toggle(cmplangtools, QStringLiteral("ltxlite"), tr("Transliterate"), true);
    ltxlate = toggle(cmplangtools, QStringLiteral("ltxlate"), tr("Translate"), true);
    speakbtn = toggle(cmplangtools, QStringLiteral("speakbtn"), tr("Speak"), false);
    // The target list shown (at most one) sits in a place of its own at the
    // end, kept while both are hidden: the buttons never move under the mouse.
    auto *targets = new QWidget(cmplangtools);
    auto *targetPlace = new QGridLayout(targets);
    targetPlace->setContentsMargins(0, 0, 0, 0);
    ltxlitlangcmb = targetList(targets, QStringLiteral("ltxlitlangcmb"));
    ltxlatelangcmb = targetList(targets, QStringLiteral("ltxlatelangcmb"));
    targetPlace->addWidget(ltxlitlangcmb, 0, 0);
    // Both lists share cell 0,0, so whichever one is shown takes the same spot.
    targetPlace->addWidget(ltxlatelangcmb, 0, 0);
    row->addWidget(LangToolInput, 1);
    row->addWidget(ltxlite);
    row->addWidget(ltxlate);
    row->addWidget(speakbtn);
    row->addWidget(targets);
    if (QLayout *l = f.cmpfootpnl->layout())
        l->addWidget(cmplangtools);

    connect(ltxlite, &QToolButton::clicked, this, &LanguageTools::ltxliteClick);
    connect(ltxlate, &QToolButton::clicked, this, &LanguageTools::ltxlateClick);
    connect(speakbtn, &QToolButton::clicked, this, &LanguageTools::speakbtnClick);
    connect(LangToolInput, &QLineEdit::textChanged, this, &LanguageTools::LangToolInputChange);
    // Another target makes an earlier preview wrong.
    connect(ltxlitlangcmb, &QComboBox::currentIndexChanged, this, [this] {
        m_pendingLangResult.clear();
        HideInputHint();
    });
    if (f.ctlangtools) {
        connect(f.ctlangtools, &QToolButton::clicked, this, &LanguageTools::ctlangtoolsClick);
        f.ctlangtools->setEnabled(true);
        TQWDocFrm::MarkButtonWired(f.ctlangtools);
    }
}

void LanguageTools::BeforeDestruction()
{
    // Cancels the service and speech and deletes both probes; with a probe deleted, its finished
    // handler can no longer run.
    m_service->cancel();
    m_speech->Stop();
    delete m_translitProbe;
    delete m_translateProbe;
    HideInputHint();
}

// ---- tools bar ----

void LanguageTools::ctlangtoolsClick()
{
    TQWDocFrm &f = Frame();
    // The footer follows the checked state of the toolbar button. The lists are filled the first
    // time the footer is shown after each language report clears m_listsFilled.
    const bool down = f.ctlangtools && f.ctlangtools->isChecked();
    f.cmpfootpnl->setVisible(down);
    if (down && !m_listsFilled)
        FillLanguageToolLists();
    if (down)
        LangToolInput->setFocus();
    // The editor's command states are refreshed after the footer is shown or hidden.
    if (ComposeEditor *ed = f.Part<ComposeEditor>())
        ed->UpdateCommandStates();
}

void LanguageTools::FillLanguageToolLists()
{
    TQWDocFrm &f = Frame();
    const QString code = f.File().DocLangCode();
    // Refills one list without emitting index changes. from becomes the document's language code
    // only if that code is in the list; otherwise two messages are shown and en is the source, for
    // example for a document language missing from TranslateLanguages. The first entry becomes the
    // target, still under the signal blocker.
    auto fill = [&](QComboBox *list, const QList<LanguageCode> &languages, QString &from) {
        const QSignalBlocker quiet(list);
        list->clear();
        from.clear();
        for (const LanguageCode &l : languages) {
            list->addItem(l.name, l.code);
            if (l.code == code)
                from = code;
        }
        if (from.isEmpty()) {
            f.ShowDocMessage(tr("Translation from %1 not available").arg(f.File().DocLangName()));
            f.ShowDocMessage(tr("Using English instead"));
            from = QStringLiteral("en");
        }
        list->setCurrentIndex(0);
    };
    fill(ltxlatelangcmb, TranslateLanguages, m_translateFrom);
    fill(ltxlitlangcmb, TranslitLanguages, m_translitFrom);
    // A list disabled by keepOnlyLocalTransliteration stays disabled after refilling, but its
    // index went back to 0, so the local target is chosen again.
    if (!ltxlitlangcmb->isEnabled())
        keepOnlyLocalTransliteration();
    m_listsFilled = true;
}

QString LanguageTools::TranslitTarget() const
{
    return ltxlitlangcmb ? ltxlitlangcmb->currentData().toString() : QString();
}

QString LanguageTools::TranslateTarget() const
{
    return ltxlatelangcmb ? ltxlatelangcmb->currentData().toString() : QString();
}

// Offline or without a service only the program's own Divehi conversion works.
void LanguageTools::keepOnlyLocalTransliteration()
{
    // When the local target is not in the list, the list is only disabled and keeps its current
    // entry.
    const int local = ltxlitlangcmb->findData(QString::fromLatin1(LocalTarget));
    if (local >= 0)
        ltxlitlangcmb->setCurrentIndex(local);
    ltxlitlangcmb->setEnabled(false);
}

void LanguageTools::startProbe(bool translation)
{
    // Each tool has one probe slot, and a new probe deletes the old one. The handler compares the
    // slot with its own probe, so a result from a probe no longer in the slot is dropped; the
    // probe itself is always deleted later.
    QPointer<ConnectivityProbe> &slot = translation ? m_translateProbe : m_translitProbe;
    delete slot;
    auto *probe = new ConnectivityProbe(this);
    slot = probe;
    connect(probe, &ConnectivityProbe::finished, this, [this, probe, translation](bool online) {
        probe->deleteLater();
        if ((translation ? m_translateProbe : m_translitProbe) != probe)
            return;
        probeFinished(translation, online);
    });
    probe->probe(ProbeTimeoutMs);
}

void LanguageTools::ltxliteClick()
{
    TQWDocFrm &f = Frame();
    // Turning transliteration off deletes its probe and hides both lists and the hint. Turning it
    // on shows only the transliteration list; with an address problem it falls back to local at
    // once and emits probeHandled(false) without probing.
    m_translitOn = ltxlite->isChecked();
    if (!m_translitOn) {
        delete m_translitProbe;
        ltxlitlangcmb->hide();
        ltxlatelangcmb->hide();
        HideInputHint();
        return;
    }
    f.ShowDocMessage(tr("Press space to process"));
    ltxlitlangcmb->show();
    ltxlatelangcmb->hide();
    const QString problem = m_service->addressProblem();
    if (!problem.isEmpty()) {
        f.ShowDocMessage(problem);
        keepOnlyLocalTransliteration();
        emit probeHandled(false);
        return;
    }
    startProbe(false);
}

void LanguageTools::ltxlateClick()
{
    TQWDocFrm &f = Frame();
    m_translateOn = ltxlate->isChecked();
    // Turning translation off deletes its probe and hides both lists.
    if (!m_translateOn) {
        delete m_translateProbe;
        ltxlitlangcmb->hide();
        ltxlatelangcmb->hide();
        return;
    }
    f.ShowDocMessage(tr("End sentence with punctuation mark"));
    const QString problem = m_service->addressProblem();
    if (!problem.isEmpty()) {
        f.ShowDocMessage(problem);
        // An address problem is handled as a failed probe, which unchecks the button and switches
        // translation off.
        probeFinished(true, false);
        return;
    }
    startProbe(true);
}

void LanguageTools::probeFinished(bool translation, bool online)
{
    TQWDocFrm &f = Frame();
    if (translation) {
        if (!m_translateOn)
            return;
        if (online) {
            f.ShowDocMessage(tr("Connected"));
            ltxlitlangcmb->hide();
            ltxlatelangcmb->show();
            f.ShowDocMessage(tr("Ready"));
        } else {
            // The Internet message is left out when an address problem explains the failure.
            if (m_service->addressProblem().isEmpty())
                f.ShowDocMessage(tr("Cannot access the Internet"));
            m_translateOn = false;
            ltxlate->setChecked(false);
            ltxlitlangcmb->hide();
            ltxlatelangcmb->hide();
        }
    } else {
        if (!m_translitOn)
            return;
        if (online) {
            f.ShowDocMessage(tr("Connected"));
            ltxlitlangcmb->setEnabled(true);
            f.ShowDocMessage(tr("Ready"));
        } else {
            f.ShowDocMessage(tr("Cannot access the Internet"));
            keepOnlyLocalTransliteration();
        }
    }
    emit probeHandled(online);
}

bool LanguageTools::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the box are examined, and chords with Control, Alt or Meta pass on to
    // the box. Return and Enter map to Enter, and a single-character text maps to that character.
    // Anything else, such as arrows or multi-character input, is left to the box, and a key is
    // consumed only when LangToolInputKeyPress used it.
    if (watched == LangToolInput && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        QChar c;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            c = Enter;
        else if (key->text().size() == 1)
            c = key->text().at(0);
        return !c.isNull() && LangToolInputKeyPress(c);
    }
    return QObject::eventFilter(watched, event);
}

bool LanguageTools::LangToolInputKeyPress(QChar key)
{
    // Any key dismisses a preview shown as a hint.
    if (m_resultAsHint) {
        HideInputHint();
        m_resultAsHint = false;
    }
    const QString input = LangToolInput->text();
    // Enter adds no text; the other break keys are appended to what is inserted or sent.
    const QString typedKey = key == Enter ? QString() : QString(key);
    auto emptyInput = [this] {
        // m_changingInput makes LangToolInputChange ignore this clearing, so the clearing cannot
        // cancel a request just sent.
        m_changingInput = true;
        LangToolInput->clear();
        m_changingInput = false;
    };
    bool used = false;
    // Transliteration breaks on period, question mark, exclamation mark, space and Enter;
    // translation (below) breaks on the same keys except space, so it takes whole sentences. An
    // empty box never triggers either one.
    if (m_translitOn && QStringLiteral(".?! \r").contains(key) && !input.isEmpty()) {
        if (TranslitTarget() == QLatin1String(LocalTarget)) {
            // Local conversion: a blank is appended before the phonetic step and trimmed after it,
            // then the typed key is added and the whole is converted to Thaana. The speller then
            // restarts so the inserted text is checked.
            const QString phonetic = LatinToPhonetic(input + u' ').trimmed() + typedKey;
            insertAtCaret(PhoneticToThaana(phonetic));
            emptyInput();
            HideInputHint();
            restartSpeller();
        } else if (!m_pendingLangResult.isEmpty()) {
            insertAtCaret(m_pendingLangResult + typedKey);
            emptyInput();
            HideInputHint();
        } else {
            // m_lastLangToolKey lets answered choose between a trailing blank and a new paragraph.
            // Clearing m_previewRequest makes any answer count as a final insertion, even one for
            // a preview still in flight.
            m_lastLangToolKey = key;
            m_previewRequest = 0;
            sendTransliteration(input + typedKey);
            emptyInput();
        }
        m_pendingLangResult.clear();
        used = true;
    } else if (m_translateOn && QStringLiteral(".?!\r").contains(key) && !input.isEmpty()) {
        m_lastLangToolKey = key;
        sendTranslation(input + typedKey);
        emptyInput();
        used = true;
    }
    if (!used && key == Enter) {
        // Enter in the box starts a new paragraph in the document.
        newParagraph();
        used = true;
    }
    return used;
}

void LanguageTools::LangToolInputChange()
{
    if (m_changingInput)
        return;
    // A preview of what the box held before is no longer what it holds.
    if (m_previewRequest) {
        m_service->cancel();
        m_previewRequest = 0;
    }
    if (!m_pendingLangResult.isEmpty() || m_resultAsHint) {
        m_pendingLangResult.clear();
        m_resultAsHint = false;
        HideInputHint();
    }
    const QString input = LangToolInput->text();
    if (input.trimmed().isEmpty()) {
        HideInputHint();
        return;
    }
    // Local transliteration is previewed on every change, without a service call.
    if (m_translitOn && TranslitTarget() == QLatin1String(LocalTarget))
        ShowInputHint(PhoneticToThaana(LatinToPhonetic(input + u' ')));
}

void LanguageTools::undoTrackTicked(int idleTenths)
{
    // A preview is requested only after at least 3 idle ticks, with transliteration on, the
    // service idle, and no preview shown or pending. The box must also have focus, hold text, and
    // have a target that is not local. m_resultAsHint is set first so later ticks send no repeat
    // request.
    if (idleTenths < 3 || !m_translitOn || m_service->busy() || m_resultAsHint || !m_pendingLangResult.isEmpty())
        return;
    if (!LangToolInput->hasFocus() || LangToolInput->text().isEmpty() || TranslitTarget().isEmpty()
        || TranslitTarget() == QLatin1String(LocalTarget))
        return;
    m_resultAsHint = true;
    TransliterateInput();
}

void LanguageTools::TransliterateInput()
{
    // The request number is kept so answered can tell this preview apart from a final request.
    m_previewRequest = sendTransliteration(LangToolInput->text());
}

quint64 LanguageTools::sendTransliteration(const QString &text)
{
    // An empty source, as before the lists are first filled, falls back to en.
    return m_service->transliterate(text, m_translitFrom.isEmpty() ? QStringLiteral("en") : m_translitFrom, TranslitTarget());
}

void LanguageTools::sendTranslation(const QString &text)
{
    m_service->translate(text, m_translateFrom.isEmpty() ? QStringLiteral("en") : m_translateFrom, TranslateTarget());
}

void LanguageTools::answered(quint64 request, const QString &text)
{
    // A number matching m_previewRequest marks a preview, which is stored and shown. Any other
    // answer is inserted with a trailing blank, or after Enter without one and followed by a new
    // paragraph. requestHandled is emitted in both cases.
    const bool preview = request == m_previewRequest;
    m_previewRequest = 0;
    if (preview) {
        // A preview: the break key inserts it, and supplies its own blank.
        m_pendingLangResult = text;
        HideInputHint();
        ShowInputHint(text);
    } else {
        const bool enter = m_lastLangToolKey == Enter;
        insertAtCaret(enter ? text : text + u' ');
        if (enter)
            newParagraph();
    }
    emit requestHandled();
}

void LanguageTools::failed(quint64 request, const QString &reason)
{
    // Every failure is shown among the document messages; only a preview's number is cleared.
    if (request == m_previewRequest)
        m_previewRequest = 0;
    Frame().ShowDocMessage(reason);
    emit requestHandled();
}

void LanguageTools::insertAtCaret(const QString &text)
{
    if (ComposeEditor *ed = Frame().Part<ComposeEditor>())
        ed->InsertPlainText(text);
}

void LanguageTools::newParagraph()
{
    if (Frame().com_le)
        Frame().com_le->execCommand(QStringLiteral("InsertParagraph"));
}

void LanguageTools::restartSpeller()
{
    ComposeEditor *ed = Frame().Part<ComposeEditor>();
    // The speller restarts only when both hooks are set and LiveSpellOn reports true.
    if (ed && ed->hooks.LiveSpellOn && ed->hooks.LiveSpellOn() && ed->hooks.StartSpeller)
        ed->hooks.StartSpeller();
}

void LanguageTools::ShowInputHint(const QString &text)
{
    TQWDocFrm &f = Frame();
    engine::HtmlView *le = f.com_le;
    if (!le)
        return;
    if (!m_hint)
        m_hint = new InputHint(&f);
    // Below the line being typed (above it without room), starting at the
    // caret: right to left its right edge at the caret.
    const bool rtl = f.File().IsRtl();
    m_hint->ShowAt(text, rtl, [le, rtl](QSize size) {
        const CaretLine line = CaretLineOf(le);
        // Right to left, x is the caret minus the hint width: with the caret at 400 and a hint 130
        // wide, the hint starts at 270. The point is then mapped from viewport to global
        // coordinates, as ShowAt expects.
        const QRect place = PlaceBesideLine(le, line, size, rtl ? line.caretX - size.width() : line.caretX);
        return le->viewport()->mapToGlobal(place.topLeft());
    });
    m_inputHintShown = true;
}

void LanguageTools::HideInputHint()
{
    if (m_hint)
        m_hint->hide();
    m_inputHintShown = false;
}

void LanguageTools::speakbtnClick()
{
    TQWDocFrm &f = Frame();
    engine::Selection *sel = f.com_le ? f.com_le->selection() : nullptr;
    // Only a text selection is spoken; a caret or a selection of any other kind brings up the
    // prompt instead.
    const QString text = sel && sel->kind() == engine::Selection::Text ? sel->createRange().text() : QString();
    if (text.trimmed().isEmpty()) {
        f.ShowDocMessage(tr("Select the text to speak"));
        return;
    }
    m_speech->Speak(text, f.File().DocLangCode(), f.File().DocLangName());
}

// ---- the document language ----

void LanguageTools::loadFinished()
{
    // The layout for the document's direction is activated before the report, which reads the
    // active layout's identifier. false refreshes the language without showing the capability
    // messages.
    SwitchKeyboardLayout(Frame().File().IsRtl());
    ReportLanguageCapabilities(false);
}

void LanguageTools::SwitchKeyboardLayout(bool rightToLeft)
{
    const TOndrelSettings &s = HostSettings();
    const QString id = rightToLeft ? s.RtlKeyboardLayout : s.LtrKeyboardLayout;
    // An empty setting leaves the current layout active.
    if (!id.isEmpty())
        m_keyboards.activateId(id);
}

void LanguageTools::ReportLanguageCapabilities(bool report)
{
    TQWDocFrm &f = Frame();
    DocumentLanguage language = f.File().Language();
    QString why;
    // The language starts as the document's own: NoRow keeps it unchanged, while an unreadable
    // table replaces it with a default-constructed DocumentLanguage and shows a message.
    switch (LookUpLayoutLanguage(CommonDataFolder + QStringLiteral("tmlocales.str"), m_keyboards.activeId(), language,
                                 &why)) {
    case LocaleLookup::Found:
    case LocaleLookup::NoRow:
        break;
    case LocaleLookup::TableUnreadable:
        language = DocumentLanguage();
        f.ShowDocMessage(tr("The language table cannot be read (%1); English is used").arg(why));
        break;
    }
    if (report) {
        f.ShowDocMessage(tr("Installed Capabilities for %1:").arg(CapitalizeWords(language.name)));
        for (const QString &line : CapabilityLines(language, AvailableDictionaries, TessdataFolder(), UserTypeAssistFolder))
            f.ShowDocMessage(line);
    }
    bool summary = false;
    // Summary words are loaded even when nothing is reported; an empty iso gives an empty list.
    language.summaryWords = LoadSummaryWords(CommonDataFolder, language.iso, &summary);
    if (report)
        f.ShowDocMessage(summary ? tr("Summary is supported") : tr("Summary is unsupported"));
    if (DocumentLifecycle *life = f.Part<DocumentLifecycle>())
        life->SetDocumentLanguage(language);
    // The lists are marked stale so the next showing refills them for the new language, and a
    // footer already visible is refilled at once.
    m_listsFilled = false;
    if (f.cmpfootpnl && f.cmpfootpnl->isVisible())
        FillLanguageToolLists();
    // Emitted after every report, whatever the lookup gave.
    emit languageReported();
}

} // namespace mirevo
