/*
 * A vertical page navigator: up and down arrow buttons around a scroll area of numbered
 * thumbnails, followed by a page-count label and a hidden go-to box. Rebuild keeps the existing
 * thumbnails, adds or deletes them at the end to match the page count, sizes the strip and marks
 * the current page. Pressing a thumbnail marks it and emits thumbnailPressed with its index.
 * Clicking the label toggles the go-to box; pressing Enter there turns the typed number into a
 * 0-based index through GoToTarget and emits goToPage. The navigator only marks thumbnails;
 * showing a page is left to the signals' receivers.
 */
#include "layoutpage/PageNavigator.h"

#include <algorithm>

#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirevo {

namespace {

const QColor NavColor(0xC8, 0xD9, 0xE6);
const QColor NumberColor(0x00, 0x80, 0x80);
const QColor HoverNumberColor(0x80, 0x80, 0x80);
// Thumbnails sit 32 px apart, starting at y 3 and x 4, so page n's top is (n - 1) * 32 + 3.
constexpr int ThumbWidth = 32, ThumbHeight = 26, ThumbPitch = 32, ThumbTop = 3, ThumbLeft = 4;
constexpr int StripWidth = 34;

} // namespace

// ---- NavThumbnail ----

NavThumbnail::NavThumbnail(int number, QWidget *parent) : QWidget(parent), m_number(number)
{
    setFixedSize(ThumbWidth, ThumbHeight);
    setCursor(Qt::PointingHandCursor);
    // The number is fixed at construction; Rebuild never renumbers a thumbnail, so it always
    // stands for the same place in the strip.
    setToolTip(tr("Page %1").arg(number));
}

void NavThumbnail::SetCurrent(bool current)
{
    // No repaint when the state is unchanged.
    if (m_current == current)
        return;
    m_current = current;
    update();
}

QColor NavThumbnail::CaptionColor() const
{
    // Hover takes precedence over current, so a hovered current page shows a grey caption.
    if (m_hovered)
        return HoverNumberColor;
    return m_current ? QColor(Qt::black) : NumberColor;
}

void NavThumbnail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), NavColor);
    // A sheet of paper: white, with a folded corner; hovered pale yellow,
    // current outlined in blue.
    const QRect sheet(6, 1, 20, 24);
    QColor paper = Qt::white, edge(0x8A, 0x9B, 0xAD);
    if (m_hovered)
        paper = QColor(0xFF, 0xF8, 0xD8);
    // A hovered current page loses its blue edge and extra frame until the mouse leaves.
    if (m_current && !m_hovered)
        edge = QColor(0x1E, 0x5A, 0xA8);
    p.setPen(edge);
    p.setBrush(paper);
    // Five corners: the top-right corner is cut 5 px diagonally to draw the fold.
    const QPoint poly[] = {sheet.topLeft(), QPoint(sheet.right() - 5, sheet.top()), QPoint(sheet.right(), sheet.top() + 5),
                           sheet.bottomRight(), sheet.bottomLeft()};
    p.drawPolygon(poly, 5);
    if (m_current && !m_hovered)
        p.drawRect(sheet.adjusted(-1, -1, 1, 1));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(CaptionColor());
    p.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
}

void NavThumbnail::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit pressed(this);
}

void NavThumbnail::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void NavThumbnail::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

// ---- PageNavigator ----

PageNavigator::PageNavigator(QWidget *parent) : QWidget(parent)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);

    sSpeedButton1 = new QToolButton(this);
    sSpeedButton1->setObjectName(QStringLiteral("sSpeedButton1"));
    sSpeedButton1->setArrowType(Qt::UpArrow);
    sSpeedButton1->setToolTip(tr("Scroll the pages up"));
    sSpeedButton1->setFixedWidth(StripWidth);
    sSpeedButton2 = new QToolButton(this);
    sSpeedButton2->setObjectName(QStringLiteral("sSpeedButton2"));
    sSpeedButton2->setArrowType(Qt::DownArrow);
    sSpeedButton2->setToolTip(tr("Scroll the pages down"));
    sSpeedButton2->setFixedWidth(StripWidth);

    navbar = new QScrollArea(this);
    navbar->setObjectName(QStringLiteral("navbar"));
    navbar->setFixedWidth(StripWidth);
    navbar->setFrameShape(QFrame::NoFrame);
    navbar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    navbar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    navbar->verticalScrollBar()->setSingleStep(50);
    // The strip keeps the size Rebuild gives it, which lets the area scroll it.
    navbar->setWidgetResizable(false);
    QPalette pal = navbar->palette();
    pal.setColor(QPalette::Window, NavColor);
    navbar->setPalette(pal);
    navbar->setAutoFillBackground(true);
    navbar->viewport()->setPalette(pal);
    navbar->viewport()->setAutoFillBackground(true);
    m_strip = new QWidget;
    m_strip->setObjectName(QStringLiteral("navstrip"));
    m_strip->setPalette(pal);
    m_strip->setAutoFillBackground(true);
    // The strip is empty until Rebuild sizes it.
    m_strip->resize(StripWidth, 0);
    navbar->setWidget(m_strip);

    totpages = new QLabel(this);
    totpages->setObjectName(QStringLiteral("totpages"));
    totpages->setAlignment(Qt::AlignCenter);
    totpages->setFixedWidth(StripWidth);
    totpages->setCursor(Qt::PointingHandCursor);
    totpages->setToolTip(tr("Go to a page"));
    QFont small = totpages->font();
    small.setPixelSize(11);
    totpages->setFont(small);
    // The label and the go-to box are watched by eventFilter, for the label's click and the box's
    // Enter key.
    totpages->installEventFilter(this);
    egotopage = new QLineEdit(this);
    egotopage->setObjectName(QStringLiteral("egotopage"));
    egotopage->setFixedWidth(StripWidth);
    egotopage->setAlignment(Qt::AlignCenter);
    egotopage->setToolTip(tr("Page number, then Enter"));
    egotopage->hide();
    egotopage->installEventFilter(this);

    col->addWidget(sSpeedButton1);
    col->addWidget(navbar, 1);
    col->addWidget(sSpeedButton2);
    col->addWidget(totpages);
    col->addWidget(egotopage);

    // Up passes 1 and down passes -1; ScrollThumbnails reads only the sign.
    connect(sSpeedButton1, &QToolButton::clicked, this, [this] { ScrollThumbnails(1); });
    connect(sSpeedButton2, &QToolButton::clicked, this, [this] { ScrollThumbnails(-1); });
    // Starts with no pages, so the label reads "0" over "Pages".
    Rebuild(0, 0);
}

