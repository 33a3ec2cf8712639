/*
 * Adapts a RecordListBase to a Qt list model. setList resets the model once, rebuilds the role
 * table from the record type's meta-object plus the computed roles, and relays the list's row
 * signals into the matching begin/end calls, so views update row by row instead of resetting.
 * data() dispatches on role ranges: first the record and key roles, then the computed roles from
 * ComputedRoleBase, then one role per meta-property from FirstPropertyRole. The count property is
 * cached in m_count, and countChanged is emitted only when the size really differs.
 */
#include "data/store/record_list_model.h"

#include <QMetaProperty>

RecordListModel::RecordListModel(QObject* parent) : RecordListModel(nullptr, parent) {}

RecordListModel::RecordListModel(RecordListBase* list, QObject* parent) : QAbstractListModel(parent)
{
    // Because m_list starts null, setList(nullptr) returns at once, so a model built without a
    // list names only these two roles.
    m_roleNames = {{RecordRole, QByteArrayLiteral("record")}, {KeyRole, QByteArrayLiteral("key")}};
    setList(list);
}

void RecordListModel::setList(RecordListBase* list)
{
    // The same list again causes no reset, so views keep their state.
    if (list == m_list)
        return;
    // The reset brackets the disconnect, the swap and the role rebuild, so views re-read
    // roleNames() and the rows only at endResetModel.
    beginResetModel();
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    // A move begun on the old list can no longer be ended once that list is disconnected, so the
    // flag is cleared here.
    m_moving = false;
    if (list) {
        const QMetaObject* meta = list->recordMetaObject();
        // Rebuilt from scratch so that property roles of a previous record type do not linger; a
        // type with 3 properties gets FirstPropertyRole to FirstPropertyRole+2, and the computed
        // roles keep their ids.
        m_roleNames = {{RecordRole, QByteArrayLiteral("record")}, {KeyRole, QByteArrayLiteral("key")}};
        m_propertyCount = meta->propertyCount();
        for (int i = 0; i < m_propertyCount; ++i)
            m_roleNames.insert(FirstPropertyRole + i, QByteArray(meta->property(i).name()));
        for (size_t i = 0; i < m_computed.size(); ++i)
            m_roleNames.insert(ComputedRoleBase + int(i), m_computed[i].first);

        // Each list signal maps to exactly one begin or end call, so the list must send every
        // about-to signal before it changes and the matching done signal after.
        connect(list, &RecordListBase::rowsAboutToBeInserted, this,
                [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
        connect(list, &RecordListBase::rowsInserted, this, [this] { endInsertRows(); });
        connect(list, &RecordListBase::rowsAboutToBeRemoved, this,
                [this](int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
        connect(list, &RecordListBase::rowsRemoved, this, [this] { endRemoveRows(); });
        // A move onto its own place is refused by beginMoveRows and must not be ended.
        connect(list, &RecordListBase::rowAboutToBeMoved, this,
                [this](int from, int to) { m_moving = beginMoveRows(QModelIndex(), from, from, QModelIndex(), to); });
        connect(list, &RecordListBase::rowMoved, this, [this] {
            if (m_moving)
                endMoveRows();
            m_moving = false;
        });
        connect(list, &RecordListBase::rowsChanged, this,
                [this](int first, int last) { Q_EMIT dataChanged(index(first), index(last)); });
        connect(list, &RecordListBase::changed, this, &RecordListModel::updateCount);
        // By now the QPointer reads null, so the model is already empty; views are told so.
        connect(list, &QObject::destroyed, this, [this] {
            beginResetModel();
            endResetModel();
            updateCount();
        });
    }
    endResetModel();
    updateCount();
}

int RecordListModel::count() const
{
    // With no list, or once the QPointer has gone null, the model reads as empty.
    return m_list ? int(m_list->count()) : 0;
}

QVariant RecordListModel::get(int row) const
{
    // Out-of-range rows give an invalid QVariant rather than reaching the list.
    if (row < 0 || row >= count())
        return {};
    return m_list->recordAt(row);
}

int RecordListModel::rowOfKey(const QString& key) const
{
    // The row of the first matching key is found by a linear scan.
    if (key.isEmpty())
        return -1;
    const int n = count();
    for (int row = 0; row < n; ++row) {
        if (m_list->keyAt(row) == key)
            return row;
    }
    return -1;
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    // The model is flat: a valid parent has no children.
    return parent.isValid() ? 0 : count();
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    // Indexes from another model, or rows left stale after the list shrank, read as invalid.
    if (!index.isValid() || index.model() != this || index.column() != 0 || index.row() >= count())
        return {};
    const int row = index.row();
    switch (role) {
    case RecordRole:
        return m_list->recordAt(row);
    case KeyRole:
        return m_list->keyAt(row);
    default:
        break;
    }
    // Example: role ComputedRoleBase+1 calls the second function added through addRowRole, with
    // the row number.
    if (role >= ComputedRoleBase && role < ComputedRoleBase + int(m_computed.size()))
        return m_computed[size_t(role - ComputedRoleBase)].second(row);
    if (role >= FirstPropertyRole && role < FirstPropertyRole + m_propertyCount)
        return m_list->propertyAt(row, role - FirstPropertyRole);
    return {};
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    return m_roleNames;
}

void RecordListModel::updateCount()
{
    // countChanged fires only on a real change, so several signals that leave the size the same
    // emit nothing.
    const int n = count();
    if (n == m_count)
        return;
    m_count = n;
    Q_EMIT countChanged();
}

void RecordListModel::addRowRole(const QByteArray& name, std::function<QVariant(int)> value)
{
    // Ids come from the position in m_computed and are never removed. Adding the same name twice
    // gives two roles, and invalidateRole only reaches the first.
    const int role = ComputedRoleBase + int(m_computed.size());
    m_computed.emplace_back(name, std::move(value));
    m_roleNames.insert(role, name);
}

void RecordListModel::invalidateRole(const QByteArray& name)
{
    const int n = count();
    // An empty model has no rows to report, and index(n - 1) would be invalid.
    if (n == 0)
        return;
    for (size_t i = 0; i < m_computed.size(); ++i) {
        if (m_computed[i].first == name) {
            // Only this role on all rows is reported, so views refetch just that value.
            Q_EMIT dataChanged(index(0), index(n - 1), {ComputedRoleBase + int(i)});
            return;
        }
    }
}
