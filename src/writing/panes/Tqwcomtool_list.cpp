/*
 * Builds the Lists pane: a 5 by 2 grid whose row 0 is an empty half-height header and whose rows 1
 * to 4 preview bullet lists (column 0) and numberings (column 1), plus level buttons and
 * start-number and separator controls. Hovering marks a cell and names its list type in the label.
 * Leaving the grid restores the mark of the list at the caret, which SyncListPaneWithSelection
 * reads from the selected list's attributes. Every click and button sends an editor command
 * through exec, which then gives focus back to the editor.
 */
#include "writing/panes/Tqwcomtool_list.h"

#include "docframe/TQWDocFrm.h"
#include "docframe/state/DocumentFile.h"
#include "engine/dom/Element.h"
#include "engine/view/HtmlView.h"
#include "panels/pickers/listtypedropdown.h"
#include "services/Vocabulary.h"
#include "writing/compose/HoverGridDelegate.h"

#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mirevo {

namespace {

// Bullets for grid rows 1 to 4, in order; SyncListPaneWithSelection matches a list's lbullet
// against the same table.
constexpr char16_t Bullets[] = {0x25CF, 0x25CB, 0x2666, 0x25CA};

// row is the grid row minus one, from 0 to 3. The right-to-left preview is the reversed digit
// sequence for row 0 and "..." followed by one first symbol for the other rows.
QString numberingPreview(bool rtl, int row)
{
    if (!rtl) {
        static const char *const ltr[] = {"1, 2, 3..", "a, b, c..", "i, ii, iii..", "A, B, C.."};
        return QString::fromLatin1(ltr[row]);
    }
    static const char16_t rtlFirst[] = {0, 0x0780, 0x0623, 0x0662};
    return row == 0 ? QStringLiteral("...,3,2,1") : QStringLiteral("...") + QChar(rtlFirst[row]);
}

} // namespace

