/*
 * Computes and draws a numeric ruler. ComputeRulerMarks is a pure function from a RulerScale and
 * two font measurements to tick and label positions. TRuler keeps the scale and its look, fills in
 * the widget's length and thickness in Marks, and paints the result in PaintRuler. Every setter
 * stores its value and calls changed(), so repainting can be held off with EnableRepaint. A
 * left-button drag rolls StartValue when rolling is on, and each mouse event is passed on as a
 * signal.
 */
#include "layoutpage/Ruler.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace mirevo {

namespace {

// A label turned a quarter lies on its side, so its box swaps width and height.
QSize turned(QSize s, TFontRotation r)
{
    return r == TFontRotation::fr90 || r == TFontRotation::fr270 ? s.transposed() : s;
}

// The label's box for a tick at pixel `tick` along the ruler.
QRect labelRect(const RulerScale &s, int tick, QSize box)
{
    const int w = box.width(), h = box.height();
    if (s.Orientation == TOrientation::orHoriz) {
        // Centred on the tick by default. naTopLeft puts the label before the tick with a 1-pixel
        // gap, and naBottomRight puts it 2 pixels after the tick.
        int x = tick - w / 2;
        if (s.NumberAlign == TNumberAlign::naTopLeft)
            x = tick - w - 1;
        else if (s.NumberAlign == TNumberAlign::naBottomRight)
            x = tick + 2;
        return QRect(x, s.NumberIndent - 1, w, h);
    }
    int y = tick - h / 2;
    if (s.NumberAlign == TNumberAlign::naTopLeft)
        y = tick - h - 1;
    else if (s.NumberAlign == TNumberAlign::naBottomRight)
        y = tick + 2;
    return QRect(s.NumberIndent + 1, y, w, h);
}

} // namespace

RulerMarks ComputeRulerMarks(const RulerScale &s, const std::function<QSize(const QString &)> &textSize,
                             int digitWidth)
{
    RulerMarks out;
    // A scale that is not positive or not finite gives empty marks.
    if (!(s.UnitSize > 0) || !(s.UnitPrice > 0) || !std::isfinite(s.StartValue) || !std::isfinite(s.UnitSize)
        || !std::isfinite(s.UnitPrice))
        return out;
    // The whole units below the start value.
    const double units = s.StartValue / s.UnitPrice;
    double whole = std::trunc(units);
    // Rounds towards minus infinity: -0.25 units gives whole -1, so first is the unit at or below
    // the start.
    if (units < 0 && whole != units)
        whole -= 1;
    const double first = whole * s.UnitPrice;
    // Example with StartValue -0.25 and UnitPrice 1: first is -1, tenths is 7.5 and counter is 8,
    // so the first tick lies 0.05 of a unit in. Two ticks later counter wraps to 0, and the big
    // tick at 0.25 of a unit is labelled first + 1 = 0. At StartValue 0 the first tick lies a
    // tenth in, so pixel 0 has no tick.
    const double tenths = (s.StartValue - first) * 10 / s.UnitPrice;
    int counter = int(std::trunc(tenths)) + 1;
    double position = (counter - tenths) / 10 * s.UnitSize;
    const double step = s.UnitSize / 10;
    // Percent of the thickness in integer arithmetic: on a 19-pixel ruler, 45 gives 8 and 25 gives
    // 4.
    const int big = s.TickSizeBig * s.Thickness / 100;
    const int middle = s.TickSizeMiddle * s.Thickness / 100;
    const int small = s.TickSizeSmall * s.Thickness / 100;
    const bool horiz = s.Orientation == TOrientation::orHoriz;
    // The clear space needed after the last label kept: 3 digit widths of 6 pixels need 18 pixels.
    const double gap = double(s.TickMinSpace) * digitWidth;
    double lastEnd = position;
    // Counts the units passed, so each label names the next whole unit after first.
    int major = 1;
    // Bounded: a ruler of any length has at most one tick per pixel step.
    const int maxTicks = int(std::min<double>(1e6, (s.Length + 1) / std::max(step, 1e-3) + 2));
    for (int n = 0; position < s.Length - 1 && n < maxTicks; ++n) {
        const int px = int(std::lround(position));
        if (counter == 10)
            counter = 0;
        if (counter == 0) {
            out.ticks.append({px, RulerMarks::Kind::Big, big});
            const QString text = QString::asprintf("%.*f", std::clamp(s.UnitPrecision, 0, 20),
                                                   first + major * s.UnitPrice);
            ++major;
            const QRect r = labelRect(s, px, turned(textSize(text), s.FontRotation));
            const double start = horiz ? r.left() : r.top();
            // A label that would start too close to the previous one kept is dropped, but its big
            // tick stays.
            if (start > lastEnd + gap) {
                out.labels.append({text, r});
                lastEnd = horiz ? r.left() + r.width() : r.top() + r.height();
            }
        } else if (counter == 5) {
            out.ticks.append({px, RulerMarks::Kind::Middle, middle});
        } else {
            out.ticks.append({px, RulerMarks::Kind::Small, small});
        }
        position += step;
        ++counter;
    }
    return out;
}

