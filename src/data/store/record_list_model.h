#pragma once

#include "data/store/record_list.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QPointer>

// The rows of a store list for a view. It follows the list row by row (insertions, removals, moves,
// changes), so a view keeps its delegates, selection and scroll position across polls; it resets only
// when pointed at another list, or when its list is destroyed (it then reads as empty).
//
// Roles: `record` (the whole record), `key` (its recordKey) and one role per property of the record
// type, named after the property and read straight from the stored record.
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

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    void updateCount();

    QPointer<RecordListBase> m_list;
    QHash<int, QByteArray> m_roleNames;
    int m_propertyCount = 0;
    int m_count = 0;
    bool m_moving = false;
};
