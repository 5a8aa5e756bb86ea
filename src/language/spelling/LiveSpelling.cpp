/*
 * Underlines misspelt words in the compose editor and serves the editor's spelling menu, replace,
 * ignore and add-word requests, as well as autocorrect. While watching, the part observes the
 * editor's DOM: each mutation adds nodes to m_dirty, and StartSpeller or Recheck turn them into
 * blocks on m_queue. slice() works through m_queue from a zero-interval timer in time-limited
 * slices. checkBlock splits a block's text into words and asks the dictionary of the word's script
 * (Thaana or not). Each miss becomes a highlight segment in m_bad, which is kept sorted by segment
 * start so dropBlock can find a block's entries by binary search. Dictionaries are borrowed by
 * reference; releaseDictionaries cancels any run before giving them back.
 */
#include "language/spelling/LiveSpelling.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/Text.h"
#include "engine/editing/DomPosition.h"
#include "engine/editing/MarkupPointer.h"
#include "engine/editing/MarkupServices.h"
#include "engine/editing/Selection.h"
#include "engine/css/ComputedStyle.h"
#include "engine/editing/TextFlow.h"
#include "engine/editing/TextRange.h"
#include "engine/view/HtmlView.h"
#include "language/DocumentLanguage.h"
#include "language/typeassist/TypeAssist.h"
#include "language/typeassist/TypeAssistFiles.h"
#include "services/AppFolders.h"
#include "services/SqliteDb.h"
#include "services/codec/CodecPasswords.h"
#include "services/codec/EncipheredDatabase.h"
#include "services/settings/OndrelSettings.h"
#include "services/spell/DictionaryLending.h"
#include "services/spell/TNHunspell.h"
#include "services/spell/UserWordList.h"
#include "services/thaana/ThaanaText.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace mirevo {

using engine::DomPosition;
using engine::Element;
using engine::MarkupPointer;
using engine::Node;
using engine::TextFlow;

namespace {

// Time one slice of a check may take before the event loop runs again.
constexpr qint64 SliceBudgetNs = 4'000'000;
// Menu line shown when a word has no suggestions; replacement refuses this text.
const QString NoSuggestions = QStringLiteral("No suggestions");

// U+0780 to U+07BF is the Unicode Thaana block.
bool isThaana(QChar c) { return c.unicode() >= 0x0780 && c.unicode() <= 0x07BF; }

bool isThaanaWord(const QString &word)
{
    // One Thaana character is enough for the whole word to count as Thaana and go to the Thaana
    // dictionary.
    return std::any_of(word.begin(), word.end(), isThaana);
}

// A character that joins two word pieces into one token ("e.g", "don't"):
// the token then holds punctuation and is never marked.
bool isInnerJoiner(QChar c) { return c == u'.' || c == u'\'' || c == QChar(0x2019); }

bool hasShownText(const engine::Text *t)
{
    // Whitespace-only text nodes, such as indentation between tags, do not count.
    const QString &d = t->data();
    return std::any_of(d.begin(), d.end(), [](QChar c) { return !c.isSpace(); });
}

// The block holds text of its own (not only blocks).
bool holdsInline(Element *block)
{
    // Only direct children are looked at. Text inside a child block belongs to that block, not to
    // this one.
    for (Node *n = block->firstChild(); n; n = n->nextSibling()) {
        if (n->isText()) {
            if (hasShownText(static_cast<engine::Text *>(n)))
                return true;
        } else if (n->isElement() && !engine::edit::isBlock(n) && engine::edit::isRendered(n)) {
            return true;
        }
    }
    return false;
}

void collectBlocks(Element *e, Element *root, std::vector<engine::ElementHandle> &out)
{
    // Depth-first in document order. A script, a style or a display:none element is skipped
    // together with its whole subtree.
    if (e->hasTagName(QLatin1StringView("script")) || e->hasTagName(QLatin1StringView("style"))
        || e->computedStyle().display == engine::Display::None)
        return;
    // The root is taken even when it is not a block, so text lying directly in it is checked. A
    // block with both its own text and child blocks is listed along with those children.
    if ((e == root || engine::edit::isBlock(e)) && holdsInline(e))
        out.emplace_back(e);
    for (Node *n = e->firstChild(); n; n = n->nextSibling())
        if (n->isElement())
            collectBlocks(static_cast<Element *>(n), root, out);
}

DomPosition positionOf(const MarkupPointer &p) { return {p.container(), p.offset()}; }

} // namespace