int LastCharPos(const QString &text, QChar c) { return int(text.lastIndexOf(c)) + 1; }

// ---- TRuler ----

TRuler::TRuler(QWidget *parent) : QWidget(parent)
{
    resize(200, 16);
    // The ruler background is the palette's button colour until setColor is called.
    m_color = palette().color(QPalette::Button);
    m_font = QFont(QStringLiteral("DejaVu Sans"));
    m_font.setPixelSize(9);
}

void TRuler::changed()
{
    // Values set while repainting is off still take effect; setEnableRepaint(true) comes through
    // here and repaints once.
    if (m_enableRepaint)
        update();
}

void TRuler::setCaption(const QString &v) { m_caption = v; changed(); }
void TRuler::setCaptionAlign(TCaptionAlign v) { m_captionAlign = v; changed(); }
void TRuler::setCaptionIndent1(int v) { m_captionIndent1 = v; changed(); }
void TRuler::setCaptionIndent2(int v) { m_captionIndent2 = v; changed(); }
void TRuler::setColor(const QColor &v) { m_color = v; changed(); }
void TRuler::setEnableRepaint(bool v) { m_enableRepaint = v; changed(); }
void TRuler::setRulerFont(const QFont &font, const QColor &color) { m_font = font; m_fontColor = color; changed(); }
void TRuler::setFontRotation(TFontRotation v) { m_scale.FontRotation = v; changed(); }
void TRuler::setNumberAlign(TNumberAlign v) { m_scale.NumberAlign = v; changed(); }
void TRuler::setNumberIndent(int v) { m_scale.NumberIndent = v; changed(); }
void TRuler::setOrientation(TOrientation v) { m_scale.Orientation = v; changed(); }
void TRuler::setRollEnabled(bool v) { m_rollEnabled = v; changed(); }
void TRuler::setRollLimits(const TValRange &v) { m_rollLimits = v; changed(); }
void TRuler::setStartValue(double v) { m_scale.StartValue = v; changed(); }
void TRuler::setTickAlign(TTickAlign v) { m_scale.TickAlign = v; changed(); }
void TRuler::setTickColor(const QColor &v) { m_tickColor = v; changed(); }
void TRuler::setTickSizes(int big, int middle, int small)
{
    m_scale.TickSizeBig = big;
    m_scale.TickSizeMiddle = middle;
    m_scale.TickSizeSmall = small;
    changed();
}
void TRuler::setUnitSize(double v) { m_scale.UnitSize = v; changed(); }
void TRuler::setUnitPrice(double v) { m_scale.UnitPrice = v; changed(); }
void TRuler::setUnitPrecision(int v) { m_scale.UnitPrecision = v; changed(); }
void TRuler::setTickMinSpace(int v) { m_scale.TickMinSpace = v; changed(); }

RulerMarks TRuler::Marks() const
{
    RulerScale s = m_scale;
    const bool horiz = s.Orientation == TOrientation::orHoriz;
    // Length and thickness come from the widget's present size, so a resize changes the marks
    // without calling any setter.
    s.Length = horiz ? width() : height();
    s.Thickness = horiz ? height() : width();
    const QFontMetrics fm(m_font);
    return ComputeRulerMarks(
        s, [&fm](const QString &t) { return QSize(fm.horizontalAdvance(t), fm.height()); },
        fm.horizontalAdvance(QLatin1Char('0')));
}