Tqwcomtool_list::Tqwcomtool_list(TQWDocFrm *docFrame, QWidget *parent) : ComposePane(docFrame, parent)
{
    setObjectName(QStringLiteral("qwcomtool_list"));
    auto *col = new QVBoxLayout(this);
    cplisttypes = new QTableWidget(5, 2, this);
    cplisttypes->setObjectName(QStringLiteral("cplisttypes"));
    cplisttypes->horizontalHeader()->hide();
    cplisttypes->verticalHeader()->hide();
    cplisttypes->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    cplisttypes->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    cplisttypes->verticalHeader()->setDefaultSectionSize(RowHeight);
    // Header row: 31 / 2 = 15 pixels.
    cplisttypes->setRowHeight(0, RowHeight / 2);
    cplisttypes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cplisttypes->setSelectionMode(QAbstractItemView::NoSelection);
    cplisttypes->setFocusPolicy(Qt::NoFocus);
    cplisttypes->setShowGrid(false);
    cplisttypes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cplisttypes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cplisttypes->setMouseTracking(true);
    // The viewport filter catches Leave, so the mark can go back to the caret's list.
    cplisttypes->viewport()->installEventFilter(this);
    auto *delegate = new HoverGridDelegate(
        [this](const QModelIndex &i) {
            // Row 0 is never marked; only the cell at HoverCol and HoverRow gets a fill and
            // border.
            const int row = qMax(1, i.row());
            return i.row() > 0 && i.column() == HoverCol && row == HoverRow ? HoverGridDelegate::Mark::FillAndBorder
                                                                           : HoverGridDelegate::Mark::None;
        },
        cplisttypes);
    delegate->setFixedAlignment(Qt::AlignCenter);
    QFont cells = cplisttypes->font();
    cells.setPointSizeF(cells.pointSizeF() * 1.25); // bullets and markers large enough to tell apart
    cplisttypes->setFont(cells);
    cplisttypes->setItemDelegate(delegate);
    // The grid is exactly as tall as its rows: 15 + 4 * 31 = 139 pixels plus the top and bottom
    // frame.
    cplisttypes->setFixedHeight(RowHeight / 2 + 4 * RowHeight + 2 * cplisttypes->frameWidth());
    col->addWidget(cplisttypes);

    lblisttype = new QLabel(this);
    lblisttype->setObjectName(QStringLiteral("lblisttype"));
    lblisttype->setAlignment(Qt::AlignCenter);
    col->addWidget(lblisttype);

    auto *level = new QHBoxLayout;
    cpindentbtn = new QPushButton(tr("Increase"), this);
    cpindentbtn->setObjectName(QStringLiteral("cpindentbtn"));
    cpoutdentbtn = new QPushButton(tr("Decrease"), this);
    cpoutdentbtn->setObjectName(QStringLiteral("cpoutdentbtn"));
    level->addWidget(cpindentbtn);
    level->addWidget(cpoutdentbtn);
    col->addLayout(level);

    auto *start = new QGridLayout;
    auto *startLabel = new QLabel(tr("Starting index"), this);
    cpstartnum = new QSpinBox(this);
    cpstartnum->setObjectName(QStringLiteral("cpstartnum"));
    // Start numbers from 0 to 999999, 1 by default.
    cpstartnum->setRange(0, 999999);
    cpstartnum->setValue(1);
    startLabel->setBuddy(cpstartnum);
    cpseperator = new QLineEdit(QStringLiteral("."), this);
    cpseperator->setObjectName(QStringLiteral("cpseperator"));
    // The separator holds at most 8 characters, "." by default.
    cpseperator->setMaxLength(8);
    cpapplyliststartbtn = new QPushButton(tr("Apply"), this);
    cpapplyliststartbtn->setObjectName(QStringLiteral("cpapplyliststartbtn"));
    start->addWidget(startLabel, 0, 0);
    start->addWidget(cpstartnum, 0, 1);
    start->addWidget(cpseperator, 0, 2);
    start->addWidget(cpapplyliststartbtn, 1, 0, 1, 3);
    col->addLayout(start);
    col->addStretch(1);
    for (QPushButton *b : {cpindentbtn, cpoutdentbtn, cpapplyliststartbtn})
        b->setAutoDefault(false);

    connect(cplisttypes, &QTableWidget::cellEntered, this, &Tqwcomtool_list::HoverCell);
    connect(cplisttypes, &QTableWidget::cellClicked, this, &Tqwcomtool_list::ClickCell);
    connect(cpindentbtn, &QPushButton::clicked, this, &Tqwcomtool_list::cpindentbtnClick);
    connect(cpoutdentbtn, &QPushButton::clicked, this, &Tqwcomtool_list::cpoutdentbtnClick);
    connect(cpapplyliststartbtn, &QPushButton::clicked, this, &Tqwcomtool_list::cpapplyliststartbtnClick);
    // Fills the grid once at construction and marks the selected list, if there is one.
    FillListTypeGrid();
}

void Tqwcomtool_list::RefreshSelection(int code)
{
    // Only a list-selection change refreshes the pane; every other code is ignored.
    if (code == TQWDocFrm::ListSelected)
        FillListTypeGrid();
}

void Tqwcomtool_list::FillListTypeGrid()
{
    if (!GridFilled) {
        // The direction is read only on the first fill; GridFilled keeps it fixed afterwards.
        IsRtl = DocFrame && DocFrame->File().IsRtl();
        for (int c = 0; c < 2; ++c) {
            auto *header = new QTableWidgetItem;
            // Enabled but neither selectable nor editable.
            header->setFlags(Qt::ItemIsEnabled);
            cplisttypes->setItem(0, c, header);
        }
        for (int row = 1; row <= 4; ++row) {
            auto *bullet = new QTableWidgetItem(QString(QChar(Bullets[row - 1])));
            auto *numbering = new QTableWidgetItem(numberingPreview(IsRtl, row - 1));
            for (QTableWidgetItem *item : {bullet, numbering})
                item->setFlags(Qt::ItemIsEnabled);
            cplisttypes->setItem(row, 0, bullet);
            cplisttypes->setItem(row, 1, numbering);
        }
        GridFilled = true;
    }
    SyncListPaneWithSelection();
}

