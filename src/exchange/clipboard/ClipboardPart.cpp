/*
 * Joins the compose editor's copy and paste to the system clipboard. The editor's hooks call
 * CopyAsHtml and PasteSpecial, the Paste button's menu calls the legacy Thaana pastes, and
 * clipboard or selection changes recompute the button's state. A copy rewrites the document's
 * internal picture addresses into temporary file URLs. A paste first sorts the clipboard into one
 * kind, then turns it into paragraph and picture-cover HTML handed to the editor's pastit. Errors
 * and exceptions end as a message on the document frame.
 */
#include "exchange/clipboard/ClipboardPart.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/compose/ComposeEditor.h"
#include "docframe/compose/PictureCover.h"
#include "docframe/lifecycle/DocumentLifecycle.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/Text.h"
#include "engine/editing/CommandTable.h"
#include "engine/editing/Editor.h"
#include "engine/editing/Selection.h"
#include "engine/editing/TextRange.h"
#include "engine/view/HtmlView.h"
#include "exchange/clipboard/ClipboardFormats.h"
#include "exchange/clipboard/LegacyThaana.h"
#include "exchange/clipboard/PastedPictures.h"
#include "services/FileTextHelpers.h"
#include "services/FileUrlToPath.h"
#include "services/InternalHost.h"
#include "services/TempFileWithExt.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

#include <exception>
#include <memory>

namespace mirevo {

namespace {

// Local pictures larger than this are not read for a copy.
constexpr qint64 kMaxPictureFileBytes = 256LL * 1024 * 1024;

// What a paste takes from the clipboard, first match wins.
enum class ClipKind { None, Text, Png, Html, Gif, Picture };

// Text is tested before HTML, so HTML that also carries text takes the Text path, where
// CleanHtmlFragment still prefers the HTML. The Html kind is reached only when no text is present.
ClipKind kindOf(const QMimeData *mime)
{
    if (!mime)
        return ClipKind::None;
    if (mime->hasText())
        return ClipKind::Text;
    if (mime->hasFormat(QLatin1String(ClipFormat::Png)))
        return ClipKind::Png;
    if (mime->hasHtml())
        return ClipKind::Html;
    if (mime->hasFormat(QLatin1String(ClipFormat::Gif)))
        return ClipKind::Gif;
    if (mime->hasImage())
        return ClipKind::Picture;
    return ClipKind::None;
}

bool holdsPicture(const QMimeData *mime)
{
    return mime
        && (mime->hasFormat(QLatin1String(ClipFormat::Png)) || mime->hasFormat(QLatin1String(ClipFormat::Gif))
            || mime->hasImage());
}

// A picture of the document: an address on the internal host's resources.
bool isDocumentPicture(const QString &src)
{
    // True only when the address splits as an internal address whose folder is "resources", case
    // ignored.
    const auto address = SplitInternalAddress(src);
    return address && address->folder.compare(QLatin1String("resources"), Qt::CaseInsensitive) == 0;
}

// The address split into its part without the extension and the extension
// (".jpg"); the extension is that of the last path segment only.
std::pair<QString, QString> splitExtension(const QString &address)
{
    const qsizetype slash = address.lastIndexOf(u'/');
    const qsizetype dot = address.lastIndexOf(u'.');
    // A dot before the last slash belongs to a folder: "x/a.b/c" has no extension. "x/pic.jpg"
    // gives {"x/pic", ".jpg"}, and "pic" with no dot gives {"pic", ""}.
    if (dot <= slash)
        return {address, QString()};
    return {address.left(dot), address.mid(dot)};
}

// Writes a picture of the document to a new temporary file; its path, or
// empty when the document does not hold it.
QString extractToTemp(const QString &src, const QString &documentFile)
{
    const auto [address, ext] = splitExtension(src);
    const QString path = TempFileWithExt(ext);
    if (path.isEmpty())
        return {};
    if (!ExtractDocResource(address, path, documentFile)) {
        // The temporary file is removed when extraction fails, so a failed picture leaves no file
        // behind.
        QFile::remove(path);
        return {};
    }
    return path;
}

QByteArray readPictureFile(const QString &path)
{
    QFile f(path);
    // An empty path, a file that will not open or one over kMaxPictureFileBytes all give empty
    // bytes, which decode turns into a null image.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly) || f.size() > kMaxPictureFileBytes)
        return {};
    return f.readAll();
}

QImage decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The limit keeps a picture's declared size from making the reader allocate more than pasted
    // pictures may use. The reader finds the format from the bytes themselves.
    reader.setAllocationLimit(PastedPictureAllocationLimitMb);
    return reader.read();
}

} // namespace