QString PageNavigator::PageCountText(int count)
{
    // Two lines: the count, then "Page" for exactly one and "Pages" otherwise, including 0.
    return QString::number(count) + QLatin1Char('\n') + (count == 1 ? tr("Page") : tr("Pages"));
}

void PageNavigator::Rebuild(int count, int current)
{
    // Painting is held off while thumbnails are removed and added, then resumed at the end.
    m_strip->setUpdatesEnabled(false);
    // A thumbnail shows only its place's number: those still wanted stay.
    if (m_current) {
        m_current->SetCurrent(false);
        m_current = nullptr;
    }
    count = std::max(count, 0);
    // Going from 5 pages to 3 deletes thumbnails 5 and 4; going from 5 to 7 adds thumbnails 6 and
    // 7 at y 163 and 195.
    while (m_thumbnails.size() > count)
        delete m_thumbnails.takeLast();
    for (int i = int(m_thumbnails.size()); i < count; ++i) {
        auto *t = new NavThumbnail(i + 1, m_strip);
        t->setObjectName(QStringLiteral("navpage%1").arg(i + 1));
        t->move(ThumbLeft, i * ThumbPitch + ThumbTop);
        t->show();
        connect(t, &NavThumbnail::pressed, this, [this](NavThumbnail *th) {
            // The index comes from the list, not from the thumbnail's number; a thumbnail no
            // longer in the list is ignored.
            const int index = int(m_thumbnails.indexOf(th));
            if (index < 0)
                return;
            MarkCurrent(index);
            emit thumbnailPressed(index);
        });
        m_thumbnails.append(t);
    }
    // For 3 pages the strip is 3 * 32 + 6 = 102 px high.
    m_strip->resize(StripWidth, count * ThumbPitch + 2 * ThumbTop);
    MarkCurrent(current);
    totpages->setText(PageCountText(count));
    m_strip->setUpdatesEnabled(true);
}

void PageNavigator::MarkCurrent(int index)
{
    if (m_current)
        m_current->SetCurrent(false);
    // An index out of range, such as -1, leaves no thumbnail marked.
    m_current = index >= 0 && index < m_thumbnails.size() ? m_thumbnails.at(index) : nullptr;
    if (m_current)
        m_current->SetCurrent(true);
}

void PageNavigator::ScrollThumbnails(int delta)
{
    if (m_thumbnails.isEmpty())
        return;
    // Each press moves the strip by 10 px, and only while more thumbnails remain out of sight in
    // that direction.
    QScrollBar *bar = navbar->verticalScrollBar();
    const int offset = bar->value();
    if (delta < 0) {
        // the lowest thumbnail still lies below the visible part
        const QRect last = m_thumbnails.last()->geometry();
        if (last.y() + last.height() - offset > navbar->viewport()->height())
            bar->setValue(offset + 10);
    } else {
        const QRect first = m_thumbnails.first()->geometry();
        if (first.y() - offset < 0)
            bar->setValue(offset - 10);
    }
}

int PageNavigator::GoToTarget(const QString &text, int count)
{
    bool ok = false;
    // Read in base 10 after trimming; text that is not a number, such as an empty box, goes to
    // page 1.
    qlonglong n = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        n = 1;
    // Clamped to 1..count, with count taken as at least 1: "0" or "-4" gives index 0, and "99"
    // with 12 pages gives 11.
    n = std::clamp<qlonglong>(n, 1, std::max(1, count));
    return int(n - 1);
}

bool PageNavigator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == totpages && event->type() == QEvent::MouseButtonRelease) {
        // Each release on the label toggles the box; when the box is shown, its text is selected
        // and focused for typing. The release is consumed.
        egotopage->setVisible(!egotopage->isVisible());
        if (egotopage->isVisible()) {
            egotopage->selectAll();
            egotopage->setFocus();
        }
        return true;
    }
    if (watched == egotopage && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const int index = GoToTarget(egotopage->text(), int(m_thumbnails.size()));
            // The box is hidden before the signal is emitted, so a receiver finds it closed.
            egotopage->hide();
            emit goToPage(index);
            return true;
        }
    }
    // Other events, including keys other than Return or Enter, pass on unchanged.
    return QWidget::eventFilter(watched, event);
}

} // namespace mirevo
