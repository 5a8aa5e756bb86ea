/*
 * Turns HTML text into the engine's DOM through gumbo. The text is first made into UTF-8 with NULs
 * replaced and over-deep nesting trimmed, then gumbo parses it, and its tree is copied into nodes
 * the Document creates, using an explicit stack instead of recursion. parseDocument sets the
 * document's doctype string, quirks flag and root. parseFragment parses in an element's context
 * and returns the top-level nodes detached from a temporary holder. A scope guard frees gumbo's
 * output when either function returns, so no gumbo pointer outlives the call.
 */
#include "engine/dom/HtmlParser.h"

#include "engine/dom/Document.h"

#include <gumbo.h>

#include <vector>

namespace mirevo::engine {

namespace {

// gumbo's string pieces are not NUL-terminated, so the length is passed explicitly.
QString fromPiece(const GumboStringPiece &p) { return QString::fromUtf8(p.data, qsizetype(p.length)); }

// Known tags come from a table built once and indexed by GumboTag. Unknown tags take the name from
// their source text in lower case, and fall back to "span" when there is no usable name.
QString tagNameOf(const GumboElement &e)
{
    // Known tag names are shared, not allocated per element.
    static const std::vector<QString> known = [] {
        std::vector<QString> names(size_t(GUMBO_TAG_LAST) + 1);
        for (int t = 0; t < int(GUMBO_TAG_LAST); ++t)
            names[size_t(t)] = QString::fromLatin1(gumbo_normalized_tagname(GumboTag(t)));
        return names;
    }();
    // The upper bound keeps the index inside the table, which has GUMBO_TAG_LAST + 1 entries.
    if (e.tag != GUMBO_TAG_UNKNOWN && e.tag < GUMBO_TAG_LAST)
        return known[size_t(e.tag)];
    GumboStringPiece piece = e.original_tag;
    if (piece.length == 0 || !piece.data)
        return QStringLiteral("span");
    // Narrows the piece from the whole original tag text to just the tag name.
    gumbo_tag_from_original_text(&piece);
    QString name = fromPiece(piece).toLower();
    return name.isEmpty() ? QStringLiteral("span") : name;
}

// Creates one node without its children. Returns nullptr for the document node, and the caller
// skips it.
Node *makeNode(Document *doc, const GumboNode *g)
{
    switch (g->type) {
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
        const GumboElement &ge = g->v.element;
        Element *e = doc->createElement(tagNameOf(ge));
        std::vector<Attribute> attrs;
        attrs.reserve(ge.attributes.length);
        for (unsigned i = 0; i < ge.attributes.length; ++i) {
            const auto *a = static_cast<const GumboAttribute *>(ge.attributes.data[i]);
            QString name;
            if (a->original_name.length > 0 && a->original_name.data)
                name = fromPiece(a->original_name);
            // The source spelling is kept only when it equals gumbo's name apart from case. For
            // example "DefaultWidth" stays as written. Any other difference falls back to gumbo's
            // name.
            if (name.isEmpty() || name.compare(QString::fromUtf8(a->name), Qt::CaseInsensitive) != 0)
                name = QString::fromUtf8(a->name);
            attrs.push_back({name, QString::fromUtf8(a->value)});
        }
        // Writes the fresh element's attribute vector directly, in gumbo's order, instead of
        // calling setAttribute once per attribute.
        const_cast<std::vector<Attribute> &>(e->attributes()) = std::move(attrs);
        return e;
    }
    case GUMBO_NODE_TEXT:
    // Whitespace-only runs and CDATA both become ordinary text nodes.
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
        return doc->createTextNode(QString::fromUtf8(g->v.text.text));
    case GUMBO_NODE_COMMENT:
        return doc->createComment(QString::fromUtf8(g->v.text.text));
    case GUMBO_NODE_DOCUMENT:
        break;
    }
    return nullptr;
}

// Reads the element variant. Callers pass only element or template nodes, including gumbo's root.
const GumboVector &childrenOf(const GumboNode *g)
{
    return g->v.element.children;
}

// Copies gumbo's subtree below `g` into `parent` without recursion.
void buildChildren(Document *doc, const GumboNode *g, Element *parent)
{
    // next is the index of the next gumbo child to copy. A frame is popped once all its children
    // are copied, and appending at the end keeps document order.
    struct Frame {
        const GumboNode *node;
        Element *target;
        unsigned next;
    };
    std::vector<Frame> stack;
    stack.push_back({g, parent, 0});
    while (!stack.empty()) {
        Frame &f = stack.back();
        const GumboVector &kids = childrenOf(f.node);
        if (f.next >= kids.length) {
            stack.pop_back();
            continue;
        }
        // The index is advanced through f before any push_back, because the push can reallocate
        // the stack and leave f dangling.
        const auto *child = static_cast<const GumboNode *>(kids.data[f.next++]);
        Node *n = makeNode(doc, child);
        if (!n)
            continue;
        Element *target = f.target;
        HtmlParser::linkChild(target, n);
        // Only elements that have children get a frame, so nesting depth costs heap memory, not
        // call-stack depth.
        if ((child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE) && childrenOf(child).length > 0)
            stack.push_back({child, static_cast<Element *>(n), 0});
    }
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// gumbo's tree builder takes time that grows much faster than the nesting
// depth (seconds at ten thousand levels). No real document nests anywhere
// near this deep, so start tags that would nest deeper are dropped (their
// content stays) before gumbo sees the text.
constexpr int MaxNesting = 1500;

// Scans tags only roughly, keeping a stack of open element names. It returns the input unchanged
// when nothing is dropped.
QByteArray limitNesting(const QByteArray &in)
{
    // Cheap bound first: without that many tags nothing can nest too deep.
    if (in.count('<') < MaxNesting)
        return in;
    static const QList<QByteArray> voids = {"br", "img", "hr", "input", "meta", "link", "area", "base", "col",
                                            "embed", "param", "source", "track", "wbr", "basefont", "bgsound",
                                            "frame", "keygen", "image", "isindex", "spacer"};
    static const QList<QByteArray> raw = {"script", "style", "xmp", "textarea", "title", "iframe", "noembed",
                                          "noframes", "noscript", "plaintext"};
    // Elements that a start tag of the same name closes (p closes p, ...).
    static const QList<QByteArray> selfClosing = {"p", "li", "dt", "dd", "option", "optgroup", "tr", "td", "th",
                                                  "tbody", "thead", "tfoot", "rb", "rt", "rp", "a", "button",
                                                  "form", "h1", "h2", "h3", "h4", "h5", "h6"};
    QByteArray out;
    out.reserve(in.size());
    std::vector<QByteArray> stack;
    const char *d = in.constData();
    const qsizetype n = in.size();
    qsizetype i = 0;
    qsizetype copied = 0;
    while (i < n) {
        if (d[i] != '<') {
            ++i;
            continue;
        }
        // A comment is skipped whole. An unterminated one ends the scan.
        if (i + 3 < n && d[i + 1] == '!' && d[i + 2] == '-' && d[i + 3] == '-') {
            const qsizetype end = in.indexOf("-->", i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        const bool closing = i + 1 < n && d[i + 1] == '/';
        const qsizetype nameStart = i + (closing ? 2 : 1);
        // A "<" or "</" that is not followed by a letter is treated as text.
        if (nameStart >= n || !isAsciiLetter(d[nameStart])) {
            ++i;
            continue;
        }
        qsizetype j = nameStart;
        while (j < n && (isAsciiLetter(d[j]) || (d[j] >= '0' && d[j] <= '9') || d[j] == '-' || d[j] == ':'))
            ++j;
        const QByteArray name = in.mid(nameStart, j - nameStart).toLower();
        // End of the tag, quotes respected.
        char quote = 0;
        qsizetype k = j;
        for (; k < n; ++k) {
            if (quote) {
                if (d[k] == quote)
                    quote = 0;
            } else if (d[k] == '"' || d[k] == '\'') {
                quote = d[k];
            } else if (d[k] == '>') {
                break;
            }
        }
        // tagEnd is one past the ">", or the end of input when the tag is unterminated.
        const qsizetype tagEnd = qMin(k + 1, n);
        if (closing) {
            // Pops the nearest open element with the same name, searching only the top 64 entries.
            // An unmatched end tag changes nothing, so a stray one cannot unwind the whole stack.
            for (size_t s = stack.size(); s > 0 && stack.size() - s < 64; --s)
                if (stack[s - 1] == name) {
                    stack.resize(s - 1);
                    break;
                }
            i = tagEnd;
            continue;
        }
        const bool selfClosed = k > j && k < n && d[k - 1] == '/';
        // Raw-text content is skipped up to a case-insensitive "</name". If none is found, the
        // scan stops.
        if (raw.contains(name)) {
            // Skip to the element's end tag: its text is no markup.
            const QByteArray endTag = "</" + name;
            qsizetype e = tagEnd;
            while (true) {
                e = in.indexOf("</", e);
                if (e < 0 || in.mid(e, endTag.size()).toLower() == endTag)
                    break;
                e += 2;
            }
            i = e < 0 ? n : e;
            continue;
        }
        if (!voids.contains(name) && !selfClosed) {
            // Imitates implicit closing, so "<li>a<li>b<li>c" stays at depth 1 instead of growing
            // with each item. Only the top 8 entries are searched.
            if (selfClosing.contains(name)) {
                for (size_t s = stack.size(); s > 0 && stack.size() - s < 8; --s)
                    if (stack[s - 1] == name) {
                        stack.resize(s - 1);
                        break;
                    }
            }
            // At 1500 open elements, the bytes before this tag are appended and copied moves past
            // it. The tag itself is left out, but the text after it is still copied later.
            if (int(stack.size()) >= MaxNesting) {
                out.append(d + copied, i - copied); // drop this start tag
                copied = tagEnd;
                i = tagEnd;
                continue;
            }
            stack.push_back(name);
        }
        i = tagEnd;
    }
    // copied stays 0 only when no tag was dropped.
    if (copied == 0)
        return in;
    out.append(d + copied, n - copied);
    return out;
}

QByteArray utf8Of(const QString &html)
{
    // Each NUL becomes the UTF-8 replacement character, because gumbo would otherwise read it as
    // part of the given length.
    QByteArray bytes = html.toUtf8();
    // gumbo reads up to the length given, NULs included; keep them out.
    if (bytes.contains('\0'))
        bytes.replace('\0', "\xEF\xBF\xBD");
    return limitNesting(bytes);
}

// Frees gumbo's output on every return path, including parseFragment's early return. It is skipped
// when the parse returned null.
struct GumboGuard {
    const GumboOptions *options;
    GumboOutput *output;
    ~GumboGuard()
    {
        if (output)
            gumbo_destroy_output(options, output);
    }
};

} // namespace

void HtmlParser::linkChild(Element *parent, Node *child) { parent->linkBefore(child, nullptr); }

void HtmlParser::unlinkChild(Node *child) { child->unlink(); }

void HtmlParser::parseDocument(Document *doc, const QString &html)
{
    const QByteArray bytes = utf8Of(html);
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput *out = gumbo_parse_with_options(&options, bytes.constData(), size_t(bytes.size()));
    GumboGuard guard{&options, out};

    // Rebuilds the doctype text. For example, public "X" and system "Y" give <!DOCTYPE html PUBLIC
    // "X" "Y">, while a system id alone gives SYSTEM "Y".
    const GumboDocument &gd = out->document->v.document;
    doc->m_doctype.clear();
    if (gd.has_doctype) {
        QString dt = QStringLiteral("<!DOCTYPE ") + QString::fromUtf8(gd.name);
        const QString pub = QString::fromUtf8(gd.public_identifier);
        const QString sys = QString::fromUtf8(gd.system_identifier);
        if (!pub.isEmpty()) {
            dt += QStringLiteral(" PUBLIC \"") + pub + QLatin1Char('"');
            if (!sys.isEmpty())
                dt += QStringLiteral(" \"") + sys + QLatin1Char('"');
        } else if (!sys.isEmpty()) {
            dt += QStringLiteral(" SYSTEM \"") + sys + QLatin1Char('"');
        }
        dt += QLatin1Char('>');
        doc->m_doctype = dt;
    }
    // Both full quirks and limited quirks set m_quirks.
    doc->m_quirks = gd.doc_type_quirks_mode != GUMBO_DOCTYPE_NO_QUIRKS;

    Element *root = nullptr;
    // Without an element root from gumbo, the document gets an empty html element as its root.
    if (out->root && out->root->type == GUMBO_NODE_ELEMENT) {
        root = static_cast<Element *>(makeNode(doc, out->root));
        buildChildren(doc, out->root, root);
    } else {
        root = doc->createElement(QStringLiteral("html"));
    }
    doc->m_root = root;
}

NodeList HtmlParser::parseFragment(Document *doc, const QString &html, const QString &contextTag)
{
    const QByteArray bytes = utf8Of(html);
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    QByteArray ctx = contextTag.toLatin1();
    // Maps the context name to a gumbo tag. Names gumbo does not know, as well as html, fall back
    // to DIV.
    GumboTag tag = gumbo_tagn_enum(ctx.constData(), unsigned(ctx.size()));
    // Contexts gumbo handles badly or that make no sense for content.
    if (tag == GUMBO_TAG_UNKNOWN || tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_LAST)
        tag = GUMBO_TAG_DIV;
    options.fragment_context = tag;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    GumboOutput *out = gumbo_parse_with_options(&options, bytes.constData(), size_t(bytes.size()));
    GumboGuard guard{&options, out};

    NodeList nodes;
    // Without an element root, the result is an empty list.
    if (!out->root || out->root->type != GUMBO_NODE_ELEMENT)
        return nodes;
    // The fragment's nodes are the children of gumbo's HTML root.
    Element *holder = doc->createElement(QStringLiteral("div"));
    // Copies the fragment into a holder, then takes its children off from the front, so the list
    // keeps document order and the holder ends up empty.
    buildChildren(doc, out->root, holder);
    while (Node *c = holder->firstChild()) {
        HtmlParser::unlinkChild(c);
        nodes.append(c);
    }
    return nodes;
}

} // namespace mirevo::engine
