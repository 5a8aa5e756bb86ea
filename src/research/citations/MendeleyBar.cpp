/*
 * A bar of buttons that drives the reference-manager link. Start Link loads the library and, half
 * a second later, fills the style list with names and ids kept side by side. Insert Citation and
 * Insert Bibliography first hand the link every citation already in the compose document. They
 * then paste the new citation or the prepared bibliography at the caret as one undo step. The link
 * object is shared by the whole program, so each insert resets the link's citation list and
 * refills it before asking for a result.
 */
#include "research/citations/MendeleyBar.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/view/HtmlView.h"
#include "format/FormatCommands.h"
#include "format/StyleClassNames.h"
#include "research/citations/CitationMarkup.h"
#include "research/citations/MendeleyLink.h"
#include "services/Windows1252.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace mirevo {

namespace {

QStringList splitAtSemicolons(const QByteArray &text)
{
    // Without this, an empty answer would split into one blank item and add a blank style to the
    // list.
    if (text.isEmpty())
        return {};
    return FromWindows1252(text).split(u';');
}

} // namespace

MendeleyBar::MendeleyBar(QWidget *parent) : QWidget(parent), m_link(&MendeleyLink::Process())
{
    setObjectName(QStringLiteral("sPanel5"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    auto button = [this, row](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        row->addWidget(b);
        return b;
    };
    mstartbtn = button("mstartbtn", tr("Start Link"), tr("Start link to Mendeley if installed"));
    minscitbtn = button("minscitbtn", tr("Insert Citation"), tr("Insert a citation from Mendeley "));
    minsbibbtn = button("minsbibbtn", tr("Insert Bibliography"), tr("Insert Bibliography from Mendeley"));
    stylelabel = new QLabel(tr("Style:"), this);
    row->addWidget(stylelabel);
    mstylescmb = new QComboBox(this);
    mstylescmb->setObjectName(QStringLiteral("mstylescmb"));
    mstylescmb->setToolTip(tr("Select citation style"));
    mstylescmb->setMinimumContentsLength(24);
    stylelabel->setBuddy(mstylescmb);
    row->addWidget(mstylescmb, 1);
    row->addStretch(0);
    // The citation controls stay off until mcontrolTimer runs after a successful Start Link.
    minscitbtn->setEnabled(false);
    minsbibbtn->setEnabled(false);
    mstylescmb->setEnabled(false);

    mcontrol = new QTimer(this);
    mcontrol->setObjectName(QStringLiteral("mcontrol"));
    // Started only by a successful Start Link; mcontrolTimer stops it, so it fires once per start,
    // about 500 ms later.
    mcontrol->setInterval(500);
    connect(mcontrol, &QTimer::timeout, this, &MendeleyBar::mcontrolTimer);
    connect(mstartbtn, &QPushButton::clicked, this, &MendeleyBar::mstartbtnClick);
    connect(minscitbtn, &QPushButton::clicked, this, &MendeleyBar::minscitbtnClick);
    connect(minsbibbtn, &QPushButton::clicked, this, &MendeleyBar::minsbibbtnClick);
}

void MendeleyBar::SetFrame(TQWDocFrm *frame, bool rtl)
{
    m_frame = frame;
    m_rtl = rtl;
}

void MendeleyBar::mstartbtnClick()
{
    emit message(tr("Trying to link with Mendeley"));
    // A library loaded before is used even when the folder setting has since been cleared; only a
    // first load needs the folder.
    if (!m_link->IsLoaded() && MendeleyLink::GetMendeleyFolder().isEmpty()) {
        emit message(tr("Mendeley Desktop not installed"));
        return;
    }
    // LoadMendeleyLink answers Linked at once when the library is already loaded, so pressing
    // Start Link again only refills the styles.
    if (m_link->LoadMendeleyLink() != MendeleyLink::Linked) {
        if (!m_link->LoadError().isEmpty())
            qWarning("reference manager link %s: %s", qPrintable(m_link->LibraryPath()), qPrintable(m_link->LoadError()));
        emit message(tr("Error linking to Mendeley"));
        return;
    }
    // Loading may start the reference manager, so the program's window is raised again.
    if (QWidget *w = window()) {
        w->raise();
        w->activateWindow();
    }
    mcontrol->start();
    emit message(tr("Mendeley link successful"));
}

void MendeleyBar::mcontrolTimer()
{
    mcontrol->stop();
    // Names and ids come as two separate semicolon lists; item i of the combo box pairs with
    // StyleIds[i] only by position.
    const QStringList names = splitAtSemicolons(m_link->TextResult(m_link->getCitationStyleNames()));
    mstylescmb->clear();
    mstylescmb->addItems(names);
    if (!names.isEmpty())
        mstylescmb->setCurrentIndex(0);
    StyleIds = splitAtSemicolons(m_link->TextResult(m_link->getCitationStyleIds()));
    minscitbtn->setEnabled(true);
    minsbibbtn->setEnabled(true);
    mstylescmb->setEnabled(true);
}

QByteArray MendeleyBar::chosenStyle() const
{
    const int i = mstylescmb->currentIndex();
    // An empty id when nothing is chosen or the name has no id at that position: 5 names and 4 ids
    // with item 4 chosen give an empty id.
    return i >= 0 && i < StyleIds.size() ? ToWindows1252(StyleIds.at(i)) : QByteArray();
}

int MendeleyBar::CollectCitationFieldCodes()
{
    // No frame or no compose document counts as zero citations and tells the link nothing.
    engine::Document *doc = m_frame ? m_frame->ComposeDocument() : nullptr;
    if (!doc)
        return 0;
    emit message(tr("Searching for citations"));
    const QStringList codes = CitationFieldCodes(doc);
    // With no citations the link is left as it was: its style and list are neither set nor reset,
    // which is why minscitbtnClick resets them itself first.
    if (!codes.isEmpty()) {
        m_link->setCitationStyle(chosenStyle());
        m_link->resetCitations();
        // Each field code goes back to the 8-bit code page the exports take, then is added both as
        // a citation and as its formatted form; formatting runs after every addition.
        for (const QString &code : codes) {
            const QByteArray ansi = ToWindows1252(code);
            m_link->addCitation(ansi);
            m_link->addFormattedCitation(ansi);
            m_link->formatCitationsAndBibliography();
        }
    }
    return int(codes.size());
}

void MendeleyBar::paste(const QString &html, const QString &caption)
{
    auto *editor = m_frame ? m_frame->Part<ComposeEditor>() : nullptr;
    if (!editor)
        return;
    {
        // The bracket makes the paste one undo step named caption and closes when the block ends,
        // before focus moves.
        ComposeEditor::UndoBracket step(*editor, caption);
        editor->pastit(html);
    }
    // Focus goes back to the compose editor so typing continues at the caret.
    if (m_frame->com_le)
        m_frame->com_le->setFocus();
}

void MendeleyBar::minscitbtnClick()
{
    // The citation editor answers the new field code's length; zero or a negative wrapper result
    // ends here without changing the document.
    const int n = m_link->getFieldCodeFromCitationEditor(QByteArray());
    if (n <= 0)
        return;
    const QByteArray code = m_link->TextResult(n);
    // Reset here as well, because CollectCitationFieldCodes leaves the link untouched when the
    // document has no citations.
    m_link->setCitationStyle(chosenStyle());
    m_link->resetCitations();
    // k is the number of citations already in the document and is passed as the index of the one
    // added after them: with 3 in the document the new one is added fourth and asked for with
    // index 3.
    const int k = CollectCitationFieldCodes();
    m_link->addCitation(code);
    m_link->addFormattedCitation(code);
    m_link->formatCitationsAndBibliography();
    const int m = m_link->getFormattedCitation(k);
    if (m <= 0)
        return;
    // The formatted text may hold <unicode>N</unicode> escapes; the field code goes into the
    // attribute as text decoded from Windows-1252.
    const QString text = DecodeUnicodeEscapes(m_link->TextResult(m));
    paste(CitationHtml(FromWindows1252(code), text, m_rtl), tr("Insert Citation"));
}

engine::StyleSheet *MendeleyBar::FetchLayoutStyleSheet() const
{
    if (!m_frame)
        return nullptr;
    // The layout state's sheet comes first; else the layout editor's document is searched for a
    // STYLE element with the id masterlayoutsheet.
    if (engine::StyleSheet *sheet = m_frame->LayoutState().LayoutStyleSheet())
        return sheet;
    engine::Document *layout = m_frame->lay_le ? m_frame->lay_le->document() : nullptr;
    engine::Element *style = layout ? layout->getElementById(u"masterlayoutsheet") : nullptr;
    return style && style->hasTagName(QLatin1StringView("style")) ? style->sheet() : nullptr;
}

void MendeleyBar::minsbibbtnClick()
{
    // The link is told every citation of the document, in the chosen style, before it formats
    // their bibliography; its answer is the path of a file it wrote.
    CollectCitationFieldCodes();
    const int n = m_link->getFormattedBibliography();
    if (n <= 0)
        return;
    const QString path = QFile::decodeName(m_link->TextResult(n));
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QString html, why;
    if (!ReadBibliographyFile(path, html, &why)) {
        emit message(tr("The bibliography could not be read: %1").arg(why));
        return;
    }
    engine::StyleSheet *sheet = FetchLayoutStyleSheet();
    auto *format = m_frame ? m_frame->Part<FormatCommands>() : nullptr;
    // Seeded with the sheet's class names so fallback names don't clash with names already there;
    // used only when the frame has no FormatCommands.
    StyleClassNames fallbackNames;
    fallbackNames.SeedFromSheet(sheet);
    auto newClassName = [&] { return format ? format->MakeUniqueClassName() : fallbackNames.MakeUniqueClassName(); };
    struct Rule {
        QString selector, declarations;
    };
    QList<Rule> rules;
    AddClassRule addRule;
    // Rules are only gathered here; with no sheet addRule stays empty and PrepareBibliography
    // keeps the inline styles.
    if (sheet)
        addRule = [&](const QString &selector, const QString &declarations) { rules.append({selector, declarations}); };
    const QString body = PrepareBibliography(html, m_rtl, newClassName, addRule);
    // A blank body pastes nothing and adds no rules, as the rules are only added after this check.
    if (body.trimmed().isEmpty())
        return;
    if (!rules.isEmpty()) {
        auto add = [&] {
            for (const Rule &r : rules)
                sheet->addRule(r.selector, r.declarations);
        };
        // Through FormatCommands all gathered rules are added inside one ChangeLayout call.
        if (format)
            format->ChangeLayout(add);
        else
            add();
    }
    // Pasted blocks join the paragraph they land in: an empty paragraph on
    // each side takes that, so that every entry keeps its own.
    const QString edge = QStringLiteral("<p dir=%1></p>").arg(m_rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"));
    paste(edge + body + edge, tr("Insert Bibliography"));
}

} // namespace mirevo
