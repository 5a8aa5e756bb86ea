#pragma once
// TRuler: a numeric ruler drawn from a start value, a unit size in pixels
// and a value per unit; ten ticks per unit (a big one with a label at each
// unit, a middle one at each half). A left-button drag rolls the scale
// (shifts its start value) when RollEnabled.
#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

namespace mirevo {

enum class TOrientation { orHoriz, orVert };
enum class TTickAlign { taBottomRight, taTopLeft };
enum class TNumberAlign { naCenter, naBottomRight, naTopLeft };
enum class TFontRotation { fr0, fr90, fr180, fr270 };
enum class TCaptionAlign { caTopLeft, caBottomRight };

// Limits of a rolled start value; each side counts only when valid.
struct TValRange {
    bool MinValid = false;
    double Min = 0;
    bool MaxValid = false;
    double Max = 100;
};

// What a ruler of a given size shows: where its ticks and labels go.
struct RulerScale {
    double StartValue = 0;
    double UnitPrice = 1;
    double UnitSize = 50;
    int UnitPrecision = 0;
    TOrientation Orientation = TOrientation::orHoriz;
    TTickAlign TickAlign = TTickAlign::taBottomRight;
    TNumberAlign NumberAlign = TNumberAlign::naCenter;
    TFontRotation FontRotation = TFontRotation::fr0;
    int NumberIndent = 0;
    int TickSizeBig = 45, TickSizeMiddle = 35, TickSizeSmall = 15; // percent of the thickness
    int TickMinSpace = 3; // in widths of the digit 0
    int Length = 200;     // along the ruler
    int Thickness = 16;   // across it
};

struct RulerMarks {
    enum class Kind { Small, Middle, Big };
    struct Tick {
        int pos = 0; // pixel along the ruler
        Kind kind = Kind::Small;
        int length = 0;
        bool operator==(const Tick &) const = default;
    };
    struct Label {
        QString text;
        QRect rect; // the (turned) text's box in ruler coordinates
        bool operator==(const Label &) const = default;
    };
    QList<Tick> ticks;
    QList<Label> labels; // only those drawn
};

// Ticks and labels of a ruler. textSize measures an unturned label text;
// digitWidth is the width of "0" in the same font.
RulerMarks ComputeRulerMarks(const RulerScale &scale, const std::function<QSize(const QString &)> &textSize,
                             int digitWidth);

// 1-based position of the last occurrence of c in text, 0 when absent.
int LastCharPos(const QString &text, QChar c);

class TRuler : public QWidget {
    Q_OBJECT
public:
    explicit TRuler(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &v);
    TCaptionAlign CaptionAlign() const { return m_captionAlign; }
    void setCaptionAlign(TCaptionAlign v);
    int CaptionIndent1() const { return m_captionIndent1; }
    void setCaptionIndent1(int v);
    int CaptionIndent2() const { return m_captionIndent2; }
    void setCaptionIndent2(int v);
    QColor Color() const { return m_color; }
    void setColor(const QColor &v);
    bool EnableRepaint() const { return m_enableRepaint; }
    void setEnableRepaint(bool v);
    QFont Font() const { return m_font; }
    void setRulerFont(const QFont &font, const QColor &color);
    QColor FontColor() const { return m_fontColor; }
    TFontRotation FontRotation() const { return m_scale.FontRotation; }
    void setFontRotation(TFontRotation v);
    TNumberAlign NumberAlign() const { return m_scale.NumberAlign; }
    void setNumberAlign(TNumberAlign v);
    int NumberIndent() const { return m_scale.NumberIndent; }
    void setNumberIndent(int v);
    // Only repaints: the control keeps its shape.
    TOrientation Orientation() const { return m_scale.Orientation; }
    void setOrientation(TOrientation v);
    bool RollEnabled() const { return m_rollEnabled; }
    void setRollEnabled(bool v);
    TValRange RollLimits() const { return m_rollLimits; }
    void setRollLimits(const TValRange &v);
    double StartValue() const { return m_scale.StartValue; }
    void setStartValue(double v);
    TTickAlign TickAlign() const { return m_scale.TickAlign; }
    void setTickAlign(TTickAlign v);
    QColor TickColor() const { return m_tickColor; }
    void setTickColor(const QColor &v);
    int TickSizeBig() const { return m_scale.TickSizeBig; }
    int TickSizeMiddle() const { return m_scale.TickSizeMiddle; }
    int TickSizeSmall() const { return m_scale.TickSizeSmall; }
    void setTickSizes(int big, int middle, int small);
    double UnitSize() const { return m_scale.UnitSize; }
    void setUnitSize(double v);
    double UnitPrice() const { return m_scale.UnitPrice; }
    void setUnitPrice(double v);
    int UnitPrecision() const { return m_scale.UnitPrecision; }
    void setUnitPrecision(int v);
    int TickMinSpace() const { return m_scale.TickMinSpace; }
    void setTickMinSpace(int v);

    // What the ruler shows at its present size.
    RulerMarks Marks() const;
    // Draws the ruler into p over rect (0, 0, width, height).
    void PaintRuler(QPainter &p) const;

signals:
    // Fired after the ruler's own handling of the event.
    void mouseDown(Qt::MouseButton button, const QPoint &pos);
    void mouseMoved(const QPoint &pos);
    void mouseUp(Qt::MouseButton button, const QPoint &pos);
    // A roll ended (the button came up while rolling).
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void changed();
    int along(const QPoint &p) const;

    RulerScale m_scale;
    QString m_caption;
    TCaptionAlign m_captionAlign = TCaptionAlign::caTopLeft;
    int m_captionIndent1 = 0, m_captionIndent2 = 0;
    QColor m_color;
    QColor m_tickColor = Qt::black;
    QFont m_font;
    QColor m_fontColor = Qt::black;
    bool m_enableRepaint = true;
    bool m_rollEnabled = false;
    TValRange m_rollLimits;
    bool m_rolling = false;
    int m_rollPos = 0;
};

} // namespace mirevo
