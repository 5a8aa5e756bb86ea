/*
 * Rewrites the markup of a copied document for an HTML export or for the converter.
 * ConvertListCovers and ListCoversAsMarkedParagraphs are two alternative treatments of list
 * covers, a div with id "listcover" holding p elements with a listitem attribute.
 * InlineClassFormatting and AddDirectionStyles move formatting into style attributes.
 * ExportPictures copies pictures into a folder beside the HTML and rewrites their addresses.
 * CleanForExport and ExportHtmlBytes finish the head and serialize the document. ExportPictures
 * remembers each source's new address and each file it wrote, so a failed export can Discard them.
 */
#include "exchange/export/ExportMarkup.h"

#include "engine/css/StyleSheet.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/Text.h"
#include "services/FileUrlToPath.h"
#include "services/InternalHost.h"
#include "services/ShareDir.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <iterator>

namespace mirevo {

namespace {

// Moves el's children into a new element of tag that takes el's place.
engine::Element *replaceElement(engine::Element *el, const QString &tag)
{
    // Children move one at a time, because removeChild hands each one back for appendChild. The
    // new element goes in before el, so el's place in its parent is kept; el must have a parent.
    engine::Document *doc = el->ownerDocument();
    engine::Element *out = doc->createElement(tag);
    while (engine::Node *child = el->firstChild())
        out->appendChild(el->removeChild(child));
    el->parentNode()->insertBefore(out, el);
    el->parentNode()->removeChild(el);
    return out;
}

// Maps an ltype code to an HTML list type: 1 to "1", 2 to "a", 3 to "A", and any other code, 0
// included, to "i".
QString listType(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("1");
    case 2:
        return QStringLiteral("a");
    case 3:
        return QStringLiteral("A");
    default:
        return QStringLiteral("i");
    }
}

// Gives empty bytes for anything that is not a regular, readable file.
QByteArray readLocalPicture(const QString &path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Only what decodes as a picture leaves the machine's other files alone.
    if (!reader.canRead() || reader.read().isNull())
        return {};
    return bytes;
}

// The sizes are compared first, so a file of another size is never read in full.
bool sameBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() != bytes.size())
        return false;
    return f.readAll() == bytes;
}

// Joins only the element's direct text children; text inside nested elements is skipped.
QString textOf(const engine::Element *e)
{
    QString out;
    for (engine::Node *n = e->firstChild(); n; n = n->nextSibling())
        if (const engine::Text *t = n->asText())
            out += t->data();
    return out;
}

} // namespace

