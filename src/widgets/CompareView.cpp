/*
 * A table model and widget for comparison rows. TCompareModel holds the headings and rows and
 * remembers check choices by row name in FUnchecked. SetRows does not clear that set, so a choice
 * survives when rows are rebuilt. TCompareView chains the model through a filter that, when
 * switched on, keeps only marked rows, and shows the result in a table; the check box above the
 * table switches the filter. The result column, when present, is the last one.
 */
#include "widgets/CompareView.h"

#include <QBrush>
#include <QCheckBox>
#include <QFont>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

void TCompareModel::SetHeadings(const QStringList &AHeadings)
{
    // A different number of headings changes the column count, which needs a full reset. The same
    // count needs only a header repaint.
    if (AHeadings.size() != FHeadings.size()) {
        beginResetModel();
        FHeadings = AHeadings;
        endResetModel();
        return;
    }
    FHeadings = AHeadings;
    // Guards against the range 0..-1 when there are no columns.
    if (!FHeadings.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TCompareModel::SetRows(const QList<TCompareViewRow> &ARows)
{
    // FUnchecked is kept, so rows that keep their name keep their check choice.
    beginResetModel();
    FRows = ARows;
    endResetModel();
}

QStringList TCompareModel::Checked() const
{
    QStringList names;
    // Names in row order.
    for (const TCompareViewRow &row : FRows)
        if (IsChecked(row))
            names.append(row.Name);
    return names;
}

void TCompareModel::SetAllChecked(bool AChecked)
{
    for (const TCompareViewRow &row : std::as_const(FRows)) {
        // Checking removes every row's name from the set. Unchecking adds only checkable rows.
        if (AChecked)
            FUnchecked.remove(row.Name);
        else if (row.Checkable)
            FUnchecked.insert(row.Name);
    }
    if (!FRows.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

int TCompareModel::rowCount(const QModelIndex &AParent) const
{
    // A flat table: no item has children.
    return AParent.isValid() ? 0 : int(FRows.size());
}

int TCompareModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : int(FHeadings.size());
}

QVariant TCompareModel::data(const QModelIndex &AnIndex, int ARole) const
{
    if (!AnIndex.isValid())
        return {};
    const TCompareViewRow &row = FRows.at(AnIndex.row());
    const int column = AnIndex.column();
    // When FResultColumn is set, the last column shows results and not values.
    const bool resultColumn = FResultColumn && column == columnCount() - 1;
    const bool marked = row.Differs || row.Unreadable;
    switch (ARole) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (column == 0)
            return row.Name;
        if (resultColumn)
            return row.Result;
        // Column k shows Values[k - 1]. value() gives an empty string for a missing entry.
        return row.Values.value(column - 1);
    case Qt::CheckStateRole:
        if (column == 0 && row.Checkable)
            return IsChecked(row) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::FontRole:
        // Marked rows are bold, except in the result column.
        if (marked && !resultColumn) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        // The result that is not what was wanted, and the unreadable value,
        // stand out; the marked rows keep the palette's text colour.
        if ((resultColumn && row.ResultFailed) || (row.Unreadable && column == 1))
            return QBrush(QColor(0xB0, 0x00, 0x00));
        return {};
    case Qt::BackgroundRole:
        if (marked)
            return QBrush(QColor(0xFF, 0xF1, 0xC4));
        return {};
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        // Only marked rows have a tooltip and accessible description.
        return marked ? row.Hint : QString();
    case DiffersRole:
        // Also true for unreadable rows, so the filter keeps them.
        return marked;
    default:
        return {};
    }
}

bool TCompareModel::setData(const QModelIndex &AnIndex, const QVariant &AValue, int ARole)
{
    // Only the check box in the name column can be changed.
    if (!AnIndex.isValid() || AnIndex.column() != 0 || ARole != Qt::CheckStateRole)
        return false;
    const TCompareViewRow &row = FRows.at(AnIndex.row());
    if (!row.Checkable)
        return false;
    // A value other than Checked counts as unchecked, and the name goes into FUnchecked.
    if (AValue.value<Qt::CheckState>() == Qt::Checked)
        FUnchecked.remove(row.Name);
    else
        FUnchecked.insert(row.Name);
    emit dataChanged(AnIndex, AnIndex, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags TCompareModel::flags(const QModelIndex &AnIndex) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(AnIndex);
    // Only the name column of checkable rows shows a check box.
    if (AnIndex.isValid() && AnIndex.column() == 0 && FRows.at(AnIndex.row()).Checkable)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant TCompareModel::headerData(int ASection, Qt::Orientation AnOrientation, int ARole) const
{
    // A missing section gives an empty heading.
    if (AnOrientation == Qt::Horizontal && ARole == Qt::DisplayRole)
        return FHeadings.value(ASection);
    return QAbstractTableModel::headerData(ASection, AnOrientation, ARole);
}

namespace {

// Keeps the differing rows while the filter is on.
class TDifferencesFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetOnlyDifferences(bool AOnly)
    {
        FOnly = AOnly;
        // Re-runs the filter over every row at once.
        invalidateRowsFilter();
    }

protected:
    bool filterAcceptsRow(int ARow, const QModelIndex &AParent) const override
    {
        // The mark is read from column 0 of the source row.
        return !FOnly || sourceModel()->index(ARow, 0, AParent).data(TCompareModel::DiffersRole).toBool();
    }

private:
    bool FOnly = false;
};

} // namespace

TCompareView::TCompareView(QWidget *AParent)
    : QWidget(AParent), FModel(new TCompareModel(this)), FFilter(new TDifferencesFilter(this)),
      FOnlyDifferences(new QCheckBox(this)), FTable(new QTableView(this))
{
    FOnlyDifferences->setObjectName(QStringLiteral("OnlyDifferencesCheckBox"));
    FTable->setObjectName(QStringLiteral("CompareTable"));
    FFilter->setSourceModel(FModel);
    // The table sees the filter and not the model, so its row numbers are the filter's.
    FTable->setModel(FFilter);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cell texts cannot be edited. Check boxes still toggle, because the model sets
    // ItemIsUserCheckable on them.
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setWordWrap(false);
    FTable->verticalHeader()->hide();
    FTable->horizontalHeader()->setStretchLastSection(true);
    FTable->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(FOnlyDifferences, &QCheckBox::toggled, this,
            [this](bool AOnly) { static_cast<TDifferencesFilter *>(FFilter)->SetOnlyDifferences(AOnly); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FOnlyDifferences);
    layout->addWidget(FTable);
}

void TCompareView::SetTexts(const QString &AFilterCaption, const QString &ATableName)
{
    FOnlyDifferences->setText(AFilterCaption);
    FTable->setAccessibleName(ATableName);
}

void TCompareView::FitColumns()
{
    FTable->resizeColumnsToContents();
    FTable->resizeRowsToContents();
}

void TCompareView::ScrollToFirstDifference()
{
    // The table lays new rows out later, and scrolls only within the rows
    // laid out: lay them out now.
    FTable->doItemsLayout();
    // The table's model is the filter, so only visible rows are searched, in display order.
    // Without a marked row, nothing scrolls.
    const QAbstractItemModel *shown = FTable->model();
    for (int row = 0; row < shown->rowCount(); ++row) {
        const QModelIndex cell = shown->index(row, 0);
        if (cell.data(TCompareModel::DiffersRole).toBool()) {
            FTable->scrollTo(cell);
            return;
        }
    }
}
