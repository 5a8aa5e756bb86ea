/*
 * Builds the Page palette's grid (paper list, height and width edits, four margin edits, two
 * grouped orientation buttons) and fills it with the default layout page's set-up. User changes
 * pass through the handlers into ApplyPageSetup. It reads the six edits in the fixed order of
 * edits(), puts back the matching value from the last good set-up m_good for any text that is no
 * number, and builds a record. If PageSetupProblem accepts the record, it becomes m_good and goes
 * out through PageSetupChosen; otherwise ShowPageSetup restores every control from m_good. edits()
 * and goodValues() must keep the same order, because both methods pair them by index.
 */
#include "format/palettes/Tqwformat_page.h"

#include "docframe/TQWDocFrm.h"
#include "format/palettes/PaletteControls.h"
#include "panels/controls/QWEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>

#include <cmath>
#include <utility>

namespace mirevo {

Tqwformat_page::Tqwformat_page(FormatPaletteBar *bar, QWidget *parent) : FormatPalette(bar, parent)
{
    setObjectName(QStringLiteral("qwformat_page"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    fmtpagesize = new QComboBox(this);
    fmtpagesize->setObjectName(QStringLiteral("fmtpagesize"));
    fmtpagesize->addItems(PaperNames());
    grid->addWidget(Label(QStringLiteral("Page Size:"), fmtpagesize, this), row, 0);
    grid->addWidget(fmtpagesize, row++, 1);

    auto edit = [this](const char *name) {
        auto *e = new TQWEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    fmtpageheight = edit("fmtpageheight");
    fmtpagewidth = edit("fmtpagewidth");
    grid->addWidget(Label(QStringLiteral("Page Height: "), fmtpageheight, this), row, 0);
    grid->addWidget(fmtpageheight, row++, 1);
    grid->addWidget(Label(QStringLiteral("Page Width: "), fmtpagewidth, this), row, 0);
    grid->addWidget(fmtpagewidth, row++, 1);

    grid->addWidget(Section(QStringLiteral("Margins (cm)"), this), row++, 0, 1, 2);
    fmtpagemarginleft = edit("fmtpagemarginleft");
    fmtpagemargintop = edit("fmtpagemargintop");
    fmtpagemarginright = edit("fmtpagemarginright");
    fmtpagemarginbottom = edit("fmtpagemarginbottom");
    const std::pair<const char *, TQWEdit *> margins[] = {
        {"Left: ", fmtpagemarginleft},
        {"Top: ", fmtpagemargintop},
        {"Right: ", fmtpagemarginright},
        {"Bottom: ", fmtpagemarginbottom},
    };
    for (const auto &[caption, e] : margins) {
        grid->addWidget(Label(QString::fromLatin1(caption), e, this), row, 0);
        grid->addWidget(e, row++, 1);
    }

    grid->addWidget(Section(QStringLiteral("Orientation:"), this), row++, 0, 1, 2);
    fmtpageorientationportrait = SpeedButton("fmtpageorientationportrait", QStringLiteral("Portrait"),
                                             QStringLiteral("<b>Portrait</b><br><br>The page stands upright"), this);
    fmtpageorientationlandscape = SpeedButton("fmtpageorientationlandscape", QStringLiteral("Landscape"),
                                              QStringLiteral("<b>Landscape</b><br><br>The page lies on its side"), this);
    // Portrait starts checked; ShowPageSetup then checks whichever side the set-up gives.
    GroupButtons({fmtpageorientationportrait, fmtpageorientationlandscape});
    fmtpageorientationportrait->setChecked(true);
    auto *orientation = new QHBoxLayout;
    orientation->addWidget(fmtpageorientationportrait);
    orientation->addWidget(fmtpageorientationlandscape);
    orientation->addStretch(1);
    grid->addLayout(orientation, row++, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    // Until the refill brings the document's own set-up.
    ShowPageSetup(PaperDimensionOf(DefaultLayoutPage()));

    // Only a user's choice: the refill sets the index without a word.
    connect(fmtpagesize, &QComboBox::activated, this, &Tqwformat_page::fmtpagesizeChange);
    // Height and width share one handler, which also moves the list to its last entry; margin
    // edits leave the list alone.
    connect(fmtpageheight, &TQWEdit::OnChange, this, &Tqwformat_page::fmtpagedimensionChange);
    connect(fmtpagewidth, &TQWEdit::OnChange, this, &Tqwformat_page::fmtpagedimensionChange);
    for (TQWEdit *e : {fmtpagemarginleft, fmtpagemargintop, fmtpagemarginright, fmtpagemarginbottom})
        connect(e, &TQWEdit::OnChange, this, &Tqwformat_page::fmtpagemarginChange);
    connect(fmtpageorientationportrait, &QToolButton::clicked, this,
            &Tqwformat_page::fmtpageorientationportraitClick);
    connect(fmtpageorientationlandscape, &QToolButton::clicked, this,
            &Tqwformat_page::fmtpageorientationlandscapeClick);
}

// 'g' with 10 significant digits drops trailing zeros, so 21.0 shows as "21" and 29.7 as "29.7",
// written in the user's locale without group separators.
QString Tqwformat_page::NumberText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 10);
}

// Tries the user's locale first, then the C locale. On failure value is left untouched, so a
// caller can preset a fallback, as orientationClick does. Empty text fails, and a non-finite
// result is refused.
bool Tqwformat_page::ReadNumber(const QString &text, double &value)
{
    const QString t = text.trimmed();
    bool ok = false;
    double v = QLocale().toDouble(t, &ok);
    // A point typed under a comma locale still reads.
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// Order height, width, left, right, top, bottom must match goodValues() and the v[] indices in
// ApplyPageSetup.
std::array<TQWEdit *, 6> Tqwformat_page::edits() const
{
    return {fmtpageheight, fmtpagewidth, fmtpagemarginleft, fmtpagemarginright, fmtpagemargintop, fmtpagemarginbottom};
}

std::array<double, 6> Tqwformat_page::goodValues() const
{
    return {m_good.PaperHeight, m_good.PaperWidth, m_good.MarginLeft,
            m_good.MarginRight, m_good.MarginTop,  m_good.MarginBottom};
}

void Tqwformat_page::ShowPageSetup(const tqwpaperdimension &d)
{
    // m_good is set first because goodValues() below reads the numbers from it.
    m_good = d;
    const int paper = fmtpagesize->findText(d.PaperName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The match is exact and case-sensitive; any name not found (-1) selects the list's last
    // entry.
    fmtpagesize->setCurrentIndex(paper >= 0 ? paper : fmtpagesize->count() - 1);
    const auto values = goodValues();
    const auto e = edits();
    for (size_t i = 0; i < e.size(); ++i)
        e[i]->setText(NumberText(values[i]));
    (d.Landscape ? fmtpageorientationlandscape : fmtpageorientationportrait)->setChecked(true);
}

void Tqwformat_page::fmtpagesizeChange()
{
    if (Refilling())
        return;
    const QString name = fmtpagesize->currentText();
    double height = 0, width = 0;
    // The comma operator calls PaperSize before height is tested. A height of 0 or less means no
    // size came back, so the edits keep their text and only the name changes.
    if (name != u"Custom" && (PaperSize(name, height, width), height > 0)) {
        // The paper as it lies.
        if (fmtpageorientationlandscape->isChecked())
            std::swap(height, width);
        fmtpageheight->setText(NumberText(height));
        fmtpagewidth->setText(NumberText(width));
    }
    ApplyPageSetup();
}

void Tqwformat_page::fmtpagedimensionChange()
{
    if (Refilling())
        return;
    // A typed size always selects the last entry, even when it equals a listed paper.
    fmtpagesize->setCurrentIndex(fmtpagesize->count() - 1);
    ApplyPageSetup();
}

void Tqwformat_page::fmtpagemarginChange() { ApplyPageSetup(); }

void Tqwformat_page::fmtpageorientationportraitClick() { orientationClick(false); }

void Tqwformat_page::fmtpageorientationlandscapeClick() { orientationClick(true); }

// Starts from the last good sizes so an unreadable edit still compares. Landscape swaps when width
// < height, portrait when width > height; equal sides never swap. The texts swap rather than the
// numbers, so bad text moves with its value and ApplyPageSetup restores it by position.
void Tqwformat_page::orientationClick(bool landscape)
{
    double height = m_good.PaperHeight, width = m_good.PaperWidth;
    ReadNumber(fmtpageheight->text(), height);
    ReadNumber(fmtpagewidth->text(), width);
    const bool exchange = landscape ? width < height : width > height;
    if (exchange) {
        const QString h = fmtpageheight->text();
        fmtpageheight->setText(fmtpagewidth->text());
        fmtpagewidth->setText(h);
    }
    // A page that already lies this way and says so changes nothing.
    if (exchange || landscape != m_good.Landscape)
        ApplyPageSetup();
}

void Tqwformat_page::ApplyPageSetup()
{
    const auto e = edits();
    const auto good = goodValues();
    std::array<double, 6> v{};
    // A failed read takes the value of the same index in m_good, both for the record and for the
    // edit's text.
    for (size_t i = 0; i < e.size(); ++i)
        if (!ReadNumber(e[i]->text(), v[i])) {
            // No error box: the edit takes its last good text back.
            v[i] = good[i];
            e[i]->setText(NumberText(good[i]));
        }
    tqwpaperdimension d;
    d.PaperName = fmtpagesize->currentText();
    d.PaperHeight = v[0];
    d.PaperWidth = v[1];
    d.MarginLeft = v[2];
    d.MarginRight = v[3];
    d.MarginTop = v[4];
    d.MarginBottom = v[5];
    d.Landscape = fmtpageorientationlandscape->isChecked();
    // An empty string means the page is acceptable; any text refuses it. Without DocFrame the
    // refusal shows no message, but the controls still reset.
    const QString problem = PageSetupProblem(d);
    if (!problem.isEmpty()) {
        if (DocFrame)
            DocFrame->ShowDocMessage(problem);
        // Puts back the list entry, all six texts and the orientation from m_good.
        ShowPageSetup(m_good);
        return;
    }
    // m_good is updated before the signal, so a slot reading LastGoodSetup sees the new set-up.
    m_good = d;
    emit PageSetupChosen(d);
}

} // namespace mirevo
