/*
 * Reads query results row by row, either straight from SQLite prepared statements or through a Qt
 * QSqlQuery. Db::cursor finds the connection's raw sqlite3 handle once, keeps one persistent
 * prepared statement per SQL text, and hands it to a Cursor that marks it in use; the Cursor's
 * destructor resets it and frees it for the next caller. A second cursor on the same text while
 * the first is open gets its own statement, owned and finalised by that cursor. Values the native
 * binding does not cover, or a connection without a sqlite3 handle, fall back to Db::exec and a
 * QSqlQuery-backed cursor.
 */
#include "db.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

namespace veloma::server {

struct CachedStatement
{
    sqlite3_stmt* stmt = nullptr;
    // Set while a Cursor reads from the statement; a request for the same text then prepares a
    // separate statement rather than resetting this one under the open cursor.
    bool inUse = false;
    bool owned = false;   // prepared for one cursor only (the cached one was busy): finalised with it
};

// SQLite statements of this connection, kept prepared by statement text. The set of texts is
// small and fixed (the list queries), so the cache needs no eviction.
struct NativeStatements
{
    sqlite3* handle = nullptr;
    QHash<QString, CachedStatement*> byText;

    // Finalises each cached statement; owned ones are never stored in this map, their cursors
    // finalise them.
    ~NativeStatements()
    {
        for (CachedStatement* s : std::as_const(byText)) {
            sqlite3_finalize(s->stmt);
            delete s;
        }
    }
};

// Defined here, where NativeStatements is a complete type, so delete can run its destructor.
void NativeStatementsDeleter::operator()(NativeStatements* p) const
{
    delete p;
}

namespace {

[[noreturn]] void nativeFailure(sqlite3* handle, const char* what, const QString& sql)
{
    throw DbError(std::string(what) + ": " + sqlite3_errmsg(handle) + " in " + sql.toStdString());
}

// Binds as the Qt driver does; false for a value of a type it would convert in its own way.
bool bindNative(sqlite3_stmt* stmt, int index, const QVariant& v)
{
    // A null of any non-string type binds SQL NULL; a null QString falls through to the string
    // case.
    if (v.isNull() && v.typeId() != QMetaType::QString)
        return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        // Integer-like types, Bool included, go in as 64-bit integers, so true binds 1.
        return sqlite3_bind_int64(stmt, index, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, index, v.toDouble()) == SQLITE_OK;
    case QMetaType::QString: {
        // A null QString binds as empty text, as in Db::exec.
        const QByteArray u = v.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, since u is destroyed when this case
        // returns.
        return sqlite3_bind_text(stmt, index, u.constData(), int(u.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default:
        // Any other type returns false, and the caller then runs the whole query through the Qt
        // path.
        return false;
    }
}

} // namespace

Cursor::Cursor(CachedStatement* native, std::optional<QSqlQuery> query)
    : m_native(native), m_query(std::move(query))
{
    // Column names are copied once so column(name) can search them without touching the statement.
    if (m_native) {
        const int n = sqlite3_column_count(m_native->stmt);
        m_names.reserve(size_t(n));
        for (int k = 0; k < n; ++k)
            m_names.emplace_back(sqlite3_column_name(m_native->stmt, k));
    } else {
        const QSqlRecord rec = m_query->record();
        for (int k = 0; k < rec.count(); ++k)
            m_names.push_back(rec.fieldName(k).toUtf8());
        m_texts.resize(m_names.size());
    }
}

Cursor::Cursor(Cursor&& other) noexcept
    : m_native(std::exchange(other.m_native, nullptr)), m_query(std::move(other.m_query)),
      m_texts(std::move(other.m_texts)), m_names(std::move(other.m_names))
{
    other.m_query.reset();
}

Cursor::~Cursor()
{
    if (!m_native)
        return;
    // An owned statement belongs to this cursor alone, so it is finalised rather than returned to
    // the cache.
    if (m_native->owned) {
        sqlite3_finalize(m_native->stmt);
        delete m_native;
        return;
    }
    // Reset ends the statement's read at once, so a later write or commit is not held up.
    sqlite3_reset(m_native->stmt);
    // Clearing the bindings keeps this use's values out of the next cursor that reuses the
    // statement.
    sqlite3_clear_bindings(m_native->stmt);
    m_native->inUse = false;
}

bool Cursor::next()
{
    if (!m_native)
        return m_query->next();
    // Any code other than ROW or DONE becomes a DbError carrying the connection's message.
    const int rc = sqlite3_step(m_native->stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3* handle = sqlite3_db_handle(m_native->stmt);
    throw DbError(std::string("step failed: ") + sqlite3_errmsg(handle));
}

// Linear search returning the first match, so a repeated name maps to its leftmost column; -1 when
// absent.
int Cursor::column(const char* name) const
{
    for (size_t k = 0; k < m_names.size(); ++k) {
        if (m_names[k] == name)
            return int(k);
    }
    return -1;
}

bool Cursor::isNull(int col) const
{
    // A missing column (-1 from column()) reads as null, 0 or an empty view rather than failing.
    if (col < 0)
        return true;
    if (m_native)
        return sqlite3_column_type(m_native->stmt, col) == SQLITE_NULL;
    return m_query->isNull(col);
}

qint64 Cursor::i(int col) const
{
    if (col < 0)
        return 0;
    if (m_native)
        return sqlite3_column_int64(m_native->stmt, col);
    return m_query->value(col).toLongLong();
}

double Cursor::d(int col) const
{
    if (col < 0)
        return 0;
    if (m_native)
        return sqlite3_column_double(m_native->stmt, col);
    return m_query->value(col).toDouble();
}

QByteArrayView Cursor::text(int col) const
{
    if (col < 0)
        return {};
    if (m_native) {
        // The view points into SQLite's buffer and stays valid only until the next step or reset
        // of the statement.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_native->stmt, col));
        return QByteArrayView(p, sqlite3_column_bytes(m_native->stmt, col));
    }
    // The Qt path converts into this column's own buffer, so the view lasts until the next text()
    // on the same column.
    m_texts[size_t(col)] = m_query->value(col).toString().toUtf8();
    return m_texts[size_t(col)];
}

Cursor Db::cursor(const QString& sql, const QVariantList& binds)
{
    // Done lazily on the first cursor, and only when the driver reports its handle under the type
    // name sqlite3*.
    if (!m_native && isSqlite()) {
        const QVariant h = m_db.driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) {
            m_native.reset(new NativeStatements);
            m_native->handle = *static_cast<sqlite3* const*>(h.constData());
        }
    }
    bool nativeBinds = m_native && m_native->handle;
    if (nativeBinds) {
        // operator[] inserts a null entry for a new text; the reference lets a fresh statement be
        // stored there without a second lookup.
        CachedStatement*& cached = m_native->byText[sql];
        CachedStatement* st = cached;
        if (!st || st->inUse) {
            auto* fresh = new CachedStatement;
            const QByteArray text = sql.toUtf8();
            // Only the statement that goes into the cache is marked persistent; an extra one for a
            // busy text lives only as long as its cursor.
            if (sqlite3_prepare_v3(m_native->handle, text.constData(), int(text.size()),
                                   st ? 0 : SQLITE_PREPARE_PERSISTENT, &fresh->stmt, nullptr) != SQLITE_OK) {
                delete fresh;
                // Removes the null entry inserted above so a later call tries to prepare again.
                if (!st)
                    m_native->byText.remove(sql);
                nativeFailure(m_native->handle, "prepare failed", sql);
            }
            fresh->owned = st != nullptr;
            if (!st)
                cached = fresh;
            st = fresh;
        }
        // Stops at the first value bindNative refuses; placeholders are numbered from 1.
        for (int k = 0; k < binds.size() && nativeBinds; ++k)
            nativeBinds = bindNative(st->stmt, k + 1, binds.at(k));
        if (nativeBinds) {
            st->inUse = true;
            return Cursor(st, std::nullopt);
        }
        // A cached statement is left free (inUse was never set) and an owned one is disposed of
        // before the same SQL runs through Qt.
        sqlite3_clear_bindings(st->stmt);
        if (st->owned) {
            sqlite3_finalize(st->stmt);
            delete st;
        }
    }
    return Cursor(nullptr, exec(sql, binds));
}

} // namespace veloma::server