LiveSpelling::LiveSpelling(TQWDocFrm &frame) : QObject(&frame), FramePart(frame)
{
    // m_style is the plain red underline shared by every misspelling. m_currentStyle differs only
    // in red text and priority 999, for the one the Spell Check pane points at.
    m_style.textColor = Qt::black;
    m_style.backgroundColor = Qt::transparent;
    m_style.underline = engine::RenderStyle::Underline::Single;
    m_style.underlineColor = Qt::red;
    m_style.defaultTextSelection = false;
    m_currentStyle = m_style;
    m_currentStyle.textColor = Qt::red;
    m_currentStyle.priority = 999;
    // Read once here; changes to the setting later do not reach this part.
    m_autoCorrectChanges = HostSettings().AddSpellingChangesToAutoCorrect;

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // Zero interval and single-shot: each slice lets the event loop run before the next one is
    // scheduled.
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &LiveSpelling::slice);

    if (QToolButton *b = frame.ctspellhilite) {
        TQWDocFrm::MarkButtonWired(b);
        b->setEnabled(true);
        b->setCheckable(true);
        connect(b, &QToolButton::clicked, this, [this] { ctspellhiliteClick(); });
    }
    if (ComposeEditor *ed = editor()) {
        // The editor reaches this part only through these hooks. BeforeDestruction sets every one
        // back to null.
        ed->hooks.LiveSpellOn = [this] { return m_on; };
        ed->hooks.StartSpeller = [this] { StartSpeller(); };
        ed->hooks.BuildSpellMenu = [this](const QPoint &pos) { BuildSpellMenu(pos); };
        ed->hooks.AddToDictionary = [this](const QString &word) {
            // Only a word that is currently underlined is added and reported; any other word is
            // ignored.
            for (int i = 0; i < m_bad.size(); ++i) {
                if (m_bad[i].word == word.trimmed()) {
                    AddToUserDictionary(i);
                    Frame().ShowDocMessage(QStringLiteral("New word ") + word.trimmed() + QStringLiteral(" added."));
                    Recheck();
                    return;
                }
            }
        };
        ed->hooks.IgnoreSpelling = [this](const QString &word) {
            IgnoreSpelling(word);
            Recheck();
        };
        ed->hooks.ReplaceMisspelling = [this](int serial, const QString &word) {
            // The menu passes the serial as an int; it is widened back to the quint64 serial here.
            ReplaceMisspellingBySerial(quint64(serial), word);
        };
    }
    if (auto *ta = frame.Part<TypeAssist>())
        ta->ApplyAutoCorrect = [this] { ApplyAutoCorrect(); };
    // A newly loaded document: the old one's underlines went with it.
    connect(frame.com_le, &engine::HtmlView::documentComplete, this, [this] {
        // Nothing happens while neither the toggle nor the pane is on. attach drops the old
        // document's state before the new one is checked.
        if (!watching())
            return;
        attach();
        if (m_on)
            HighlightMisspellings();
    });
}

LiveSpelling::~LiveSpelling()
{
    BeforeDestruction();
}

void LiveSpelling::BeforeDestruction()
{
    // The run first: nothing may use a dictionary once it is given back.
    CancelCheck();
    // Segments and the observer are removed only while the document lives, since a torn-down
    // document took them with it.
    if (documentAlive()) {
        ClearSpellHighlights();
        detach();
    }
    m_on = false;
    m_paneOpen = false;
    // Borrowed dictionaries are given back whatever the toggle state was.
    releaseDictionaries();
    if (ComposeEditor *ed = editor()) {
        ComposeEditor::PartHooks &h = ed->hooks;
        h.LiveSpellOn = nullptr;
        h.StartSpeller = nullptr;
        h.BuildSpellMenu = nullptr;
        h.AddToDictionary = nullptr;
        h.IgnoreSpelling = nullptr;
        h.ReplaceMisspelling = nullptr;
    }
    if (auto *ta = Frame().Part<TypeAssist>())
        ta->ApplyAutoCorrect = nullptr;
}

ComposeEditor *LiveSpelling::editor() const { return Frame().Part<ComposeEditor>(); }

engine::TextRange LiveSpelling::selectionRange() const
{
    engine::Selection *sel = Frame().com_le ? Frame().com_le->selection() : nullptr;
    return sel ? sel->createRange() : engine::TextRange();
}

// ---------------------------------------------------------------------------
// The document

engine::Document *LiveSpelling::document() const { return documentAlive() ? m_doc : nullptr; }

// Needs both the pointer and a live root handle. document() returns null otherwise, so a stale
// m_doc is not handed out.
bool LiveSpelling::documentAlive() const { return m_doc && m_docRoot.get(); }

Element *LiveSpelling::root() const
{
    // Null when the view now holds a different document from the attached one; otherwise the
    // compose root, or the body when there is none.
    if (!document() || Frame().com_le->document() != m_doc)
        return nullptr;
    if (Element *r = Frame().ComposeRoot())
        return r;
    return Frame().ComposeBody();
}

void LiveSpelling::attach()
{
    engine::Document *doc = Frame().com_le->document();
    // Attaching again to the same live document changes nothing, so callers can call this freely.
    if (doc == m_doc && documentAlive())
        return;
    if (documentAlive())
        detach();
    // Segments of a document that is gone went with it.
    CancelCheck();
    m_bad.clear();
    m_current = nullptr;
    m_dirty.clear();
    m_doc = doc;
    m_docRoot = doc ? doc->documentElement() : nullptr;
    if (doc)
        doc->addObserver(this);
}

void LiveSpelling::detach()
{
    if (documentAlive())
        m_doc->removeObserver(this);
    m_doc = nullptr;
    m_docRoot.reset();
    m_dirty.clear();
}

