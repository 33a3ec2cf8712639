#include "db.h"

#include <QSqlError>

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

Db::Db(const QString& path, const QString& connectionName) : m_name(connectionName)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    m_db.setDatabaseName(path);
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
    }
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

QSqlQuery Db::exec(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(("prepare failed: " + q.lastError().text() + " in " + sql).toStdString());
    for (const QVariant& v : binds) {
        // A null QString would bind as SQL NULL; empty text stays text. NULL is asked with sqlNull().
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            q.addBindValue(QStringLiteral(""));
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
