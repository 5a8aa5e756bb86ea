#pragma once
#include <QImage>
#include <QString>

namespace mirevo {

// Straightening a scanned page with Leptonica.

// The angle in degrees (counter-clockwise positive, to 0.1 degree) by
// which the page must be turned to stand straight: the text lines of the
// page less a tenth on every side, within 10 degrees either way. 0 when
// the page shows no text lines to go by (an empty page, a photograph).
double DetectSkewAngle(const QImage &page);

// The page turned counter-clockwise by angle degrees about its centre,
// smoothed, the corners it uncovers white; the same size as the page.
QImage RotatePage(const QImage &page, double angle);

// "Skew corrected by <angle>°", the angle in its shortest form (-1.3, 0).
QString SkewCorrectedMessage(double angle);

} // namespace mirevo