void LiveSpelling::documentMutated(const engine::MutationRecord &record)
{
    Node *changed = nullptr;
    // Only records what changed; checking waits for StartSpeller or Recheck. Inserted runs add
    // every node, and a removal marks the parent so its block is rechecked. Other record types are
    // ignored.
    switch (record.type) {
    case engine::MutationRecord::ChildInserted:
        if (!record.run.isEmpty()) {
            for (Node *n : record.run)
                m_dirty.emplace_back(n);
            return;
        }
        changed = record.node;
        break;
    case engine::MutationRecord::TextChanged:
        changed = record.node;
        break;
    case engine::MutationRecord::ChildRemoved:
        changed = record.parent;
        break;
    default:
        return;
    }
    if (!changed)
        return;
    // Typing changes one text node over and over.
    if (!m_dirty.empty() && m_dirty.back().get() == changed)
        return;
    m_dirty.emplace_back(changed);
}

void LiveSpelling::documentReloaded()
{
    // The content was replaced under the same document object: every segment, the current one
    // included, goes in one call, and the root handle is refreshed.
    CancelCheck();
    QList<engine::HighlightSegment *> gone;
    for (const tbadspell &b : m_bad)
        gone.append(b.segment);
    if (m_current)
        gone.append(m_current);
    m_doc->markupServices().removeSegments(gone);
    m_bad.clear();
    m_current = nullptr;
    m_dirty.clear();
    m_docRoot = m_doc->documentElement();
}

// ---------------------------------------------------------------------------
// Toggle and runs

void LiveSpelling::ctspellhiliteClick()
{
    QToolButton *b = Frame().ctspellhilite;
    // Follows the checkable button when there is one; without it the flag simply flips.
    m_on = b ? b->isChecked() : !m_on;
    if (m_on) {
        AcquireDocumentDictionary();
        attach();
        // Old underlines go before the full check, so none are left from an earlier state.
        ClearSpellHighlights();
        HighlightMisspellings();
    } else {
        CancelCheck();
        ClearSpellHighlights();
        // While the Spell Check pane is open, it keeps the document attached and the dictionaries
        // borrowed.
        if (!m_paneOpen) {
            releaseDictionaries();
            detach();
        }
    }
    emit spellHighlightChanged(m_on);
}

void LiveSpelling::SetPaneOpen(bool open)
{
    m_paneOpen = open;
    // Opening only attaches. Closing releases everything unless live underlining still needs it.
    if (open)
        attach();
    else if (!m_on) {
        CancelCheck();
        releaseDictionaries();
        detach();
    }
}

// A run is in progress while queued blocks remain or a slice is scheduled.
bool LiveSpelling::Checking() const { return m_queuePos < m_queue.size() || m_timer->isActive(); }

void LiveSpelling::CancelCheck()
{
    m_timer->stop();
    m_queue.clear();
    m_queuePos = 0;
}

void LiveSpelling::HighlightMisspellings()
{
    attach();
    // queueAll cancels any run and clears m_dirty before listing every block of the root.
    queueAll();
    startSlices();
}

void LiveSpelling::StartSpeller()
{
    if (!document())
        return;
    // Checks only what changed since the last run, added after whatever is still queued.
    queueDirty();
    startSlices();
}

void LiveSpelling::Recheck()
{
    if (!document())
        return;
    // As after a full clear: the pane puts it on the next one shown.
    if (m_current) {
        m_doc->markupServices().removeSegment(m_current);
        m_current = nullptr;
    }
    // Removes entries the dictionary or ignore list now accepts (after Add or Ignore, for example)
    // before the dirty blocks are queued.
    dropAccepted();
    queueDirty();
    startSlices();
}

void LiveSpelling::queueAll()
{
    CancelCheck();
    m_dirty.clear();
    if (Element *r = root())
        collectBlocks(r, r, m_queue);
}

void LiveSpelling::queueDirty()
{
    Element *r = root();
    // Without a root the dirty nodes cannot be placed, so they are dropped.
    if (!r) {
        m_dirty.clear();
        return;
    }
    // Misspellings of blocks that left the document go first.
    QList<engine::HighlightSegment *> gone;
    // Drops entries whose block handle died or whose segment collapsed to nothing; their segments
    // are removed in one call.
    m_bad.removeIf([&gone](const tbadspell &b) {
        if (b.block.get() && !b.segment->isEmpty())
            return false;
        gone.append(b.segment);
        return true;
    });
    m_doc->markupServices().removeSegments(gone);
    std::vector<engine::ElementHandle> blocks;
    for (const auto &h : m_dirty) {
        Node *n = h.get();
        // Nodes no longer inside the compose root are skipped.
        if (!n || (n != r && !r->contains(n)))
            continue;
        // An inserted element may hold blocks of its own; the block containing the node is queued
        // as well.
        if (n->isElement())
            collectBlocks(static_cast<Element *>(n), r, blocks);
        if (Element *b = engine::edit::blockOf(n, r))
            blocks.emplace_back(b);
    }
    m_dirty.clear();
    // A block already waiting from m_queuePos on is not appended again. For example, queue [A, B,
    // C] at position 1 with dirty B and D: B is found, and only D is added.
    for (auto &b : blocks)
        if (std::find(m_queue.begin() + qsizetype(m_queuePos), m_queue.end(), b) == m_queue.end())
            m_queue.push_back(std::move(b));
}