ClipboardPart::ClipboardPart(TQWDocFrm &frame) : FramePart(frame)
{
    // The hooks capture this, so BeforeDestruction must clear them before the part goes away.
    if (auto *editor = frame.Part<ComposeEditor>()) {
        editor->hooks.CopyAsHtml = [this] { CopyAsHtml(); };
        editor->hooks.PasteSpecial = [this] { PasteSpecial(100); };
        connect(editor, &ComposeEditor::commandStatesUpdated, this, &ClipboardPart::refreshPasteState);
    }
    m_menu = new QMenu(&frame);
    m_menu->setObjectName(QStringLiteral("pastemnu"));
    for (const LegacyThaanaEncoding &e : LegacyThaanaEncodings()) {
        QAction *a = m_menu->addAction(QString::fromUtf8(e.menuText));
        a->setObjectName(QString::fromLatin1(e.item));
        const int mode = e.mode;
        connect(a, &QAction::triggered, this, [this, mode] {
            // Only mode 101 takes the Accent paste; every other encoding's item takes the reverse
            // paste.
            if (mode == 101)
                PastefromAsciiClick();
            else
                PastefromasciirevClick();
        });
    }
    if (frame.ctpaste) {
        frame.ctpaste->setMenu(m_menu);
        // With MenuButtonPopup, a press on the button pastes and its arrow opens the legacy menu.
        frame.ctpaste->setPopupMode(QToolButton::MenuButtonPopup);
    }
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &ClipboardPart::refreshPasteState);
}

ClipboardPart::~ClipboardPart() = default;

void ClipboardPart::BeforeDestruction()
{
    if (auto *editor = Frame().Part<ComposeEditor>()) {
        editor->hooks.CopyAsHtml = nullptr;
        editor->hooks.PasteSpecial = nullptr;
    }
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        disconnect(clipboard, nullptr, this, nullptr);
}

void ClipboardPart::report(const QString &text)
{
    Frame().ShowDocMessage(text);
}

bool ClipboardPart::rootIsEmpty() const
{
    engine::Element *root = Frame().ComposeRoot();
    // Without a compose root the editor counts as not empty, so no first paragraph is inserted.
    if (!root)
        return false;
    // Empty means every child is a text node of whitespace only; a root with no children counts as
    // empty.
    for (engine::Node *n = root->firstChild(); n; n = n->nextSibling())
        if (!n->isText() || !n->asText()->data().trimmed().isEmpty())
            return false;
    return true;
}

// The Paste button follows the clipboard as well as the selection, and
// counts a picture as well as the text and HTML the editor's own state
// counts.
void ClipboardPart::refreshPasteState()
{
    TQWDocFrm &f = Frame();
    engine::HtmlView *le = f.com_le;
    // Any of these missing, or the file closing, leaves the button as it was.
    if (!f.ctpaste || !le || !le->editor() || f.File().Closing())
        return;
    bool enabled = le->queryCommandEnabled(QStringLiteral("paste"));
    // The engine's own paste state does not count pictures. When it is off and the clipboard holds
    // a picture, the button follows whether the insertion point is editable.
    if (!enabled && holdsPicture(QGuiApplication::clipboard()->mimeData())) {
        engine::Selection *sel = le->selection();
        const engine::ControlRange controls = sel ? sel->createControlRange() : engine::ControlRange();
        // For a control selection the point is just before its first element; otherwise it is the
        // selection's start.
        const engine::DomPosition start = !sel                 ? engine::DomPosition()
                                          : controls.length() ? engine::DomPosition::before(controls.item(0))
                                                              : sel->start();
        enabled = !start.isNull() && le->editor()->isEditable(start);
    }
    f.ctpaste->setEnabled(enabled);
}

// ---------------------------------------------------------------------------
// Copy

