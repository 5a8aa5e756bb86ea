#include "engine/view/HtmlView.h"

#include "engine/Verify.h"
#include "engine/css/CssValues.h"
#include "engine/css/CurrentStyle.h"
#include "engine/css/StyleResolver.h"
#include "engine/css/StyleSheet.h"
#include "engine/css/TagDefaults.h"
#include "engine/dom/Document.h"
#include "engine/dom/Text.h"
#include "engine/editing/Editor.h"
#include "engine/editing/MarkupServices.h"
#include "engine/editing/TextFlow.h"
#include "engine/layout/PixelRounding.h"
#include "engine/layout/RenderedDocument.h"
#include "engine/paint/DocumentPainter.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QCursor>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QMouseEvent>
#include <QDropEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QStringDecoder>
#include <QStyle>
#include <QTimer>
#include <QVarLengthArray>

#include <algorithm>
#include <optional>

namespace mirevo::engine {

namespace {

const char *const kBlankPage = "<html><head></head><body></body></html>";

QString decodeHtml(const QByteArray &data, const QString &mimeType)
{
    // byte-order mark, then the charset of the MIME type or of a META
    if (data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data.mid(3));
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder d(data.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return d.decode(data.mid(2));
    }
    QString charset;
    static const QRegularExpression cs(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_\\-]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    if (auto m = cs.match(mimeType); m.hasMatch())
        charset = m.captured(1);
    if (charset.isEmpty())
        if (auto m = cs.match(QString::fromLatin1(data.left(2048))); m.hasMatch())
            charset = m.captured(1);
    if (!charset.isEmpty() && charset.compare(u"utf-8", Qt::CaseInsensitive) != 0) {
        QStringDecoder d(charset.toLatin1().constData());
        if (d.isValid())
            return d.decode(data);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    // stored 8-bit text is Windows-1252
    QStringDecoder cp1252("windows-1252");
    return cp1252.isValid() ? cp1252.decode(data) : QString::fromLatin1(data);
}

} // namespace

HtmlView::HtmlView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    // drops are taken where the point is editable (the editor decides)
    viewport()->setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    m_editor = new Editor(this);
    connect(m_editor, &Editor::selectionChanged, this, &HtmlView::selectionChanged);
    install(Document::fromHtml(QString::fromLatin1(kBlankPage)), QUrl(QStringLiteral("about:blank")));
}

HtmlView::~HtmlView()
{
    m_kept.reset();
    m_rendered.reset();
    m_document.reset();
}

void HtmlView::setResourceProvider(std::shared_ptr<ResourceProvider> provider)
{
    m_provider = std::move(provider);
}

bool HtmlView::navigate(const QUrl &url)
{
    setReadyState(Loading);
    if (url.scheme() == u"about" || url.isEmpty()) {
        install(Document::fromHtml(QString::fromLatin1(kBlankPage), url), url);
        return true;
    }
    if (url.scheme() == u"javascript") {
        setReadyState(Complete);
        return false;
    }
    ResourceProvider::Resource r;
    if (m_provider)
        r = m_provider->fetch(url);
    if (!r.found) {
        install(Document::fromHtml(QString::fromLatin1(kBlankPage), url), url);
        return false;
    }
    if (r.mimeType.startsWith(u"image/")) {
        const QString html = QStringLiteral("<html><body><img src=\"%1\"></body></html>").arg(url.toString().toHtmlEscaped());
        install(Document::fromHtml(html, url), url);
        return true;
    }
    if (r.mimeType.startsWith(u"text/plain")) {
        const QString html = QStringLiteral("<html><body><pre>%1</pre></body></html>")
                                 .arg(decodeHtml(r.data, r.mimeType).toHtmlEscaped());
        install(Document::fromHtml(html, url), url);
        return true;
    }
    install(Document::fromHtml(decodeHtml(r.data, r.mimeType), url), url);
    return true;
}

void HtmlView::setHtml(const QString &html, const QUrl &baseUrl)
{
    setReadyState(Loading);
    install(Document::fromHtml(html, baseUrl), baseUrl);
}

void HtmlView::loadFromData(const QByteArray &data, const QUrl &baseUrl)
{
    setHtml(decodeHtml(data, QString()), baseUrl);
}

void HtmlView::refresh()
{
    bool cancel = false;
    emit refreshRequested(&cancel);
    if (cancel)
        return;
    if (!m_url.isEmpty() && m_url.scheme() != u"about")
        navigate(m_url);
}

bool HtmlView::editingEvents() const
{
    return m_editor->designMode() || m_editor->hooks() || m_editor->hasEditableRegions();
}

void HtmlView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        refresh();
        return;
    }
    if (editingEvents() && m_editor->handleKeyPress(event))
        return;
    QAbstractScrollArea::keyPressEvent(event);
}

