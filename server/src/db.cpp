#include "db.h"
#include "list_query.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>

namespace veloma::server {

int Row::indexOf(const char* column) const
{
    if (!m_names)
        return -1;
    const std::vector<QByteArray>& names = *m_names;
    for (size_t k = 0; k < names.size(); ++k) {
        if (qstrcmp(names[k].constData(), column) == 0)
            return int(k);
    }
    return -1;
}

bool Row::isNull(const char* column) const
{
    const int idx = indexOf(column);
    return idx < 0 || m_values[size_t(idx)].isNull();
}

QVariant Row::value(const char* column) const
{
    const int idx = indexOf(column);
    return idx < 0 ? QVariant() : m_values[size_t(idx)];
}

qint64 Row::i(const char* column, qint64 fallback) const
{
    return isNull(column) ? fallback : value(column).toLongLong();
}

double Row::d(const char* column, double fallback) const
{
    return isNull(column) ? fallback : value(column).toDouble();
}

QString Row::s(const char* column) const
{
    return isNull(column) ? QString() : value(column).toString();
}

bool Row::b(const char* column) const
{
    return !isNull(column) && value(column).toLongLong() != 0;
}

std::optional<qint64> Row::optI(const char* column) const
{
    if (isNull(column))
        return std::nullopt;
    return value(column).toLongLong();
}

std::optional<double> Row::optD(const char* column) const
{
    if (isNull(column))
        return std::nullopt;
    return value(column).toDouble();
}

std::optional<QString> Row::optS(const char* column) const
{
    if (isNull(column))
        return std::nullopt;
    return value(column).toString();
}

Db::Db(const QString& location, const QString& connectionName) : m_name(connectionName)
{
    if (isPostgresUrl(location)) {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        if (openPostgres(m_db, location, &m_openError)) {
            // Notices ("already exists, skipping") would go to stderr, which carries only problems.
            QSqlQuery q(m_db);
            q.exec(QStringLiteral("SET client_min_messages TO warning"));
        }
        return;
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    m_db.setDatabaseName(location);
    if (!m_db.open()) {
        m_openError = m_db.lastError().text();
        return;
    }
    if (isSqlite()) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        q.exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
        // The text query of the lists folds case and accents the same way on every database.
        if (!installFoldFunction(m_db)) {
            m_openError = QStringLiteral("the text folding function could not be installed");
            m_db.close();
        }
    }
}

namespace {
QString conninfoQuoted(QString value)
{
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}
} // namespace

bool Db::isPostgresUrl(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString Db::displayLocation(const QString& location)
{
    if (!isPostgresUrl(location))
        return location;
    QUrl url(location);
    if (!url.isValid())
        return QStringLiteral("(invalid PostgreSQL URL)");
    QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("password"))) {
        query.removeAllQueryItems(QStringLiteral("password"));
        url.setQuery(query);
    }
    return url.toDisplayString(QUrl::RemovePassword);
}

bool Db::openPostgres(QSqlDatabase& db, const QString& urlText, QString* error)
{
    const QUrl url(urlText);
    if (!url.isValid()) {
        if (error)
            *error = QStringLiteral("invalid PostgreSQL URL");
        return false;
    }
    QString host = url.host(QUrl::FullyDecoded);
    int port = url.port(-1);
    QString user = url.userName(QUrl::FullyDecoded);
    QString password = url.password(QUrl::FullyDecoded);
    QString name = url.path(QUrl::FullyDecoded);
    if (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    // libpq's own query keys win over the URL's parts, as in libpq's URLs (host=/socket/dir for a
    // unix socket); the rest (sslmode, connect_timeout...) go to libpq as they are.
    QStringList options;
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("host"))
            host = value;
        else if (key == QLatin1String("port"))
            port = value.toInt();
        else if (key == QLatin1String("user"))
            user = value;
        else if (key == QLatin1String("password"))
            password = value;
        else if (key == QLatin1String("dbname"))
            name = value;
        else
            options << key + QStringLiteral("=") + conninfoQuoted(value);
    }
    db.setHostName(host);
    if (port > 0)
        db.setPort(port);
    db.setUserName(user);
    db.setPassword(password);
    db.setDatabaseName(name);
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}