void ConvertListCovers(engine::Document &doc, bool rightToLeft)
{
    // The list is taken before any change. Paragraphs replaced in the first pass stay in it,
    // detached, so the second pass tests both the tag and the parent.
    const engine::ElementList all = doc.documentElement()->all();
    for (engine::Element *p : all) {
        if (!p->hasTagName(QLatin1StringView("p")) || !p->hasAttribute(u"listitem"))
            continue;
        // Attributes are read before replaceElement drops p; all of them except bval and listitem
        // carry over to the li.
        const std::vector<engine::Attribute> attrs = p->attributes();
        engine::Element *li = replaceElement(p, QStringLiteral("li"));
        for (const engine::Attribute &a : attrs)
            if (a.name.compare(u"bval", Qt::CaseInsensitive) != 0 && a.name.compare(u"listitem", Qt::CaseInsensitive) != 0)
                li->setAttribute(a.name, a.value);
    }
    for (engine::Element *div : all) {
        if (!div->hasTagName(QLatin1StringView("div")) || div->id() != u"listcover" || !div->parentNode())
            continue;
        const bool ordered = div->hasAttribute(u"olist");
        // A missing or unreadable lstart gives 0, so start is written only above 1.
        const int start = div->getAttribute(u"lstart").trimmed().toInt();
        const bool typed = div->hasAttribute(u"ltype");
        const int code = div->getAttribute(u"ltype").trimmed().toInt();
        engine::Element *list = replaceElement(div, ordered ? QStringLiteral("ol") : QStringLiteral("ul"));
        if (ordered && start > 1)
            list->setAttribute(QStringLiteral("start"), QString::number(start));
        // A type on a bullet list would make it a numbered one in some readers.
        if (ordered && typed)
            list->setAttribute(QStringLiteral("type"), listType(code));
        // Each converted list gets an explicit dir taken from the document's direction.
        list->setAttribute(QStringLiteral("dir"), rightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr"));
    }
}

void ListCoversAsMarkedParagraphs(engine::Document &doc)
{
    if (!doc.body())
        return;
    // Innermost covers first: a nested cover's items are in place before its
    // parent's children move up.
    engine::ElementList covers;
    for (engine::Element *div : doc.body()->all())
        if (div->hasTagName(QLatin1StringView("div")) && div->id() == u"listcover" && !div->hasAttribute(u"toc"))
            covers.append(div);
    for (auto it = covers.rbegin(); it != covers.rend(); ++it) {
        engine::Element *cover = *it;
        // A missing lvl reads 0 and clamps to 1, so the margin is 18, 36, 54 or 72 pt.
        const int level = std::clamp(cover->getAttribute(u"lvl").trimmed().toInt(), 1, 4);
        for (engine::Node *n = cover->firstChild(); n; n = n->nextSibling()) {
            engine::Element *item = n->asElement();
            if (!item || !item->hasTagName(QLatin1StringView("p")) || !item->hasAttribute(u"listitem"))
                continue;
            const QString marker = item->getAttribute(u"bval");
            // The item's own dir decides; when it has none, the cover's dir decides.
            const bool rtl = item->getAttribute(u"dir").compare(u"rtl", Qt::CaseInsensitive) == 0
                             || (!item->hasAttribute(u"dir")
                                 && cover->getAttribute(u"dir").compare(u"rtl", Qt::CaseInsensitive) == 0);
            item->removeAttribute(u"bval");
            item->removeAttribute(u"listitem");
            if (!item->hasAttribute(u"dir") && cover->hasAttribute(u"dir"))
                item->setAttribute(QStringLiteral("dir"), cover->getAttribute(u"dir"));
            if (!marker.isEmpty())
                item->insertBefore(doc.createTextNode(marker + u' '), item->firstChild());
            // Example: style "color: red" at lvl 2 in an rtl item becomes "color: red;
            // margin-right: 36pt;".
            QString style = item->getAttribute(u"style").trimmed();
            if (!style.isEmpty() && !style.endsWith(u';'))
                style += u';';
            style += QStringLiteral(" %1: %2pt;").arg(rtl ? QStringLiteral("margin-right") : QStringLiteral("margin-left"))
                         .arg(18 * level);
            item->setAttribute(QStringLiteral("style"), style.trimmed());
        }
        engine::Node *parent = cover->parentNode();
        if (!parent)
            continue;
        // Children move before the cover in order, and then the cover goes. Lifted items no longer
        // carry listitem, so an outer cover's pass leaves their margins alone.
        while (engine::Node *child = cover->firstChild())
            parent->insertBefore(cover->removeChild(child), cover);
        parent->removeChild(cover);
    }
}

namespace {

// The properties the converter reads, as it names them.
const char *const ConverterProperties[] = {
    "font-weight",  "font-style",   "font-size",   "font-family", "text-decoration", "vertical-align",
    "color",        "background-color", "text-align", "text-indent", "margin-left", "margin-right",
    "margin-top",   "margin-bottom", "line-height",
};

// The converter takes one face, quoted, or a generic family.
QString singleFace(const QString &families)
{
    // Only the first face is used, with matching quotes stripped: "'Body Face', serif" gives
    // "'Body Face'".
    QString first = families.section(u',', 0, 0).trimmed();
    if (first.size() >= 2 && (first.front() == u'\'' || first.front() == u'"') && first.back() == first.front())
        first = first.mid(1, first.size() - 2);
    static const QStringList generic{QStringLiteral("serif"), QStringLiteral("sans-serif"), QStringLiteral("cursive"),
                                     QStringLiteral("fantasy"), QStringLiteral("monospace")};
    // Generic families come back lower case and unquoted; an empty value stays empty and the
    // caller skips it.
    if (first.isEmpty() || generic.contains(first.toLower()))
        return first.toLower();
    return u'\'' + first + u'\'';
}

} // namespace

void InlineClassFormatting(engine::Document &doc)
{
    // Rules come only from the style element with id masterlayoutsheet, whose text is parsed again
    // here.
    engine::Element *sheetElement = doc.getElementById(u"masterlayoutsheet");
    if (!sheetElement || !doc.body())
        return;
    engine::StyleSheet sheet;
    sheet.setCssText(textOf(sheetElement));
    struct Rule {
        const engine::StyleRule *rule;
        int order;
    };
    QList<Rule> rules;
    int order = 0;
    // Only valid selectors keyed by a class and without a pseudo-element are kept. The stable sort
    // by specificity keeps the source order among equals, so a later rule in the list overwrites
    // an earlier one, as in the cascade.
    for (const engine::StyleRule *rule : sheet.rules()) {
        const engine::Selector &sel = rule->selector();
        if (sel.isValid() && sel.pseudoElement() == engine::PseudoElement::None
            && sel.keyKind() == engine::Selector::KeyKind::Class)
            rules.append({rule, order});
        ++order;
    }
    if (rules.isEmpty())
        return;
    std::stable_sort(rules.begin(), rules.end(), [](const Rule &a, const Rule &b) {
        return a.rule->selector().specificity() < b.rule->selector().specificity();
    });
    for (engine::Element *e : doc.body()->all()) {
        if (e->className().isEmpty())
            continue;
        // name -> value, important first, then the last rule in cascade order.
        QHash<QString, QPair<QString, bool>> taken;
        for (const Rule &r : std::as_const(rules)) {
            if (!r.rule->selector().matches(e))
                continue;
            for (const engine::CssDeclaration &d : r.rule->style()->declarations()) {
                const QString name = d.name.trimmed().toLower();
                if (d.value.isEmpty()
                    || std::none_of(std::begin(ConverterProperties), std::end(ConverterProperties),
                                    [&](const char *p) { return name == QLatin1String(p); }))
                    continue;
                const auto it = taken.constFind(name);
                // An important value gives way only to another important one: ".a{color:red
                // !important}" followed by ".a.b{color:blue}" keeps red.
                if (it != taken.cend() && it->second && !d.important())
                    continue;
                taken.insert(name, {d.value, d.important()});
            }
        }
        if (taken.isEmpty())
            continue;
        QString style = e->getAttribute(u"style").trimmed();
        const QString own = style.toLower();
        if (!style.isEmpty() && !style.endsWith(u';'))
            style += u';';
        // Properties are written in ConverterProperties order, not in the rules' order.
        for (const char *p : ConverterProperties) {
            const QString name = QLatin1String(p);
            const auto it = taken.constFind(name);
            if (it == taken.cend())
                continue;
            // The element's own setting stands.
            if (own.contains(QRegularExpression(QStringLiteral("(^|[;\\s])") + QRegularExpression::escape(name)
                                                + QStringLiteral("\\s*:"))))
                continue;
            QString value = it->first;
            if (name == u"font-family")
                value = singleFace(value);
            if (value.isEmpty())
                continue;
            // The converter reads a background from "background".
            style += QStringLiteral(" %1: %2;").arg(name == u"background-color" ? QStringLiteral("background") : name,
                                                   value);
        }
        e->setAttribute(QStringLiteral("style"), style.trimmed());
    }
}

ExportPictures::ExportPictures(QString htmlFolder, QString subfolder, DocPictureSource docPictures)
    : m_folder(std::move(htmlFolder)), m_sub(std::move(subfolder)), m_docPictures(std::move(docPictures))
{
    // The trailing slash lets paths be built by plain concatenation.
    if (!m_folder.endsWith(u'/'))
        m_folder += u'/';
}

std::optional<QString> ExportPictures::place(const QString &key, const QString &name, const QByteArray &bytes,
                                             const QString &sourcePath, QString *error)
{
    // A repeated key returns the address it got before, so a picture used twice is copied once.
    if (const auto it = m_done.constFind(key); it != m_done.cend())
        return *it;
    const QString dir = m_folder + m_sub + u'/';
    // Records that the subfolder did not exist before this export, so Discard may try to remove
    // it.
    if (!m_madeFolder && !QFileInfo(dir).isDir())
        m_madeFolder = true;
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QObject::tr("Could not make the folder %1").arg(QDir::toNativeSeparators(dir));
        return std::nullopt;
    }
    QString base = QFileInfo(name).completeBaseName(), suffix = QFileInfo(name).suffix();
    if (base.isEmpty())
        base = QStringLiteral("picture");
    const QString dot = suffix.isEmpty() ? QString() : u'.' + suffix;
    QString chosen;
    for (int n = 0;; ++n) {
        // The names tried are "photo.png", then "photo-1.png", "photo-2.png" and so on; names
        // already given in this export are skipped.
        const QString candidate = n == 0 ? base + dot : QStringLiteral("%1-%2%3").arg(base).arg(n).arg(dot);
        const QString path = dir + candidate;
        if (m_takenNames.contains(candidate))
            continue;
        const QFileInfo info(path);
        // The picture already stands there: nothing to copy.
        if (!sourcePath.isEmpty() && info.exists()
            && info.canonicalFilePath() == QFileInfo(sourcePath).canonicalFilePath()) {
            chosen = candidate;
            break;
        }
        // A file with the same name and the same bytes is reused without writing. It stays out of
        // m_written, so Discard leaves it.
        if (info.exists() && !sameBytes(path, bytes))
            continue; // another export's picture
        if (!info.exists()) {
            QSaveFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
                if (error)
                    *error = QObject::tr("Could not write %1: %2").arg(QDir::toNativeSeparators(path), out.errorString());
                return std::nullopt;
            }
            m_written << path;
        }
        chosen = candidate;
        break;
    }
    m_takenNames.insert(chosen, true);
    // The address is relative to the HTML file, with each part percent-encoded:
    // "Report_files/my%20photo.png".
    const QString address = QString::fromUtf8(QUrl::toPercentEncoding(m_sub)) + u'/'
                            + QString::fromUtf8(QUrl::toPercentEncoding(chosen));
    m_done.insert(key, address);
    return address;
}