void HtmlView::keyReleaseEvent(QKeyEvent *event)
{
    if (editingEvents() && m_editor->handleKeyRelease(event))
        return;
    QAbstractScrollArea::keyReleaseEvent(event);
}

void HtmlView::inputMethodEvent(QInputMethodEvent *event)
{
    m_editor->handleInputMethod(event);
}

QVariant HtmlView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    return m_editor->inputMethodQuery(query);
}

void HtmlView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    m_editor->caret()->isVisible() ? m_editor->caret()->show() : m_editor->caret()->hide();
}

void HtmlView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_editor->caret()->isVisible() ? m_editor->caret()->show() : m_editor->caret()->hide();
}

void HtmlView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::KeyboardLayoutChange && editingEvents())
        m_editor->inputLanguageChanged();
    QAbstractScrollArea::changeEvent(event);
}

bool HtmlView::focusNextPrevChild(bool next)
{
    // Tab belongs to the document while it is edited
    if (m_editor->designMode())
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void HtmlView::setEditable(bool on)
{
    m_editor->setDesignMode(on);
}

bool HtmlView::isEditable() const
{
    return m_editor->designMode();
}

Selection *HtmlView::selection() const
{
    return m_editor->selection();
}

Caret *HtmlView::caret() const
{
    return m_editor->caret();
}

void HtmlView::setEditorHooks(EditorHooks *hooks)
{
    m_editor->setHooks(hooks);
}

EditorHooks *HtmlView::editorHooks() const
{
    return m_editor->hooks();
}

bool HtmlView::execCommand(const QString &command, const QVariant &value)
{
    return m_editor->execCommand(command, value);
}

bool HtmlView::queryCommandEnabled(const QString &command) const
{
    return m_editor->queryCommandEnabled(command);
}

bool HtmlView::queryCommandState(const QString &command) const
{
    return m_editor->queryCommandState(command);
}

QVariant HtmlView::queryCommandValue(const QString &command) const
{
    return m_editor->queryCommandValue(command);
}

CommandTable *HtmlView::commands() const
{
    return m_editor->commands();
}

QRectF HtmlView::caretRectAt(const DomPosition &p) const
{
    return m_editor->caretRectAt(p);
}

void HtmlView::deleteSelection()
{
    m_editor->deleteSelection();
}

void HtmlView::scrollRectIntoView(const QRectF &r, bool alignToTop)
{
    const QSizeF vs = QSizeF(viewport()->size());
    const QPoint s = scrollPosition();
    qreal x = s.x(), y = s.y(); // an int could overflow far down a huge box
    if (alignToTop) {
        y += std::trunc(r.top());
    } else {
        if (r.bottom() > vs.height())
            y += std::ceil(r.bottom() - vs.height()) + 2;
        else if (r.top() < 0)
            y += std::floor(r.top()) - 2;
        if (r.right() > vs.width())
            x += std::ceil(r.right() - vs.width()) + 2;
        else if (r.left() < 0)
            x += std::floor(r.left()) - 2;
    }
    if (x != s.x() || y != s.y())
        scrollTo(qMax(0, layout::truncatedPixels(x)), qMax(0, layout::truncatedPixels(y)));
}

void HtmlView::updateCursor(Element *element)
{
    QString css;
    for (Element *e = element; e && (css.isEmpty() || css.compare(u"auto", Qt::CaseInsensitive) == 0);
         e = e->parentElement())
        css = e->currentStyle()[u"cursor"].trimmed();
    static const QHash<QString, Qt::CursorShape> shapes = {
        {QStringLiteral("col-resize"), Qt::SplitHCursor}, {QStringLiteral("row-resize"), Qt::SplitVCursor},
        {QStringLiteral("pointer"), Qt::PointingHandCursor}, {QStringLiteral("hand"), Qt::PointingHandCursor},
        {QStringLiteral("text"), Qt::IBeamCursor}, {QStringLiteral("move"), Qt::SizeAllCursor},
        {QStringLiteral("wait"), Qt::WaitCursor}, {QStringLiteral("crosshair"), Qt::CrossCursor},
        {QStringLiteral("help"), Qt::WhatsThisCursor}, {QStringLiteral("n-resize"), Qt::SizeVerCursor},
        {QStringLiteral("s-resize"), Qt::SizeVerCursor}, {QStringLiteral("e-resize"), Qt::SizeHorCursor},
        {QStringLiteral("w-resize"), Qt::SizeHorCursor}, {QStringLiteral("ne-resize"), Qt::SizeBDiagCursor},
        {QStringLiteral("sw-resize"), Qt::SizeBDiagCursor}, {QStringLiteral("nw-resize"), Qt::SizeFDiagCursor},
        {QStringLiteral("se-resize"), Qt::SizeFDiagCursor}, {QStringLiteral("not-allowed"), Qt::ForbiddenCursor},
    };
    // keywords in any case; a picture's address as written
    if (auto it = shapes.find(css.toLower()); it != shapes.end()) {
        viewport()->setCursor(*it);
        return;
    }
    if (const QString u = CssValues::urlOf(css); !u.isEmpty()) {
        // a cursor picture the provider serves ("res://" cursors of the program)
        const QImage img = m_document ? loadImage(m_document->resolveUrl(u)) : QImage();
        if (!img.isNull()) {
            viewport()->setCursor(QCursor(QPixmap::fromImage(img)));
            return;
        }
    }
    viewport()->unsetCursor();
}

void HtmlView::setReleaseRemovedNodes(bool on)
{
    m_releaseRemoved = on;
    if (m_document)
        m_document->markupServices().setReleaseRemovedNodes(on);
}

void HtmlView::install(std::unique_ptr<Document> doc, const QUrl &url)
{
    m_pressed.reset();
    m_watched.clear();
    m_kept.reset();
    m_rendered.reset();
    m_document = std::move(doc);
    if (m_releaseRemoved)
        m_document->markupServices().setReleaseRemovedNodes(true);
    m_url = url;
    makeRendered();
    m_editor->documentReplaced();
    setReadyState(Loaded);
    setReadyState(Interactive);
    // Laid out when first painted or measured: what the document's
    // listeners change first (a sheet they add) is laid out with the rest.
    m_barExpected = true;
    scheduleUpdate();
    setReadyState(Complete);
    emit documentComplete(m_url);
}

void HtmlView::makeRendered()
{
    m_rendered = std::make_unique<RenderedDocument>(m_document.get(), QSizeF(viewport()->size()));
    m_rendered->setImageLoader([this](const QString &src) { return loadImage(src); });
    m_rendered->onChange = [this](const MutationRecord *r) {
        m_editor->documentChanged(r ? TextFlow::mayChange(*r) : true);
        scheduleUpdate();
    };
    m_rendered->layout().onScroll = [this] {
        updateScrollBars();
        viewport()->update();
        emit scrolled(scrollPosition());
    };
}

namespace {

// What a layout is made from: every node of the tree in order, with its
// name, attributes and text. Boxes name the nodes they were made for; a
// style sheet counts by its text alone, however its children hold it (an
// empty text node or none). The tree's shape (each node, its parent, its
// number of attributes) goes to shape(); each name, attribute and text to
// seen(), in order.
template<typename Shape, typename Seen>
void walkTree(const Document *doc, Shape &&shape, Seen &&seen)
{
    for (const Node *n = doc->documentElement(); n;) {
        shape(quintptr(n));
        shape(quintptr(n->parentElement()));
        if (const Element *e = n->asElement()) {
            shape(quintptr(e->attributes().size()));
            seen(e->localName());
            for (const Attribute &a : e->attributes()) {
                seen(a.name);
                seen(a.value);
            }
            if (e->hasTagName(QLatin1StringView("style"))) {
                seen(e->textContent());
                n = n->nextSkippingChildren();
                continue;
            }
        } else if (const Text *t = n->asText()) {
            seen(t->data());
        } else {
            seen(n->textContent());
        }
        n = n->nextInPreOrder();
    }
}

// The whole tree as walkTree gives it: what the journal of a kept layout
// is checked against while verifying.
struct TreeCopy {
    QUrl url;
    bool quirks = false;
    std::vector<quintptr> shape;
    std::vector<QString> texts;
    explicit TreeCopy(const Document *doc) : url(doc->url()), quirks(doc->isQuirksMode())
    {
        walkTree(doc, [this](quintptr v) { shape.push_back(v); }, [this](const QString &text) { texts.push_back(text); });
    }
    bool sameAs(const Document *doc) const
    {
        const TreeCopy now(doc);
        return now.url == url && now.quirks == quirks && now.shape == shape && now.texts == texts;
    }
};

bool isStyleElement(const Node *n) { return n->isElement() && n->asElement()->hasTagName(QLatin1StringView("style")); }

bool sameAttributes(const std::vector<Attribute> &a, const std::vector<Attribute> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Attribute &x, const Attribute &y) { return x.name == y.name && x.value == y.value; });
}

} // namespace

