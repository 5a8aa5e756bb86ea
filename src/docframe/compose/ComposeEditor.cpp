/*
 * Serves as the compose view's editor hooks and as the owner of its undo. Each key and mouse event
 * passes through a pre-handle step, an accelerator step and a post-notify step, which route it to
 * the frame's hooks. Change batches from the document's change log feed the frame's undo history,
 * which replays its records through the markup services. A timer ticking once a second lets the
 * history close idle steps. The toolbar buttons, a context menu and the Undo/Redo commands are
 * wired here. StartChangeTracking must run for each installed or loaded document, because it
 * creates the change log and empties the history.
 */
#include "docframe/compose/ComposeEditor.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposerSheet.h"
#include "docframe/compose/UserInputTracker.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/css/ComputedStyle.h"
#include "engine/dom/Document.h"
#include "engine/editing/Caret.h"
#include "engine/editing/Editor.h"
#include "engine/editing/MarkupPointer.h"
#include "engine/editing/MarkupServices.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextFlow.h"
#include "engine/editing/TextRange.h"
#include "engine/editing/WordsBefore.h"
#include "engine/view/HtmlView.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPrinterInfo>
#include <QTimer>
#include <QToolButton>

namespace mirevo {

using engine::ChangeOrigin;
using engine::DomPosition;
using engine::EditorEvent;
using engine::Element;
using engine::MarkupPointer;
using engine::TextRange;

namespace {

// Key codes compared with EditorEvent::keyCode. KeyBlank is also the lowest code that the
// post-notify step takes as typed text.
constexpr int KeyEnter = 13;
constexpr int KeyEsc = 27;
constexpr int KeyTab = 9;
constexpr int KeyBlank = 32;

// Maps the engine's change origin to the history's own. ProgramWrite, and any value the switch
// does not list, ends as ProgramWrite after the switch.
ComposeUndoHistory::Origin historyOrigin(ChangeOrigin origin)
{
    switch (origin) {
    case ChangeOrigin::UserEdit:
        return ComposeUndoHistory::Origin::UserEdit;
    case ChangeOrigin::Replay:
        return ComposeUndoHistory::Origin::Replay;
    case ChangeOrigin::ProgramWrite:
        break;
    }
    return ComposeUndoHistory::Origin::ProgramWrite;
}

// The first (or last) place inside `root` a caret can stand.
DomPosition edgeInside(Element *root, bool last)
{
    // Walks down through first (or last) children. It stops at a text child (offset 0 or its
    // length), at an atomic or non-element child (before or after it), or at an element with no
    // children (offset 0 inside it).
    engine::Node *n = root;
    for (;;) {
        engine::Node *child = last ? n->lastChild() : n->firstChild();
        if (!child)
            return DomPosition{n, last && n->isText() ? n->asText()->length() : 0};
        if (child->isText())
            return DomPosition{child, last ? child->asText()->length() : 0};
        if (!child->isElement() || engine::edit::isAtomic(child))
            return last ? DomPosition::after(child) : DomPosition::before(child);
        n = child;
    }
}

bool isInside(const DomPosition &p, const Element *root)
{
    // True when p's node, or any ancestor of it, is root; a null node gives false.
    for (const engine::Node *n = p.node; n; n = n->parentNode()) {
        if (n == root)
            return true;
    }
    return false;
}

bool isTag(const Element *e, QStringView tag)
{
    return e && e->tagName().compare(tag, Qt::CaseInsensitive) == 0;
}

// Boxes of the layout that hold objects; text typed straight into them
// would land beside the object.
bool isObjectCover(const Element *e)
{
    static const QStringList ids{QStringLiteral("imagecover"), QStringLiteral("tablecover"),
                                 QStringLiteral("listcover"), QStringLiteral("qwdmarginblockcover"),
                                 QStringLiteral("xmbcshadow")};
    return ids.contains(e->id(), Qt::CaseInsensitive);
}

} // namespace

// Opens an undo unit in the markup services and records the selection before the change when there
// is one. The destructor records the selection after and closes the unit, so everything done while
// an EditUnit lives undoes as one change.
ComposeEditor::EditUnit::EditUnit(const ComposeEditor &editor)
    : m_view(editor.view()), m_doc(m_view->document()), ms(m_doc->markupServices())
{
    ms.beginUndoUnit();
    MarkupPointer anchor(m_doc), focus(m_doc);
    if (selectionPointers(anchor, focus))
        ms.setSelectionBefore(anchor, focus);
}

ComposeEditor::EditUnit::~EditUnit()
{
    MarkupPointer anchor(m_doc), focus(m_doc);
    if (selectionPointers(anchor, focus))
        ms.setSelectionAfter(anchor, focus);
    ms.endUndoUnit();
}

bool ComposeEditor::EditUnit::selectionPointers(MarkupPointer &anchor, MarkupPointer &focus) const
{
    engine::Selection *sel = m_view->selection();
    // Fails when there is no selection, when its anchor is null, or when either pointer cannot be
    // placed; no selection is recorded then.
    return sel && !sel->anchor().isNull() && anchor.moveTo(sel->anchor().node, sel->anchor().offset)
        && focus.moveTo(sel->focus().node, sel->focus().offset);
}

// Closes any pending step first, so the bracketed work starts a fresh one. The destructor closes
// that step under the caption and refreshes the command states.
ComposeEditor::UndoBracket::UndoBracket(ComposeEditor &editor, QString caption)
    : m_editor(editor), m_caption(std::move(caption))
{
    m_editor.CloseUndoStep();
}

ComposeEditor::UndoBracket::~UndoBracket()
{
    m_editor.closeCommandStep(m_caption);
    m_editor.UpdateCommandStates();
}

ComposeEditor::ComposeEditor(TQWDocFrm &frame)
    : QObject(&frame), FramePart(frame), m_commands(frame.com_le->commands())
{
    UserInputTracker::instance();
    m_undoTrack = new QTimer(this);
    m_undoTrack->setObjectName(QStringLiteral("Com_UndoTrack"));
    // Each tick passes the idle time to the history (Com_UndoTrackTimer), which may close a step.
    m_undoTrack->setInterval(1000);
    connect(m_undoTrack, &QTimer::timeout, this, &ComposeEditor::Com_UndoTrackTimer);
    m_undoTrack->start();

    // The history replays a record forward or backward through the markup services. Only an
    // Applied result counts as success; without a document the replay fails.
    m_history.setPlayer([this](const QByteArray &record, bool forward) {
        engine::Document *doc = view()->document();
        return doc && doc->markupServices().execChange(record, forward) == engine::MarkupServices::ExecResult::Applied;
    });
    // Before the history acts, records still waiting in the change log are drained into it.
    // Drained batches take their origin from their first record.
    m_history.setDrain([this] {
        if (m_log)
            readBatch(m_log.get(), true);
    });

    // The view becomes editable, sends its editor events here and leaves undo to the frame's
    // history.
    engine::HtmlView *le = view();
    le->setEditable(true);
    le->setEditorHooks(this);
    // The frame's history is com_le's only one.
    le->editor()->setHostOwnsUndo(true);
    m_commands.add(QStringLiteral("Undo"), {.exec =
                                                [this](const QVariant &) {
                                                    // Exec reports whether there was anything to undo
                                                    // before it ran; ctundoClick runs either way.
                                                    const bool could = m_history.hasUndoableChanges();
                                                    ctundoClick();
                                                    return could;
                                                },
                                            .enabled = [this] { return m_history.hasUndoableChanges(); }});
    m_commands.add(QStringLiteral("Redo"), {.exec =
                                                [this](const QVariant &) {
                                                    const bool could = CanRedoCompose();
                                                    ctredoClick();
                                                    return could;
                                                },
                                            .enabled = [this] { return CanRedoCompose(); }});
    // Each completed document gets a new change log and an empty history.
    connect(le, &engine::HtmlView::documentComplete, this, [this] { StartChangeTracking(); });
    connect(le, &engine::HtmlView::selectionChanged, this, [this] {
        KeepSelectionInRoot();
        // Cut and copy follow a selection made by keys or a command too;
        // once the event that moved it is over.
        if (!m_statesQueued) {
            // Coalesces many selection changes during one event into one queued refresh. The flag
            // is cleared before that refresh runs, so later changes can queue again.
            m_statesQueued = true;
            QMetaObject::invokeMethod(this, [this] {
                m_statesQueued = false;
                UpdateCommandStates();
            }, Qt::QueuedConnection);
        }
    });
    le->installEventFilter(this);
    // com_leRefresh: the compose document is never reloaded.
    connect(le, &engine::HtmlView::refreshRequested, this, [](bool *cancel) { *cancel = true; });

    // Buttons the frame does not have are skipped.
    auto wire = [this](QToolButton *b, void (ComposeEditor::*handler)()) {
        if (b)
            connect(b, &QToolButton::clicked, this, handler);
    };
    wire(frame.ctcut, &ComposeEditor::ctcutClick);
    wire(frame.ctcopy, &ComposeEditor::ctcopyClick);
    wire(frame.ctpaste, &ComposeEditor::ctpasteClick);
    wire(frame.ctundo, &ComposeEditor::ctundoClick);
    wire(frame.ctredo, &ComposeEditor::ctredoClick);

    // The history's position is part of the frame's modified state; the
    // history starts anew when the lifecycle finished a load.
    frame.Changes().SetEditHistory(this);
    if (DocumentLifecycle *life = frame.Part<DocumentLifecycle>())
        connect(life, &DocumentLifecycle::loadFinished, this, &ComposeEditor::DocumentLoaded);

    buildMenu();
    RefreshPrinterName();
    // When the view already holds a document, tracking starts at once.
    if (le->document())
        StartChangeTracking();
}

ComposeEditor::~ComposeEditor()
{
    // Unregisters from the frame's change tracking. The hooks are detached only while they still
    // point here, so hooks set by another owner stay.
    Frame().Changes().SetEditHistory(nullptr);
    if (engine::HtmlView *le = view(); le && le->editorHooks() == this)
        le->setEditorHooks(nullptr);
}

void ComposeEditor::BeforeDestruction()
{
    // Stops the timer, detaches the hooks and drops the change log ahead of destruction, so no
    // tick or change batch reaches the editor after this.
    m_undoTrack->stop();
    if (engine::HtmlView *le = view(); le && le->editorHooks() == this)
        le->setEditorHooks(nullptr);
    m_log.reset();
}

bool ComposeEditor::eventFilter(QObject *watched, QEvent *event)
{
    // The view reloads on F5 before its editor sees the key; here F5 is an
    // accelerator like the others.
    if (watched == view() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only a plain F5 is handled. If the accelerator step swallows it (returns 0), the view
        // never sees it; otherwise the event goes on.
        if (key->key() == Qt::Key_F5 && key->modifiers() == Qt::NoModifier) {
            EditorEvent down;
            down.type = EditorEvent::KeyDown;
            down.keyCode = engine::keys::virtualKeyCode(key);
            if (com_le_emTranslateAccelerator(down) == 0)
                return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

engine::HtmlView *ComposeEditor::view() const
{
    return Frame().com_le;
}

// ---------------------------------------------------------------------------
// Frame fields shared with other parts

quint64 ComposeEditor::EditPosition() const { return m_history.position(); }

// Both values are read by the frame's change tracking, which this editor registers with in the
// constructor.
quint64 ComposeEditor::EditCount() const { return m_history.sequence(); }

void ComposeEditor::refreshModified() { Frame().Changes().EditsChanged(); }

void ComposeEditor::DocumentLoaded()
{
    // What the load wrote (composer defaults of a new document) is no step
    // of the user's.
    StartChangeTracking();
    // Code 2004 writes back what the document held when it was loaded.
    KeptComposerText = GetComposerSheetRule(ComposerSheet::KeptText);
}

// ---------------------------------------------------------------------------
// Change log

void ComposeEditor::StartChangeTracking()
{
    engine::Document *doc = view()->document();
    // The old log is dropped before the history is cleared and a new log is made, so no batch from
    // the previous document reaches the new history.
    m_log.reset();
    m_history.clear();
    if (doc)
        m_log = doc->markupServices().createChangeLog(this);
    Frame().Changes().EditHistoryRestarted();
    // What the load wrote may have enabled Undo; there is nothing to undo now.
    updateUndoButtons();
}

void ComposeEditor::readBatch(engine::ChangeLog *log, bool drain)
{
    QList<QByteArray> records;
    char probe = 0;
    // Reads records until the log returns a size of 0 or less.
    for (;;) {
        // A one-byte probe gives the size (or takes a one-byte record).
        const qsizetype size = log->getNextChange(&probe, 1);
        if (size <= 0)
            break;
        // A size of 1 means the probe byte held the whole record.
        if (size == 1) {
            records.append(QByteArray(&probe, 1));
            continue;
        }
        // A larger record did not fit the probe, so a buffer of exactly that size reads it again
        // in full; a 40-byte record returns 40 from the probe and then fills 40 bytes. A short
        // read ends the batch.
        QByteArray record(size, Qt::Uninitialized);
        if (log->getNextChange(record.data(), size) != size)
            break;
        records.append(record);
    }
    if (records.isEmpty())
        return;
    // Drained records carry their own origin; records from a notification take the log's last
    // batch origin.
    const ChangeOrigin origin = drain ? engine::MarkupServices::recordOrigin(records.constFirst())
                                      : log->lastBatchOrigin();
    // All records of one read become a single batch in the history.
    m_history.recordBatch(records, historyOrigin(origin));
    refreshModified();
    // Backspace, Delete and other edits without a keypress change what
    // undo and redo can do as well.
    if (!m_playingBack)
        updateUndoButtons();
}

void ComposeEditor::updateUndoButtons()
{
    TQWDocFrm &f = Frame();
    if (f.ctundo)
        f.ctundo->setEnabled(view()->queryCommandEnabled(QStringLiteral("Undo")));
    if (f.ctredo)
        f.ctredo->setEnabled(view()->queryCommandEnabled(QStringLiteral("Redo")));
}

void ComposeEditor::com_undosinkNotify(engine::ChangeLog *log)
{
    readBatch(log, false);
}

void ComposeEditor::CloseUndoStep()
{
    // The reload hook runs only when closing actually changed the size of the undo list.
    const size_t steps = m_history.UndoList.size();
    m_history.CloseUndoStep();
    if (m_history.UndoList.size() != steps && hooks.UndoHistoryReload)
        hooks.UndoHistoryReload();
}

void ComposeEditor::closeCommandStep(const QString &caption)
{
    // The caption is set before closing, so the step closed now carries it.
    m_history.UndoCaption = caption;
    CloseUndoStep();
}

void ComposeEditor::UndoCompose()
{
    // m_playingBack keeps readBatch from updating the buttons while the history replays.
    m_playingBack = true;
    const QString message = m_history.UndoCompose();
    m_playingBack = false;
    // The selection held by the markup services after playback is put back. A non-empty message
    // from the history is then shown.
    restoreSelection();
    if (!message.isEmpty())
        report(message);
    refreshModified();
}

void ComposeEditor::RedoCompose()
{
    m_playingBack = true;
    m_history.RedoCompose();
    m_playingBack = false;
    restoreSelection();
    refreshModified();
}

void ComposeEditor::restoreSelection()
{
    engine::Document *doc = view()->document();
    engine::Selection *sel = view()->selection();
    if (!doc || !sel)
        return;
    MarkupPointer anchor(doc), focus(doc);
    // The selection changes only when the markup services hand back a restored selection.
    if (doc->markupServices().takeRestoredSelection(anchor, focus))
        sel->setPositions(DomPosition{anchor.container(), anchor.offset()},
                          DomPosition{focus.container(), focus.offset()});
}

void ComposeEditor::Com_UndoTrackTimer()
{
    TQWDocFrm &f = Frame();
    // Once the file is closing, the timer stops for good.
    if (f.File().Closing()) {
        m_undoTrack->stop();
        return;
    }
    const int idle = IdleTenths();
    // When a tick closes a step, the history list and the buttons are refreshed. The signal goes
    // out on every tick with the idle tenths.
    if (m_history.trackerTick(idle)) {
        if (hooks.UndoHistoryReload)
            hooks.UndoHistoryReload();
        updateUndoButtons();
    }
    emit undoTrackTicked(idle);
}

// ---------------------------------------------------------------------------
// Edit designer

engine::TextRange ComposeEditor::selectionRange() const
{
    engine::Selection *sel = view()->selection();
    return sel ? sel->createRange() : TextRange();
}

bool ComposeEditor::selectionIsControl() const
{
    engine::Selection *sel = view()->selection();
    return sel && sel->kind() == engine::Selection::Control;
}

bool ComposeEditor::rootIsEmpty() const
{
    // As "inner HTML is empty", without serialising a long document on
    // every key: nothing but blanks in the root.
    Element *root = Frame().ComposeRoot();
    if (!root)
        return false;
    // Any non-text child, or any text with a non-blank character, makes the root non-empty; a root
    // with no children counts as empty.
    for (engine::Node *n = root->firstChild(); n; n = n->nextSibling()) {
        if (!n->isText() || !n->asText()->data().trimmed().isEmpty())
            return false;
    }
    return true;
}

bool ComposeEditor::isSwallowingDiv(Element *e) const
{
    // Only a DIV below the root counts. Margin edit boxes and caption boxes never swallow, even
    // when their id matches an object cover.
    if (!isTag(e, u"DIV") || e == Frame().ComposeRoot())
        return false;
    const QString cls = e->getAttribute(u"class");
    if (cls == QLatin1String("qwdmargineditbox") || cls == QLatin1String("objectcaptions"))
        return false;
    return isObjectCover(e);
}

bool ComposeEditor::enterAfterHeading()
{
    // Enter at the very end of a heading inserts a new paragraph after it and puts the caret
    // there. It returns false, leaving Enter to the editor, when the caret is not a collapsed text
    // caret, when no editable h1–h6 lies between the caret and the root, or when anything but
    // trailing breaks follows the caret.
    engine::Selection *sel = view()->selection();
    Element *root = Frame().ComposeRoot();
    if (!sel || !root || !sel->controls().isEmpty() || !sel->isCollapsed())
        return false;
    const DomPosition caret = sel->focus();
    Element *heading = nullptr;
    // The nearest h1–h6 ancestor of the caret below the root; the local name is compared as two
    // characters.
    for (Element *e = caret.container(); e && e != root; e = e->parentElement()) {
        const QString tag = e->localName();
        if (tag.size() == 2 && tag.at(0) == u'h' && tag.at(1) >= u'1' && tag.at(1) <= u'6') {
            heading = e;
            break;
        }
    }
    if (!heading || !root->contains(heading) || !engine::edit::isEditable(heading, view()->isEditable()))
        return false;
    // Only at the end: nothing shown after the caret but the break that
    // holds an empty heading open.
    const engine::TextFlow flow(heading);
    for (int i = flow.indexOf(caret); i < flow.length(); ++i) {
        engine::Node *n = flow.nodeAt(i);
        if (!n || !n->isElement() || !isTag(n->asElement(), u"BR") || !engine::edit::isTrailingBreak(n))
            return false;
    }
    // From here on, the new paragraph and the caret move undo as one change.
    EditUnit unit(*this);
    engine::Document *doc = unit.document();
    Element *p = doc->createElement(QStringLiteral("p"));
    // The paragraph keeps the heading's dir when it is rtl or ltr in any case, and otherwise takes
    // the file's direction. The br keeps the empty paragraph open.
    QString dir = heading->getAttribute(u"dir").toLower();
    if (dir != u"rtl" && dir != u"ltr")
        dir = Frame().File().IsRtl() ? QStringLiteral("rtl") : QStringLiteral("ltr");
    p->setAttribute(QStringLiteral("dir"), dir);
    p->setAttribute(QStringLiteral("name"), QStringLiteral("parablock"));
    p->appendChild(doc->createElement(QStringLiteral("br")));
    heading->parentNode()->insertBefore(p, heading->nextSibling());
    sel->setCaret(DomPosition{p, 0});
    view()->editor()->scrollCaretIntoView();
    return true;
}

int ComposeEditor::com_le_emPreHandle(EditorEvent &event)
{
    // Runs before the editor handles an event: 0 swallows the event and 1 lets the editor go on.
    // Every check below runs for each event, and any of them can set 0.
    TQWDocFrm &f = Frame();
    int result = 1;
    const bool keypress = event.type == EditorEvent::KeyPress;
    const bool suggestionsShown = f.tasuggestbox && f.tasuggestbox->isVisible();
    const bool typeAssist = hooks.TypeAssistOn && hooks.TypeAssistOn();

    // Ctrl key presses with codes 23 and 17 move the selected text forward and backward, and code
    // 10 inserts a clip. All three are swallowed even when the hook is missing.
    if (keypress && event.ctrl && event.keyCode == 23) {
        MoveSelectedText(false);
        result = 0;
    }
    if (keypress && event.ctrl && event.keyCode == 17) {
        MoveSelectedText(true);
        result = 0;
    }
    if (keypress && event.ctrl && event.keyCode == 10) {
        result = 0;
        if (hooks.InsertClipByShortcut)
            hooks.InsertClipByShortcut();
    }
    // A digit that picks no suggestion is typed (numbers are text).
    if (keypress && typeAssist && suggestionsShown && event.keyCode >= '0' && event.keyCode <= '9'
        && hooks.ChooseSuggestion && hooks.ChooseSuggestion(event.keyCode - '0')) {
        result = 0;
        m_suggestionTookKey = true;
    }
    if (keypress && typeAssist && suggestionsShown && event.keyCode == KeyEsc) {
        f.tasuggestbox->hide();
        m_suggestionTookKey = true;
    }
    if (event.type == EditorEvent::MouseDown && suggestionsShown) {
        f.tasuggestbox->hide();
        m_suggestionTookKey = true;
    }
    // Key presses are swallowed while the range's parent is a swallowing object cover.
    if (keypress && !selectionIsControl() && isSwallowingDiv(selectionRange().parentElement()))
        result = 0;
    if (event.type == EditorEvent::InputLanguageChange && hooks.InputLanguageChanged)
        hooks.InputLanguageChanged();
    // The first key into an empty root first gets a paragraph to land in.
    if (keypress && rootIsEmpty())
        InsertFirstParagraph();
    if (event.type == EditorEvent::ContextMenu) {
        if (hooks.BuildSpellMenu)
            hooks.BuildSpellMenu(event.screenPos);
        else
            m_menu->popup(event.screenPos);
        result = 0;
    }
    if (keypress && event.keyCode == KeyEnter && hooks.HandleListEnter) {
        Element *parent = selectionRange().parentElement();
        // In a list item the hook decides: true lets the editor handle Enter, false swallows it.
        if (parent && parent->hasAttribute(u"listitem"))
            result = hooks.HandleListEnter(parent) ? 1 : 0;
    }
    // Shift+Enter, or an Enter that is already swallowed, skips the heading case.
    if (keypress && result != 0 && event.keyCode == KeyEnter && !event.shift && enterAfterHeading())
        result = 0;
    if (keypress)
        m_lastKeyPressSwallowed = result == 0;
    // A swallowed event gets no after-event step to clear the flag: the
    // next key must not lose its suggestions.
    if (result == 0)
        m_suggestionTookKey = false;
    return result;
}

int ComposeEditor::com_le_emTranslateAccelerator(EditorEvent &event)
{
    // Runs for accelerators on key-down, and for Enter on key-up; 0 swallows the key. Copy and
    // paste by code run only while their buttons are enabled.
    TQWDocFrm &f = Frame();
    int result = 1;
    const bool down = event.type == EditorEvent::KeyDown;
    const int key = event.keyCode;
    auto clickIfEnabled = [](QToolButton *b) {
        if (b && b->isEnabled())
            b->click();
    };
    if (down && key == KeyEsc && f.FullScreen() && hooks.LeaveFullScreen)
        hooks.LeaveFullScreen();
    if (down && key == 112 && hooks.ShowHelpContents)
        hooks.ShowHelpContents();
    if (down && key == 113 && f.ctcopy && f.ctcopy->isEnabled())
        ctcopyClick();
    if (down && key == 114 && f.ctpaste && f.ctpaste->isEnabled())
        ctpasteClick();
    if (down && key == 115) {
        if (hooks.AddSelectionToClips)
            hooks.AddSelectionToClips();
        result = 0;
    }
    if (down && key == 116) {
        if (hooks.InsertClipByShortcut)
            hooks.InsertClipByShortcut();
        result = 0;
    }
    // Codes 119 and 120 cycle the accent before the caret forward and backward.
    if (down && (key == 119 || key == 120)) {
        CycleAccent(key == 119);
        result = 0;
    }
    // With Ctrl and no Alt, cut, copy, paste, undo and redo run directly, and save and print run
    // only through enabled buttons. Each listed letter is swallowed even when nothing runs.
    if (down && event.ctrl && !event.alt) {
        switch (key) {
        case 'X': ctcutClick(); result = 0; break;
        case 'C': ctcopyClick(); result = 0; break;
        case 'V': ctpasteClick(); result = 0; break;
        // Undo runs even while the button is off: it closes the pending
        // step first.
        case 'Z': ctundoClick(); result = 0; break;
        case 'Y': ctredoClick(); result = 0; break;
        case 'S': clickIfEnabled(f.ctsave); result = 0; break;
        case 'P': clickIfEnabled(f.ctprint); result = 0; break;
        default: break;
        }
    }
    if (event.type == EditorEvent::KeyUp && key == KeyEnter) {
        // Every paragraph break ends an undo step.
        m_history.StepClosed = true;
        CloseUndoStep();
    }
    if (down && key == KeyTab) {
        // The hook gets Shift so that it can tell the two directions apart; Tab is swallowed
        // either way.
        if (hooks.ChangeListLevel)
            hooks.ChangeListLevel(event.shift);
        result = 0;
    }
    return result;
}

void ComposeEditor::com_le_emPostEditorNotify(const EditorEvent &event)
{
    // Runs after the editor handled an event. It feeds typed text to the history, tracks picture
    // clicks, passes keys to type assist, refreshes the command states and starts the speller
    // after a blank.
    TQWDocFrm &f = Frame();
    const bool keypress = event.type == EditorEvent::KeyPress;
    if (keypress && !m_lastKeyPressSwallowed) {
        // Control codes (Enter, Esc, Ctrl+letter) are no text of a caption.
        const QString typed = !event.text.isEmpty() ? event.text
                                                    : (event.keyCode >= KeyBlank ? QString(QChar(char16_t(event.keyCode)))
                                                                                 : QString());
        if (!typed.isEmpty() && typed.at(0).unicode() >= KeyBlank) {
            m_history.keyTyped(typed);
        }
    }
    bool skipTypeAssist = false;
    if (event.type == EditorEvent::MouseDown) {
        // A click on an image makes it the frame's selected picture and skips type assist; any
        // other click clears the selected picture.
        if (isTag(event.srcElement, u"IMG")) {
            f.SetSelectedPicture(event.srcElement);
            skipTypeAssist = true;
        } else {
            f.SetSelectedPicture(nullptr);
        }
    }
    if (!skipTypeAssist && keypress && hooks.TypeAssistOn && hooks.TypeAssistOn()) {
        if (!m_suggestionTookKey && hooks.TypeAssistKeyPress)
            hooks.TypeAssistKeyPress(event.keyCode);
    }
    // The flag belongs to this event alone (a press that hid the box does
    // not take the suggestions of the key after it).
    m_suggestionTookKey = false;
    if (keypress || event.type == EditorEvent::MouseDown || event.type == EditorEvent::MouseUp
        || event.type == EditorEvent::Click)
        UpdateCommandStates();
    // Live spelling starts when a blank is typed.
    if (keypress && event.keyCode == KeyBlank && hooks.LiveSpellOn && hooks.LiveSpellOn() && hooks.StartSpeller)
        hooks.StartSpeller();
}

// ---------------------------------------------------------------------------
// Command states

void ComposeEditor::KeepSelectionInRoot()
{
    engine::Document *doc = view()->document();
    engine::Selection *sel = view()->selection();
    // Looked up, not kept: this runs while a new document is installed too.
    Element *root = doc ? doc->getElementById(u"qwd_comtmplt") : nullptr;
    // A control selection, a null anchor or a missing root leaves the selection alone.
    if (!root || !sel || sel->kind() == engine::Selection::Control || sel->anchor().isNull())
        return;
    // The selection stays in one writing area: the root, or the margin-note
    // box its anchor stands in while the margin notes are shown.
    Element *box = marginNoteBoxOf(sel->anchor());
    Element *area = box ? box : root;
    // A position inside the area stays. A position on the area itself, between its children, moves
    // into the next (or else previous) text or non-atomic child. A position outside moves to the
    // area's first place when it lies at or before the area's start, and to its last place
    // otherwise.
    auto clamp = [area](const DomPosition &p) {
        if (p.node == area) {
            // Between the area's paragraphs: into the one after (or before).
            const QList<engine::Node *> children = area->childNodes();
            if (engine::Node *next = children.value(p.offset); next && (next->isText() || !engine::edit::isAtomic(next)))
                return next->isText() ? DomPosition{next, 0} : edgeInside(static_cast<Element *>(next), false);
            if (engine::Node *prev = children.value(p.offset - 1); prev && (prev->isText() || !engine::edit::isAtomic(prev)))
                return prev->isText() ? DomPosition{prev, prev->asText()->length()}
                                      : edgeInside(static_cast<Element *>(prev), true);
            return p;
        }
        if (isInside(p, area))
            return p;
        // A comparePositions result of 0 or less means p is at or before the point just before the
        // area.
        const bool before = engine::comparePositions(p, DomPosition::before(area)) <= 0;
        return edgeInside(area, !before);
    };
    const DomPosition anchor = clamp(sel->anchor());
    const DomPosition focus = clamp(sel->focus());
    // Positions are set only when one changed, so a second pass over an already clamped selection
    // does nothing.
    if (anchor != sel->anchor() || focus != sel->focus())
        sel->setPositions(anchor, focus);
}

Element *ComposeEditor::marginNoteBoxOf(const DomPosition &p)
{
    // Returns the nearest margin edit box above p only when some ancestor of it has the margin
    // block cover's id. The first box found that lacks such an ancestor ends the search with null,
    // so no box further out is tried.
    for (engine::Node *n = p.node; n; n = n->parentNode()) {
        Element *e = n->isElement() ? n->asElement() : nullptr;
        if (!e || !e->hasClass(u"qwdmargineditbox"))
            continue;
        for (Element *up = e->parentElement(); up; up = up->parentElement())
            if (up->id() == QLatin1String("qwdmarginblockcover"))
                return e;
        return nullptr;
    }
    return nullptr;
}

void ComposeEditor::UpdateCommandStates()
{
    // Refreshes everything that follows the caret: the frame's caret position, the undo and redo
    // buttons, the modified state, and cut, copy and paste from the view's command queries. The
    // list, table and image buttons are enabled only when the caret element lies in the compose
    // root and the button is wired.
    TQWDocFrm &f = Frame();
    engine::HtmlView *le = view();
    engine::Selection *sel = le->selection();
    const DomPosition caret = sel ? sel->focus() : DomPosition();
    f.CaretMoved(caret.isNull() ? nullptr : caret.container());
    CaretIsRtl();
    updateUndoButtons();
    refreshModified();
    if (f.ctcut)
        f.ctcut->setEnabled(le->queryCommandEnabled(QStringLiteral("cut")));
    if (f.ctcopy)
        f.ctcopy->setEnabled(le->queryCommandEnabled(QStringLiteral("copy")));
    if (f.ctpaste)
        f.ctpaste->setEnabled(le->queryCommandEnabled(QStringLiteral("paste")));
    bool inRoot = false;
    Element *root = f.ComposeRoot();
    for (Element *e = f.Selection().CaretElement(); e && root; e = e->parentElement()) {
        if (e == root) {
            inRoot = true;
            break;
        }
    }
    for (QToolButton *b : {f.ctuolist, f.cttable, f.ctimg}) {
        if (b)
            b->setEnabled(inRoot && TQWDocFrm::ButtonWired(b));
    }
    emit commandStatesUpdated();
}

int ComposeEditor::CaretHeadingKind() const
{
    // Classifies the nearest block around the selection below the root. It returns 1–4 for H1–H4,
    // 5 for CITE, 6 for a P with id bibliograph and 0 for a DIV with a toc attribute. A control
    // selection, or no match, gives 7; a caret in a B inside an H2 gives 2.
    if (selectionIsControl())
        return 7;
    // The caret may sit in a formatting element or in a paragraph of the
    // contents cover: the nearest block of a kind counts.
    Element *root = Frame().ComposeRoot();
    for (Element *e = selectionRange().parentElement(); e && e != root; e = e->parentElement()) {
        const QString tag = e->tagName().toUpper();
        if (tag.size() == 2 && tag.at(0) == QLatin1Char('H') && tag.at(1) >= QLatin1Char('1')
            && tag.at(1) <= QLatin1Char('4'))
            return tag.at(1).digitValue();
        if (tag == QLatin1String("CITE"))
            return 5;
        if (tag == QLatin1String("P") && e->id() == QLatin1String("bibliograph"))
            return 6;
        // The contents cover carries the list cover's id; its "toc" marks it.
        if (tag == QLatin1String("DIV") && e->hasAttribute(u"toc"))
            return 0;
    }
    return 7;
}

// ---------------------------------------------------------------------------
// Toolbar and context menu

void ComposeEditor::ctcutClick()
{
    // Each clipboard command first closes the pending typing step, then closes its own step under
    // its caption and refreshes the states.
    CloseUndoStep();
    // When set, the CopyAsHtml hook takes the place of the view's copy command.
    if (hooks.CopyAsHtml)
        hooks.CopyAsHtml();
    else
        view()->execCommand(QStringLiteral("copy"));
    if (engine::Selection *sel = view()->selection())
        sel->clear();
    closeCommandStep(QStringLiteral("Cut"));
    UpdateCommandStates();
}

void ComposeEditor::ctcopyClick()
{
    CloseUndoStep();
    if (hooks.CopyAsHtml)
        hooks.CopyAsHtml();
    else
        view()->execCommand(QStringLiteral("copy"));
    closeCommandStep(QStringLiteral("Copy"));
    UpdateCommandStates();
}

void ComposeEditor::ctpasteClick()
{
    CloseUndoStep();
    // Pasting into an empty root first creates a paragraph to paste into.
    if (rootIsEmpty())
        InsertFirstParagraph();
    if (hooks.PasteSpecial)
        hooks.PasteSpecial();
    else
        view()->execCommand(QStringLiteral("paste"));
    closeCommandStep(QStringLiteral("Paste"));
    UpdateCommandStates();
}

void ComposeEditor::ctundoClick()
{
    // After playback, the history list and all command states are refreshed.
    UndoCompose();
    if (hooks.UndoHistoryReload)
        hooks.UndoHistoryReload();
    UpdateCommandStates();
}

void ComposeEditor::ctredoClick()
{
    RedoCompose();
    if (hooks.UndoHistoryReload)
        hooks.UndoHistoryReload();
    UpdateCommandStates();
}

void ComposeEditor::buildMenu()
{
    // The menu is parented to the frame, which owns it. Each action's data holds its tag for
    // ProcessCntxMnu.
    m_menu = new QMenu(&Frame());
    m_menu->setObjectName(QStringLiteral("cntxmnu"));
    const struct {
        int tag;
        const char *text;
    } items[] = {
        {TagCut, "Cu&t"}, {TagCopy, "&Copy"}, {TagPaste, "&Paste"}, {TagAddToClips, "Add to C&lips"},
        {TagDelete, "&Delete"}, {TagSelectAll, "Select &All"}, {TagAddToTypeAssist, "Add to &Type Assist"},
        {TagAddToDictionary, "Add to Dictionar&y"}, {TagIgnore, "&Ignore"},
    };
    for (const auto &item : items) {
        // A separator goes in just before Delete.
        if (item.tag == TagDelete)
            m_menu->addSeparator();
        QAction *a = m_menu->addAction(tr(item.text));
        a->setData(item.tag);
        // The action is captured, so the handler receives it as the sender.
        connect(a, &QAction::triggered, this, [this, a] { ProcessCntxMnu(a); });
    }
    // Items whose part is not installed are not shown.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        for (QAction *a : m_menu->actions()) {
            switch (a->data().toInt()) {
            case TagAddToClips: a->setVisible(bool(hooks.AddSelectionToClips)); break;
            case TagAddToTypeAssist: a->setVisible(bool(hooks.AddToTypeAssist)); break;
            // Shown by the spelling part's menu builder, on a misspelt word.
            case TagAddToDictionary:
                if (!hooks.AddToDictionary || !hooks.BuildSpellMenu)
                    a->setVisible(false);
                break;
            case TagIgnore:
                if (!hooks.IgnoreSpelling || !hooks.BuildSpellMenu)
                    a->setVisible(false);
                break;
            default: break;
            }
        }
    });
}

void ComposeEditor::ProcessCntxMnu(QObject *sender)
{
    // Dispatches a context-menu action by the tag stored in its data.
    auto *action = qobject_cast<QAction *>(sender);
    if (!action) {
        report(QStringLiteral("Hm, thats strange?!"));
        return;
    }
    // A collapsed range grows to the word at the caret and its text is trimmed. With no range the
    // result is an empty string.
    auto wordAtCaret = [this] {
        TextRange r = selectionRange();
        if (r.isNull())
            return QString();
        if (r.isCollapsed())
            r.expand(QStringLiteral("word"));
        return r.text().trimmed();
    };
    switch (action->data().toInt()) {
    case TagCut: ctcutClick(); break;
    case TagCopy: ctcopyClick(); break;
    case TagPaste: ctpasteClick(); break;
    case TagAddToClips:
        if (hooks.AddSelectionToClips)
            hooks.AddSelectionToClips();
        break;
    case TagDelete: ExecEditCommand(CmdDelete); break;
    case TagSelectAll: ExecEditCommand(CmdSelectAll); break;
    case TagAddToTypeAssist: {
        const QString phrase = wordAtCaret();
        // The part says itself why a phrase could not be added.
        if (!phrase.isEmpty() && hooks.AddToTypeAssist && hooks.AddToTypeAssist(phrase))
            report(QStringLiteral("Phrase ") + phrase + QStringLiteral(" added to type assist"));
        break;
    }
    case TagAddToDictionary:
        if (hooks.AddToDictionary)
            hooks.AddToDictionary(wordAtCaret());
        break;
    case TagIgnore:
        if (hooks.IgnoreSpelling) {
            // The caret goes on past the word (and its blank), not back
            // into the middle of it.
            TextRange r = selectionRange();
            if (!r.isNull() && r.isCollapsed())
                r.expand(QStringLiteral("word"));
            hooks.IgnoreSpelling(r.isNull() ? QString() : r.text().trimmed());
            if (!r.isNull()) {
                r.collapse(false);
                r.select();
            }
        }
        break;
    case TagSuggestion:
        // Suggestion actions come from the spelling part's menu. The tooltip holds a number that
        // is passed as it is, the text without '&' is the replacement, and the placeholder item
        // does nothing.
        if (action->text() != QLatin1String("(&No suggestions)") && hooks.ReplaceMisspelling)
            hooks.ReplaceMisspelling(action->toolTip().toInt(), action->text().remove(QLatin1Char('&')));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Insertion and editing

void ComposeEditor::pastit(const QString &html)
{
    // Pastes HTML over the current selection as one undo change, then selects the range as it
    // stands after the paste. Nothing happens without a document.
    engine::Document *doc = view()->document();
    if (!doc)
        return;
    EditUnit unit(*this);
    TextRange r = selectionRange();
    r.pasteHTML(html);
    r.select();
}

void ComposeEditor::InsertPlainText(const QString &text)
{
    engine::Document *doc = view()->document();
    // Empty text, or no document, inserts nothing and opens no undo unit.
    if (!doc || text.isEmpty())
        return;
    EditUnit unit(*this);
    view()->caret()->insertText(text);
}

bool ComposeEditor::ExecEditCommand(int command)
{
    // Looks the command's number up in the engine's table and runs the command of that name; the
    // result is the view's.
    return view()->execCommand(engine::CommandTable::nameOf(command));
}

bool ComposeEditor::ExecEditCommand(int command, bool value)
{
    return view()->execCommand(engine::CommandTable::nameOf(command), value);
}

void ComposeEditor::FocusComposer()
{
    // Focuses the view and puts the caret at the start of the text of the body's first element. A
    // body with no element child only gets the focus.
    engine::HtmlView *le = view();
    le->setFocus();
    engine::Document *doc = le->document();
    Element *body = doc ? doc->body() : nullptr;
    Element *first = body ? body->firstElementChild() : nullptr;
    if (!first)
        return;
    TextRange r(doc, body, le);
    r.moveToElementText(first);
    r.collapse(true);
    r.select();
}

bool ComposeEditor::CaretIsRtl()
{
    // The direction comes from the computed style of the caret's container; with no caret, the
    // file's direction is used.
    TQWDocFrm &f = Frame();
    engine::Selection *sel = view()->selection();
    Element *e = sel && !sel->focus().isNull() ? sel->focus().container() : nullptr;
    if (!e)
        return f.File().IsRtl();
    return e->computedStyle().direction == engine::Direction::Rtl;
}

void ComposeEditor::InsertFirstParagraph()
{
    // Puts a paragraph with the file's direction at the very start of the root, as one undo
    // change, and moves the caret into it. FocusComposer runs before the unit opens, so the
    // selection recorded before the change is the focused one.
    TQWDocFrm &f = Frame();
    engine::Document *doc = view()->document();
    Element *root = f.ComposeRoot();
    if (!doc || !root)
        return;
    FocusComposer();
    EditUnit unit(*this);
    Element *p = unit.ms.createElement(QStringLiteral("P"), f.File().IsRtl() ? QStringLiteral(" dir=rtl name=parablock")
                                                                    : QStringLiteral(" dir=ltr name=parablock"));
    MarkupPointer at(doc);
    at.moveAdjacentToElement(root, engine::Adjacency::AfterBegin);
    unit.ms.insertElement(p, at, at);
    view()->caret()->moveTo(DomPosition{p, 0});
}

QString ComposeEditor::GetComposerSheetRule(short code) const
{
    return ComposerSheet::get(view()->document(), Frame().File().IsRtl(), code);
}

void ComposeEditor::SetComposerSheetRule(short code, const QString &value)
{
    // For the kept-text code the stored KeptComposerText is written, whatever value is passed.
    ComposerSheet::set(view()->document(), Frame().File().IsRtl(), code,
                       code == ComposerSheet::KeptText ? KeptComposerText : value);
}

QString ComposeEditor::LastTwoWordsBeforeCaret() const
{
    return engine::WordsBefore(selectionRange(), 2);
}

QString ComposeEditor::LastWordBeforeCaret() const
{
    return engine::WordsBefore(selectionRange(), 1);
}

void ComposeEditor::MoveSelectedText(bool backward)
{
    // Moves the selected text one sentence or one word, forward or backward. Text holding '.',
    // '?', '!' or U+061F moves by sentence, and any other text by word. A collapsed or non-text
    // selection is reported, and a target that cannot move leaves everything as it was.
    engine::Selection *sel = view()->selection();
    engine::Document *doc = view()->document();
    if (!sel || !doc || sel->kind() == engine::Selection::Control)
        return;
    if (sel->kind() != engine::Selection::Text || sel->isCollapsed()) {
        report(QStringLiteral("Select the text to move"));
        return;
    }
    const TextRange selected = sel->createRange();
    const QString text = selected.text();
    const bool sentence = text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('?'))
        || text.contains(QLatin1Char('!')) || text.contains(QChar(0x061F));
    TextRange target = selected.duplicate();
    // The target starts from the selection's end when moving forward and from its start when
    // moving backward, then moves one unit.
    target.collapse(backward);
    if (target.move(sentence ? QStringLiteral("sentence") : QStringLiteral("word"), backward ? -1 : 1) == 0)
        return;

    CloseUndoStep();
    MarkupPointer start(doc), end(doc), to(doc);
    start.moveTo(selected.start().node, selected.start().offset);
    end.moveTo(selected.end().node, selected.end().offset);
    to.moveTo(target.start().node, target.start().offset);
    // Pointers that mark where the moved content lands.
    MarkupPointer landStart(doc), landEnd(doc);
    landStart.moveToPointer(to);
    landEnd.moveToPointer(to);
    // Left gravity holds landStart before the inserted content and right gravity holds landEnd
    // after it, so together they span the moved text.
    landStart.setGravity(engine::PointerGravity::Left);
    landEnd.setGravity(engine::PointerGravity::Right);
    {
        EditUnit unit(*this);
        // The selection follows the moved text only when the move succeeded; the step is captioned
        // Move either way.
        if (unit.ms.move(start, end, to))
            sel->setRange(DomPosition{landStart.container(), landStart.offset()},
                          DomPosition{landEnd.container(), landEnd.offset()});
    }
    closeCommandStep(QStringLiteral("Move"));
}

void ComposeEditor::CycleAccent(bool forward)
{
    if (selectionIsControl())
        return;
    // The accent table loads once, from the shared lines joined by blanks. An empty load is not
    // tried again.
    if (!m_accentsLoaded) {
        m_accents.setText(AccentTable::sharedLines().join(QLatin1Char(' ')));
        m_accentsLoaded = true;
    }
    TextRange r = selectionRange();
    if (r.isNull())
        return;
    // The range becomes the single character before the selection's start. At the very start
    // moveStart returns 0 and nothing changes.
    r.collapse(true);
    if (r.moveStart(QStringLiteral("character"), -1) == 0)
        return;
    const QString variant = m_accents.cycle(r.text(), forward);
    if (variant.isEmpty())
        return;
    // The character is replaced as one undo change and the caret is placed after it, so repeated
    // presses keep cycling the same character.
    EditUnit unit(*this);
    r.setText(variant);
    r.collapse(false);
    r.select();
}

void ComposeEditor::RefreshPrinterName()
{
    // Keeps the system's default printer name, which may be empty.
    const QString name = QPrinterInfo::defaultPrinterName();
    if (m_defaultPrinterName != name)
        m_defaultPrinterName = name;
}

void ComposeEditor::report(const QString &text)
{
    // Messages are shown through the frame's document message display.
    Frame().ShowDocMessage(text);
}

} // namespace mirevo