Db::~Db()
{
    m_native.reset();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

bool Db::isOpen() const
{
    return m_db.isOpen();
}

bool Db::isSqlite() const
{
    return m_db.driverName() == QLatin1String("QSQLITE");
}

QString Db::idColumn() const
{
    return isSqlite() ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                      : QStringLiteral("BIGSERIAL PRIMARY KEY");
}

QString Db::ddl(const QString& sql) const
{
    if (isSqlite())
        return sql;
    // SQLite's REAL and INTEGER hold 64 bits; PostgreSQL's are 32.
    static const QRegularExpression real(QStringLiteral("\\bREAL\\b"));
    static const QRegularExpression integer(QStringLiteral("\\bINTEGER\\b"));
    static const QRegularExpression blob(QStringLiteral("\\bBLOB\\b"));
    QString out = sql;
    out.replace(real, QStringLiteral("DOUBLE PRECISION"));
    out.replace(integer, QStringLiteral("BIGINT"));
    out.replace(blob, QStringLiteral("BYTEA"));
    return out;
}

QSqlQuery Db::exec(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // PostgreSQL prepares only plain statements (no DDL); without values nothing needs preparing.
    if (binds.isEmpty() && !isSqlite()) {
        if (!q.exec(sql))
            throw DbError(("exec failed: " + q.lastError().text() + " in " + sql).toStdString());
        return q;
    }
    if (!q.prepare(sql))
        throw DbError(("prepare failed: " + q.lastError().text() + " in " + sql).toStdString());
    for (const QVariant& v : binds) {
        // A null QString would bind as SQL NULL; empty text stays text. NULL is asked with sqlNull().
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            q.addBindValue(QStringLiteral(""));
        else if (v.typeId() == QMetaType::Bool)   // flags are INTEGER columns; PostgreSQL will not compare them to a boolean
            q.addBindValue(int(v.toBool()));
        else
            q.addBindValue(v);
    }
    if (!q.exec())
        throw DbError(("exec failed: " + q.lastError().text() + " in " + sql).toStdString());
    return q;
}

namespace {
std::shared_ptr<const std::vector<QByteArray>> columnNames(const QSqlQuery& q)
{
    const QSqlRecord rec = q.record();
    auto names = std::make_shared<std::vector<QByteArray>>();
    names->reserve(size_t(rec.count()));
    for (int k = 0; k < rec.count(); ++k)
        names->push_back(rec.fieldName(k).toUtf8());
    return names;
}

Row currentRow(const QSqlQuery& q, const std::shared_ptr<const std::vector<QByteArray>>& names)
{
    std::vector<QVariant> values;
    values.reserve(names->size());
    for (size_t k = 0; k < names->size(); ++k)
        values.push_back(q.value(int(k)));
    return Row(names, std::move(values));
}
} // namespace

std::vector<Row> Db::rows(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = exec(sql, binds);
    std::vector<Row> out;
    std::shared_ptr<const std::vector<QByteArray>> names;
    while (q.next()) {
        if (!names)
            names = columnNames(q);
        out.push_back(currentRow(q, names));
    }
    return out;
}

std::optional<Row> Db::one(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = exec(sql, binds);
    if (q.next())
        return currentRow(q, columnNames(q));
    return std::nullopt;
}

Statement Db::prepare(const QString& sql, bool returning)
{
    const QString text = returning ? sql + QStringLiteral(" RETURNING id") : sql;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(text))
        throw DbError(("prepare failed: " + q.lastError().text() + " in " + text).toStdString());
    return Statement(std::move(q), text);
}

void Statement::run(const QVariantList& binds)
{
    for (int k = 0; k < binds.size(); ++k) {
        const QVariant& v = binds.at(k);
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            m_query.bindValue(k, QStringLiteral(""));
        else if (v.typeId() == QMetaType::Bool)
            m_query.bindValue(k, int(v.toBool()));
        else
            m_query.bindValue(k, v);
    }
    if (!m_query.exec())
        throw DbError(("exec failed: " + m_query.lastError().text() + " in " + m_sql).toStdString());
}

qint64 Statement::insert(const QVariantList& binds)
{
    run(binds);
    if (!m_query.next())
        throw DbError("insert returned no id");
    const qint64 id = m_query.value(0).toLongLong();
    m_query.finish();
    return id;
}

qint64 Db::insert(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = exec(sql + QStringLiteral(" RETURNING id"), binds);
    if (!q.next())
        throw DbError("insert returned no id");
    return q.value(0).toLongLong();
}

qint64 Db::scalarInt(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = exec(sql, binds);
    return q.next() ? q.value(0).toLongLong() : 0;
}

double Db::scalarDouble(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = exec(sql, binds);
    return q.next() ? q.value(0).toDouble() : 0.0;
}

void Db::begin()
{
    if (m_depth++ == 0 && !m_db.transaction())
        throw DbError("begin failed: " + m_db.lastError().text().toStdString());
}

void Db::commit()
{
    if (m_depth <= 0)
        return;
    if (--m_depth == 0 && !m_db.commit())
        throw DbError("commit failed: " + m_db.lastError().text().toStdString());
}

void Db::rollback()
{
    if (m_depth <= 0)
        return;
    m_depth = 0;
    m_db.rollback();
}

} // namespace veloma::server