// A layout set aside, and the first change of each node it was made of
// (the kept nodes: those walkTree reaches) since. It follows the kept
// nodes into whatever documents they go, so that checking whether the
// tree is again as it was takes the changed nodes alone: the children of
// each element whose children changed, the attributes of each element
// whose attributes changed, the text of each text changed, and the text
// of each sheet.
struct HtmlView::KeptLayout : MutationObserver {
    // Another document kept nodes went into.
    struct Elsewhere : MutationObserver {
        KeptLayout *kept = nullptr;
        Document *document = nullptr;
        void documentMutated(const MutationRecord &r) override { kept->changed(r); }
        void nodesLeavingFor(Node *, Document *to) override { kept->follow(to); }
        void nodesReleased() override { kept->freeing(document, false); }
        void documentDestroyed() override
        {
            kept->freeing(document, true);
            document = nullptr;
        }
        ~Elsewhere() override
        {
            if (document)
                document->removeObserver(this);
        }
    };

    Document *document = nullptr;
    std::unique_ptr<RenderedDocument> rendered;
    QUrl url;
    bool quirks = false;
    const Node *root = nullptr;
    std::vector<std::unique_ptr<Elsewhere>> elsewhere;
    // Kept elements whose children changed, with the children they had.
    QHash<const Element *, std::vector<const Node *>> children;
    // The nodes of those lists: the kept nodes that may have moved.
    QSet<const Node *> placed;
    QHash<const Element *, std::vector<Attribute>> attributes;
    QHash<const Node *, QString> texts;
    std::vector<std::pair<const Element *, QString>> sheets;
    // The element whose children may go elsewhere, and the box style they
    // were built under.
    const Element *content = nullptr;
    std::optional<layout::BoxStyle> contentParentStyle;
    // The document's sheets as they were, each as one text, in order.
    std::vector<QString> sheetTexts;
    // A change the journal cannot tell back, or kept nodes freed: the
    // layout does not come back.
    bool lost = false;
    std::unique_ptr<TreeCopy> reference;

