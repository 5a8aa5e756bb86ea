#pragma once
// The font list of the settings page and the Font palette: the installed
// families, those that can write Thaana first, each of those with a Thaana
// sample beside its name.
#include <QStyledItemDelegate>

class QFontComboBox;

namespace mirevo {

// Whether the family's own font (not a fallback) has the Thaana letters.
bool WritesThaana(const QString &family);

// Moves the families that can write Thaana to the top of the combo's list
// (each group keeps its order).
void PutThaanaFamiliesFirst(QFontComboBox *combo);

// Draws a Thaana sample beside the name of every family that can write it.
class ThaanaSampleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace mirevo
