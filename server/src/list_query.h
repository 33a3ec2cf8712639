#pragma once

#include "db.h"
#include "http.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class QSqlDatabase;

namespace veloma::server {

// The columns a long list filters on, as its SELECT names them; a null column means the list has no
// such filter, and asking for it is refused.
struct ListColumns
{
    QString what;                 // the records, in the plural, for messages: "viagens"
    const char* status = nullptr;
    QStringList statuses;         // the values the status column holds
    const char* vehicle = nullptr;
    const char* driver = nullptr;
    const char* date = nullptr;   // the record's own date: ISO date-time text, or a date when dateOnly
    bool dateOnly = false;
    QStringList texts;            // what the text query looks in
    QString from;                 // the table and its alias: "trips t"
    QString joins;                // what the text query's columns need joined to it
};

// Whether a list that answers a plain array was asked for a page (page or size in the query).
bool wantsPage(const Request& req);

// The filters every long list takes (status, vehicleId, driverId, from, to, q), read from the query
// and turned into a WHERE clause with bound values. A bad value is a 422 with the reason.
class ListQuery
{
public:
    ListQuery(const Request& req, const ListColumns& columns);

    // Limits the list to one driver's records whatever the query asked (a driver's own lists).
    void restrictToDriver(qint64 driverId);
    std::optional<qint64> driverId() const { return m_driverId; }

    QString where() const;        // " WHERE ..." (always a WHERE, maybe "1 = 1")
    QVariantList binds() const;   // in the order of where()
    // Counting the filtered records (joins only when the text query needs them).
    QString countSql() const;

private:
    void add(const QString& condition, const QVariantList& values = {});
    const ListColumns& m_columns;
    std::optional<qint64> m_driverId;
    bool m_searchesText = false;
    QStringList m_conditions;
    QVariantList m_binds;
};

// A filtered page of a list read through its SELECT (which the filter's WHERE follows) into the
// JSON tree, in the order given (" ORDER BY ...").
Json filteredPage(Db& db, const QString& select, const ListQuery& filter, const QString& order, const PageRequest& page,
                  Json (*shape)(const Row&));

// Case and accent folding for the text query, the same in C++, SQLite and PostgreSQL: ASCII letters
// are lowered and the accented Latin letters of Portuguese (and their neighbours) lose the accent.
// Everything else is left as it is, so both databases give the same answer.
QString foldText(const QString& text);
// The SQL text of a function fold_text(TEXT) for PostgreSQL (SQLite gets it on each connection).
QString foldFunctionDdl();
// Installs fold_text on a SQLite connection; false when the connection is not SQLite.
bool installFoldFunction(QSqlDatabase& db);

} // namespace veloma::server
