#pragma once

#include "data/store/record_list_model.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The accounts page as one list: a heading row, the accounts, a heading row, the drivers. It
// follows its two sources row by row, so the list keeps its delegates and scroll across polls.
//
// Roles: `kind` ("usersHeader", "user", "driversHeader", "driver"), `record`, `key`, `card` (the
// sources' `card` role; a heading's from UsersPageState::headingOf) and, on heading rows, `count`
// (the rows of the section).
class PeopleRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The accounts page state owns it")

public:
    enum Role { KindRole = Qt::UserRole + 1, RecordRole, KeyRole, CountRole, CardRole };

    PeopleRowsModel(RecordListModel* users, RecordListModel* drivers, QObject* parent = nullptr);

    // The headings' `card` values.
    void setHeadingCards(const QVariant& users, const QVariant& drivers);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    int offsetOf(const QAbstractItemModel* source) const;
    void follow(RecordListModel* source);
    void headingsChanged();

    RecordListModel* m_users;
    RecordListModel* m_drivers;
    QVariant m_usersHeading;
    QVariant m_driversHeading;
};