void ExportPictures::Discard()
{
    // Only the files this object wrote are removed; rmdir fails while the folder still holds
    // anything.
    for (const QString &path : std::as_const(m_written))
        QFile::remove(path);
    m_written.clear();
    if (m_madeFolder)
        QDir(m_folder).rmdir(m_sub); // only when nothing else is in it
    m_madeFolder = false;
    m_done.clear();
    m_takenNames.clear();
}

std::optional<QString> ExportPictures::Relocate(const QString &rawAddress, QString *error)
{
    // Only "%20" is decoded; any other escape stays as written.
    const QString address = QString(rawAddress).replace(QStringLiteral("%20"), QStringLiteral(" ")).trimmed();
    if (address.isEmpty())
        return std::nullopt;
    // Internal addresses are keyed with "doc:" and checked before any fetch, so each picture is
    // fetched at most once.
    if (SplitInternalAddress(address)) {
        if (const auto it = m_done.constFind(QStringLiteral("doc:") + address); it != m_done.cend())
            return *it;
        if (!m_docPictures)
            return std::nullopt;
        const std::optional<QByteArray> bytes = m_docPictures(address);
        if (!bytes || bytes->isEmpty())
            return std::nullopt;
        QString name = QUrl(address).fileName();
        return place(QStringLiteral("doc:") + address, name, *bytes, {}, error);
    }
    const QString scheme = QUrl(address).scheme().toLower();
    // Every res: address maps to the shared placeholder picture, which is stored once under a
    // single key.
    if (scheme == u"res") {
        const QString path = sharedDataFolder() + QStringLiteral("placeholder.jpg");
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return place(QStringLiteral("res:placeholder"), QStringLiteral("placeholder.jpg"), f.readAll(), {}, error);
    }
    QString path;
    if (scheme == u"file")
        path = FileUrlToPath(address);
    else if (address.startsWith(u'/'))
        path = address;
    else
        return std::nullopt; // another web address: left as it is, never fetched
    const QByteArray bytes = readLocalPicture(path);
    if (bytes.isEmpty())
        return std::nullopt;
    // The key uses the absolute path, so two spellings of one file share a copy. The source path
    // lets place notice a picture that already stands in the target folder.
    return place(QStringLiteral("file:") + QFileInfo(path).absoluteFilePath(), QFileInfo(path).fileName(), bytes, path, error);
}

