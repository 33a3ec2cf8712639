#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One history of a vehicle's profile (trips, refuellings, schedules, fines) as rows a Repeater shows.
// Roles: `title`, `subtitle`, `status` (the badge's text, empty for none), `level` (a BadgeLevel) and
// `settled` (a schedule done, a fine paid).
class HistoryModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The profile state owns its histories")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    struct Row
    {
        QString title;
        QString subtitle;
        QString status;
        int level = 0;
        bool settled = false;

        bool operator==(const Row&) const = default;
    };

    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, StatusRole, LevelRole, SettledRole };

    using QAbstractListModel::QAbstractListModel;

    int count() const { return int(m_rows.size()); }
    const QList<Row>& rows() const { return m_rows; }
    // Replaces the rows; the same rows again change nothing.
    void setRows(QList<Row> rows);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> m_rows;
};