void Tqwcomtool_list::SyncListPaneWithSelection()
{
    engine::Element *list = DocFrame ? DocFrame->Selection().SelectedList() : nullptr;
    // With no selected list, the controls and the mark keep their values.
    if (!list)
        return;
    if (list->hasAttribute(u"lstart")) {
        bool ok = false;
        // The value is trimmed first: " 5 " sets 5, while text that is not a number leaves the
        // spin box as it was.
        const int start = list->getAttribute(u"lstart").trimmed().toInt(&ok);
        if (ok)
            cpstartnum->setValue(start);
    }
    if (list->hasAttribute(u"lseperator"))
        cpseperator->setText(list->getAttribute(u"lseperator"));
    int column, row;
    if (list->hasAttribute(u"olist")) {
        // An ordered list's dir attribute picks the code string. A one-character ltype found at
        // index 2 gives row 3; a code that is missing or longer gives row 0.
        const QString codes = list->getAttribute(u"dir").compare(QLatin1String("rtl"), Qt::CaseInsensitive) == 0
                                  ? RtlNumberStyleCodes
                                  : LtrNumberStyleCodes;
        const QString code = list->getAttribute(u"ltype").trimmed();
        column = 1;
        row = code.size() == 1 ? int(codes.indexOf(code)) + 1 : 0;
    } else {
        const QString bullet = list->getAttribute(u"lbullet");
        column = 0;
        row = 0;
        // A single-character bullet equal to a table entry gives that entry's row; anything else
        // gives row 0.
        for (int i = 0; i < 4 && bullet.size() == 1; ++i)
            if (bullet.at(0) == QChar(Bullets[i]))
                row = i + 1;
    }
    // Row 0 means no matching type, so nothing is marked.
    if (row <= 0)
        column = row = -1;
    // The hover is moved as well, so the grid shows the new mark at once.
    HoverCol = m_markCol = column;
    HoverRow = m_markRow = row;
    cplisttypes->viewport()->update();
}

void Tqwcomtool_list::HoverCell(int row, int column)
{
    if (row < 0 || column < 0)
        return;
    // The header row counts as row 1. A style index outside its table gives an empty label,
    // because value() returns a default-constructed value.
    HoverRow = qMax(1, row);
    HoverCol = column;
    lblisttype->setText(column == 0 ? BulletStyles.value(HoverRow - 1)
                                    : (IsRtl ? RtlNumberStyles : LtrNumberStyles).value(HoverRow - 1).name);
    cplisttypes->viewport()->update();
}

void Tqwcomtool_list::ClickCell(int row, int column)
{
    HoverCell(row, column);
    // The check uses the hover that HoverCell has just set for any non-negative cell.
    if (HoverCol < 0 || HoverRow < 1 || HoverRow > 4)
        return;
    if (HoverCol == 0) {
        // Bullet list: false for unordered, then the bullet index 0 to 3 and an empty third value.
        exec(QStringLiteral("InsertList"), QVariantList{false, HoverRow - 1, QString()});
    } else {
        const int code = (IsRtl ? RtlNumberStyles : LtrNumberStyles).value(HoverRow - 1).code;
        // Numbered list: the direction's style code and the first symbols of that numbering.
        exec(QStringLiteral("InsertList"), QVariantList{true, code, Tlisttypedropdown::NumberingFirstSymbols(code)});
    }
}

// A button nests the item wherever the caret is in it (Tab only from the
// line's start).
void Tqwcomtool_list::cpindentbtnClick() { exec(QStringLiteral("ChangeListLevel"), QVariantList{false, true}); }

// The same command as Increase, but with the first value true.
void Tqwcomtool_list::cpoutdentbtnClick() { exec(QStringLiteral("ChangeListLevel"), QVariantList{true, true}); }

void Tqwcomtool_list::cpapplyliststartbtnClick()
{
    // Both values are sent as strings; with the defaults this sends {"1", "."}.
    exec(QStringLiteral("RestartNumbering"), QStringList{QString::number(cpstartnum->value()), cpseperator->text()});
}

bool Tqwcomtool_list::exec(const QString &command, const QVariant &value)
{
    if (!DocFrame)
        return false;
    const bool done = DocFrame->com_le->execCommand(command, value);
    DocFrame->com_le->setFocus(); // the writer goes on writing
    return done;
}

bool Tqwcomtool_list::eventFilter(QObject *watched, QEvent *event)
{
    // Only the grid viewport's Leave is handled here; every event still reaches the base class.
    if (watched == cplisttypes->viewport() && event->type() == QEvent::Leave) {
        // Back to the cell of the list at the caret.
        HoverCol = m_markCol;
        HoverRow = m_markRow;
        lblisttype->clear();
        cplisttypes->viewport()->update();
    }
    return ComposePane::eventFilter(watched, event);
}

} // namespace mirevo