void LiveSpelling::startSlices()
{
    // m_longestSlice measures this run only.
    m_longestSlice = 0;
    m_timer->start();
}

void LiveSpelling::slice()
{
    QElapsedTimer clock;
    clock.start();
    bool added = false;
    const qsizetype before = m_bad.size();
    // The budget is tested after each block, so every slice checks at least one block, and one
    // long block can run past 4 ms.
    while (m_queuePos < m_queue.size()) {
        engine::ElementHandle h = m_queue[m_queuePos++];
        if (Element *b = h.get())
            checkBlock(b);
        if (clock.nsecsElapsed() >= SliceBudgetNs)
            break;
    }
    added = m_bad.size() != before;
    m_longestSlice = std::max(m_longestSlice, clock.nsecsElapsed());
    // A mid-run repaint happens only when entries were added; the final repaint below always
    // happens.
    if (added)
        repaint();
    if (m_queuePos < m_queue.size()) {
        m_timer->start();
        return;
    }
    // The queue is emptied before checkFinished, so Checking() already reads false for its
    // receivers.
    m_queue.clear();
    m_queuePos = 0;
    repaint();
    emit checkFinished();
}

void LiveSpelling::FinishCheck()
{
    // Runs the remaining slices back to back without returning to the event loop.
    while (RunOneSlice()) {
    }
}

bool LiveSpelling::RunOneSlice()
{
    if (!Checking())
        return false;
    // Stops the scheduled slice, so the timer does not fire for work this call has already done.
    m_timer->stop();
    slice();
    return Checking();
}

void LiveSpelling::checkBlock(Element *block)
{
    // The block's earlier entries go first, so a recheck never doubles an underline. A block that
    // lost its text just ends up with none.
    dropBlock(block);
    engine::Document *doc = document();
    Element *r = root();
    if (!doc || !r || !holdsInline(block))
        return;
    const TextFlow flow(block);
    const QString &t = flow.text();
    const int n = int(t.size());
    // mixed means the block has child blocks; their text is checked when those blocks are.
    bool mixed = false;
    for (Node *c = block->firstChild(); c && !mixed; c = c->nextSibling())
        mixed = c->isElement() && engine::edit::isBlock(c);
    int i = 0;
    while (i < n) {
        if (!TextFlow::isWordChar(t[i])) {
            ++i;
            continue;
        }
        const int s = i;
        // A joiner extends the token only when a word character follows it. "don't" stays one
        // token, while "end." stops before the dot.
        while (i < n) {
            if (TextFlow::isWordChar(t[i]))
                ++i;
            else if (isInnerJoiner(t[i]) && i + 1 < n && TextFlow::isWordChar(t[i + 1]))
                ++i;
            else
                break;
        }
        const QString word = t.mid(s, i - s);
        if (HasPunctuationOrDigit(word) || word.contains(u'_'))
            continue;
        // m_ignored is kept sorted by IgnoreSpelling, which binary_search relies on.
        if (std::binary_search(m_ignored.cbegin(), m_ignored.cend(), word))
            continue;
        // In a mixed block, a word whose node belongs to a child block is left to that child.
        if (mixed && engine::edit::blockOf(flow.nodeAt(s), r) != block)
            continue;
        // SpellWord is also true when no dictionary covers the word's script, so such words are
        // never marked.
        if (SpellWord(word))
            continue;
        // The flow position is taken one character in and then stepped back, so the start lies
        // inside the word's own text node. A word where that fails is skipped.
        DomPosition a = flow.position(s + 1);
        if (!a.isInText() || a.offset < 1)
            continue;
        a.offset -= 1;
        const DomPosition e = flow.position(i);
        MarkupPointer pa(doc), pb(doc);
        // Direction 1 marks a Thaana word and 0 any other.
        if (pa.moveTo(a.node, a.offset) && pb.moveTo(e.node, e.offset))
            AddMisspelling(pa, pb, word, isThaanaWord(word) ? 1 : 0, block);
    }
}

void LiveSpelling::AddMisspelling(const MarkupPointer &start, const MarkupPointer &end, const QString &word,
                                  int direction, Element *block)
{
    engine::Document *doc = document();
    if (!doc)
        return;
    tbadspell entry;
    entry.word = word;
    entry.segment = doc->markupServices().addSegment(start, end, m_style);
    entry.direction = direction;
    // Serials only increase, so a menu action keeps naming its entry even after m_bad is reordered
    // or shortened.
    entry.serial = m_nextSerial++;
    entry.block = block;
    insertEntry(std::move(entry));
}

void LiveSpelling::insertEntry(tbadspell entry)
{
    const MarkupPointer &at = entry.segment->start();
    // Appending is the usual case, because a block is scanned front to back. Otherwise upper_bound
    // puts the entry after any with an equal start.
    if (m_bad.isEmpty() || m_bad.last().segment->start().compare(at) <= 0) {
        m_bad.append(std::move(entry));
        return;
    }
    const auto it = std::upper_bound(m_bad.begin(), m_bad.end(), at, [](const MarkupPointer &p, const tbadspell &b) {
        return p.compare(b.segment->start()) < 0;
    });
    m_bad.insert(it, std::move(entry));
}