    void take(Document *doc)
    {
        document = doc;
        url = doc->url();
        quirks = doc->isQuirksMode();
        root = doc->documentElement();
        // the sheets of the tree, found without walking it
        for (const Element *e : doc->styleAndLinkElements())
            if (e->hasTagName(QLatin1StringView("style")) && kept(e))
                sheets.emplace_back(e, e->textContent());
        for (const StyleSheet *sheet : doc->styleSheets())
            sheetTexts.push_back(sheet->cssText());
        doc->addObserver(this);
        if (MIREVO_VERIFYING())
            reference = std::make_unique<TreeCopy>(doc);
    }

    // Whether n was in the tree, out of any sheet's content, when the
    // layout was set aside: the node itself moved (its old parent's
    // children are held), or its parent is a kept element whose children
    // have not changed.
    bool kept(const Node *n) const
    {
        for (;;) {
            if (n == root || placed.contains(n))
                return true;
            const Element *parent = n->parentElement();
            if (!parent || isStyleElement(parent) || children.contains(parent))
                return false;
            n = parent;
        }
    }

    void changed(const MutationRecord &r)
    {
        if (lost)
            return;
        switch (r.type) {
        case MutationRecord::ChildInserted:
        case MutationRecord::ChildRemoved:
            if (r.parent && isStyleElement(r.parent)) {
                // A sheet may write its text into a text of its element
                // unheard: a kept one that goes there is held as it came.
                if (r.type == MutationRecord::ChildInserted)
                    r.forEachNode([this](const Node *n) {
                        if (n->isText() && !texts.contains(n) && kept(n))
                            texts.insert(n, static_cast<const Text *>(n)->data());
                    });
            } else if (r.parent && !children.contains(r.parent) && kept(r.parent)) {
                holdChildren(r);
            }
            break;
        case MutationRecord::AttributeChanged:
            if (r.element && !attributes.contains(r.element) && kept(r.element))
                holdAttributes(r);
            break;
        case MutationRecord::TextChanged:
            if (r.node && !texts.contains(r.node) && kept(r.node))
                texts.insert(r.node, r.oldValue);
            break;
        case MutationRecord::StyleSheetChanged:
            break; // a sheet counts by its text, held from the start
        }
    }

