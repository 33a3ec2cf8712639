/*
 * Flattens two RecordListModels into one list: row 0 is the accounts heading, then each account,
 * then the drivers heading at 1 + users, then each driver. No rows are copied: follow forwards
 * each source's insert, remove, move, reset and data-change signals with rows shifted by offsetOf,
 * and data maps each row back to its source. Heading rows answer count and the card values given
 * to setHeadingCards.
 */
#include "people_rows_model.h"

#include <algorithm>

PeopleRowsModel::PeopleRowsModel(RecordListModel* users, RecordListModel* drivers, QObject* parent)
    : QAbstractListModel(parent), m_users(users), m_drivers(drivers)
{
    follow(users);
    follow(drivers);
}

void PeopleRowsModel::setHeadingCards(const QVariant& users, const QVariant& drivers)
{
    m_usersHeading = users;
    m_driversHeading = drivers;
}

int PeopleRowsModel::offsetOf(const QAbstractItemModel* source) const
{
    // Accounts sit after the first heading, drivers after both headings and every account: with 3
    // accounts, those are rows 1 to 3, the drivers heading is row 4 and drivers start at row 5.
    return source == m_users ? 1 : 2 + m_users->rowCount();
}

void PeopleRowsModel::follow(RecordListModel* source)
{
    using M = QAbstractItemModel;
    // The about-to signals are used so begin runs while the source still has its old count, which
    // keeps the offset right.
    connect(source, &M::rowsAboutToBeInserted, this, [this, source](const QModelIndex&, int first, int last) {
        const int offset = offsetOf(source);
        beginInsertRows(QModelIndex(), offset + first, offset + last);
    });
    connect(source, &M::rowsInserted, this, [this] {
        endInsertRows();
        // A heading's count changes with its section, and the drivers heading may have moved.
        headingsChanged();
    });
    connect(source, &M::rowsAboutToBeRemoved, this, [this, source](const QModelIndex&, int first, int last) {
        const int offset = offsetOf(source);
        beginRemoveRows(QModelIndex(), offset + first, offset + last);
    });
    connect(source, &M::rowsRemoved, this, [this] {
        endRemoveRows();
        headingsChanged();
    });
    connect(source, &M::rowsAboutToBeMoved, this,
            [this, source](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                // A move stays within one source, so one offset shifts both its range and its
                // destination.
                const int offset = offsetOf(source);
                beginMoveRows(QModelIndex(), offset + first, offset + last, QModelIndex(), offset + to);
            });
    connect(source, &M::rowsMoved, this, [this] { endMoveRows(); });
    // A reset of either source resets the whole list.
    connect(source, &M::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &M::modelReset, this, [this] { endResetModel(); });
    connect(source, &M::dataChanged, this,
            [this, source](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                const int offset = offsetOf(source);
                // A source's computed `card` alone is this model's CardRole; anything else changes the row.
                const int card = source->roleNames().key("card", -1);
                // An empty roles list means every role changed, so it is not card-only: roles
                // {card} become {CardRole}, roles {card, other} become an empty list.
                const bool cardOnly = !roles.isEmpty() && std::all_of(roles.cbegin(), roles.cend(), [card](int r) { return r == card; });
                Q_EMIT dataChanged(index(offset + first.row()), index(offset + last.row()),
                                   cardOnly ? QList<int>{CardRole} : QList<int>());
            });
}

void PeopleRowsModel::headingsChanged()
{
    const QList<int> roles{CountRole};
    Q_EMIT dataChanged(index(0), index(0), roles);
    // Uses the accounts count as it is now, after the change.
    const int driversHeading = 1 + m_users->rowCount();
    Q_EMIT dataChanged(index(driversHeading), index(driversHeading), roles);
}

int PeopleRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2 + m_users->rowCount() + m_drivers->rowCount();
}

QVariant PeopleRowsModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end give an empty value.
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const int row = index.row();
    const int users = m_users->rowCount();
    const bool usersHeading = row == 0;
    const bool driversHeading = row == 1 + users;
    if (usersHeading || driversHeading) {
        switch (role) {
        case KindRole:
            return usersHeading ? QStringLiteral("usersHeader") : QStringLiteral("driversHeader");
        case CountRole:
            return usersHeading ? users : m_drivers->rowCount();
        case KeyRole:
            return usersHeading ? QStringLiteral("usersHeader") : QStringLiteral("driversHeader");
        case CardRole:
            return usersHeading ? m_usersHeading : m_driversHeading;
        default:
            return QVariant();
        }
    }
    // Headings are already handled, so with 3 accounts row 2 reads account row 1, and row 6 reads
    // driver row 6 - 2 - 3 = 1.
    const bool isUser = row <= users;
    RecordListModel* source = isUser ? m_users : m_drivers;
    const QModelIndex sourceIndex = source->index(isUser ? row - 1 : row - 2 - users);
    switch (role) {
    case KindRole:
        return isUser ? QStringLiteral("user") : QStringLiteral("driver");
    case RecordRole:
        return source->data(sourceIndex, RecordListModel::RecordRole);
    case KeyRole:
        return source->data(sourceIndex, RecordListModel::KeyRole);
    case CountRole:
        // Only heading rows have a count; item rows give 0.
        return 0;
    case CardRole:
        return source->data(sourceIndex, source->roleNames().key("card", -1));
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> PeopleRowsModel::roleNames() const
{
    return {{KindRole, "kind"}, {RecordRole, "record"}, {KeyRole, "key"}, {CountRole, "count"}, {CardRole, "card"}};
}