QString RelocateCssUrls(const QString &css, const std::function<std::optional<QString>(const QString &)> &relocate)
{
    // Matches url(...) with optional matching quotes, and group 2 is the address: url( "a b.png" )
    // gives a b.png.
    static const QRegularExpression url(QStringLiteral(R"(url\(\s*(['"]?)(.*?)\1\s*\))"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    auto it = url.globalMatch(css);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += css.mid(last, m.capturedStart() - last);
        // A relocated address is written back in single quotes; any other url() is kept exactly as
        // it was.
        if (const std::optional<QString> moved = relocate(m.captured(2)))
            out += QStringLiteral("url('%1')").arg(*moved);
        else
            out += m.captured(0);
        last = m.capturedEnd();
    }
    out += css.mid(last);
    return out;
}

bool ExportPictures::RelocateAll(engine::Document &doc, const QString &layoutSheetCss, QString *why)
{
    QString error;
    for (engine::Element *img : doc.getElementsByTagName(u"img")) {
        const std::optional<QString> moved = Relocate(img->getAttribute(u"src"), &error);
        // The first error stops the walk, and pictures already handled keep their new src.
        if (!error.isEmpty())
            break;
        if (moved)
            img->setAttribute(QStringLiteral("src"), *moved);
    }
    if (error.isEmpty())
        if (engine::Element *sheet = doc.getElementById(u"masterlayoutsheet")) {
            // A null layoutSheetCss falls back to the element's own text; an empty but non-null
            // string is used as given.
            const QString css = RelocateCssUrls(layoutSheetCss.isNull() ? textOf(sheet) : layoutSheetCss,
                                                [&](const QString &a) { return Relocate(a, &error); });
            // The sheet's content is replaced by a single text node holding the rewritten CSS.
            sheet->setInnerHTML(QString());
            sheet->appendChild(doc.createTextNode(css));
        }
    if (!error.isEmpty() && why)
        *why = error;
    return error.isEmpty();
}