    // The parent's children as they were before the change the record
    // tells of.
    void holdChildren(const MutationRecord &r)
    {
        const Element *parent = r.parent;
        QVarLengthArray<Node *, 1> run;
        r.forEachNode([&run](Node *n) { run.append(n); });
        std::vector<const Node *> was;
        was.reserve(size_t(parent->childNodeCount() + run.size()));
        if (r.type == MutationRecord::ChildRemoved) {
            // back between its neighbours
            const Node *prev = r.previousSibling;
            if (prev ? prev->parentElement() != parent || prev->nextSibling() != r.nextSibling
                     : parent->firstChild() != r.nextSibling) {
                lost = true;
                return;
            }
            if (!prev)
                was.insert(was.end(), run.begin(), run.end());
            for (const Node *c = parent->firstChild(); c; c = c->nextSibling()) {
                was.push_back(c);
                if (c == prev)
                    was.insert(was.end(), run.begin(), run.end());
            }
        } else {
            // out again, when it stands where the record says
            const Node *before = run.isEmpty() ? nullptr : run.front()->previousSibling();
            const Node *after = run.isEmpty() ? nullptr : run.back()->nextSibling();
            bool together = !run.isEmpty() && before == r.previousSibling && after == r.nextSibling;
            for (qsizetype i = 0; together && i < run.size(); ++i)
                together = run[i]->parentElement() == parent && (i == 0 || run[i - 1]->nextSibling() == run[i]);
            if (!together) {
                lost = true;
                return;
            }
            for (const Node *c = parent->firstChild(); c; c = c->nextSibling()) {
                if (c == run.front())
                    c = run.back();
                else
                    was.push_back(c);
            }
        }
        placed.reserve(placed.size() + qsizetype(was.size()));
        for (const Node *c : was)
            placed.insert(c);
        children.insert(parent, std::move(was));
    }

    // The element's attributes as they were before the change. An element
    // holds no two attributes of one name (setAttribute finds the name in
    // any case; the parser keeps the first), so a name still in the
    // record's place had its value changed there.
    void holdAttributes(const MutationRecord &r)
    {
        std::vector<Attribute> was = r.element->attributes();
        const qsizetype i = r.attributeIndex, size = qsizetype(was.size());
        if (!r.hadOldValue && i >= 0 && i < size && was[size_t(i)].name == r.name)
            was.erase(was.begin() + i);
        else if (r.hadOldValue && i >= 0 && i < size && was[size_t(i)].name == r.name)
            was[size_t(i)].value = r.oldValue;
        else if (r.hadOldValue && i >= 0 && i <= size)
            was.insert(was.begin() + i, Attribute{r.name, r.oldValue});
        else
            lost = true;
        if (!lost)
            attributes.insert(r.element, std::move(was));
    }

    void follow(Document *to)
    {
        if (lost || !to || to == document)
            return;
        for (const auto &e : elsewhere)
            if (e->document == to)
                return;
        auto e = std::make_unique<Elsewhere>();
        e->kept = this;
        e->document = to;
        to->addObserver(e.get());
        elsewhere.push_back(std::move(e));
    }

    // Another document frees its nodes out of its tree (or all of them):
    // a kept node among them never comes back. Every kept node there
    // either moved itself or stands below one that did.
    void freeing(const Document *doc, bool all)
    {
        if (lost)
            return;
        for (const Node *n : placed)
            if (n->ownerDocument() == doc && (all || !n->isConnected())) {
                lost = true;
                return;
            }
    }