void ClipboardPart::CopyAsHtml()
{
    try {
        engine::HtmlView *view = Frame().com_le;
        engine::Selection *sel = view ? view->selection() : nullptr;
        if (!sel)
            return;
        // A control selection copies only its first element, as a picture.
        if (sel->kind() == engine::Selection::Control) {
            copyPicture(sel->createControlRange().item(0));
            return;
        }
        const engine::TextRange range = sel->createRange();
        QString fragment = range.htmlText();
        // An empty fragment leaves the clipboard untouched.
        if (fragment.isEmpty())
            return;
        // Pictures stand in the range's text as U+FFFC; other programs get
        // the text alone.
        QString text = range.text();
        text.remove(QChar(QChar::ObjectReplacementCharacter));
        if (fragment.contains(QLatin1String("<img"), Qt::CaseInsensitive)) {
            // The document's pictures go out as files other programs can read.
            DocumentLifecycle *life = Lifecycle(Frame());
            const QString documentFile = life ? life->SourceFile() : QString();
            auto scratch = engine::Document::fromHtml(QStringLiteral("<html><body>") + fragment
                                                      + QStringLiteral("</body></html>"));
            QHash<QString, QString> written;
            bool changed = false;
            // Pictures go to a scratch document, so the compose document's own addresses stay
            // unchanged.
            for (engine::Element *img : scratch->body()->getElementsByTagName(u"img")) {
                const QString src = img->getAttribute(u"src");
                if (!isDocumentPicture(src))
                    continue;
                auto it = written.find(src);
                if (it == written.end())
                    it = written.insert(src, extractToTemp(src, documentFile));
                if (it->isEmpty())
                    continue;
                img->setAttribute(QStringLiteral("src"), QUrl::fromLocalFile(*it).toString(QUrl::FullyEncoded));
                changed = true;
            }
            if (changed)
                fragment = scratch->body()->innerHTML();
        }
        auto mime = std::make_unique<QMimeData>();
        mime->setHtml(HtmlClipboardDocument(fragment));
        mime->setText(text);
        mime->setData(QLatin1String(ClipFormat::Own), fragment.toUtf8());
        // The unique_ptr deletes the data if anything throws first; the clipboard takes ownership
        // only at release.
        QGuiApplication::clipboard()->setMimeData(mime.release());
    } catch (const std::exception &e) {
        report(QStringLiteral("Copy failed: ") + QString::fromLocal8Bit(e.what()));
    }
}

void ClipboardPart::copyPicture(engine::Element *img)
{
    if (!img || !img->hasTagName(QLatin1StringView("img")))
        return;
    const QString src = img->getAttribute(u"src");
    auto mime = std::make_unique<QMimeData>();
    QImage image;
    if (isDocumentPicture(src)) {
        DocumentLifecycle *life = Lifecycle(Frame());
        const QString path = extractToTemp(src, life ? life->SourceFile() : QString());
        // A document picture goes out only as decoded image data; its raw file bytes are not
        // offered.
        image = decode(readPictureFile(path));
    } else if (src.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QString path = FileUrlToPath(src);
        const QByteArray bytes = readPictureFile(path);
        image = decode(bytes);
        const QString ext = QFileInfo(path).suffix().toUpper();
        // Raw PNG or GIF bytes are added only when they decode and the file's suffix names that
        // format, so the suffix must match the content's type.
        if (!image.isNull() && ext == QLatin1String("PNG"))
            mime->setData(QLatin1String(ClipFormat::Png), bytes);
        else if (!image.isNull() && ext == QLatin1String("GIF"))
            mime->setData(QLatin1String(ClipFormat::Gif), bytes);
    } else {
        // Any other address, such as a web one, copies nothing and reports nothing.
        return;
    }
    if (image.isNull()) {
        report(QStringLiteral("The picture could not be copied"));
        return;
    }
    mime->setImageData(image);
    // Empty bytes under Own still mark the clipboard as filled by this program.
    mime->setData(QLatin1String(ClipFormat::Own), QByteArray());
    QGuiApplication::clipboard()->setMimeData(mime.release());
}

// ---------------------------------------------------------------------------
// Paste

