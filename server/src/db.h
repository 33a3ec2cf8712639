#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace veloma::server {

class DbError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One result row, read by column name. The column names are shared by all rows of a result and
// looked up without building a QSqlRecord per row (which dominated the cost of large lists).
class Row
{
public:
    Row() = default;
    Row(std::shared_ptr<const std::vector<QByteArray>> names, std::vector<QVariant> values)
        : m_names(std::move(names)), m_values(std::move(values))
    {
    }

    bool isNull(const char* column) const;
    QVariant value(const char* column) const;
    qint64 i(const char* column, qint64 fallback = 0) const;
    double d(const char* column, double fallback = 0) const;
    QString s(const char* column) const;
    bool b(const char* column) const;
    std::optional<qint64> optI(const char* column) const;
    std::optional<double> optD(const char* column) const;
    std::optional<QString> optS(const char* column) const;

private:
    int indexOf(const char* column) const;
    std::shared_ptr<const std::vector<QByteArray>> m_names;
    std::vector<QVariant> m_values;
};

class Db;

// One statement prepared once and run many times with new values (bulk writes).
class Statement
{
public:
    void run(const QVariantList& binds);
    // Runs an INSERT prepared with returning = true and gives the new row's id.
    qint64 insert(const QVariantList& binds);

private:
    friend class Db;
    explicit Statement(QSqlQuery query, QString sql) : m_query(std::move(query)), m_sql(std::move(sql)) {}
    QSqlQuery m_query;
    QString m_sql;
};

struct CachedStatement;
struct NativeStatements;
struct NativeStatementsDeleter
{
    void operator()(NativeStatements* p) const;
};

// Forward-only reading of a result in place, for long lists: no row is copied, columns are
// found by name once and read by index, text comes as UTF-8 bytes. On SQLite the statement is
// kept prepared for the next request with the same text.
class Cursor
{
public:
    Cursor(Cursor&& other) noexcept;
    Cursor& operator=(Cursor&&) = delete;
    ~Cursor();

    bool next();
    // Index of a result column by name; -1 when the result has none of that name.
    int column(const char* name) const;

    bool isNull(int col) const;
    qint64 i(int col) const;
    double d(int col) const;
    bool b(int col) const { return !isNull(col) && i(col) != 0; }
    // UTF-8 bytes of a text column, valid until the next call of next().
    QByteArrayView text(int col) const;

private:
    friend class Db;
    Cursor(CachedStatement* native, std::optional<QSqlQuery> query);
    CachedStatement* m_native = nullptr;   // SQLite statement, owned by the Db's cache
    std::optional<QSqlQuery> m_query;    // any other driver
    mutable std::vector<QByteArray> m_texts;
    std::vector<QByteArray> m_names;
};

// Thin layer over Qt SQL: prepared statements only, errors become exceptions so a failed write
// rolls the request's transaction back. SQL stays portable between SQLite and PostgreSQL:
// INSERT ... RETURNING id, TEXT timestamps, INTEGER flags.
class Db
{
public:
    // location: a SQLite file (or :memory:), or postgresql://user:pass@host:port/dbname
    // (also postgresql:///dbname?host=/socket/dir; other query items go to the driver as options).
    Db(const QString& location, const QString& connectionName);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    bool isOpen() const;
    QString lastOpenError() const { return m_openError; }
    bool isSqlite() const;

    static bool isPostgresUrl(const QString& location);
    // The location as it may appear in messages and logs: never with a password.
    static QString displayLocation(const QString& location);
    // Opens a PostgreSQL connection from a URL (see the constructor); false with a reason otherwise.
    static bool openPostgres(QSqlDatabase& db, const QString& url, QString* error);

    QSqlQuery exec(const QString& sql, const QVariantList& binds = {});
    std::vector<Row> rows(const QString& sql, const QVariantList& binds = {});
    std::optional<Row> one(const QString& sql, const QVariantList& binds = {});
    Cursor cursor(const QString& sql, const QVariantList& binds = {});
    qint64 insert(const QString& sql, const QVariantList& binds = {});
    // An INSERT with returning = true answers the new id (Statement::insert).
    Statement prepare(const QString& sql, bool returning = false);
    qint64 scalarInt(const QString& sql, const QVariantList& binds = {});
    double scalarDouble(const QString& sql, const QVariantList& binds = {});

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

    // Column type of an auto-generated key.
    QString idColumn() const;
    // A CREATE/ALTER statement written with SQLite's type names, in this database's dialect.
    QString ddl(const QString& sql) const;

private:
    std::unique_ptr<NativeStatements, NativeStatementsDeleter> m_native;   // finalised before m_db closes
    QSqlDatabase m_db;
    QString m_name;
    QString m_openError;
    int m_depth = 0;
};

// Null as a bind value.
inline QVariant sqlNull() { return QVariant(); }

template <typename T>
QVariant opt(const std::optional<T>& v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

// Rolls back unless committed; keeps a request all-or-nothing.
class Transaction
{
public:
    explicit Transaction(Db& db) : m_db(db) { m_db.begin(); }
    ~Transaction()
    {
        if (!m_done) {
            try { m_db.rollback(); } catch (...) {}
        }
    }
    void commit() { m_db.commit(); m_done = true; }

private:
    Db& m_db;
    bool m_done = false;
};

} // namespace veloma::server

namespace veloma::server {
// Creates the schema on an empty database and applies the migrations a file still lacks.
void migrateSchema(Db& db);
}