    // The tree is again exactly as it was.
    bool unchanged(const Document *doc) const
    {
        if (lost || doc->url() != url || doc->isQuirksMode() != quirks || doc->documentElement() != root)
            return false;
        // Kept elements hold the same children (so every kept node is
        // back in its place, and nothing else came in) ...
        for (auto it = children.cbegin(); it != children.cend(); ++it) {
            const Node *c = it.key()->firstChild();
            for (const Node *was : it.value()) {
                if (c != was)
                    return false;
                c = c->nextSibling();
            }
            if (c)
                return false;
        }
        // ... with the same attributes and texts.
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
            if (!sameAttributes(it.key()->attributes(), it.value()))
                return false;
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            const Node *n = it.key();
            if ((n->isText() ? static_cast<const Text *>(n)->data() : n->textContent()) != it.value())
                return false;
        }
        for (const auto &[sheet, text] : sheets)
            if (sheet->textContent() != text)
                return false;
        return true;
    }

    // The children oldContainer had are now those of newContainer, in the
    // same order, and nothing in them changed: no kept node the journal
    // holds is inside them.
    bool movedWhole(const Element *oldContainer, const Element *newContainer) const
    {
        const auto was = children.constFind(oldContainer);
        if (lost || was == children.cend())
            return false;
        const Node *c = newContainer->firstChild();
        for (const Node *n : *was) {
            if (c != n)
                return false;
            c = c->nextSibling();
        }
        if (c)
            return false;
        auto inside = [newContainer](const Node *n) {
            for (; n; n = n->parentNode())
                if (n == newContainer)
                    return true;
            return false;
        };
        for (auto it = children.cbegin(); it != children.cend(); ++it)
            if (it.key() != oldContainer && inside(it.key()))
                return false;
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
            if (inside(it.key()))
                return false;
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            if (inside(it.key()))
                return false;
        // the elements above the content as they were
        for (const Element *e = oldContainer; e; e = e->parentElement())
            if (attributes.contains(e))
                return false;
        return true;
    }

    bool sameTree(const Document *doc) const
    {
        const bool same = unchanged(doc);
        if (reference) {
            const bool walked = reference->sameAs(doc);
            // lost: kept nodes freed, or a change the journal could not follow
            MIREVO_VERIFY(same == walked || (lost && !same),
                          "a kept layout's journal tells the tree as a walk of it does",
                          QStringLiteral("journal %1, walk %2").arg(same).arg(walked));
        }
        return same;
    }

    ~KeptLayout() override
    {
        elsewhere.clear();
        if (document)
            document->removeObserver(this);
    }
    void documentMutated(const MutationRecord &r) override { changed(r); }
    void nodesLeavingFor(Node *, Document *to) override { follow(to); }
    void documentReloaded() override { drop(); }
    void nodesReleased() override { drop(); }
    void documentDestroyed() override
    {
        drop();
        document = nullptr;
    }
    void drop()
    {
        rendered.reset();
        lost = true;
    }
};

void HtmlView::keepLayout(const Element *content)
{
    if (!m_document || !m_rendered)
        return;
    // laid out, so that another view can take its boxes over
    m_rendered->layout().ensureLayout();
    m_kept = std::make_unique<KeptLayout>();
    if (content && content->ownerDocument() == m_document.get()) {
        m_kept->content = content;
        m_kept->contentParentStyle = m_rendered->layout().styleAbove(content);
    }
    m_kept->take(m_document.get());
    m_document->removeObserver(m_rendered.get());
    m_kept->rendered = std::move(m_rendered);
    makeRendered();
    m_editor->documentChanged(true);
}

bool HtmlView::restoreLayout()
{
    const std::unique_ptr<KeptLayout> kept = std::move(m_kept);
    if (!kept || !kept->rendered || !m_document || !kept->sameTree(m_document.get()))
        return false;
    m_rendered = std::move(kept->rendered);
    m_document->addObserver(m_rendered.get());
    m_editor->documentChanged(true);
    // The bars follow once the view has its size again.
    scheduleUpdate();
    return true;
}

void HtmlView::setLayoutDonor(const HtmlView *donor)
{
    RenderedDocument *kept = donor && donor->m_kept ? donor->m_kept->rendered.get() : nullptr;
    m_rendered->layout().setDonor(kept ? &kept->layout() : nullptr);
}

