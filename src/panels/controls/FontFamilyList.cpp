/*
 * Puts Thaana-capable font families at the top of a font combo and paints a Thaana sample in their
 * rows. Both rely on one cached per-family check.
 */
#include "panels/controls/FontFamilyList.h"

#include <QFontComboBox>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QStringListModel>

namespace mirevo {

bool WritesThaana(const QString &family)
{
    // Filled on first ask and kept for the process lifetime, so each family's font is loaded once;
    // the single letter U+0786 stands for the script.
    static QHash<QString, bool> known;
    auto it = known.find(family);
    if (it == known.end())
        it = known.insert(family, QRawFont::fromFont(QFont(family)).supportsCharacter(QChar(0x0786)));
    return *it;
}

void PutThaanaFamiliesFirst(QFontComboBox *combo)
{
    // Only a QStringListModel can be reordered here; with any other model the combo is left as it
    // is.
    auto *model = qobject_cast<QStringListModel *>(combo->model());
    if (!model)
        return;
    QStringList first, rest;
    for (const QString &family : model->stringList())
        (WritesThaana(family) ? first : rest) << family;
    // The list is set only when the order changes, which avoids a needless model reset.
    if (first + rest != model->stringList())
        model->setStringList(first + rest);
}

void ThaanaSampleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    // The default painting draws the family name first. The sample goes on top, right-aligned with
    // a 6-pixel margin, at 1.2 times the item font size, in the selected or normal text colour.
    QStyledItemDelegate::paint(painter, option, index);
    const QString family = index.data().toString();
    if (!WritesThaana(family))
        return;
    painter->save();
    QFont sample(family);
    sample.setPointSizeF(option.font.pointSizeF() * 1.2);
    painter->setFont(sample);
    painter->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                : QPalette::Text));
    painter->drawText(option.rect.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter,
                      QStringLiteral(u"\u078B\u07A8\u0788\u07AC\u0780\u07A8"));
    painter->restore();
}

} // namespace mirevo
