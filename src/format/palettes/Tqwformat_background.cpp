/*
 * Builds the Background palette on one grid: a colour combo, a picture file row with a browse
 * button and a repeat choice, then a transparency style with start and end intensities. Each edit
 * runs a handler that returns while Ignored() is true. Otherwise it writes the matching fields of
 * the record from Rec() and calls Send with KindBlock and its own code. Whether the repeat combo
 * and the end intensity are enabled is driven by textChanged and currentIndexChanged, so it also
 * follows text and indexes set by code. The browse button fills the file edit through
 * ChoosePictureFile and then runs the file handler itself.
 */
#include "format/palettes/Tqwformat_background.h"

#include "panels/controls/QWEdit.h"
#include "panels/controls/QWNDCombo.h"
#include "panels/controls/QWSpinEdit.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QToolButton>

namespace mirevo {

namespace {

// Builds a QFileDialog filter from every format QImageReader reports. For example, the formats
// "png" and "jpg" give "Pictures (*.png *.jpg);;All files (*)".
QString pictureFilter()
{
    QStringList patterns;
    for (const QByteArray &f : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(f);
    return QStringLiteral("Pictures (%1);;All files (*)").arg(patterns.join(u' '));
}

} // namespace

Tqwformat_background::Tqwformat_background(FormatPaletteBar *bar, QWidget *parent) : FormatPalette(bar, parent)
{
    setObjectName(QStringLiteral("qwformat_background"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // Each label and control pair shares a row, and row++ moves to the next one only after the
    // control is placed. Sections span both columns.
    int row = 0;

    fmtbackcolor = ColourCombo("fmtbackcolor", this);
    grid->addWidget(Label(QStringLiteral("Backcolor: "), fmtbackcolor, this), row, 0);
    grid->addWidget(fmtbackcolor, row++, 1);

    grid->addWidget(Section(QStringLiteral("Picture:"), this), row++, 0, 1, 2);
    fmtbgpicfile = new TQWEdit(this);
    fmtbgpicfile->setObjectName(QStringLiteral("fmtbgpicfile"));
    fmtbgpicbrowse = new QToolButton(this);
    fmtbgpicbrowse->setObjectName(QStringLiteral("fmtbgpicbrowse"));
    fmtbgpicbrowse->setText(QStringLiteral("..."));
    fmtbgpicbrowse->setToolTip(QStringLiteral("Choose a picture"));
    auto *fileRow = new QHBoxLayout;
    fileRow->setSpacing(2);
    fileRow->addWidget(fmtbgpicfile, 1);
    fileRow->addWidget(fmtbgpicbrowse);
    grid->addWidget(Label(QStringLiteral("File: "), fmtbgpicfile, this), row, 0);
    grid->addLayout(fileRow, row++, 1);

    fmtbgpicrepeat = new QComboBox(this);
    fmtbgpicrepeat->setObjectName(QStringLiteral("fmtbgpicrepeat"));
    fmtbgpicrepeat->addItems({QStringLiteral("Don't Repeat"), QStringLiteral("Repeat"),
                              QStringLiteral("Repeat Horizontally"), QStringLiteral("Repeat Veritically")});
    // Starts disabled because the file edit starts empty. The textChanged lambda enables it once
    // the text holds anything besides blanks.
    fmtbgpicrepeat->setEnabled(false);
    grid->addWidget(Label(QStringLiteral("Repeat: "), fmtbgpicrepeat, this), row, 0);
    grid->addWidget(fmtbgpicrepeat, row++, 1);

    grid->addWidget(Section(QStringLiteral("Transparency:"), this), row++, 0, 1, 2);
    fmttransparencystyle = new QComboBox(this);
    fmttransparencystyle->setObjectName(QStringLiteral("fmttransparencystyle"));
    fmttransparencystyle->addItems({QStringLiteral("None"), QStringLiteral("Uniform"), QStringLiteral("Linear"),
                                    QStringLiteral("Circular"), QStringLiteral("Rectangular")});
    grid->addWidget(Label(QStringLiteral("Style:"), fmttransparencystyle, this), row, 0);
    grid->addWidget(fmttransparencystyle, row++, 1);
    // Both intensities take 0 to 1000. The end intensity starts disabled to match index 0
    // ("None"), which addItems leaves current.
    fmttransstartintensity = IntegerSpin("fmttransstartintensity", 0, 1000, this);
    fmttransendintensity = IntegerSpin("fmttransendintensity", 0, 1000, this);
    fmttransendintensity->setEnabled(false);
    grid->addWidget(Section(QStringLiteral("Intensity: "), this), row++, 0, 1, 2);
    grid->addWidget(Label(QStringLiteral("Start"), fmttransstartintensity, this), row, 0);
    grid->addWidget(fmttransstartintensity, row++, 1);
    grid->addWidget(Label(QStringLiteral("End"), fmttransendintensity, this), row, 0);
    grid->addWidget(fmttransendintensity, row++, 1);
    grid->setColumnStretch(1, 1);

    // The default chooser. It returns an empty string on cancel, and the browse handler ignores
    // that.
    ChoosePictureFile = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Background Picture"), QString(), pictureFilter());
    };

    // Enabling follows the text and the style, whoever writes them.
    connect(fmtbgpicfile, &QLineEdit::textChanged, this,
            [this](const QString &text) { fmtbgpicrepeat->setEnabled(!text.trimmed().isEmpty()); });
    // index > 0 leaves out "None" and also -1, the index when nothing is current.
    connect(fmttransparencystyle, &QComboBox::currentIndexChanged, this,
            [this](int index) { fmttransendintensity->setEnabled(index > 0); });

    connect(fmtbackcolor, &TQWNDCombo::OnDropDown, this, [this] { DropDownColours(fmtbackcolor); });
    connect(fmtbackcolor, &TQWNDCombo::OnChange, this, &Tqwformat_background::fmtbackcolorChange);
    connect(fmtbgpicfile, &TQWEdit::OnChange, this, &Tqwformat_background::fmtbgpicfileChange);
    // Picking a repeat mode reruns the file handler, so the picture and its repeat are stored and
    // sent together under "xobgpic".
    connect(fmtbgpicrepeat, &QComboBox::activated, this, &Tqwformat_background::fmtbgpicfileChange);
    connect(fmtbgpicbrowse, &QToolButton::clicked, this, &Tqwformat_background::fmtbgpicbrowseClick);
    connect(fmttransparencystyle, &QComboBox::activated, this, &Tqwformat_background::fmttransparencystyleChange);
    // All three transparency controls share one handler, and every change stores the style and
    // both intensities.
    connect(fmttransstartintensity, &TQWSpinEdit::OnChange, this,
            &Tqwformat_background::fmttransparencystyleChange);
    connect(fmttransendintensity, &TQWSpinEdit::OnChange, this, &Tqwformat_background::fmttransparencystyleChange);
}

void Tqwformat_background::fmtbackcolorChange()
{
    if (Ignored())
        return;
    const QString colour = ComboColour(fmtbackcolor, QStringLiteral("transparent"));
    Rec().BackColor = colour;
    Send(KindBlock, "xobgcolor", true, colour);
}

void Tqwformat_background::fmtbgpicfileChange()
{
    if (Ignored())
        return;
    const QString text = fmtbgpicfile->text();
    const bool blank = text.trimmed().isEmpty();
    // A name that is no existing file (a folder neither) waits until it is.
    if (!blank && !QFileInfo(text).isFile())
        return;
    ttrvstylerec &r = Rec();
    r.BackPicture = blank ? QString() : text;
    // qMax turns the -1 of a combo with no current item into 0.
    r.BackRepeat = qMax(0, fmtbgpicrepeat->currentIndex());
    Send(KindBlock, "xobgpic", true, text);
}

void Tqwformat_background::fmtbgpicbrowseClick()
{
    // With no chooser set, the button does nothing.
    if (!ChoosePictureFile)
        return;
    const QString file = ChoosePictureFile(this);
    if (file.isEmpty())
        return;
    // Runs the handler directly so the chosen file is stored and sent at once. setText has already
    // enabled the repeat combo through textChanged.
    fmtbgpicfile->setText(file);
    fmtbgpicfileChange();
}

void Tqwformat_background::fmttransparencystyleChange()
{
    if (Ignored())
        return;
    ttrvstylerec &r = Rec();
    // The record gets the style index and both intensities, but the command carries only the
    // style's text.
    r.AlphaStyle = qMax(0, fmttransparencystyle->currentIndex());
    r.AlphaStartOpacity = fmttransstartintensity->value();
    r.AlphaFinishOpacity = fmttransendintensity->value();
    Send(KindBlock, "xobgalpha", true, fmttransparencystyle->currentText());
}

} // namespace mirevo
