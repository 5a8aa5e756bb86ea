/*
 * Runs the compose page's objects and text tools for one document frame: find, replace and
 * highlight over the compose root's text flow; picture and table insertion; block-kind changes;
 * bookmarks held by live markup pointers; the margin-notes block that is shown in and hidden from
 * the document; and quick clips read from the clips database. It observes the view's current
 * document, and when a new document completes loading, documentReplaced drops every pointer,
 * highlight and bookmark tied to the old one and starts observing the new one. Edits go through
 * ComposeEditor's UndoBracket and EditUnit, so each action is one named undo step. Bookmarks and
 * margin notes go back to the DocumentLifecycle when they change and before each save or autosave.
 * The editor hooks and the lifecycle callback set up in the constructor are removed again in
 * BeforeDestruction.
 */
#include "writing/compose/ComposeObjects.h"

#include "docframe/ComposePaneBar.h"
#include "docframe/DocNamespaceProvider.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/compose/PictureCover.h"
#include "docframe/docdb/BookmarkCodec.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/dom/Document.h"
#include "engine/editing/Editor.h"
#include "engine/editing/MarkupPointer.h"
#include "engine/editing/MarkupPosition.h"
#include "engine/editing/MarkupServices.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextFlow.h"
#include "engine/editing/TextRange.h"
#include "engine/view/HtmlView.h"
#include "panels/pickers/Pickers.h"
#include "panels/pickers/tablesizedropdown.h"
#include "services/LocalPictureRegistry.h"
#include "services/SqliteDb.h"
#include "services/Tqwresoshare.h"
#include "services/settings/OndrelSettings.h"
#include "writing/compose/BookmarkStrip.h"
#include "writing/compose/ClipsStore.h"
#include "writing/compose/ComposeMarkup.h"
#include "writing/compose/TextMatches.h"
#include "writing/compose/Tqwcomtool_undohistory.h"

#include <QFile>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QToolButton>
#include <QUrl>