void ClipboardPart::PasteSpecial(int mode)
{
    try {
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        // A mode the legacy table knows goes to the Thaana conversion; every other mode takes the
        // ordinary paste by kind.
        if (const LegacyThaanaEncoding *legacy = LegacyThaanaEncodingOfMode(mode)) {
            pasteLegacy(mime, *legacy);
            return;
        }
        switch (kindOf(mime)) {
        case ClipKind::Text:
            // Own data means the copy came from this program, so the engine's paste can keep its
            // formatting; text from elsewhere becomes plain paragraphs without pictures.
            if (mime->hasFormat(QLatin1String(ClipFormat::Own))) {
                // Copied here: the engine's own paste keeps the formatting.
                if (auto *editor = Frame().Part<ComposeEditor>())
                    editor->ExecEditCommand(engine::CommandId::Paste);
            } else {
                CleanHtmlFragment(mime);
            }
            break;
        case ClipKind::Png: pastePictureBytes(mime, ClipFormat::Png, "png"); break;
        case ClipKind::Gif: pastePictureBytes(mime, ClipFormat::Gif, "gif"); break;
        // Reached only when there is no text, so pictures are kept along with the HTML's lines.
        case ClipKind::Html: pastePieces(ReadForeignHtml(mime->html(), true)); break;
        case ClipKind::Picture: {
            QString error;
            // Pictures with no PNG or GIF bytes arrive as a decoded image and are stored through
            // the image path; a failure reports the error StorePastedImage fills in.
            if (auto cover = StorePastedImage(qvariant_cast<QImage>(mime->imageData()), &error)) {
                if (auto *editor = Frame().Part<ComposeEditor>())
                    editor->pastit(PictureCoverHtml(*cover));
            } else {
                report(error);
            }
            break;
        }
        case ClipKind::None: break;
        }
    } catch (const std::exception &e) {
        report(QStringLiteral("Paste failed: ") + QString::fromLocal8Bit(e.what()));
    }
}

void ClipboardPart::pastePictureBytes(const QMimeData *mime, const char *format, const QByteArray &readerFormat)
{
    QBuffer stream;
    // The result is not checked: an absent format gives empty bytes, and their handling is left to
    // StorePastedPicture.
    ReadClipboardFormat(mime, format, stream);
    QString error;
    if (auto cover = StorePastedPicture(stream.data(), readerFormat, &error)) {
        if (auto *editor = Frame().Part<ComposeEditor>())
            editor->pastit(PictureCoverHtml(*cover));
    } else {
        report(error);
    }
}

void ClipboardPart::CleanHtmlFragment(const QMimeData *mime)
{
    if (!mime)
        return;
    QList<ForeignPiece> pieces;
    if (mime->hasHtml())
        pieces = ReadForeignHtml(mime->html(), false);
    // Falls back to plain text when the HTML yields no lines, for example HTML holding only
    // pictures or blank text.
    if (pieces.isEmpty() && mime->hasText())
        pieces = ReadForeignText(mime->text());
    pastePieces(pieces);
}

void ClipboardPart::pastePieces(const QList<ForeignPiece> &pieces)
{
    // Each line becomes a paragraph in the file's writing direction.
    const bool rtl = Frame().File().IsRtl();
    QString html;
    for (const ForeignPiece &p : pieces) {
        if (p.kind == ForeignPiece::Line)
            html += ParagraphHtml(p.text, rtl);
        else
            html += PictureCoverHtml(ForeignPictureCover(p.source, p.width, p.height));
    }
    // When no piece survived, nothing is pasted.
    if (html.isEmpty())
        return;
    if (auto *editor = Frame().Part<ComposeEditor>())
        editor->pastit(html);
}

void ClipboardPart::pasteLegacy(const QMimeData *mime, const LegacyThaanaEncoding &encoding)
{
    const QString text = mime && mime->hasText() ? mime->text() : QString();
    // Blank text gets a message; text that converts to nothing is dropped without one.
    if (text.trimmed().isEmpty()) {
        report(QStringLiteral("The clipboard holds no text to paste"));
        return;
    }
    const QString thaana = LegacyThaanaToUnicode(text, encoding);
    if (thaana.isEmpty())
        return;
    if (auto *editor = Frame().Part<ComposeEditor>())
        editor->InsertPlainText(thaana);
}

void ClipboardPart::legacyPasteClick(int mode)
{
    const LegacyThaanaEncoding *encoding = LegacyThaanaEncodingOfMode(mode);
    auto *editor = Frame().Part<ComposeEditor>();
    if (!encoding || !editor)
        return;
    // The bracket makes the first paragraph and the paste one undo step under the encoding's
    // caption. It closes when step leaves scope, after PasteSpecial returns.
    ComposeEditor::UndoBracket step(*editor, QString::fromUtf8(encoding->undoCaption));
    if (rootIsEmpty())
        editor->InsertFirstParagraph();
    // PasteSpecial routes this mode back to pasteLegacy through LegacyThaanaEncodingOfMode.
    PasteSpecial(mode);
}

void ClipboardPart::PastefromAsciiClick()
{
    legacyPasteClick(101);
}

void ClipboardPart::PastefromasciirevClick()
{
    legacyPasteClick(103);
}

} // namespace mirevo