void CleanForExport(engine::Document &doc, const QString &title)
{
    if (engine::Element *body = doc.body()) {
        body->removeAttribute(u"contenteditable");
        body->removeAttribute(u"style");
    }
    engine::Element *head = doc.head();
    if (!head)
        return;
    // The first title is reused, or a new one is appended. Its text is set even when title is
    // empty.
    engine::ElementList titles = head->getElementsByTagName(u"title");
    engine::Element *t = titles.isEmpty() ? nullptr : titles.first();
    if (!t) {
        t = doc.createElement(QStringLiteral("title"));
        head->appendChild(t);
    }
    t->setInnerText(title);
}

void AddDirectionStyles(engine::Document &doc)
{
    if (!doc.body())
        return;
    for (engine::Element *e : doc.body()->all()) {
        if (e->getAttribute(u"dir").compare(u"rtl", Qt::CaseInsensitive) != 0)
            continue;
        // Written as text: the converter reads lower-case property names only.
        QString style = e->getAttribute(u"style").trimmed();
        if (!style.isEmpty() && !style.endsWith(u';'))
            style += u';';
        // Both tests search the whole style text, so any mention of either word counts as already
        // set.
        if (!style.contains(QLatin1StringView("direction"), Qt::CaseInsensitive))
            style += QStringLiteral(" direction: rtl;");
        if (!style.contains(QLatin1StringView("text-align"), Qt::CaseInsensitive))
            style += QStringLiteral(" text-align: right;");
        e->setAttribute(QStringLiteral("style"), style.trimmed());
    }
}

QByteArray ExportHtmlBytes(engine::Document &doc, bool forConverter)
{
    if (engine::Element *head = doc.head()) {
        // Existing charset declarations are removed, so exactly one remains, placed first in the
        // head.
        for (engine::Element *meta : head->getElementsByTagName(u"meta"))
            if (meta->hasAttribute(u"charset")
                || meta->getAttribute(u"http-equiv").compare(u"content-type", Qt::CaseInsensitive) == 0)
                meta->parentNode()->removeChild(meta);
        engine::Element *meta = doc.createElement(QStringLiteral("meta"));
        if (forConverter) {
            meta->setAttribute(QStringLiteral("http-equiv"), QStringLiteral("content-type"));
            meta->setAttribute(QStringLiteral("content"), QStringLiteral("text/html;charset=UTF-8"));
        } else {
            meta->setAttribute(QStringLiteral("charset"), QStringLiteral("utf-8"));
        }
        head->insertBefore(meta, head->firstChild());
    }
    const QString open = forConverter ? QStringLiteral("<html>") : QStringLiteral("<HTML>");
    const QString close = forConverter ? QStringLiteral("</html>") : QStringLiteral("</HTML>");
    // CRLF separates the root tags from the content; the converter gets lower-case html tags and
    // an HTML file upper-case ones.
    return (open + QStringLiteral("\r\n") + doc.documentElement()->innerHTML() + QStringLiteral("\r\n") + close)
        .toUtf8();
}

} // namespace mirevo