namespace mirevo {

using engine::DomPosition;
using engine::Element;
using engine::MarkupPointer;
using engine::Node;
using engine::TextFlow;
using engine::TextRange;

namespace {

// The position of an id in this list is its slot in notesOf and in the notes list of
// showMarginNotes: 0 top, 1 bottom, 2 left, 3 right.
const QStringList MarginBoxIds{QStringLiteral("qwdtopmargin"), QStringLiteral("qwdbottommargin"),
                               QStringLiteral("qwdleftmargin"), QStringLiteral("qwdrightmargin")};

// A null element is never a match, and the tag compare ignores case.
bool isTag(const Element *e, QStringView tag)
{
    return e && e->tagName().compare(tag, Qt::CaseInsensitive) == 0;
}

// Unlike isTag, this compares tag names exactly and does not check for null, so callers pass an
// element they already hold.
bool isKindTag(const Element *e)
{
    static const QStringList tags{QStringLiteral("P"), QStringLiteral("H1"), QStringLiteral("H2"),
                                  QStringLiteral("H3"), QStringLiteral("H4"), QStringLiteral("CITE")};
    return tags.contains(e->tagName());
}

// The tree place where findText puts a match's start: before its first
// character, not after the character before it.
DomPosition matchStart(const TextFlow &flow, int index)
{
    DomPosition p = flow.position(index);
    const DomPosition after = flow.position(index + 1);
    // If the index lands at the end of one text node, for example offset 4 of a four-character
    // node, while the next index is offset 1 of the following text node, the start moves to offset
    // 0 of that following node, inside the node that holds the first matched character.
    if (after.isInText() && after.offset > 0)
        p = {after.node, after.offset - 1};
    return p;
}

// Turns a markup pointer back into a plain tree position, as the TextFlow and TextRange calls
// expect.
DomPosition placeOf(const MarkupPointer &p) { return DomPosition{p.container(), p.offset()}; }

// The four margin notes held by the boxes of a margin-notes block, in the
// order top, bottom, left, right.
QStringList notesOf(const Element *block)
{
    // Always four entries; with a null block, or a box missing from the block, that slot stays an
    // empty string.
    QStringList notes(4);
    if (!block)
        return notes;
    // All descendants are searched, so a box nested at any depth counts; if an id appears twice,
    // the later box wins.
    for (Element *e : block->all()) {
        const int i = MarginBoxIds.indexOf(e->id());
        if (i >= 0)
            notes[i] = e->innerHTML();
    }
    return notes;
}

} // namespace

// One bookmark of the current document; its pointer is moved by the markup services as text is
// edited around it, so the place survives edits.
struct ComposeObjects::LiveBookmark {
    std::unique_ptr<MarkupPointer> at;
    QString label;  // as stored: at most 255 bytes of UTF-8
    QString hint;   // the words around the bookmark, whole
    // Read from the stored bookmark and written back unchanged by BookmarksForFile; this code
    // never looks at it.
    quint32 unused = 0;
};

ComposeObjects::ComposeObjects(TQWDocFrm &frame) : QObject(&frame), FramePart(frame)
{
    // The editor calls these on its own commands; an empty shortcut makes InsertClipByShortcut
    // read the word just typed before the caret.
    if (ComposeEditor *ed = editor()) {
        ed->hooks.InsertClipByShortcut = [this] { InsertClipByShortcut(QString()); };
        ed->hooks.AddSelectionToClips = [this] { AddSelectionToClips(); };
    }
    // Missing buttons are skipped, so a frame without a given button still builds; each connected
    // button is reported to the frame through MarkButtonWired.
    auto wire = [this](QToolButton *b, void (ComposeObjects::*handler)()) {
        if (!b)
            return;
        connect(b, &QToolButton::clicked, this, handler);
        TQWDocFrm::MarkButtonWired(b);
    };
    wire(frame.ctimg, &ComposeObjects::ctimgClick);
    wire(frame.cttable, &ComposeObjects::cttableClick);
    // The margin button starts enabled and unchecked; marginBlockMoved sets its checked state from
    // whether the block is shown.
    if (frame.ctmargin) {
        connect(frame.ctmargin, &QToolButton::clicked, this, [this] { ctmarginClick(); });
        TQWDocFrm::MarkButtonWired(frame.ctmargin);
        frame.ctmargin->setEnabled(true);
        frame.ctmargin->setChecked(false);
    }

    // The bookmark strip exists only when the frame has sPanel2, which is why every later use of
    // m_strip checks it for null.
    if (frame.sPanel2) {
        m_strip = new BookmarkStrip(frame.sPanel2);
        connect(m_strip, &BookmarkStrip::addRequested, this, &ComposeObjects::sPanel2Click);
        connect(m_strip, &BookmarkStrip::goToRequested, this, &ComposeObjects::bkmbtn1Click);
        connect(m_strip, &BookmarkStrip::clearAllRequested, this, &ComposeObjects::ClearAllBookmarks1Click);
    }

    // After a load, the stored bookmarks are turned into live pointers; the lifecycle also gets a
    // callback that returns the margin elements currently shown.
    if (DocumentLifecycle *life = Lifecycle(frame)) {
        connect(life, &DocumentLifecycle::loadFinished, this, &ComposeObjects::RebuildBookmarkButtons);
        life->SetComposeShownOnly([this] { return marginElements(); });
    }
    // A completed load means a new document, and with it stale pointers and highlights.
    connect(frame.com_le, &engine::HtmlView::documentComplete, this, [this] { documentReplaced(); });

    // The Undo History pane follows the history while it is open.
    connect(frame.compal, &ComposePaneBar::ItemOpened, this, [this](int item, ComposePane *pane) {
        // The hook captures a QPointer, so if the pane is destroyed without an ItemClosed, calling
        // the hook does nothing instead of reaching a deleted object.
        if (item != ComposePaneBar::UndoHistory || !editor())
            return;
        QPointer<Tqwcomtool_undohistory> p = qobject_cast<Tqwcomtool_undohistory *>(pane);
        editor()->hooks.UndoHistoryReload = [p] {
            if (p)
                p->ReloadUndoHistory();
        };
    });
    // Closing the pane drops the hook, so the editor stops asking for reloads.
    connect(frame.compal, &ComposePaneBar::ItemClosed, this, [this](int item) {
        if (item == ComposePaneBar::UndoHistory && editor())
            editor()->hooks.UndoHistoryReload = nullptr;
    });

    // Picks up the document that is already in the view when the object is built, as a later load
    // would.
    documentReplaced();
}

// The observer is removed only from a document that is still the view's own; a replaced document
// is left alone.
ComposeObjects::~ComposeObjects()
{
    if (m_observed && m_observed == document())
        m_observed->removeObserver(this);
}

// Undoes every registration while the frame and its document still exist: the observer, the
// lifecycle callback and the three editor hooks. The find pointers and bookmarks are released
// here, before their document goes.
void ComposeObjects::BeforeDestruction()
{
    if (m_observed && m_observed == document())
        m_observed->removeObserver(this);
    m_observed = nullptr;
    if (DocumentLifecycle *life = Lifecycle(Frame()))
        life->SetComposeShownOnly(nullptr);
    if (ComposeEditor *ed = editor()) {
        ed->hooks.InsertClipByShortcut = nullptr;
        ed->hooks.AddSelectionToClips = nullptr;
        ed->hooks.UndoHistoryReload = nullptr;
    }
    m_findStart.reset();
    m_findEnd.reset();
    m_bookmarks.clear();
}

engine::HtmlView *ComposeObjects::view() const { return Frame().com_le; }

ComposeEditor *ComposeObjects::editor() const { return Frame().Part<ComposeEditor>(); }

engine::Document *ComposeObjects::document() const { return view() ? view()->document() : nullptr; }

void ComposeObjects::report(const QString &text) { Frame().ShowDocMessage(text); }

void ComposeObjects::documentReplaced()
{
    // The old document is gone with its pointers and highlights (their
    // services went with it); forget them without touching them.
    m_findStart.reset();
    m_findEnd.reset();
    m_highlights.clear();
    m_bookmarks.clear();
    if (m_strip)
        m_strip->SetBookmarks({});
    // Observes the new document so that documentMutated sees the margin block coming and going.
    m_observed = document();
    if (m_observed) {
        m_observed->addObserver(this);
        // A loaded document may already hold the margin block, so it is found by id instead of
        // being assumed absent.
        m_marginBlock = m_observed->getElementById(u"qwdmarginblockcover");
    } else {
        m_marginBlock.reset();
    }
    // Brings the margin button and the marginShownChanged signal in line with whether the new
    // document shows the block.
    marginBlockMoved();
}

// ---------------------------------------------------------------------------
// Find, replace, highlight

ComposeObjects::RootSpan ComposeObjects::rootSpan(const TextFlow &flow) const
{
    // Without a compose root the span is {0, 0}; the public find calls return early in that case
    // anyway.
    Element *root = Frame().ComposeRoot();
    if (!root)
        return {0, 0};
    // Flow indices of the root's first and last child boundaries, so every search stays inside the
    // compose root's text.
    return {flow.indexOf(DomPosition{root, 0}), flow.indexOf(DomPosition{root, root->childNodeCount()})};
}

bool ComposeObjects::HasFindBookmark() const
{
    // Both ends must exist and be placed before the bookmark can be read; a pointer that was
    // created but lost its place counts as no bookmark.
    return m_findStart && m_findEnd && m_findStart->isPositioned() && m_findEnd->isPositioned();
}

int ComposeObjects::findBookmarkStart(const TextFlow &flow) const
{
    return flow.indexOf(placeOf(*m_findStart));
}

void ComposeObjects::setFindBookmark(const TextFlow &flow, const TextMatch &m)
{
    engine::Document *doc = document();
    // New pointers each time; the previous match's pointers are destroyed when these replace them.
    m_findStart = std::make_unique<MarkupPointer>(doc);
    m_findEnd = std::make_unique<MarkupPointer>(doc);
    const DomPosition s = matchStart(flow, m.start), e = flow.position(m.end);
    m_findStart->moveTo(s.node, s.offset);
    m_findEnd->moveTo(e.node, e.offset);
    // A replacement written over the match stands between the two.
    m_findStart->setGravity(engine::PointerGravity::Left);
    // Because the end has right gravity, m_findEnd lies after any text written at the match, which
    // is where ReplaceCurrentMatch carries on.
    m_findEnd->setGravity(engine::PointerGravity::Right);
}

void ComposeObjects::clearFindBookmark()
{
    m_findStart.reset();
    m_findEnd.reset();
}

bool ComposeObjects::selectionIsFindMatch(const QString &findText) const
{
    engine::Selection *sel = view()->selection();
    // Replacing is allowed only while the text selection still covers exactly the remembered
    // match; a caret, a picture selection or a moved selection all fail.
    if (!HasFindBookmark() || !sel || sel->kind() != engine::Selection::Text)
        return false;
    const TextFlow &flow = view()->editor()->flow();
    const int ms = flow.indexOf(placeOf(*m_findStart)), me = flow.indexOf(placeOf(*m_findEnd));
    if (flow.indexOf(sel->start()) != ms || flow.indexOf(sel->end()) != me)
        return false;
    QString needle = findText;
    // Dialog text may carry CRLF while the flow uses LF, so "a\r\nb" is compared as "a\nb"; the
    // compare ignores case.
    needle.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return QStringView(flow.text()).mid(ms, me - ms).compare(needle, Qt::CaseInsensitive) == 0;
}

bool ComposeObjects::findAndSelect(const QString &text, bool wholeWords, int from)
{
    const TextFlow &flow = view()->editor()->flow();
    const RootSpan span = rootSpan(flow);
    // qMax lets a from of 0 mean the root's first character.
    const TextMatch m = FindFirstMatch(flow.text(), text, wholeWords, qMax(from, span.start), span.end);
    if (m.start < 0)
        return false;
    setFindBookmark(flow, m);
    engine::Document *doc = document();
    // The range is built on the body, while its ends come from the bookmark just set.
    TextRange r(doc, doc->body(), view());
    r.setRange(placeOf(*m_findStart), placeOf(*m_findEnd));
    r.select();
    // The match's start at the top of the view (its caret rectangle: the
    // range's own rectangles walk every line of the document).
    view()->scrollRectIntoView(view()->caretRectAt(placeOf(*m_findStart)), true);
    return true;
}

void ComposeObjects::FindNextText(const QString &text, bool wholeWords, bool report)
{
    if (text.isEmpty() || !document() || !Frame().ComposeRoot())
        return;
    // A new search text drops the old match, so the search starts again from the top of the root.
    if (text != m_lastFindText) {
        clearFindBookmark();
        m_lastFindText = text;
    }
    const bool had = HasFindBookmark();
    int from = 0;
    if (had) {
        // One character after the previous match's start.
        const TextFlow &flow = view()->editor()->flow();
        // Starting one grapheme after the previous start skips that match but still finds
        // overlapping ones: searching "aa" in "aaa" finds 0, then 1.
        from = flow.nextGrapheme(findBookmarkStart(flow));
    }
    if (findAndSelect(text, wholeWords, from))
        return;
    // Wrapping around: the bookmark is cleared and the search runs again from the top with report
    // forced on. The inner call has no bookmark, so it recurses at most once.
    if (had) {
        // Once more from the top.
        clearFindBookmark();
        FindNextText(text, wholeWords, true);
        return;
    }
    if (report)
        this->report(QStringLiteral("Cannot find the string"));
}

void ComposeObjects::ReplaceCurrentMatch(const QString &findText, const QString &replacement, bool wholeWords,
                                         bool report)
{
    ComposeEditor *ed = editor();
    Element *root = Frame().ComposeRoot();
    if (findText.isEmpty() || !document() || !root || !ed)
        return;
    // The replace count covers all replacements made since the find text last changed, and appears
    // in the final message.
    if (findText != m_lastFindText) {
        clearFindBookmark();
        m_lastFindText = findText;
        m_replaceCount = 0;
    }
    int from = 0;
    // The selection still being the match means the user saw it and asked to replace it; otherwise
    // this call only moves on to the next match, as FindNextText would.
    if (HasFindBookmark() && selectionIsFindMatch(findText)) {
        {
            // The undo step and edit unit end with this block, before the flow is read again for
            // the next search.
            ComposeEditor::UndoBracket step(*ed, QStringLiteral("Replace"));
            ComposeEditor::EditUnit unit(*ed);
            // removeBetween returns the place where the match was; with an empty replacement the
            // match is only deleted.
            const DomPosition p = unit.ms.removeBetween(placeOf(*m_findStart), placeOf(*m_findEnd), root);
            if (!replacement.isEmpty())
                unit.ms.insertTextAt(p, replacement, root);
        }
        // The end pointer's right gravity carries it past the new text: replacing "cat" at index
        // 10 with "cats" gives from 14, so the "cat" inside "cats" is not matched again.
        ++m_replaceCount;
        // The search goes on after the text just written.
        from = view()->editor()->flow().indexOf(placeOf(*m_findEnd));
    } else if (HasFindBookmark()) {
        const TextFlow &flow = view()->editor()->flow();
        from = flow.nextGrapheme(findBookmarkStart(flow));
    }
    if (findAndSelect(findText, wholeWords, from))
        return;
    // Nothing after this point, but there was a match before: the search wraps to the top through
    // FindNextText, whose message leaves out the count.
    if (HasFindBookmark()) {
        clearFindBookmark();
        FindNextText(findText, wholeWords, true);
        return;
    }
    if (report)
        this->report(QStringLiteral("Cannot find the string.") + QString::number(m_replaceCount)
                     + QStringLiteral(" replaced"));
}

void ComposeObjects::ReplaceAllMatches(const QString &findText, const QString &replacement, bool wholeWords)
{
    ComposeEditor *ed = editor();
    Element *root = Frame().ComposeRoot();
    if (findText.isEmpty() || !document() || !root || !ed)
        return;
    // All tree places are worked out from one flow before anything is edited, since an edit would
    // change the flow.
    std::vector<std::pair<DomPosition, DomPosition>> places;
    {
        const TextFlow &flow = view()->editor()->flow();
        const RootSpan span = rootSpan(flow);
        const QList<TextMatch> matches =
            FindAllMatches(flow.text(), findText, wholeWords, span.start, span.end, &replacement);
        places.reserve(size_t(matches.size()));
        for (const TextMatch &m : matches)
            places.emplace_back(matchStart(flow, m.start), flow.position(m.end));
    }
    // With nothing found, no undo step is opened.
    if (places.empty()) {
        report(QStringLiteral("Not found"));
        return;
    }
    {
        ComposeEditor::UndoBracket step(*ed, QStringLiteral("Replace All"));
        ComposeEditor::EditUnit unit(*ed);
        // Last first: a replacement changes nothing before it, so the places
        // of the earlier matches stay as they were found.
        for (auto it = places.rbegin(); it != places.rend(); ++it) {
            // Each match is removed and the replacement written in its place, all inside one undo
            // step named "Replace All".
            const DomPosition p = unit.ms.removeBetween(it->first, it->second, root);
            if (!replacement.isEmpty())
                unit.ms.insertTextAt(p, replacement, root);
        }
    }
    // The count is the number of places found, since every one of them is replaced.
    report(QString::number(places.size()) + QStringLiteral(" replacements done"));
}

void ComposeObjects::HighlightFindMatches(const QString &word, bool wholeWords, bool highlight)
{
    engine::Document *doc = document();
    if (!doc)
        return;
    // Turning highlighting off also removes the findhilite spans that older documents store in
    // their text.
    if (!highlight) {
        // Every find highlight goes, whatever word it marks.
        clearHighlights(true);
        return;
    }
    if (word.isEmpty() || !Frame().ComposeRoot())
        return;
    // Drops the previous segments before adding new ones, but leaves old spans in the text.
    clearHighlights(false);
    const TextFlow &flow = view()->editor()->flow();
    const RootSpan span = rootSpan(flow);
    const QList<TextMatch> matches = FindAllMatches(flow.text(), word, wholeWords, span.start, span.end);
    engine::RenderStyle style;
    style.textColor = Qt::black;
    style.backgroundColor = Qt::yellow;
    style.priority = 1;
    engine::MarkupServices &ms = doc->markupServices();
    MarkupPointer a(doc), b(doc);
    m_highlights.reserve(size_t(matches.size()));
    for (const TextMatch &m : matches) {
        const DomPosition s = matchStart(flow, m.start), e = flow.position(m.end);
        // A match whose ends cannot be placed is simply not highlighted.
        if (a.moveTo(s.node, s.offset) && b.moveTo(e.node, e.offset))
            m_highlights.push_back(ms.addSegment(a, b, style));
    }
    // Segments are drawn by the view and are not part of the DOM, so the viewport is repainted by
    // hand.
    view()->viewport()->update();
}

// With removeSpans false only the view's segments go, which does not change the document; with
// true the findhilite spans are removed too, as one undoable step.
void ComposeObjects::clearHighlights(bool removeSpans)
{
    engine::Document *doc = document();
    if (!doc)
        return;
    engine::MarkupServices &ms = doc->markupServices();
    for (engine::HighlightSegment *s : m_highlights)
        ms.removeSegment(s);
    m_highlights.clear();
    view()->viewport()->update();
    if (!removeSpans)
        return;
    // Older documents carry their highlights as spans in the text.
    QList<Element *> spans;
    // All spans are collected first and then removed, so the removals cannot disturb the search.
    for (Element *e : doc->getElementsByTagName(u"span"))
        if (e->className() == QLatin1String("findhilite"))
            spans.append(e);
    ComposeEditor *ed = editor();
    // With no spans the method returns here, so no empty undo step is recorded.
    if (spans.isEmpty() || !ed)
        return;
    ComposeEditor::UndoBracket step(*ed, QStringLiteral("Remove Highlights"));
    ComposeEditor::EditUnit unit(*ed);
    for (Element *e : spans)
        unit.ms.removeElement(e);
}

// ---------------------------------------------------------------------------
// Pictures and tables

void ComposeObjects::ctimgClick()
{
    // Without an editor or a document the click does nothing.
    ComposeEditor *ed = editor();
    if (!ed || !document())
        return;
    view()->setFocus(); // the writer goes on writing after a button click
    {
        ComposeEditor::UndoBracket step(*ed, QStringLiteral("Insert Picture"));
        // The placeholder picture cover is pasted within its own undo step named "Insert Picture".
        ed->pastit(PictureCoverHtml(PlaceholderPictureCover()));
    }
    // The paste leaves the caret in the caption; writing goes on after the
    // picture.
    if (Element *cover = caretCover(u"imagecover")) {
        Node *next = cover->nextSibling();
        // An element right after the cover that is not atomic takes the caret at its first
        // position; otherwise the caret goes just after the cover.
        const DomPosition after = next && next->isElement() && !engine::edit::isAtomic(next)
                                      ? engine::edit::firstPositionIn(next)
                                      : DomPosition::after(cover);
        view()->selection()->setCaret(after);
    }
}

// Walks up from the selection's focus node, that node included, and returns the first element with
// the given id; without a focus it returns null.
Element *ComposeObjects::caretCover(QStringView id) const
{
    engine::Selection *sel = view()->selection();
    if (!sel || sel->focus().isNull())
        return nullptr;
    for (Node *n = sel->focus().node; n; n = n->parentNode())
        if (n->isElement() && n->asElement()->id() == id)
            return n->asElement();
    return nullptr;
}

void ComposeObjects::DeleteSelectedElement()
{
    ComposeEditor *ed = editor();
    Element *img = Frame().Selection().SelectedPicture();
    // Only a selected IMG can be deleted this way; any other selection does nothing.
    if (!ed || !isTag(img, u"IMG"))
        return;
    Element *parent = img->parentElement();
    // A picture inside its imagecover DIV is removed with the whole cover, caption included; a
    // bare picture is removed alone.
    Element *target = isTag(parent, u"DIV") && parent->id() == QLatin1String("imagecover") ? parent : img;
    {
        ComposeEditor::UndoBracket step(*ed, QStringLiteral("Delete Picture"));
        ComposeEditor::EditUnit unit(*ed);
        target->removeNode(true);
    }
    // The selected picture element is gone from the document, so the frame's reference is cleared.
    Frame().SetSelectedPicture(nullptr);
}

void ComposeObjects::cttableClick()
{
    // The pickers are created the first time they are needed; if creation fails, the click does
    // nothing.
    if (!tablesizedropdown)
        CreatePickers();
    if (!tablesizedropdown)
        return;
    // The picker can be shared between frames, so this object connects to it once and acts only on
    // choices made for its own frame.
    if (!m_pickerConnected) {
        connect(tablesizedropdown, &Ttablesizedropdown::tableSizeChosen, this, [this](QObject *frame, int rows, int columns) {
            // The picker's rows and columns go in plus one, and InsertTableGrid subtracts one
            // again: a choice of 3 by 4 inserts 3 rows of 4 cells.
            if (frame == &Frame())
                InsertTableGrid(rows + 1, columns + 1);
        });
        m_pickerConnected = true;
    }
    QToolButton *b = Frame().cttable;
    // The picker opens under the button's bottom-left corner, or at the mouse pointer when the
    // frame has no table button.
    const QPoint at = b ? b->mapToGlobal(QPoint(0, b->height())) : QCursor::pos();
    tablesizedropdown->openAt(&Frame(), at);
}

void ComposeObjects::InsertTableGrid(int rowsPlusOne, int columnsPlusOne)
{
    ComposeEditor *ed = editor();
    if (!ed || !document())
        return;
    // Counts below 1 are raised to 1 before one is taken off, so (0, -2) gives an empty table and
    // never a negative count.
    const int rows = qMax(1, rowsPlusOne) - 1, columns = qMax(1, columnsPlusOne) - 1;
    view()->setFocus(); // the writer goes on writing after a button click
    {
        ComposeEditor::UndoBracket step(*ed, QStringLiteral("Insert Table"));
        // The grid's direction follows the document file's direction.
        ed->pastit(TableGridHtml(rows, columns, Frame().File().IsRtl()));
    }
    // Writing goes on in the new table's first cell.
    if (Element *cover = caretCover(u"tablecover"))
        if (Element *cell = cover->getElementsByTagName(u"td").value(0))
            view()->selection()->setCaret(engine::edit::firstPositionIn(cell));
}

// ---------------------------------------------------------------------------
// Block kinds

QList<Element *> ComposeObjects::touchedBlocks(bool forKindChange) const
{
    QList<Element *> out;
    Element *root = Frame().ComposeRoot();
    engine::Selection *sel = view()->selection();
    if (!root || !sel || sel->anchor().isNull())
        return out;
    // With a picture selected, its range gives the start and end.
    DomPosition s = sel->start(), e = sel->end();
    if (sel->kind() == engine::Selection::Control) {
        const TextRange r = sel->createRange();
        s = r.start();
        e = r.end();
    }
    // A selection with neither end inside the compose root touches no block.
    if (!root->contains(s.node) && !root->contains(e.node))
        return out;
    // The outermost P, H1-H4 and CITE below the root that the selection
    // reaches into.
    Node *skipInside = nullptr;
    // Walks the root's elements in document order. skipInside keeps nested kind blocks out once
    // their outer block has been seen, whether or not that outer block was taken.
    for (Element *el : root->all()) {
        if (skipInside && skipInside->contains(el))
            continue;
        if (!isKindTag(el))
            continue;
        skipInside = el;
        // Blocks come in document order, so the first block that starts at or after the
        // selection's end ends the walk; a caret just before a paragraph therefore does not touch
        // it.
        if (engine::comparePositions(DomPosition::before(el), e) >= 0)
            break;
        // A block that ends at or before the selection's start lies wholly before it; a caret
        // inside a paragraph touches it, because the paragraph starts before the caret and ends
        // after it.
        if (engine::comparePositions(DomPosition::after(el), s) <= 0)
            continue;
        // A list item keeps its kind: it belongs to its list.
        if (forKindChange && el->hasAttribute(u"listitem"))
            continue;
        out.append(el);
    }
    return out;
}

// Replaces one block with a new element of the given tag, keeping its attributes except dir and a
// bibliograph id. dir is set from the file's direction, and id is set only when one is given.
void ComposeObjects::changeBlockKind(Element *block, const QString &tag, const QString &id)
{
    engine::Document *doc = document();
    engine::MarkupServices &ms = doc->markupServices();
    Element *fresh = ms.createElement(tag);
    // A bibliography entry changed into a heading loses its bibliograph id, so it is no longer a
    // bibliography entry.
    for (const engine::Attribute &a : block->attributes()) {
        if (a.name.compare(u"dir", Qt::CaseInsensitive) == 0
            || (a.name.compare(u"id", Qt::CaseInsensitive) == 0 && a.value == QLatin1String("bibliograph")))
            continue;
        fresh->setAttribute(a.name, a.value);
    }
    fresh->setAttribute(QStringLiteral("dir"), Frame().File().IsRtl() ? QStringLiteral("rtl") : QStringLiteral("ltr"));
    if (!id.isEmpty())
        fresh->setAttribute(QStringLiteral("id"), id);
    if (block->firstChild()) {
        // Around the content first, then the old block taken away: the
        // markup services carry the places inside (caret, bookmarks).
        MarkupPointer s(doc), e(doc);
        s.moveAdjacentToElement(block, engine::Adjacency::AfterBegin);
        e.moveAdjacentToElement(block, engine::Adjacency::BeforeEnd);
        ms.insertElement(fresh, s, e);
        ms.removeElement(block);
    } else {
        // An empty block has no content to carry, so the new element is put in its place with
        // plain tree calls.
        block->parentNode()->insertBefore(fresh, block);
        block->removeNode(true);
    }
}

void ComposeObjects::RemoveHeadingAtCaret()
{
    ComposeEditor *ed = editor();
    if (!ed || !document())
        return;
    QList<Element *> headings, bibliography;
    // Headings and citations become plain paragraphs; a P matters only as a bibliography entry,
    // which loses its id but stays a P.
    for (Element *b : touchedBlocks(false)) {
        if (isTag(b, u"P")) {
            if (b->id() == QLatin1String("bibliograph"))
                bibliography.append(b);
        } else {
            headings.append(b);
        }
    }
    if (headings.isEmpty() && bibliography.isEmpty())
        return;
    engine::Selection *sel = view()->selection();
    const TextFlow &before = view()->editor()->flow();
    // The selection is saved as flow indices because its elements are replaced, and it is restored
    // from the new flow afterwards.
    const int anchor = before.indexOf(sel->anchor()), focus = before.indexOf(sel->focus());
    {
        ComposeEditor::EditUnit unit(*ed);
        for (Element *b : headings)
            changeBlockKind(b, QStringLiteral("P"), QString());
        // Only the id goes; the paragraph and its content stay.
        for (Element *b : bibliography)
            b->removeAttribute(u"id");
    }
    const TextFlow &after = view()->editor()->flow();
    // Restores the selection at the same flow indices and then refreshes the editor's command
    // states.
    sel->setPositions(after.position(anchor), after.position(focus));
    ed->UpdateCommandStates();
}

void ComposeObjects::ApplyBlockKind(int kind)
{
    ComposeEditor *ed = editor();
    const BlockKindTag target = BlockKind(kind);
    engine::Selection *sel = view()->selection();
    // A caret without selected text, an unknown kind or a missing editor or selection does
    // nothing.
    if (!ed || !document() || target.tag.isEmpty() || !sel || sel->createRange().text().isEmpty())
        return;
    // List items are left out, so a selection inside a list alone changes nothing.
    const QList<Element *> blocks = touchedBlocks(true);
    if (blocks.isEmpty())
        return;
    const TextFlow &before = view()->editor()->flow();
    const int anchor = before.indexOf(sel->anchor()), focus = before.indexOf(sel->focus());
    {
        ComposeEditor::EditUnit unit(*ed);
        for (Element *b : blocks)
            changeBlockKind(b, target.tag, target.id);
    }
    const TextFlow &after = view()->editor()->flow();
    sel->setPositions(after.position(anchor), after.position(focus));
    ed->UpdateCommandStates();
}

// ---------------------------------------------------------------------------
// Bookmarks

QList<Bookmark> ComposeObjects::BookmarksForFile() const
{
    // Turns each live bookmark into a stored bookmark whose position is counted in the document as
    // it is saved.
    QList<Bookmark> out;
    engine::Document *doc = document();
    Element *root = Frame().ComposeRoot();
    if (!doc || !root)
        return out;
    // Positions of the document as it is stored: the margin-notes block,
    // which is never stored, counts for nothing.
    QList<std::pair<int, int>> leftOut; // start, size
    for (const Element *e : marginElements())
        leftOut.append({engine::MarkupPosition::of(e->parentNode(), e->indexInParent()), engine::MarkupPosition::sizeOf(e)});
    // A position after a left-out element moves back by its whole size, and one inside it moves to
    // its start: with the block at 10 of size 50, 100 becomes 50, 30 becomes 10 and 5 stays 5.
    auto stored = [&leftOut](int p) {
        int shift = 0;
        for (const auto &[start, size] : leftOut) {
            if (p >= start + size)
                shift += size;
            else if (p > start)
                shift += p - start;
        }
        return p - shift;
    };
    const int first = stored(engine::MarkupPosition::of(root, 0));
    const int last = stored(engine::MarkupPosition::of(root, root->childNodeCount()));
    for (const auto &b : m_bookmarks) {
        // A bookmark that lost its place is stored at the root's start, and every position is held
        // between the root's first and last positions.
        const int at = b->at->isPositioned() ? stored(b->at->position()) : first;
        out.append(Bookmark{qint32(qBound(first, at, last)), b->label, b->unused});
    }
    return out;
}

void ComposeObjects::RebuildBookmarkButtons()
{
    m_bookmarks.clear();
    engine::Document *doc = document();
    Element *root = Frame().ComposeRoot();
    QStringList hints;
    if (doc && root) {
        const int first = engine::MarkupPosition::of(root, 0);
        const int last = engine::MarkupPosition::of(root, root->childNodeCount());
        const QList<Bookmark> &stored = Frame().File().Bookmarks();
        // At most MaxBookmarks are read from the file; any further ones are dropped from the live
        // list.
        for (int i = 0; i < stored.size() && i < MaxBookmarks; ++i) {
            auto live = std::make_unique<LiveBookmark>();
            live->at = std::make_unique<MarkupPointer>(doc);
            // A stored position outside the compose root is pulled into its bounds before the
            // pointer is placed.
            live->at->moveToPosition(qBound(first, int(stored[i].position), last));
            live->label = stored[i].text;
            // The stored file keeps only the label, so after a load the label also serves as the
            // hint.
            live->hint = stored[i].text;
            live->unused = stored[i].unused;
            hints.append(live->hint);
            m_bookmarks.push_back(std::move(live));
        }
    }
    if (m_strip)
        m_strip->SetBookmarks(hints);
    // bookmarksChanged is emitted even when there was no document and the list came out empty.
    emit bookmarksChanged();
}

void ComposeObjects::sPanel2Click()
{
    engine::Document *doc = document();
    engine::Selection *sel = view()->selection();
    if (!doc || !sel || sel->anchor().isNull())
        return;
    // Adding is refused once the list holds MaxBookmarks entries.
    if (int(m_bookmarks.size()) >= MaxBookmarks) {
        report(QStringLiteral("10 bookmarks is the limit"));
        return;
    }
    // The words around the caret (around a selected picture: the words
    // around the place it stands).
    TextRange words = sel->createRange();
    // The bookmark sits at the start of a selected picture, or else at the focus end of the
    // selection.
    const DomPosition at = sel->kind() == engine::Selection::Control ? words.start() : sel->focus();
    // The range is stretched three words back and two forward to make the hint that the strip
    // shows.
    words.moveStart(QStringLiteral("word"), -3);
    words.moveEnd(QStringLiteral("word"), 2);
    auto live = std::make_unique<LiveBookmark>();
    live->at = std::make_unique<MarkupPointer>(doc);
    live->at->moveTo(at.node, at.offset);
    live->hint = words.text().trimmed();
    // The stored label is what BookmarkText makes of the hint.
    live->label = BookmarkText(live->hint);
    m_bookmarks.push_back(std::move(live));
    bookmarksEdited();
}

void ComposeObjects::bkmbtn1Click(int index)
{
    // An index out of range or a bookmark without a place is ignored.
    if (index < 0 || index >= int(m_bookmarks.size()) || !m_bookmarks[size_t(index)]->at->isPositioned())
        return;
    view()->setFocus();
    view()->caret()->moveToPointer(*m_bookmarks[size_t(index)]->at, true);
}

void ComposeObjects::ClearAllBookmarks1Click()
{
    if (m_bookmarks.empty())
        return;
    m_bookmarks.clear();
    bookmarksEdited();
}

void ComposeObjects::bookmarksEdited()
{
    QStringList hints;
    for (const auto &b : m_bookmarks)
        hints.append(b->hint);
    if (m_strip)
        m_strip->SetBookmarks(hints);
    // The lifecycle gets the positions as they would be stored, with the margin block left out.
    if (DocumentLifecycle *life = Lifecycle(Frame()))
        life->SetBookmarks(BookmarksForFile());
    // No step of the history, but a change the next save keeps.
    Frame().Changes().Report(ModifiedState::Change::Bookmarks);
    emit bookmarksChanged();
}

// ---------------------------------------------------------------------------
// Margin notes

QList<const Element *> ComposeObjects::marginElements() const
{
    QList<const Element *> out;
    engine::Document *doc = document();
    // When the notes are not shown the list is empty, so BookmarksForFile subtracts nothing.
    if (!doc || !MarginShown())
        return out;
    // The shadow comes first when present, then the block itself.
    if (const Element *shadow = doc->getElementById(u"xmbcshadow"))
        out.append(shadow);
    out.append(MarginBlock());
    return out;
}

void ComposeObjects::ctmarginClick()
{
    if (MarginShown())
        hideMarginNotes();
    else
        showMarginNotes();
    // Updates the button and the signal now instead of waiting for the queued update from
    // documentMutated.
    marginBlockMoved();
}

void ComposeObjects::showMarginNotes()
{
    ComposeEditor *ed = editor();
    engine::Document *doc = document();
    Element *body = doc ? doc->body() : nullptr;
    if (!ed || !body)
        return;
    const bool rtl = Frame().File().IsRtl();
    const DocumentFile &df = Frame().File();
    // The notes are in MarginBoxIds order, so notes[i] fills the box whose id sits at index i.
    const QStringList notes{df.TopMarginNote(), df.BottomMarginNote(), df.LeftMarginNote(), df.RightMarginNote()};
    Element *top = nullptr;
    {
        ComposeEditor::UndoBracket step(*ed, QStringLiteral("Show Margin Notes"));
        ComposeEditor::EditUnit unit(*ed);
        engine::NodeList nodes =
            doc->parseFragment(rtl ? Tqwresoshare::qwdocmarginrtlcode() : Tqwresoshare::qwdocmarginltrcode(),
                               QStringLiteral("body"));
        // The boxes are filled while the block is still apart from the
        // document, so the block comes in as one change.
        for (Node *n : nodes) {
            if (!n->isElement())
                continue;
            for (Element *e : n->asElement()->all()) {
                const int i = MarginBoxIds.indexOf(e->id());
                if (i < 0)
                    continue;
                // A blank or whitespace-only note shows as one empty paragraph in the document's
                // direction, so the box still has a line to write in.
                e->setInnerHTML(notes[i].trimmed().isEmpty() ? EmptyMarginNoteHtml(rtl) : notes[i]);
                if (i == 0)
                    top = e;
            }
        }
        MarkupPointer at(doc);
        // The block goes in at the very start of the body, inside the "Show Margin Notes" undo
        // step.
        at.moveAdjacentToElement(body, engine::Adjacency::AfterBegin);
        unit.ms.insertNodes(nodes, at);
    }
    // The block is found by id after it is inserted, the same way documentReplaced finds one in a
    // loaded document.
    m_marginBlock = doc->getElementById(u"qwdmarginblockcover");
    // The caret goes into the top note only if that box actually ended up in the document.
    if (top && top->isConnected()) {
        view()->setFocus();
        view()->caret()->moveTo(engine::edit::firstPositionIn(top), true);
    }
}

void ComposeObjects::hideMarginNotes()
{
    ComposeEditor *ed = editor();
    engine::Document *doc = document();
    Element *block = MarginBlock();
    if (!ed || !doc || !block)
        return;
    // The shadow and the block are removed in one undo step, which lasts until the method returns.
    Element *shadow = doc->getElementById(u"xmbcshadow");
    ComposeEditor::UndoBracket step(*ed, QStringLiteral("Hide Margin Notes"));
    ComposeEditor::EditUnit unit(*ed);
    // The notes go back into the document's fields as the block leaves
    // (documentMutated), whatever takes it away.
    if (shadow)
        shadow->removeNode(true);
    block->removeNode(true);
}

void ComposeObjects::documentMutated(const engine::MutationRecord &record)
{
    // Only insertions and removals can add or take away the margin block.
    if (record.type != engine::MutationRecord::ChildRemoved && record.type != engine::MutationRecord::ChildInserted)
        return;
    Element *e = nullptr;
    // Keeps the first element with the cover id among the record's nodes; a mutation that does not
    // involve the block itself is ignored.
    record.forEachNode([&e](engine::Node *n) {
        if (!e && n->isElement() && n->asElement()->id() == QLatin1String("qwdmarginblockcover"))
            e = n->asElement();
    });
    if (!e)
        return;
    // The block is read on its way out so that undo, cut or any other path that removes it still
    // saves the notes to the file's fields.
    if (record.type == engine::MutationRecord::ChildRemoved) {
        // Read now, while the removed boxes are at hand; the fields take it
        // from here (no change of the document from inside this call).
        const QStringList notes = notesOf(e);
        if (DocumentLifecycle *life = Lifecycle(Frame()))
            life->StoreMarginNotes(notes[0], notes[1], notes[2], notes[3]);
    } else {
        m_marginBlock = e;
    }
    // Several mutations in one turn of the event loop, such as removing the shadow and then the
    // block, lead to a single marginBlockMoved once control returns to the loop.
    if (!m_marginUpdateQueued) {
        m_marginUpdateQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            m_marginUpdateQueued = false;
            marginBlockMoved();
        }, Qt::QueuedConnection);
    }
}