bool HtmlView::adoptLayout(HtmlView *from, const Element *oldContainer, const Element *newContainer)
{
    KeptLayout *kept = from && from != this ? from->m_kept.get() : nullptr;
    if (kept && (kept->content != oldContainer || !kept->contentParentStyle))
        kept = nullptr;
    if (!kept || kept->lost || !kept->rendered || !m_document || !m_rendered || !oldContainer || !newContainer
        || kept->document != oldContainer->ownerDocument() || newContainer->ownerDocument() != m_document.get()
        || !newContainer->isConnected() || m_provider != from->m_provider
        || kept->quirks != m_document->isQuirksMode())
        return false;
    // Relative addresses resolve alike (a bare fragment or query names the
    // document itself, never a picture).
    const QUrl probe(QStringLiteral("p"));
    if (kept->url != m_document->url() && kept->url.resolved(probe) != m_document->url().resolved(probe))
        return false;
    if (!kept->movedWhole(oldContainer, newContainer))
        return false;
    // The same rules, none of them looking above the content.
    const QList<StyleSheet *> sheets = m_document->styleSheets();
    if (size_t(sheets.size()) != kept->sheetTexts.size())
        return false;
    for (qsizetype i = 0; i < sheets.size(); ++i)
        if (sheets[i]->cssText() != kept->sheetTexts[size_t(i)])
            return false;
    std::vector<const Element *> above;
    for (const Element *e = oldContainer; e; e = e->parentElement())
        above.push_back(e);
    for (const Element *e = newContainer; e; e = e->parentElement())
        above.push_back(e);
    if (m_document->styleResolver().rulesLookAt(above) || !TagDefaults::seenAlikeFromBelow(oldContainer, newContainer))
        return false;
    if (!m_rendered->layout().adoptBoxes(kept->rendered->layout(), oldContainer, newContainer,
                                         *kept->contentParentStyle))
        return false;
    from->m_kept.reset();
    m_editor->documentChanged(true);
    scheduleUpdate();
    return true;
}

QImage HtmlView::loadImage(const QString &src)
{
    const QUrl url(src);
    if (url.scheme() == u"javascript")
        return QImage();
    if (m_provider) {
        const auto r = m_provider->fetch(url);
        if (r.found)
            return QImage::fromData(r.data);
    }
    // local pictures are the one thing read straight from disk
    if (url.isLocalFile()) {
        QFile f(url.toLocalFile());
        if (f.open(QIODevice::ReadOnly))
            return QImage::fromData(f.readAll());
    }
    return QImage();
}

void HtmlView::setReadyState(ReadyState s)
{
    if (m_readyState == s)
        return;
    m_readyState = s;
    emit readyStateChanged(int(s));
}

void HtmlView::scrollTo(int x, int y)
{
    m_rendered->scrollTo(x, y);
    updateScrollBars();
}

QPoint HtmlView::scrollPosition() const
{
    return m_rendered->scrollPosition();
}

void HtmlView::setScrollBarsShown(bool shown)
{
    const auto policy = shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setVerticalScrollBarPolicy(policy);
    setHorizontalScrollBarPolicy(policy);
}

void HtmlView::watchResize(Element *element)
{
    if (!element)
        return;
    for (const auto &w : m_watched)
        if (w.first == element)
            return;
    m_watched.append({element, m_rendered->layout().borderBox(element).size()});
}

void HtmlView::unwatchResize(Element *element)
{
    m_watched.removeIf([element](const QPair<ElementHandle, QSizeF> &w) { return w.first == element; });
}

void HtmlView::checkResized()
{
    // An element that left the document is watched no more.
    m_watched.removeIf([](const QPair<ElementHandle, QSizeF> &w) { return !w.first; });
    QList<Element *> changed;
    for (auto &w : m_watched) {
        Element *e = w.first.get();
        const QSizeF now = m_rendered->layout().borderBox(e).size();
        if (now != w.second) {
            w.second = now;
            changed.append(e);
        }
    }
    for (Element *e : changed)
        emit elementResized(e);
}

void HtmlView::scheduleUpdate()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_updatePending = false;
        updateScrollBars();
        viewport()->update();
        checkResized();
    });
}

void HtmlView::updateScrollBars()
{
    if (!m_rendered || m_syncingBars)
        return;
    m_syncingBars = true;
    auto &dl = m_rendered->layout();
    dl.setViewportSize(layoutSize());
    const QSizeF vs = dl.viewportSize();
    const int h = layout::ceiledPixels(dl.documentHeight() - 0.01);
    const int w = layout::ceiledPixels(dl.documentWidth() - 0.01);
    verticalScrollBar()->setPageStep(int(vs.height()));
    horizontalScrollBar()->setPageStep(int(vs.width()));
    verticalScrollBar()->setRange(0, qMax(0, h - int(vs.height())));
    horizontalScrollBar()->setRange(0, qMax(0, w - int(vs.width())));
    const QPoint pos = dl.scrollPosition().toPoint();
    verticalScrollBar()->setValue(pos.y());
    horizontalScrollBar()->setValue(pos.x());
    m_syncingBars = false;
}

