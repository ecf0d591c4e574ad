#pragma once

#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QSortFilterProxyModel;
class QTableView;

// One row of a comparison as shown: a name, one text per compared column, a
// result after an action.
struct TCompareViewRow {
    QString Name;
    QStringList Values;
    bool Differs = false;
    // A value could not be shown: marked, never taken for equal.
    bool Unreadable = false;
    // The row offers a check box (a differing row that can be acted on).
    bool Checkable = false;
    // Why the row is marked, as its tool tip.
    QString Hint;
    QString Result;
    // The result is not what was wanted.
    bool ResultFailed = false;
};

// The rows under a heading per column, the check marks kept by name across
// new rows: a differing row comes checked unless the person unchecked it.
class TCompareModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The headings: the name's column, then one per value, then the result's
    // (unless the results' column is switched off).
    void SetHeadings(const QStringList &AHeadings);
    // A comparison that acts on nothing has no results to show: every column
    // after the name's holds a value.
    void SetResultColumn(bool AShown) { FResultColumn = AShown; }
    void SetRows(const QList<TCompareViewRow> &ARows);
    const QList<TCompareViewRow> &Rows() const { return FRows; }
    // The names of the checked rows, in row order.
    QStringList Checked() const;
    void SetAllChecked(bool AChecked);

    int rowCount(const QModelIndex &AParent = {}) const override;
    int columnCount(const QModelIndex &AParent = {}) const override;
    QVariant data(const QModelIndex &AnIndex, int ARole) const override;
    bool setData(const QModelIndex &AnIndex, const QVariant &AValue, int ARole) override;
    Qt::ItemFlags flags(const QModelIndex &AnIndex) const override;
    QVariant headerData(int ASection, Qt::Orientation AnOrientation, int ARole) const override;

    // The role that tells whether a row differs (bool), for filters.
    static constexpr int DiffersRole = Qt::UserRole + 1;

private:
    bool IsChecked(const TCompareViewRow &ARow) const { return ARow.Checkable && !FUnchecked.contains(ARow.Name); }

    QStringList FHeadings;
    QList<TCompareViewRow> FRows;
    QSet<QString> FUnchecked;
    bool FResultColumn = true;
};

// The table of a comparison with its filter "only differences" above it.
class TCompareView : public QWidget {
    Q_OBJECT
public:
    explicit TCompareView(QWidget *AParent = nullptr);

    TCompareModel &Model() { return *FModel; }
    QTableView *Table() const { return FTable; }
    QCheckBox *OnlyDifferences() const { return FOnlyDifferences; }
    // The filter's caption and the table's accessible name in the selected
    // language; the differences' tool tips come with the rows.
    void SetTexts(const QString &AFilterCaption, const QString &ATableName);
    // Column widths to fit the rows.
    void FitColumns();
    // Brings the first differing row shown into view: a configuration has
    // more parameters than a pane of the window shows.
    void ScrollToFirstDifference();

private:
    TCompareModel *FModel;
    QSortFilterProxyModel *FFilter;
    QCheckBox *FOnlyDifferences;
    QTableView *FTable;
};