void ComposeObjects::marginBlockMoved()
{
    const bool shown = MarginShown();
    if (QToolButton *b = Frame().ctmargin)
        b->setChecked(shown);
    // marginShownChanged is emitted only when the shown state differs from the last state seen.
    if (shown != m_marginShownSeen) {
        m_marginShownSeen = shown;
        emit marginShownChanged(shown);
    }
}

// Entering the layout page with the notes shown hides them through ctmarginClick, and their text
// reaches the file's fields through documentMutated.
void ComposeObjects::PageEntering(int page, int)
{
    // The layout shows the notes on its pages: the block leaves the text.
    if (page == TQWDocFrm::PageLayout && MarginShown())
        ctmarginClick();
}

void ComposeObjects::BeforeOutput(Output what)
{
    // Only save and autosave need the current notes and bookmarks.
    if (what != Output::Save && what != Output::Autosave)
        return;
    DocumentLifecycle *life = Lifecycle(Frame());
    if (!life)
        return;
    // While the block is shown, its boxes hold the latest notes; they reach the fields on their
    // own only when the block is removed.
    if (Element *block = MarginBlock()) {
        const QStringList notes = notesOf(block);
        life->StoreMarginNotes(notes[0], notes[1], notes[2], notes[3]);
    }
    // Bookmarks are always passed on, counted in stored positions.
    life->SetBookmarks(BookmarksForFile());
}