void LiveSpelling::dropBlock(const Element *block)
{
    if (m_bad.isEmpty())
        return;
    engine::Document *doc = document();
    MarkupPointer from(doc);
    // A block with no position in the document has nothing to drop.
    if (!from.moveAdjacentToElement(const_cast<Element *>(block), engine::Adjacency::BeforeBegin))
        return;
    MarkupPointer to(doc);
    to.moveAdjacentToElement(const_cast<Element *>(block), engine::Adjacency::AfterEnd);
    // Finds the first entry starting at or after the block's start, then walks forward to its end.
    // Entries in that span that belong to another block, such as a nested one, stay.
    auto it = std::lower_bound(m_bad.begin(), m_bad.end(), from, [](const tbadspell &b, const MarkupPointer &p) {
        return b.segment->start().compare(p) < 0;
    });
    qsizetype i = it - m_bad.begin();
    Element *r = root();
    while (i < m_bad.size() && m_bad[i].segment->start().compare(to) <= 0) {
        // Its own, or one whose text an edit carried into this block.
        const MarkupPointer &s = m_bad[i].segment->start();
        if (m_bad[i].block == block || (r && engine::edit::blockOf(s.container(), r) == block)) {
            removeSegment(m_bad[i].segment);
            m_bad.removeAt(i);
        } else {
            ++i;
        }
    }
}

void LiveSpelling::dropAccepted()
{
    QList<engine::HighlightSegment *> gone;
    m_bad.removeIf([this, &gone](const tbadspell &b) {
        if (!SpellWord(b.word) && !std::binary_search(m_ignored.cbegin(), m_ignored.cend(), b.word))
            return false;
        gone.append(b.segment);
        return true;
    });
    if (engine::Document *doc = document())
        doc->markupServices().removeSegments(gone);
    repaint();
}

void LiveSpelling::removeSegment(engine::HighlightSegment *segment)
{
    if (!segment)
        return;
    // Clears m_current when it is the same segment, so it is not removed twice.
    if (segment == m_current)
        m_current = nullptr;
    if (engine::Document *doc = document())
        doc->markupServices().removeSegment(segment);
}

void LiveSpelling::ClearSpellHighlights()
{
    // One removal call for all segments, the current one included. The lists are cleared even when
    // the document is already gone.
    if (engine::Document *doc = document()) {
        QList<engine::HighlightSegment *> gone;
        gone.reserve(m_bad.size() + 1);
        for (const tbadspell &b : m_bad)
            gone.append(b.segment);
        if (m_current)
            gone.append(m_current);
        doc->markupServices().removeSegments(gone);
    }
    m_bad.clear();
    m_current = nullptr;
    repaint();
}

void LiveSpelling::repaint()
{
    if (Frame().com_le)
        Frame().com_le->viewport()->update();
}

// ---------------------------------------------------------------------------
// Dictionaries

QString LiveSpelling::DictionaryFileFor(bool rtl)
{
    const TOndrelSettings &s = HostSettings();
    const QString chosen = rtl ? s.RtlDictionary : s.LtrDictionary;
    // The user's chosen file for the direction wins if it exists. Otherwise the shipped package in
    // CommonDictFolder is used, or empty when neither exists.
    if (!chosen.isEmpty() && QFileInfo(chosen).isFile())
        return chosen;
    const QString shipped = CommonDictFolder + (rtl ? QStringLiteral("dv_MV.oxt") : QStringLiteral("en_US.oxt"));
    return QFileInfo(shipped).isFile() ? shipped : QString();
}

namespace {

// A dictionary names its language in its package; a plain pair does not,
// and then counts for the direction it was taken for.
bool isThaanaDictionary(int ref, bool takenForRtl)
{
    const auto d = LoadedDictionary(ref);
    if (!d)
        return takenForRtl;
    // A locale starting with "dv" marks Thaana; any other named locale means not Thaana.
    if (d->Locales().startsWith(QLatin1String("dv")))
        return true;
    return d->Locales().isEmpty() ? takenForRtl : false;
}

} // namespace

