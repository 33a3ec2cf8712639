#pragma once

#include <QSortFilterProxyModel>
#include <functional>

// The rows of a RecordListModel a page shows, in the page's order. Filter and order are C++ functions
// over source rows, so a page's state judges its typed records directly. The proxy follows its source
// row by row: a changed row that no longer matches leaves, a new matching row appears in its sorted place.
class RecordFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using RowFilter = std::function<bool(int sourceRow)>;
    using RowLessThan = std::function<bool(int leftSourceRow, int rightSourceRow)>;

    explicit RecordFilterModel(QObject* parent = nullptr);

    // Without a filter every row is shown.
    void setFilter(RowFilter filter);
    // Without an order the source order is kept.
    void setLessThan(RowLessThan lessThan);
    // Applies a changed criterion that the functions read: rows leave and enter, then one re-sort.
    void refilter();
    // Applies a changed filter criterion when the order is the same: rows leave and enter in their
    // sorted places, without a whole re-sort.
    void refilterRows();

    // Rows shown.
    int count() const;
    // The record of a shown row (a QVariant holding the gadget); invalid out of range.
    Q_INVOKABLE QVariant get(int row) const;
    // The source row of a shown row; -1 out of range.
    int sourceRow(int proxyRow) const;

Q_SIGNALS:
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    void resort();
    void applyCriteria(bool resortToo);
    void updateCount();

    RowFilter m_filter;
    RowLessThan m_lessThan;
    int m_count = 0;
    bool m_applying = false;
};