// ---------------------------------------------------------------------------
// Quick clips

SqliteDatabase *ComposeObjects::ClipsDb() const
{
    // Null when there is no lifecycle or no clips database; every clip action then reports that
    // quick clips are not available.
    DocumentLifecycle *life = Lifecycle(Frame());
    return life ? life->ClipsDb() : nullptr;
}

QString ComposeObjects::clipHtml(const QString &selectionHtml) const
{
    // Pictures of the document and pictures waiting to be stored live in
    // files the clip outlives; the clip keeps their bytes.
    if (!selectionHtml.contains(QLatin1String("<img"), Qt::CaseInsensitive))
        return selectionHtml;
    // The selection is parsed in a separate document, so rewriting picture sources never touches
    // the open document.
    auto scratch = engine::Document::fromHtml(QStringLiteral("<html><body>") + selectionHtml
                                              + QStringLiteral("</body></html>"));
    Element *body = scratch->body();
    if (!body)
        return selectionHtml;
    DocumentLifecycle *life = Lifecycle(Frame());
    DocNamespaceProvider *provider = life ? life->Provider() : nullptr;
    bool changed = false;
    for (Element *img : body->getElementsByTagName(u"img")) {
        const QString src = img->getAttribute(u"src");
        const QUrl url(src);
        QByteArray bytes;
        // Local files are read only when IsEmbeddableLocalPicture accepts them and they open; http
        // and https pictures come from the document's provider, and any other source is left
        // unchanged.
        if (url.isLocalFile()) {
            QFile f(url.toLocalFile());
            if (IsEmbeddableLocalPicture(url.toLocalFile()) && f.open(QIODevice::ReadOnly))
                bytes = f.readAll();
        } else if (provider && (url.scheme() == u"http" || url.scheme() == u"https")) {
            const engine::ResourceProvider::Resource r = provider->fetch(url);
            if (r.found)
                bytes = r.data;
        }
        if (bytes.isEmpty())
            continue;
        // The type is judged from the bytes themselves, and data that is not an image keeps its
        // original src.
        const QString mime = QMimeDatabase().mimeTypeForData(bytes).name();
        if (!mime.startsWith(QLatin1String("image/")))
            continue;
        img->setAttribute(QStringLiteral("src"), QStringLiteral("data:") + mime + QStringLiteral(";base64,")
                                                     + QString::fromLatin1(bytes.toBase64()));
        changed = true;
    }
    // Without any change the original string comes back, not a re-serialized copy.
    return changed ? body->innerHTML() : selectionHtml;
}