bool LiveSpelling::AcquireDocumentDictionary()
{
    // Borrowed once, then kept until released; -1 means none is held.
    if (m_dictRef == -1) {
        const bool rtl = Frame().File().IsRtl();
        // The dictionary chosen in the Spell Check pane holds for the
        // document until another is chosen.
        QString file;
        if (m_dictListIndex >= 0 && m_dictListIndex < AvailableDictionaries.size()) {
            const QString &line = AvailableDictionaries[m_dictListIndex];
            // Lines read name=file, and the path is what follows the first '='. A line without '='
            // yields the whole line, since indexOf returns -1.
            file = line.mid(line.indexOf(u'=') + 1);
        } else {
            file = DictionaryFileFor(rtl);
        }
        if (file.isEmpty())
            Frame().ShowDocMessage(QStringLiteral("Cannot load dictionary"));
        else
            m_dictRef = AcquireDictionary(file);
        m_dictThaana = isThaanaDictionary(m_dictRef, rtl);
    }
    // A second dictionary covers the other script, so mixed text is checked in both. It is kept
    // only when it is a different file and really of the other script; otherwise it is handed back
    // at once.
    if (m_otherRef == -1 && m_dictRef != -1) {
        const QString other = DictionaryFileFor(!m_dictThaana);
        const auto d = LoadedDictionary(m_dictRef);
        if (!other.isEmpty() && d && other != d->FileName()) {
            m_otherRef = AcquireDictionary(other);
            m_otherThaana = isThaanaDictionary(m_otherRef, !m_dictThaana);
            if (m_otherThaana == m_dictThaana) {
                ReleaseDictionary(m_otherRef);
                m_otherRef = -1;
            }
        }
    }
    return m_dictRef != -1;
}

bool LiveSpelling::ChangeDictionary(int listIndex)
{
    // An index out of range changes nothing and returns false.
    if (listIndex < 0 || listIndex >= AvailableDictionaries.size())
        return false;
    const QString line = AvailableDictionaries[listIndex];
    const QString file = line.mid(line.indexOf(u'=') + 1);
    // The run first: it may be using the dictionary given back here.
    CancelCheck();
    // The whole state is rebuilt: underlines and both dictionaries go, the chosen file is
    // borrowed, the other-script one is added and a full check starts.
    ClearSpellHighlights();
    releaseDictionaries();
    m_dictRef = AcquireDictionary(file);
    m_dictThaana = isThaanaDictionary(m_dictRef, Frame().File().IsRtl());
    m_dictListIndex = listIndex;
    AcquireDocumentDictionary();
    HighlightMisspellings();
    return m_dictRef != -1;
}

void LiveSpelling::releaseDictionaries()
{
    CancelCheck();
    if (m_dictRef != -1)
        ReleaseDictionary(m_dictRef);
    if (m_otherRef != -1)
        ReleaseDictionary(m_otherRef);
    m_dictRef = m_otherRef = -1;
}

std::shared_ptr<TNHunspell> LiveSpelling::dictionaryFor(const QString &word) const
{
    const bool thaana = isThaanaWord(word);
    // The main dictionary is tried first, then the other; null when neither matches the word's
    // script.
    if (m_dictRef != -1 && m_dictThaana == thaana)
        return LoadedDictionary(m_dictRef);
    if (m_otherRef != -1 && m_otherThaana == thaana)
        return LoadedDictionary(m_otherRef);
    return nullptr;
}

bool LiveSpelling::SpellWord(const QString &word) const
{
    const auto d = dictionaryFor(word);
    // No dictionary for the script counts as spelt right.
    return !d || d->Spell(word);
}

