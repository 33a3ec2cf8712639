#include "data/store/record_filter_model.h"

#include "data/store/record_list_model.h"

RecordFilterModel::RecordFilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &RecordFilterModel::updateCount);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &RecordFilterModel::updateCount);
    connect(this, &QAbstractItemModel::modelReset, this, &RecordFilterModel::updateCount);
    connect(this, &QAbstractItemModel::layoutChanged, this, &RecordFilterModel::updateCount);
}

void RecordFilterModel::setFilter(RowFilter filter)
{
    m_filter = std::move(filter);
    applyCriteria(false);
}

void RecordFilterModel::setLessThan(RowLessThan lessThan)
{
    m_lessThan = std::move(lessThan);
    // Column -1 is the source order.
    if (!m_lessThan)
        sort(-1);
    else if (sortColumn() != 0)
        sort(0);
    else
        resort();
}

void RecordFilterModel::refilter()
{
    applyCriteria(bool(m_lessThan));
}

// Rows that enter are put in their sorted places as they enter (dynamic sorting), so the rows shown
// need no second, whole sort when only the filter changed.
void RecordFilterModel::refilterRows()
{
    applyCriteria(bool(m_lessThan) && !dynamicSortFilter());
}

// Notifies the count once, however many runs of rows the new criteria moved in or out.
void RecordFilterModel::applyCriteria(bool resortToo)
{
    m_applying = true;
    invalidateRowsFilter();
    if (resortToo)
        resort();
    m_applying = false;
    updateCount();
}

// sort() skips a column it already sorts by, and invalidate() announces a layout change without a
// hint, which Qt Quick views take as a reset. Switching dynamic sorting on re-sorts in place with
// VerticalSortHint, which views take as changed rows.
void RecordFilterModel::resort()
{
    setDynamicSortFilter(true);
}

int RecordFilterModel::count() const
{
    return rowCount();
}

QVariant RecordFilterModel::get(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return data(index(row, 0), RecordListModel::RecordRole);
}

int RecordFilterModel::sourceRow(int proxyRow) const
{
    if (proxyRow < 0 || proxyRow >= rowCount())
        return -1;
    return mapToSource(index(proxyRow, 0)).row();
}

bool RecordFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    return !sourceParent.isValid() && (!m_filter || m_filter(sourceRow));
}

bool RecordFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return m_lessThan ? m_lessThan(left.row(), right.row()) : left.row() < right.row();
}

void RecordFilterModel::updateCount()
{
    if (m_applying)
        return;
    const int n = rowCount();
    if (n == m_count)
        return;
    m_count = n;
    Q_EMIT countChanged();
}