void ComposeObjects::AddSelectionToClips()
{
    SqliteDatabase *db = ClipsDb();
    if (!db) {
        report(QStringLiteral("Quick clips are not available"));
        return;
    }
    engine::Selection *sel = view()->selection();
    const TextRange r = sel ? sel->createRange() : TextRange();
    // The display text is the trimmed plain text, while the stored clip is the HTML; a selection
    // with no visible text is refused.
    const QString text = r.text().trimmed();
    if (text.isEmpty()) {
        report(QStringLiteral("Select text first"));
        return;
    }
    try {
        // A database error is reported and stops the method, so clipsChanged is emitted only after
        // a successful add.
        ClipsStore(*db).Add(clipHtml(r.htmlText().trimmed()), text);
    } catch (const SqliteError &e) {
        report(e.message());
        return;
    }
    emit clipsChanged();
}

void ComposeObjects::InsertClipByShortcut(const QString &shortcut)
{
    SqliteDatabase *db = ClipsDb();
    if (!db) {
        report(QStringLiteral("Quick clips are not available"));
        return;
    }
    engine::Selection *sel = view()->selection();
    QString key = shortcut;
    TextRange typed;
    // With no shortcut given and a bare caret, the word before the caret is the key, and its range
    // is kept so that the typed word can be removed.
    if (key.isEmpty() && sel && sel->kind() == engine::Selection::None && !sel->anchor().isNull()) {
        // The word just typed.
        typed = sel->createRange();
        typed.moveStart(QStringLiteral("word"), -1);
        key = typed.text().trimmed();
    }
    // The key is trimmed and lower-cased, so "  Sig " looks up "sig".
    key = ClipsStore::NormalShortcut(key);
    // An empty key, or an unknown shortcut below, ends the method without a message.
    if (key.isEmpty())
        return;
    std::optional<QString> clip;
    try {
        clip = ClipsStore(*db).ClipByShortcut(key);
    } catch (const SqliteError &e) {
        report(e.message());
        return;
    }
    // The typed word is passed on only when it was read from the document, so a shortcut given as
    // an argument removes nothing.
    if (clip)
        insertClip(*clip, typed.isNull() ? nullptr : &typed);
}