bool LiveSpelling::GetSpellSuggestions(const QString &word, QStringList &list) const
{
    const auto d = dictionaryFor(word.trimmed());
    // Returns true with the list left unchanged when no dictionary covers the word. It returns
    // false only when the dictionary offered nothing, leaving the single NoSuggestions line.
    if (!d)
        return true;
    list.clear();
    d->Suggest(word.trimmed(), list);
    if (list.isEmpty()) {
        list << NoSuggestions;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// What the user does with a misspelling

int LiveSpelling::indexOfSerial(quint64 serial) const
{
    // Linear scan; -1 once the entry has been dropped since the menu was built.
    for (int i = 0; i < m_bad.size(); ++i)
        if (m_bad[i].serial == serial)
            return i;
    return -1;
}

QString LiveSpelling::segmentText(const tbadspell &entry) const
{
    // Reads the current text under the segment through its block's text flow. It is empty when the
    // block is gone, the span is empty or reversed, or a word character touches either end.
    Element *block = entry.block.get();
    if (!block || !entry.segment || !document())
        return QString();
    const TextFlow flow(block);
    const int a = flow.indexOf(positionOf(entry.segment->start()));
    const int b = flow.indexOf(positionOf(entry.segment->end()));
    const QString &t = flow.text();
    // Letters typed against either end make another word.
    if (b <= a || (a > 0 && TextFlow::isWordChar(t[a - 1])) || (b < t.size() && TextFlow::isWordChar(t[b])))
        return QString();
    return t.mid(a, b - a);
}

void LiveSpelling::ReplaceMisspelling(int index, const QString &word)
{
    if (index >= 0 && index < m_bad.size())
        ReplaceMisspellingBySerial(m_bad[index].serial, word);
}

bool LiveSpelling::ReplaceMisspellingBySerial(quint64 serial, const QString &word)
{
    const int index = indexOfSerial(serial);
    const QString replacement = word.trimmed();
    ComposeEditor *ed = editor();
    // An unknown serial, no editor, a blank word or the NoSuggestions line replaces nothing.
    if (index < 0 || !ed || replacement.isEmpty() || replacement == NoSuggestions)
        return false;
    const tbadspell &entry = m_bad[index];
    Element *r = root();
    // Replaces only while the underline still covers exactly the recorded word.
    if (!r || segmentText(entry) != entry.word) {
        // The text changed under the underline: look at its block again.
        if (Element *b = entry.block.get())
            m_dirty.emplace_back(b);
        Recheck();
        return false;
    }
    const DomPosition from = positionOf(entry.segment->start()), to = positionOf(entry.segment->end());
    {
        // Removal and insertion form one undo step named Spelling, and the caret ends after the
        // new text. The scope closes before Recheck runs.
        ComposeEditor::UndoBracket step(*ed, QStringLiteral("Spelling"));
        ComposeEditor::EditUnit unit(*ed);
        const DomPosition p = unit.ms.removeBetween(from, to, r);
        const DomPosition after = unit.ms.insertTextAt(p, replacement, r);
        engine::TextRange caret(m_doc, r, Frame().com_le);
        caret.setRange(after, after);
        caret.select();
    }
    Recheck();
    return true;
}

void LiveSpelling::IgnoreSpelling(const QString &word)
{
    const QString w = word.trimmed();
    if (w.isEmpty())
        return;
    // Keeps m_ignored sorted and without duplicates; the list lives only in this part.
    const auto it = std::lower_bound(m_ignored.begin(), m_ignored.end(), w);
    if (it == m_ignored.end() || *it != w)
        m_ignored.insert(it, w);
}

void LiveSpelling::AddToUserDictionary(int index)
{
    if (index < 0 || index >= m_bad.size())
        return;
    const QString word = m_bad[index].word;
    // The word is added to the loaded dictionary of its script, then to the user word list file
    // when that file exists.
    const auto d = dictionaryFor(word);
    if (!d)
        return;
    d->Add(word);
    const QString path = UserDictFolder + QString::fromLatin1(UserWordList::FileName);
    if (!QFileInfo(path).isFile())
        return;  // this run only
    try {
        // The file is read first, so a word already in it is not written twice.
        if (!UserWordList::ReadWords(path).contains(word))
            UserWordList::AddWord(path, word);
    } catch (const SqliteError &e) {
        Frame().ShowDocMessage(QStringLiteral("Cannot add the word to the user dictionary: ") + e.message());
    }
}

void LiveSpelling::HighlightCurrentMisspelling(int index)
{
    engine::Document *doc = document();
    if (!doc || index < 0 || index >= m_bad.size())
        return;
    // At most one current mark: the previous one is removed before the new segment is laid over
    // the chosen entry.
    if (m_current)
        doc->markupServices().removeSegment(m_current);
    const engine::HighlightSegment *s = m_bad[index].segment;
    m_current = doc->markupServices().addSegment(s->start(), s->end(), m_currentStyle);
    repaint();
}

void LiveSpelling::BuildSpellMenu(const QPoint &screenPos)
{
    ComposeEditor *ed = editor();
    if (!ed)
        return;
    // The editor's context menu is shared and reused. Suggestion actions from the last time are
    // removed and deleted before new ones go in.
    QMenu *menu = ed->cntxmnu();
    for (QAction *a : menu->actions()) {
        if (a->data().toInt() == ComposeEditor::TagSuggestion) {
            menu->removeAction(a);
            a->deleteLater();
        }
    }
    // A caret with no selection is moved to the clicked point first, since the suggestions are for
    // that word.
    engine::TextRange range = selectionRange();
    // A right click outside the selection puts the caret on the clicked word
    // first, as the suggestions are for that word.
    if (engine::Document *doc = document(); doc && (range.isNull() || range.isCollapsed())) {
        engine::TextRange at(doc, doc->body(), Frame().com_le);
        if (at.moveToPoint(Frame().com_le->viewport()->mapFromGlobal(screenPos))) {
            at.select();
            range = at;
        }
    }
    // The hit is the entry with the same word whose segment holds the range start, start included
    // and end excluded.
    int hit = -1;
    if (!range.isNull() && document()) {
        if (range.isCollapsed())
            range.expand(QStringLiteral("word"));
        const QString word = range.text().trimmed();
        const DomPosition start = range.start();
        for (int i = 0; i < m_bad.size() && !word.isEmpty(); ++i) {
            const engine::HighlightSegment *s = m_bad[i].segment;
            if (m_bad[i].word == word && engine::comparePositions(positionOf(s->start()), start) <= 0
                && engine::comparePositions(start, positionOf(s->end())) < 0) {
                hit = i;
                break;
            }
        }
    }
    if (hit >= 0) {
        QStringList lines;
        GetSpellSuggestions(m_bad[hit].word, lines);
        // Each action carries the entry's serial in its tool tip and the TagSuggestion tag in its
        // data.
        const QString serial = QString::number(m_bad[hit].serial);
        for (const QString &line : lines) {
            // A literal '&' is doubled so the menu does not read it as a shortcut marker.
            auto *a = new QAction(QString(line).replace(u'&', QStringLiteral("&&")), menu);
            a->setData(int(ComposeEditor::TagSuggestion));
            a->setToolTip(serial);
            a->setEnabled(line != NoSuggestions);
            connect(a, &QAction::triggered, ed, [ed, a] { ed->ProcessCntxMnu(a); });
            // Each one goes before the menu's current first action, so the suggestions end up on
            // top in reverse order.
            menu->insertAction(menu->actions().value(0), a);
        }
    }
    // The editing items follow the toolbar's buttons.
    auto enabledLike = [](const QToolButton *b) { return !b || b->isEnabled(); };
    // A missing toolbar button counts as enabled. Ignore and Add are shown only with live
    // underlining on and a word hit.
    for (QAction *a : menu->actions()) {
        switch (a->data().toInt()) {
        case ComposeEditor::TagIgnore:
        case ComposeEditor::TagAddToDictionary: a->setVisible(m_on && hit >= 0); break;
        case ComposeEditor::TagCut: a->setEnabled(enabledLike(Frame().ctcut)); break;
        case ComposeEditor::TagPaste: a->setEnabled(enabledLike(Frame().ctpaste)); break;
        case ComposeEditor::TagCopy:
        case ComposeEditor::TagAddToClips:
        case ComposeEditor::TagDelete: a->setEnabled(enabledLike(Frame().ctcopy)); break;
        default: break;
        }
    }
    menu->popup(screenPos);
}

// ---------------------------------------------------------------------------
// Autocorrect

void LiveSpelling::ApplyAutoCorrect()
{
    // Needs the TypeAssist correction database, an editor and the autocorrect setting for the
    // document's direction.
    auto *ta = Frame().Part<TypeAssist>();
    ComposeEditor *ed = editor();
    SqliteDatabase *db = ta ? ta->CorrectionsDb() : nullptr;
    if (!db || !ed)
        return;
    const TOndrelSettings &s = HostSettings();
    if (!(Frame().File().IsRtl() ? s.RtlAutoCorrect : s.LtrAutoCorrect))
        return;
    engine::TextRange range = selectionRange();
    // Works only from a bare caret, never over a selection.
    if (range.isNull() || !range.isCollapsed())
        return;
    // Extends back one word from the caret; that word is looked up in lower case.
    range.moveStart(QStringLiteral("word"), -1);
    const QString typed = range.text().trimmed();
    if (typed.isEmpty())
        return;
    QString correct;
    try {
        SqliteStatement q(*db, QStringLiteral("SELECT word FROM corrections where misspelt=?;"));
        q.bind(1, typed.toLower());
        if (!q.step())
            return;
        correct = q.text(0);
    } catch (const SqliteError &e) {
        Frame().ShowDocMessage(QStringLiteral("Cannot open the correction list: ") + e.message());
        return;
    }
    if (correct.isEmpty())
        return;
    // A leading capital is kept: typed "Teh" with a stored "the" gives "The".
    if (typed[0].isUpper())
        correct[0] = correct[0].toUpper();
    // Equal text needs no edit and makes no undo step.
    if (correct == typed)
        return;
    Element *r = root() ? root() : Frame().ComposeRoot();
    const DomPosition from = range.start(), to = range.end();
    // The whole replacement is one undo step named AutoCorrect.
    ComposeEditor::UndoBracket step(*ed, QStringLiteral("AutoCorrect"));
    ComposeEditor::EditUnit unit(*ed);
    const DomPosition p = unit.ms.removeBetween(from, to, r);
    // The corrected word goes in with a trailing space, and the caret is placed after it.
    const DomPosition after = unit.ms.insertTextAt(p, correct + u' ', r);
    engine::TextRange caret(Frame().com_le->document(), r, Frame().com_le);
    caret.setRange(after, after);
    caret.select();
}

bool LiveSpelling::AddAutoCorrection(const QString &misspelt, const QString &correct)
{
    // Stores a lower-case pair in the user's correction list for the document language, creating
    // the enciphered database and its schema when the file is missing. Returns false on blank
    // input or a database error.
    const QString iso = DocLangIso(Frame());
    const QString path = TypeAssistFiles::CorrectionsPath(UserTypeAssistFolder, iso);
    const QString from = misspelt.trimmed().toLower(), to = correct.trimmed().toLower();
    if (from.isEmpty() || to.isEmpty())
        return false;
    try {
        SqliteDatabase db;
        if (QFileInfo(path).isFile()) {
            db = TypeAssistFiles::OpenCorrections(path, SqliteDatabase::ReadWrite);
        } else {
            // Creates the folder first, as the database file cannot be created without it.
            QDir().mkpath(QFileInfo(path).absolutePath());
            db = openEnciphered(path, DataFilePassword, SqliteDatabase::ReadWriteCreate);
            TypeAssistFiles::CreateCorrectionsSchema(db);
        }
        SqliteStatement find(db, QStringLiteral("select seqserial from corrections where misspelt=?;"));
        find.bind(1, from);
        // An existing entry for the misspelling is kept, not replaced, and the call still returns
        // true.
        if (!find.step()) {
            SqliteStatement add(db, QStringLiteral("insert into corrections (misspelt,word) values (?,?);"));
            add.bind(1, from).bind(2, to);
            add.step();
        }
    } catch (const SqliteError &e) {
        Frame().ShowDocMessage(QStringLiteral("Cannot open the correction list: ") + e.message());
        return false;
    }
    return true;
}

} // namespace mirevo
