/*
 * Edits three attributes of the current document element (notes, sources and an about line) in two
 * editable HTML views and a line edit. LoadPartNotes shows an element's attributes, first storing
 * any edits for the element it leaves. StorePartNotes writes changed fields back through the
 * frame's ComposeEditor. A store runs when focus leaves an editor, when another element is loaded,
 * and from the frame part that SetFrame adds, before output. The *Attr fields hold the attribute
 * values last shown or stored, and the *Shown fields the editor texts read back at that time, so
 * only real changes get written.
 */
#include "research/notes/PartNotesPanel.h"

#include "docframe/FramePart.h"
#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/view/HtmlView.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mirevo {

namespace {

const QString NotesAttribute = QStringLiteral("qwNotes");
const QString SourcesAttribute = QStringLiteral("qwSources");
const QString AboutAttribute = QStringLiteral("qwAbout");

// An editor still being typed into when the document is saved (Ctrl+S
// leaves the keyboard where it is) is written first.
class PartNotesOutput : public FramePart {
public:
    PartNotesOutput(TQWDocFrm &frame, PartNotesPanel *panel) : FramePart(frame), m_panel(panel) {}
    void BeforeOutput(Output) override
    {
        // QPointer becomes null when the panel is destroyed, so an output after that stores
        // nothing.
        if (m_panel)
            m_panel->StorePartNotes();
    }

private:
    QPointer<PartNotesPanel> m_panel;
};

} // namespace

PartNotesPanel::PartNotesPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PartNotesPanel"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);

    auto *aboutRow = new QHBoxLayout;
    aboutRow->setContentsMargins(4, 2, 4, 0);
    auto *aboutLabel = new QLabel(tr("About"), this);
    abouttext = new QLineEdit(this);
    abouttext->setObjectName(QStringLiteral("abouttext"));
    aboutLabel->setBuddy(abouttext);
    aboutRow->addWidget(aboutLabel);
    aboutRow->addWidget(abouttext, 1);
    col->addLayout(aboutRow);

    PartTabs = new QTabWidget(this);
    PartTabs->setObjectName(QStringLiteral("parttabs"));
    ContentP = new QWidget;
    ContentP->setObjectName(QStringLiteral("ContentP"));
    auto *content = new QVBoxLayout(ContentP);
    content->setContentsMargins(0, 0, 0, 0);
    sourceswb = new engine::HtmlView;
    sourceswb->setObjectName(QStringLiteral("sourceswb"));
    noteswb = new engine::HtmlView;
    noteswb->setObjectName(QStringLiteral("noteswb"));
    PartTabs->addTab(ContentP, tr("Content"));
    PartTabs->addTab(sourceswb, tr("Sources"));
    PartTabs->addTab(noteswb, tr("Notes"));
    col->addWidget(PartTabs, 1);

    // Both the views and their viewports are watched for focus leaving, and the about line is
    // watched too.
    for (QWidget *w : {static_cast<QWidget *>(abouttext), static_cast<QWidget *>(sourceswb),
                       sourceswb->viewport(), static_cast<QWidget *>(noteswb), noteswb->viewport()})
        w->installEventFilter(this);
}

PartNotesPanel::~PartNotesPanel() = default;

void PartNotesPanel::SetFrame(TQWDocFrm *frame)
{
    // The same frame does not get a second output part.
    if (frame == m_frame)
        return;
    m_frame = frame;
    if (frame)
        frame->AddPart<PartNotesOutput>(this);
}