void ComposeObjects::InsertClipByRowId(qint64 rowid)
{
    SqliteDatabase *db = ClipsDb();
    if (!db) {
        report(QStringLiteral("Quick clips are not available"));
        return;
    }
    std::optional<QString> clip;
    try {
        clip = ClipsStore(*db).ClipByRowId(rowid);
    } catch (const SqliteError &e) {
        report(e.message());
        return;
    }
    // A rowid with no clip does nothing.
    if (clip)
        insertClip(*clip, nullptr);
}

void ComposeObjects::insertClip(const QString &clip, TextRange *typedWord)
{
    ComposeEditor *ed = editor();
    if (!ed || !document())
        return;
    // The typed shortcut goes and the clip comes in one step.
    ComposeEditor::UndoBracket step(*ed, QStringLiteral("Quick Clip"));
    // The typed word is erased and its now-empty range selected, so the clip goes in at the place
    // where the shortcut stood.
    if (typedWord) {
        ComposeEditor::EditUnit unit(*ed);
        typedWord->setText(QString());
        typedWord->select();
    }
    const QString text = clip.trimmed();
    // A clip that starts with '[' is handled as a header field; an unknown one, such as "[foo]",
    // is typed as its own text.
    if (text.startsWith(u'['))
        InsertHeaderField(text);
    else
        ed->pastit(text);
}

