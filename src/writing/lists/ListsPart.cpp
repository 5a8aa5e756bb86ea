/*
 * Connects the list and table-of-contents operations of one frame to its compose editor, its Lists
 * button and its command table. The constructor installs the editor's Enter and Tab hooks, wires
 * the button and document loading, and registers the commands. Most operations check the selection
 * first, close the open undo step, and then pause the renumbering watcher while an EditUnit groups
 * the DOM edits made through ListStructure. closeStep then names the step and refreshes the
 * command states. The shared state is the watched cover, the single picker connection and the
 * renumbering watcher, which is attached again for each loaded document.
 */
#include "writing/lists/ListsPart.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/docdb/BlankTemplates.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/Text.h"
#include "engine/editing/Editor.h"
#include "engine/editing/MarkupPointer.h"
#include "engine/editing/MarkupServices.h"
#include "engine/editing/Selection.h"
#include "engine/view/HtmlView.h"
#include "panels/pickers/Pickers.h"
#include "panels/pickers/listtypedropdown.h"
#include "writing/lists/ListModel.h"
#include "writing/lists/ListStructure.h"

#include <QToolBar>
#include <QToolButton>
#include <QVariant>

namespace mirevo {

using engine::DomPosition;
using engine::Element;

namespace {

// Undo captions. ContentsCaption is used when InsertTableOfContents gets an empty caption.
const QString ListCaption = QStringLiteral("List");
const QString ContentsCaption = QStringLiteral("Insert Contents");

// The selection's ends, put back after its nodes moved (a place that no
// longer stands in the document falls back to `fallback`).
class KeptSelection {
public:
    // Both ends are read at construction, so a KeptSelection must be built before the edit moves
    // nodes.
    explicit KeptSelection(engine::Selection *sel) : m_sel(sel), m_anchor(sel->anchor()), m_focus(sel->focus()) {}
    void restore(const DomPosition &fallback) const
    {
        // Both ends must still stand, or neither is put back. A null fallback leaves the selection
        // wherever the edit left it.
        const bool ok = valid(m_anchor) && valid(m_focus);
        if (ok)
            m_sel->setPositions(m_anchor, m_focus);
        else if (!fallback.isNull())
            m_sel->setCaret(fallback);
    }

private:
    // A node taken out of the document fails, and so does an offset that no longer fits. The bound
    // is the character count for text and the child count otherwise: a 5-character text accepts
    // offsets 0 to 5, but not 6.
    static bool valid(const DomPosition &p)
    {
        if (p.isNull() || !p.node->isConnected())
            return false;
        const int length = p.node->isText() ? int(p.node->asText()->length()) : p.node->childNodeCount();
        return p.offset >= 0 && p.offset <= length;
    }
    engine::Selection *m_sel;
    DomPosition m_anchor, m_focus;
};

// Adds the list style sheet to the head once per document; its id marks it as present. A document
// without a head gets none.
void ensureListSheet(engine::Document *doc)
{
    if (doc->getElementById(ComposeListSheetId))
        return;
    Element *head = doc->head();
    if (!head)
        return;
    // Not an edit of the writer's: recorded nowhere, no undo step, not
    // a change to save.
    engine::MarkupServices &ms = doc->markupServices();
    Element *style = doc->createElement(QStringLiteral("style"));
    style->setAttribute(QStringLiteral("id"), ComposeListSheetId.toString());
    style->appendChild(doc->createTextNode(ComposeListSheetRules()));
    // Recording is paused only around the append, because the element is not in the document until
    // then.
    ms.suspendRecording();
    head->appendChild(style);
    ms.resumeRecording();
}

// The cover a paste of one new list just put beside p (where the paste
// leaves the caret): a cover holding a single empty item right before or
// after p, or holding p.
Element *newCoverAt(const DomPosition &p)
{
    // Tried in order: p's node and its ancestors, the children just before and after p, the covers
    // before each block p starts, and last the significant sibling before p's node.
    if (p.isNull())
        return nullptr;
    auto emptyCover = [](engine::Node *n) -> Element * {
        Element *e = n ? n->asElement() : nullptr;
        if (!IsListCover(e))
            return nullptr;
        const QList<Element *> items = ListItems(e);
        return items.size() == 1 && ListStructure::IsEmptyItem(items.first()) ? e : nullptr;
    };
    for (engine::Node *n = p.node; n; n = n->parentNode())
        if (Element *c = emptyCover(n))
            return c;
    if (!p.node->isText()) {
        const QList<engine::Node *> children = p.node->childNodes();
        // QList::value gives null for an index out of range. At offset 0, index -1 yields null,
        // which emptyCover rejects.
        for (int i : {p.offset - 1, p.offset})
            if (Element *c = emptyCover(children.value(i)))
                return c;
    }
    // A place at the start of the block after the cover.
    for (engine::Node *n = p.node; n && !n->previousSibling(); n = n->parentNode()) {
        if (Element *c = emptyCover(n->parentNode() ? ListStructure::PreviousSignificant(n->parentNode()) : nullptr))
            return c;
    }
    if (engine::Node *before = ListStructure::PreviousSignificant(p.node))
        return emptyCover(before);
    return nullptr;
}

// Only the attributes the cover has are copied. Ordered is always present, as a bool telling
// whether the cover carries it.
QVariantMap listAttributes(const Element *cover)
{
    QVariantMap out;
    for (const QString &name : {ListAttr::Dir, ListAttr::Level, ListAttr::Type, ListAttr::Start, ListAttr::Bullet,
                                ListAttr::Separator})
        if (const QString *v = cover->attributeValue(name))
            out.insert(name, *v);
    out.insert(ListAttr::Ordered, cover->hasAttribute(ListAttr::Ordered));
    return out;
}

} // namespace

// The hooks are set only when the compose editor already exists. documentLoaded is called at once
// for a document that is already loaded, because documentComplete has fired for it already.
ListsPart::ListsPart(TQWDocFrm &frame) : QObject(&frame), FramePart(frame), m_commands(frame.com_le->commands())
{
    if (ComposeEditor *ed = editor()) {
        ed->hooks.HandleListEnter = [this](Element *item) { return HandleListEnter(item); };
        ed->hooks.ChangeListLevel = [this](bool shift) { ChangeListLevel(shift); };
    }
    if (frame.ctuolist) {
        TQWDocFrm::MarkButtonWired(frame.ctuolist);
        connect(frame.ctuolist, &QToolButton::clicked, this, &ListsPart::ctuolistClick);
    }
    connect(frame.com_le, &engine::HtmlView::documentComplete, this, &ListsPart::documentLoaded);
    if (frame.com_le->document())
        documentLoaded();
    registerCommands();
}

// The hooks capture this, so they are cleared before the part goes away.
ListsPart::~ListsPart()
{
    if (ComposeEditor *ed = editor()) {
        ed->hooks.HandleListEnter = nullptr;
        ed->hooks.ChangeListLevel = nullptr;
    }
    disconnect(m_pickerConnection);
}

engine::HtmlView *ListsPart::view() const { return Frame().com_le; }

ComposeEditor *ListsPart::editor() const { return Frame().Part<ComposeEditor>(); }

bool ListsPart::rtl() const { return Frame().File().IsRtl(); }

// The watched cover belongs to the old document, so it is dropped. The watcher is attached to the
// new document even when that is null, and the style sheet is added only when there is a compose
// root.
void ListsPart::documentLoaded()
{
    setWatched(nullptr);
    engine::Document *doc = view()->document();
    m_renumbering.attach(doc);
    if (doc && Frame().ComposeRoot())
        ensureListSheet(doc);
}

void ListsPart::setWatched(Element *cover)
{
    // Emits only on a real change. Setting the same cover twice emits once, and null emits only
    // when a cover was set.
    if (cover ? m_watched.get() == cover : !m_watched.isSet())
        return;
    m_watched = cover;
    emit watchedListCoverChanged();
}

Element *ListsPart::itemAtSelection() const
{
    engine::Selection *sel = view()->selection();
    // An object selection or an empty selection is never in a list item.
    if (!sel || sel->kind() == engine::Selection::Control || sel->anchor().isNull())
        return nullptr;
    return ListStructure::ItemAt(sel->start(), Frame().ComposeRoot());
}

void ListsPart::closeStep(const QString &caption)
{
    if (ComposeEditor *ed = editor()) {
        ed->CloseUndoStep(caption);
        ed->UpdateCommandStates();
    }
}

// ---------------------------------------------------------------------------
// The Lists button

void ListsPart::ctuolistClick()
{
    // Column 0 of the picker gets the bullets and column 1 the numbering previews. Each list must
    // hold at least Rows entries for at().
    TQWDocFrm &f = Frame();
    CreatePickers();
    Tlisttypedropdown *picker = listtypedropdown;
    if (!picker)
        return;
    const bool r = rtl();
    picker->setDocFrame(&f, r);
    for (int row = 0; row < Tlisttypedropdown::Rows; ++row)
        picker->setCellText(0, row, BulletFor(r, row));
    // Right-to-left previews put the reversed sample first, then RtlListPreviews.
    const QStringList previews =
        r ? QStringList{QStringLiteral("...,3,2,1")} + RtlListPreviews
          : QStringList{QStringLiteral("1, 2, 3.."), QStringLiteral("a, b, c.."), QStringLiteral("i, ii, iii.."),
                        QStringLiteral("A, B, C..")};
    for (int row = 0; row < Tlisttypedropdown::Rows; ++row)
        picker->setCellText(1, row, previews.at(row));
    // The connection is made once and reused on later clicks. Choices whose frame is not this one
    // are ignored.
    if (!m_pickerConnection) {
        m_pickerConnection = connect(picker, &Tlisttypedropdown::listTypeChosen, this,
                                     [this](QObject *frame, bool numbered, int index, const QString &marker) {
                                         if (frame != &Frame())
                                             return;
                                         InsertList(numbered, index, marker);
                                         view()->setFocus();
                                     });
    }
    // The picker opens at (0,0) when the button or the toolbar is missing.
    QPoint at;
    if (f.ctuolist && f.composertools)
        at = f.composertools->mapToGlobal(f.ctuolist->geometry().bottomLeft());
    view()->setFocus();
    picker->openAt(&f, r, at);
    if (ComposeEditor *ed = editor())
        ed->UpdateCommandStates();
}

// ---------------------------------------------------------------------------
// Operations

void ListsPart::InsertList(bool numbered, int index, const QString &firstMarker)
{
    // Three cases follow. A caret or start inside an item changes that item's list, a collapsed
    // caret elsewhere pastes a new list, and any other selection becomes a list.
    engine::HtmlView *le = view();
    engine::Selection *sel = le->selection();
    Element *root = Frame().ComposeRoot();
    ComposeEditor *ed = editor();
    if (!ed || !le->document() || !root || !sel || sel->anchor().isNull() || sel->kind() == engine::Selection::Control)
        return;
    // A bullet index without a bullet for this direction does nothing.
    if (!numbered && BulletFor(rtl(), index).isEmpty())
        return;
    // Closing the open step first keeps the list change out of the previous typing's undo step.
    ed->CloseUndoStep();
    {
        // The unit is destroyed before the pause, so the edit unit closes while the watcher is
        // still paused; the caption is set after both.
        ListRenumbering::Pause pause(m_renumbering);
        ComposeEditor::EditUnit unit(*ed);
        if (Element *item = ListStructure::ItemAt(sel->start(), root))
            changeListType(item->parentElement(), numbered, index);
        else if (sel->isCollapsed())
            insertNewList(numbered, index, firstMarker);
        else {
            const KeptSelection kept(sel);
            // A numbered list keeps the first bullet for a later change to
            // bullets.
            ListStructure::MakeList(sel->start(), sel->end(), root, numbered, index,
                                    BulletFor(rtl(), numbered ? 0 : index), rtl());
            // Covers ends that MakeList moved away. A null fallback leaves the selection where it
            // is.
            kept.restore({});
        }
    }
    closeStep(ListCaption);
}

void ListsPart::changeListType(Element *cover, bool numbered, int index)
{
    // Ordered to bullets drops the order mark and sets the bullet. Ordered to numbered changes
    // only the type and keeps the start. Bullets to numbered sets the mark, the type and start 1.
    // Bullets to bullets only changes the bullet.
    if (cover->hasAttribute(ListAttr::Ordered)) {
        if (!numbered) {
            cover->removeAttribute(ListAttr::Ordered);
            cover->setAttribute(ListAttr::Bullet, BulletFor(rtl(), index));
        } else {
            cover->setAttribute(ListAttr::Type, QString::number(index));
        }
    } else if (numbered) {
        cover->setAttribute(ListAttr::Ordered, QStringLiteral("1"));
        cover->setAttribute(ListAttr::Type, QString::number(index));
        cover->setAttribute(ListAttr::Start, QStringLiteral("1"));
    } else {
        cover->setAttribute(ListAttr::Bullet, BulletFor(rtl(), index));
    }
    ListStructure::Renumber(cover);
}

void ListsPart::insertNewList(bool numbered, int index, const QString &firstMarker)
{
    // Builds a cover holding one empty item. A numbered item first gets firstMarker plus ".";
    // Renumber then writes the marker the style gives.
    const QString dir = rtl() ? QStringLiteral("rtl") : QStringLiteral("ltr");
    QString html;
    if (numbered) {
        html = QStringLiteral("<div id=listcover dir=%1 olist=\"1\" lvl=\"1\" lstart=\"1\" ltype=%2 lseperator=\".\">"
                              "<p bval=\"%3.\" listitem=1></p></div>")
                   .arg(dir, QString::number(index), AttributeText(firstMarker));
    } else {
        const QString bullet = AttributeText(BulletFor(rtl(), index));
        html = QStringLiteral("<div id=listcover dir=%1 lvl=\"1\" lbullet=\"%2\" ltype=1 lseperator=\"\">"
                              "<p bval=\"%2\" listitem=1></p></div>")
                   .arg(dir, bullet);
    }
    // Goes back without a caret move or renumbering when no single-item empty cover is found at
    // the paste's caret.
    editor()->pastit(html);
    // The caret goes into the new item, and its marker is the one its style
    // gives (the caller's first marker may lack a mark the style adds).
    engine::Selection *sel = view()->selection();
    Element *cover = newCoverAt(sel->focus());
    if (!cover)
        return;
    if (Element *item = ListItems(cover).value(0)) {
        sel->setCaret(engine::edit::firstPositionIn(item));
        ListStructure::Renumber(cover);
    }
}

// Covers of other documents, and non-covers, are refused without an edit.
bool ListsPart::RenumberList(Element *cover)
{
    ComposeEditor *ed = editor();
    if (!ed || !IsListCover(cover) || !view()->document() || cover->ownerDocument() != view()->document())
        return false;
    ListRenumbering::Pause pause(m_renumbering);
    ComposeEditor::EditUnit unit(*ed);
    return ListStructure::Renumber(cover) > 0;
}

// A selection outside a list item gets eight no-break spaces, whatever outdent is.
void ListsPart::ChangeListLevel(bool outdent, bool anywhere)
{
    engine::HtmlView *le = view();
    engine::Selection *sel = le->selection();
    ComposeEditor *ed = editor();
    if (!ed || !le->document() || !sel || sel->anchor().isNull() || sel->kind() == engine::Selection::Control)
        return;
    Element *item = itemAtSelection();
    if (!item) {
        // The Tab of ordinary text.
        ed->pastit(QStringLiteral("&nbsp;").repeated(8));
        return;
    }
    const DomPosition start = sel->start();
    // A plain Tab acts only at the line's start or before the item's content. Anywhere else it
    // returns without inserting anything.
    if (!outdent && !anywhere) {
        // Right after the marker is the line's start too.
        engine::Editor *editor = le->editor();
        if (!editor->isAtLineStart(editor->displayPointerFromPosition(start))
            && !ListStructure::AtItemStart(item, start))
            return;
    }
    Element *cover = item->parentElement();
    const DomPosition end = sel->end();
    // An end on the cover itself takes the child before its offset: (cover, 3) gives child 2. An
    // end inside the cover takes the child holding it, and an end past the cover takes its last
    // child.
    engine::Node *last = nullptr;
    if (end.node == cover)
        last = cover->childNodes().value(end.offset - 1);
    else if (cover->contains(end.node))
        last = ListStructure::ChildHolding(cover, end);
    else
        last = cover->lastChild();
    // last must be item or a later sibling of it; otherwise only item is changed.
    bool inOrder = false;
    for (engine::Node *n = item; n && last; n = n->nextSibling())
        if (n == last) {
            inOrder = true;
            break;
        }
    if (!inOrder)
        last = item;

    ed->CloseUndoStep();
    bool changed = false;
    {
        ListRenumbering::Pause pause(m_renumbering);
        const KeptSelection kept(sel);
        ComposeEditor::EditUnit unit(*ed);
        // If a kept end is gone, the caret goes to the start of the first item.
        changed = ListStructure::ChangeLevel(item, last, outdent);
        if (changed)
            kept.restore(engine::edit::firstPositionIn(item));
    }
    if (changed)
        closeStep(ListCaption);
}

// Returning true hands Enter to the editor. That happens for an item of another document, for a
// non-item, and for an item with content; the last of these still becomes the watched cover.
bool ListsPart::HandleListEnter(Element *item)
{
    ComposeEditor *ed = editor();
    if (!ed || !IsListItem(item) || item->ownerDocument() != view()->document())
        return true;
    setWatched(item->parentElement());
    if (!ListStructure::IsEmptyItem(item))
        return true;
    engine::Selection *sel = view()->selection();
    ListRenumbering::Pause pause(m_renumbering);
    ComposeEditor::EditUnit unit(*ed);
    const ListStructure::EnterResult r = ListStructure::EndItem(item, rtl());
    // When EndItem makes no paragraph, the editor's own Enter runs after the edit.
    if (!r.paragraph)
        return true;
    setWatched(r.cover);
    if (sel)
        sel->setCaret(engine::edit::firstPositionIn(r.paragraph));
    return false;
}

// The separator is applied even to a bullet list. The message about an unordered list comes after
// the undo step closes.
void ListsPart::RestartNumbering(const QString &start, const QString &separator)
{
    Element *item = itemAtSelection();
    ComposeEditor *ed = editor();
    if (!item || !ed)
        return;
    Element *cover = item->parentElement();
    const bool ordered = cover->hasAttribute(ListAttr::Ordered);
    ed->CloseUndoStep();
    {
        ListRenumbering::Pause pause(m_renumbering);
        ComposeEditor::EditUnit unit(*ed);
        // The presence check also writes a separator equal to what getAttribute gives for a
        // missing attribute.
        if (cover->getAttribute(ListAttr::Separator) != separator || !cover->hasAttribute(ListAttr::Separator))
            cover->setAttribute(ListAttr::Separator, separator);
        // A start that is no list number keeps the cover's current start. A valid one is written
        // in the form QString::number gives it.
        if (ordered && IsListNumber(start)) {
            const QString number = QString::number(ListNumber(start));
            if (cover->getAttribute(ListAttr::Start) != number || !cover->hasAttribute(ListAttr::Start))
                cover->setAttribute(ListAttr::Start, number);
        }
        ListStructure::Renumber(cover);
    }
    closeStep(ListCaption);
    if (!ordered)
        Frame().ShowDocMessage(QStringLiteral("The list is not an ordered list"));
}

// The inserted HTML is a paragraph, an empty toc cover and another paragraph, all with the
// document direction.
void ListsPart::InsertTableOfContents(const QString &caption)
{
    ComposeEditor *ed = editor();
    engine::Document *doc = view()->document();
    if (!ed || !doc || !Frame().ComposeRoot())
        return;
    const QString dir = rtl() ? QStringLiteral("rtl") : QStringLiteral("ltr");
    const QString paragraph = QStringLiteral("<p dir=%1 name=parablock>&nbsp;</p>").arg(dir);
    const QString html = paragraph + QStringLiteral("<div ")
                         + QStringLiteral(" dir=%1 toc=true name=parablock id=\"listcover\" ").arg(dir)
                         + QStringLiteral("></div>") + paragraph;
    ed->CloseUndoStep();
    // The contents go beside a heading, never into it or through it:
    // before it with the caret at its start, else after it.
    Element *heading = nullptr;
    bool atStart = false;
    // The search climbs from the selection start up to, but not into, the compose root. It takes
    // the nearest element named 'h' plus a digit, such as h2.
    if (engine::Selection *sel = view()->selection(); sel && !sel->anchor().isNull()) {
        const DomPosition at = sel->start();
        for (engine::Node *n = at.node; n && n != Frame().ComposeRoot() && !heading; n = n->parentNode())
            if (Element *e = n->asElement(); e && e->localName().size() == 2 && e->localName().front() == u'h'
                                              && e->localName().back().isDigit()) {
                heading = e;
                // atStart needs a collapsed caret at or before the heading's first position;
                // otherwise the contents go after the heading.
                atStart = sel->isCollapsed() && engine::comparePositions(at, engine::edit::firstPositionIn(e)) <= 0;
            }
    }
    if (!heading) {
        ed->pastit(html);
    } else {
        Element *parent = heading->parentElement();
        // For a heading at index 4 and a caret inside it, the insert goes to 5. The new nodes are
        // then at 5, 6 and 7, and index + 2 is the last paragraph.
        const int index = heading->indexInParent() + (atStart ? 0 : 1);
        {
            ComposeEditor::EditUnit unit(*ed);
            engine::MarkupPointer at(doc);
            at.moveTo(parent, index);
            unit.ms.insertHtml(html, at);
        }
        // The caret in the paragraph after the contents, as a paste leaves it.
        const QList<engine::Node *> children = parent->childNodes();
        if (engine::Node *after = children.value(index + 2))
            view()->selection()->setCaret(engine::edit::firstPositionIn(after));
    }
    closeStep(caption.isEmpty() ? ContentsCaption : caption);
}

// ---------------------------------------------------------------------------
// Commands

void ListsPart::registerCommands()
{
    // inText also needs a compose root. inList needs a list item at the selection.
    auto inText = [this] {
        engine::Selection *sel = view()->selection();
        return sel && !sel->anchor().isNull() && sel->kind() != engine::Selection::Control && Frame().ComposeRoot();
    };
    auto inList = [this] { return itemAtSelection() != nullptr; };
    m_commands.add(QStringLiteral("InsertList"), {.exec =
                                                      [this](const QVariant &v) {
                                                          // At least two values are needed; the third, the
                                                          // first marker, defaults to an empty string.
                                                          const QVariantList a = v.toList();
                                                          if (a.size() < 2)
                                                              return false;
                                                          InsertList(a[0].toBool(), a[1].toInt(), a.value(2).toString());
                                                          return true;
                                                      },
                                                  .enabled = inText});
    m_commands.add(QStringLiteral("ChangeListLevel"), {.exec =
                                                           [this](const QVariant &v) {
                                                               // A list value gives outdent and anywhere. Any other
                                                               // value is read as outdent alone.
                                                               if (v.typeId() == QMetaType::QVariantList)
                                                                   ChangeListLevel(v.toList().value(0).toBool(),
                                                                                   v.toList().value(1).toBool());
                                                               else
                                                                   ChangeListLevel(v.toBool());
                                                               return true;
                                                           },
                                                       .enabled = inList});
    m_commands.add(QStringLiteral("RestartNumbering"), {.exec =
                                                            [this](const QVariant &v) {
                                                                // Fails without two strings or without a list item,
                                                                // so the command reports that nothing was done.
                                                                const QStringList a = v.toStringList();
                                                                if (a.size() < 2 || !itemAtSelection())
                                                                    return false;
                                                                RestartNumbering(a[0], a[1]);
                                                                return true;
                                                            },
                                                        .enabled = inList});
    m_commands.add(QStringLiteral("InsertTableOfContents"), {.exec =
                                                                 [this](const QVariant &v) {
                                                                     InsertTableOfContents(v.toString());
                                                                     return true;
                                                                 },
                                                             .enabled = inText});
    // exec does nothing. The command serves only its enabled state, its on state and its value,
    // the attributes of the cover at the caret.
    m_commands.add(QStringLiteral("ListAtCaret"), {.exec = [](const QVariant &) { return false; },
                                                   .enabled = inList,
                                                   .state = inList,
                                                   .value = [this] {
                                                       Element *item = itemAtSelection();
                                                       return item ? QVariant(listAttributes(item->parentElement()))
                                                                   : QVariant();
                                                   }});
}

} // namespace mirevo
