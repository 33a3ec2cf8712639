#pragma once

#include "data/store/record_list.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <functional>
#include <vector>

// The rows of a store list for a view. It follows the list row by row (insertions, removals, moves,
// changes), so a view keeps its delegates, selection and scroll position across polls; it resets only
// when pointed at another list, or when its list is destroyed (it then reads as empty).
//
// Roles: `record` (the whole record), `key` (its recordKey) and one role per property of the record
// type, named after the property and read straight from the stored record. A page adds its own
// derived roles with addRole (a card's texts, a badge level), so delegates bind `required property`
// values instead of calling the state per row.
class RecordListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // The property roles follow from FirstPropertyRole, in the order of the record's properties.
    enum Role { RecordRole = Qt::UserRole + 1, KeyRole, FirstPropertyRole };

    explicit RecordListModel(QObject* parent = nullptr);
    explicit RecordListModel(RecordListBase* list, QObject* parent = nullptr);

    RecordListBase* list() const { return m_list; }
    // Not owned. Set it before a view reads roleNames(): the roles come from the list's record type.
    void setList(RecordListBase* list);

    int count() const;
    // The record of `row` (a QVariant holding the gadget); invalid out of range.
    Q_INVOKABLE QVariant get(int row) const;
    // -1 when no row has that key (an empty key matches nothing).
    int rowOfKey(const QString& key) const;

    // A role computed from the record: `value` is called with the typed record of a row whenever a
    // view reads the role. Add roles before a view reads roleNames(); the list must hold T records.
    template <typename T>
    void addRole(const QByteArray& name, std::function<QVariant(const T&)> value)
    {
        addRowRole(name, [this, value = std::move(value)](int row) {
            Q_ASSERT(m_list && m_list->recordMetaObject() == &T::staticMetaObject);
            return value(static_cast<const RecordList<T>*>(m_list.data())->at(row));
        });
    }
    // Tells views that a computed role changed on every row (what it depends on beyond the record
    // changed: a clock, the signed-in user, a setting).
    void invalidateRole(const QByteArray& name);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    void addRowRole(const QByteArray& name, std::function<QVariant(int row)> value);
    void updateCount();

    QPointer<RecordListBase> m_list;
    QHash<int, QByteArray> m_roleNames;
    // Computed roles take the ids from ComputedRoleBase, in the order they were added.
    static constexpr int ComputedRoleBase = Qt::UserRole + 1000;
    std::vector<std::pair<QByteArray, std::function<QVariant(int)>>> m_computed;
    int m_propertyCount = 0;
    int m_count = 0;
    bool m_moving = false;
};