void ComposeObjects::InsertHeaderField(const QString &field)
{
    ComposeEditor *ed = editor();
    if (!ed || !document())
        return;
    TQWDocFrm &f = Frame();
    const TOndrelSettings &s = HostSettings();
    HeaderFieldContext c;
    // The author and title fields may be absent from the frame, and then they count as empty.
    c.author = f.authortxt ? f.authortxt->text() : QString();
    c.title = f.titletxt ? f.titletxt->text() : QString();
    c.company = s.MyCompany;
    c.name = s.MyName;
    c.address = s.MyAddress;
    c.rtl = f.File().IsRtl();
    c.now = QDateTime::currentDateTime();
    c.system = QLocale::system();
    // Month and day names follow the input method's locale, or the system locale when there is no
    // input method.
    c.input = QGuiApplication::inputMethod() ? QGuiApplication::inputMethod()->locale() : QLocale::system();
    const HeaderFieldValue value = HeaderField(field, c);
    // Plain values are typed as text, so a value that contains '<' is never read as markup.
    if (!value.markup) {
        ed->InsertPlainText(value.text);
        return;
    }
    ed->pastit(value.text);
    // The layout rewrites the field's span: what is written next goes
    // after it, not into it.
    engine::Selection *sel = view()->selection();
    // Walks up from the caret to the page-number span just pasted and puts the caret after it.
    for (Node *n = sel && !sel->focus().isNull() ? sel->focus().node : nullptr; n; n = n->parentNode()) {
        Element *e = n->isElement() ? n->asElement() : nullptr;
        if (e && isTag(e, u"SPAN") && (e->id() == u"qwpno" || e->id() == u"qwtotpages")) {
            sel->setCaret(DomPosition::after(e));
            break;
        }
    }
}

} // namespace mirevo