QString PartNotesPanel::EditorPage(bool rtl, const QString &text)
{
    // The text is escaped first, then CR LF and LF become <br>. Example: "a<b\r\nc" gives
    // "a&lt;b<br>c"; an empty text gives an empty body.
    QString body = text.toHtmlEscaped();
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    body.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return QStringLiteral("<html><head><meta http-equiv=\"X-UA-Compatible\" content=\"IE=8\" />"
                          "<meta http-equiv=\"Content-Language\" content=\"en-us\">"
                          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-16\">"
                          "<title>New QDoc</title><style")
        + QStringLiteral(">*[dir=ltr] \t{    font-family: \"Lucida Sans Unicode\";\tfont-size: 10pt} body { "
                         "height:94%;}html { height:100%;width:100%;}")
        + QStringLiteral("</style></head><body style=\"width:98%;background-color:#FEFFF2;\" id=\"qwd_comtmplt\" dir=\"")
        + (rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"))
        + QStringLiteral("\" contenteditable=\"true\">") + body + QStringLiteral("</body></html>");
}

void PartNotesPanel::InitEditors(bool rtl)
{
    m_rtl = rtl;
    // Both editors start as empty pages in the given direction; m_rtl keeps that direction for the
    // pages that show sets later.
    const QString page = EditorPage(rtl);
    for (engine::HtmlView *v : {sourceswb, noteswb}) {
        v->setHtml(page);
        v->setEditable(true);
    }
    abouttext->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
}

void PartNotesPanel::setBodyText(engine::HtmlView *view, const QString &text)
{
    // A page of its own: the editor's Undo and selection start afresh, the
    // caret at the start (nothing of the part shown before to undo).
    view->setHtml(EditorPage(m_rtl, text));
    // Editing is turned on again after each setHtml, as in InitEditors.
    view->setEditable(true);
}

QString PartNotesPanel::bodyText(const engine::HtmlView *view)
{
    engine::Document *doc = view->document();
    engine::Element *body = doc ? doc->body() : nullptr;
    // A view without a document or a body reads as empty text.
    if (!body)
        return QString();
    // Plain text: lines end in LF, as the HTML of the document keeps them.
    QString text = body->innerText();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QString PartNotesPanel::NotesText() const { return bodyText(noteswb); }
QString PartNotesPanel::SourcesText() const { return bodyText(sourceswb); }
QString PartNotesPanel::AboutText() const { return abouttext->text(); }

void PartNotesPanel::show(const QString &notes, const QString &sources, const QString &about)
{
    m_notesAttr = notes;
    m_sourcesAttr = sources;
    m_aboutAttr = about;
    setBodyText(noteswb, notes);
    setBodyText(sourceswb, sources);
    abouttext->setText(about);
    abouttext->setCursorPosition(0);
    // What the editors read back now is "unchanged".
    m_notesShown = NotesText();
    m_sourcesShown = SourcesText();
    m_aboutShown = AboutText();
}

void PartNotesPanel::LoadPartNotes(engine::Element *element)
{
    // Ignored while StorePartNotes runs, so the element and the saved values stay as they are
    // until it has finished.
    if (m_storing)
        return;
    // Same element, and all three attributes as last shown or stored: the editors keep what has
    // been typed in them.
    if (element && m_element.get() == element && element->getAttribute(NotesAttribute) == m_notesAttr
        && element->getAttribute(SourcesAttribute) == m_sourcesAttr
        && element->getAttribute(AboutAttribute) == m_aboutAttr)
        return;
    // Edits are stored to the old element before m_element moves on; for the same element with
    // changed attributes, the editors are reloaded from the attributes without a store.
    if (m_element.get() != element)
        StorePartNotes();
    m_element = element;
    if (!element) {
        // With no element the editors are emptied, and StorePartNotes does nothing until another
        // element is loaded.
        show(QString(), QString(), QString());
        return;
    }
    show(element->getAttribute(NotesAttribute), element->getAttribute(SourcesAttribute),
         element->getAttribute(AboutAttribute));
}

void PartNotesPanel::store(const QString &attribute, const QString &value, const QString &shown,
                           const QString &caption)
{
    engine::Element *e = m_element.get();
    ComposeEditor *ed = m_frame ? m_frame->Part<ComposeEditor>() : nullptr;
    // Nothing happens without an element or an editor, or when the text equals what was shown.
    if (!e || !ed || value == shown)
        return;
    // An editor emptied takes the attribute away.
    const QString stored = value.trimmed().isEmpty() ? QString() : value;
    const bool has = e->hasAttribute(attribute);
    // No change is made either when the attribute already matches, that is, absent for an empty
    // value or equal to the value. Example: a notes editor holding only spaces, on an element with
    // no qwNotes attribute, returns here.
    if (stored.isEmpty() ? !has : has && e->getAttribute(attribute) == stored)
        return;
    {
        // The block closes the bracket (captioned with the field's name) and the unit before
        // partNoteStored is emitted.
        ComposeEditor::UndoBracket step(*ed, caption);
        ComposeEditor::EditUnit unit(*ed);
        if (stored.isEmpty())
            e->removeAttribute(attribute);
        else
            e->setAttribute(attribute, stored);
    }
    emit partNoteStored(attribute, stored);
}

void PartNotesPanel::StorePartNotes()
{
    if (m_storing || !m_element.get())
        return;
    // m_storing makes LoadPartNotes and a nested StorePartNotes return at once until all three
    // fields are done.
    m_storing = true;
    // All three texts are read before any of them is stored.
    const QString notes = NotesText(), sources = SourcesText(), about = AboutText();
    store(NotesAttribute, notes, m_notesShown, tr("Notes"));
    store(SourcesAttribute, sources, m_sourcesShown, tr("Sources"));
    store(AboutAttribute, about, m_aboutShown, tr("About"));
    // Read back from the element after the writes, so a following LoadPartNotes of the same
    // element finds nothing changed.
    if (engine::Element *e = m_element.get()) {
        m_notesAttr = e->getAttribute(NotesAttribute);
        m_sourcesAttr = e->getAttribute(SourcesAttribute);
        m_aboutAttr = e->getAttribute(AboutAttribute);
    }
    // The texts just read become the baseline for the next comparison.
    m_notesShown = notes;
    m_sourcesShown = sources;
    m_aboutShown = about;
    m_storing = false;
}

bool PartNotesPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Any other loss of focus from a watched widget stores all three fields, not only the one that
    // was left.
    if (event->type() == QEvent::FocusOut) {
        // A menu opened over an editor does not leave it.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            StorePartNotes();
    }
    // The event still passes on, so the widget loses focus as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace mirevo
