/*
 * Presents a list of Row values to QML as a flat list model, one role per Row field. setRows
 * replaces the whole list with a model reset, and data looks up the row and maps each role to its
 * field; any other role gives an empty value.
 */
#include "history_model.h"

void HistoryModel::setRows(QList<Row> rows)
{
    if (rows == m_rows)
        return;
    // The count is compared before the swap: replacing three rows with three others resets the
    // view but emits no countChanged.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

int HistoryModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: no child rows under any valid parent.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const
{
    // An invalid index or a row past the end gives an empty value rather than reading outside the
    // list.
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case StatusRole:
        return row.status;
    case LevelRole:
        return row.level;
    case SettledRole:
        return row.settled;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> HistoryModel::roleNames() const
{
    return {{TitleRole, "title"}, {SubtitleRole, "subtitle"}, {StatusRole, "status"}, {LevelRole, "level"}, {SettledRole, "settled"}};
}