QSizeF HtmlView::layoutSize()
{
    const QSizeF size(viewport()->size());
    if (!m_barExpected)
        return size;
    QScrollBar *bar = verticalScrollBar();
    if (bar->isVisibleTo(this) || verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded
        || style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar) || size.width() <= bar->sizeHint().width()) {
        m_barExpected = false;
        return size;
    }
    const QSizeF narrower(size.width() - bar->sizeHint().width(), size.height());
    auto &dl = m_rendered->layout();
    dl.setViewportSize(narrower);
    // A document that fits after all is laid out again at the whole width
    // (cheap, being short).
    if (dl.documentHeight() - 0.01 <= size.height()) {
        m_barExpected = false;
        return size;
    }
    return narrower;
}

void HtmlView::scrollContentsBy(int, int)
{
    if (m_syncingBars)
        return;
    m_rendered->scrollTo(horizontalScrollBar()->value(), verticalScrollBar()->value());
    viewport()->update();
}

void HtmlView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    scheduleUpdate();
}

void HtmlView::render(QPainter *painter, const QRectF &documentRect, bool printAspect)
{
    PaintOptions opt;
    opt.printAspect = printAspect;
    DocumentPainter(m_rendered->layout()).paint(painter, documentRect, opt);
}

void HtmlView::renderElement(QPainter *painter, Element *element, bool printAspect)
{
    PaintOptions opt;
    opt.printAspect = printAspect;
    DocumentPainter(m_rendered->layout()).paintElement(painter, element, opt);
}

void HtmlView::paintEvent(QPaintEvent *)
{
    auto &dl = m_rendered->layout();
    dl.setViewportSize(layoutSize());
    dl.ensureLayout();
    QPainter p(viewport());
    PaintOptions options;
    options.highlights = m_document->markupServices().highlights();
    options.cellGuides = isEditable();
    DocumentPainter(dl).paintViewport(&p, options);
    m_editor->paintOverlay(&p);
}

Element *HtmlView::elementAt(const QPoint &pos)
{
    return m_rendered->elementFromPoint(QPointF(pos));
}

void HtmlView::mousePressEvent(QMouseEvent *event)
{
    Element *e = elementAt(event->position().toPoint());
    m_pressed = event->button() == Qt::LeftButton ? e : nullptr;
    if (editingEvents())
        m_editor->handleMousePress(event);
    emit mouseDown(e, event->position() + QPointF(scrollPosition()), event->button());
}

void HtmlView::mouseReleaseEvent(QMouseEvent *event)
{
    Element *e = elementAt(event->position().toPoint());
    Element *target = clickTarget(e, event->button());
    m_pressed.reset();
    if (editingEvents())
        m_editor->handleMouseRelease(event, target != nullptr, target);
    emit mouseUp(e, event->position() + QPointF(scrollPosition()), event->button());
    if (target)
        emit clicked(target);
}

Element *HtmlView::clickTarget(Element *released, Qt::MouseButton button) const
{
    // the element under both the press and the release, as a click goes
    Element *pressed = m_pressed.get();
    if (button != Qt::LeftButton || !pressed)
        return nullptr;
    for (Element *a = released; a; a = a->parentElement())
        if (a == pressed || a->contains(pressed))
            return a;
    return nullptr;
}

void HtmlView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (editingEvents())
        m_editor->handleMouseDoubleClick(event);
    emit doubleClicked(elementAt(event->position().toPoint()));
}

void HtmlView::mouseMoveEvent(QMouseEvent *event)
{
    Element *e = elementAt(event->position().toPoint());
    updateCursor(e);
    if (editingEvents())
        m_editor->handleMouseMove(event);
    emit mouseMoved(e, event->position() + QPointF(scrollPosition()));
}

void HtmlView::dragEnterEvent(QDragEnterEvent *event)
{
    if (editingEvents() && m_editor->canDrop(event->mimeData(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void HtmlView::dragMoveEvent(QDragMoveEvent *event)
{
    if (editingEvents() && m_editor->canDrop(event->mimeData(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void HtmlView::dropEvent(QDropEvent *event)
{
    if (editingEvents() && m_editor->drop(event->mimeData(), event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void HtmlView::contextMenuEvent(QContextMenuEvent *event)
{
    if (editingEvents() && !m_editor->handleContextMenu(event))
        return;
    emit contextMenuRequested(elementAt(event->pos()), event->globalPos());
}

} // namespace mirevo::engine