void TRuler::PaintRuler(QPainter &p) const
{
    const int w = width(), h = height();
    p.fillRect(0, 0, w, h, m_color);
    p.setPen(QPen(m_tickColor, 1, Qt::SolidLine));
    const bool horiz = m_scale.Orientation == TOrientation::orHoriz;
    const bool bottomRight = m_scale.TickAlign == TTickAlign::taBottomRight;
    const RulerMarks marks = Marks();
    for (const RulerMarks::Tick &t : marks.ticks) {
        // A tick size of zero gives length 0, and such ticks are skipped.
        if (t.length <= 0)
            continue;
        if (horiz) {
            // Ticks hang from the bottom or right edge unless aligned top-left: a tick of length 8
            // on a ruler 19 high spans rows 11 to 18.
            const int y0 = bottomRight ? h - t.length : 0;
            p.drawLine(t.pos, y0, t.pos, y0 + t.length - 1);
        } else {
            const int x0 = bottomRight ? w - t.length : 0;
            p.drawLine(x0, t.pos, x0 + t.length - 1, t.pos);
        }
    }
    p.setFont(m_font);
    p.setPen(m_fontColor);
    // Indexed in the order of TFontRotation: fr0, fr90, fr180, fr270.
    static const int angles[] = {0, -90, 180, 90};
    const int angle = angles[int(m_scale.FontRotation)];
    for (const RulerMarks::Label &l : marks.labels) {
        if (angle == 0) {
            p.drawText(l.rect, Qt::AlignCenter, l.text);
            continue;
        }
        p.save();
        p.translate(QRectF(l.rect).center());
        p.rotate(angle);
        // The label rect holds the turned box, so it is turned back to the text's own size before
        // the text is drawn around the rotated centre.
        const QSize s = turned(l.rect.size(), m_scale.FontRotation);
        p.drawText(QRect(-s.width() / 2, -s.height() / 2, s.width(), s.height()), Qt::AlignCenter, l.text);
        p.restore();
    }
    if (!m_caption.isEmpty()) {
        const QFontMetrics fm(m_font);
        const QSize cs(fm.horizontalAdvance(m_caption), fm.height());
        QPoint at;
        const bool topLeft = m_captionAlign == TCaptionAlign::caTopLeft;
        if (horiz)
            at = QPoint(topLeft ? m_captionIndent1 : w - m_captionIndent1 - cs.width(), m_captionIndent2);
        else
            at = QPoint(m_captionIndent2, topLeft ? m_captionIndent1 : h - m_captionIndent1 - cs.height());
        const QRect r(at, cs);
        // Filled with the ruler colour first, so ticks under the caption do not show through it.
        p.fillRect(r, m_color);
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop, m_caption);
    }
}

void TRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintRuler(p);
}

int TRuler::along(const QPoint &p) const
{
    return m_scale.Orientation == TOrientation::orHoriz ? p.x() : p.y();
}

void TRuler::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && m_rollEnabled) {
        m_rolling = true;
        m_rollPos = along(pos);
    }
    emit mouseDown(event->button(), pos);
}

void TRuler::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Rolling keeps the scale under the pointer: dragging 10 pixels right with a UnitSize of 50
    // lowers StartValue by 0.2, which moves the marks right. The new value is held within
    // whichever roll limits are valid.
    if (m_rolling && m_scale.UnitSize > 0) {
        const int now = along(pos);
        double v = m_scale.StartValue - double(now - m_rollPos) / m_scale.UnitSize;
        if (m_rollLimits.MinValid && v < m_rollLimits.Min)
            v = m_rollLimits.Min;
        if (m_rollLimits.MaxValid && v > m_rollLimits.Max)
            v = m_rollLimits.Max;
        if (v != m_scale.StartValue) {
            m_scale.StartValue = v;
            changed();
        }
        // Updated on every move, so each step adds only the travel since the one before.
        m_rollPos = now;
    }
    emit mouseMoved(pos);
}

void TRuler::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasRolling = m_rolling;
    m_rolling = false;
    // clicked follows only a roll; a release with no roll under way gives mouseUp alone.
    if (wasRolling)
        emit clicked();
    emit mouseUp(event->button(), event->position().toPoint());
}

} // namespace mirevo
