#include "list_query.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

namespace veloma::server {

namespace {

// What the folding maps: each character of kFrom becomes the one at the same place in kTo.
const QString kFrom = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                     "\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5"
                                     "\u00C8\u00C9\u00CA\u00CB\u00E8\u00E9\u00EA\u00EB"
                                     "\u00CC\u00CD\u00CE\u00CF\u00EC\u00ED\u00EE\u00EF"
                                     "\u00D2\u00D3\u00D4\u00D5\u00D6\u00F2\u00F3\u00F4\u00F5\u00F6"
                                     "\u00D9\u00DA\u00DB\u00DC\u00F9\u00FA\u00FB\u00FC"
                                     "\u00C7\u00E7\u00D1\u00F1\u00DD\u00FD\u00FF");
const QString kTo = QStringLiteral("abcdefghijklmnopqrstuvwxyz"
                                   "aaaaaaaaaaaa"
                                   "eeeeeeee"
                                   "iiiiiiii"
                                   "oooooooooo"
                                   "uuuuuuuu"
                                   "ccnnyyy");

const QHash<QChar, QChar>& foldMap()
{
    static const QHash<QChar, QChar> map = [] {
        Q_ASSERT(kFrom.size() == kTo.size());
        QHash<QChar, QChar> m;
        for (qsizetype i = 0; i < kFrom.size(); ++i)
            m.insert(kFrom.at(i), kTo.at(i));
        return m;
    }();
    return map;
}

void sqliteFold(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    bool plain = true;   // lower-case ASCII only: nothing to change
    for (int i = 0; i < n && plain; ++i)
        plain = !(p[i] & 0x80) && !(p[i] >= 'A' && p[i] <= 'Z');
    if (plain) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const QByteArray out = foldText(QString::fromUtf8(p, n)).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// A text query is at most this long and has at most this many words; each word must appear.
constexpr int kMaxQueryLength = 100;
constexpr int kMaxQueryWords = 5;

QString likePattern(const QString& word)
{
    QString escaped;
    escaped.reserve(word.size() + 2);
    for (const QChar c : word) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped.append(QLatin1Char('\\'));
        escaped.append(c);
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

qint64 idFilter(const Request& req, const QString& key)
{
    const QString text = req.queryValue(key).value_or(QString()).trimmed();
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok || id <= 0)
        fail(422, QStringLiteral("Filtro %1 invalido: informe o numero do cadastro").arg(key));
    return id;
}

bool hasDateTimePart(const QString& text)
{
    return text.contains(QLatin1Char('T')) || text.contains(QLatin1Char(' '));
}

struct Bound
{
    QDate date;
    std::optional<QDateTime> moment;   // set when the text named a time of day
};

Bound dateFilter(const Request& req, const QString& key)
{
    const QString text = req.queryValue(key).value_or(QString()).trimmed();
    static const QRegularExpression dateOnly(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    Bound b;
    if (dateOnly.match(text).hasMatch()) {
        if (const auto d = parseDate(text))
            b.date = *d;
    } else if (hasDateTimePart(text)) {
        if (const auto dt = parseDateTime(text)) {
            b.moment = inServiceZone(*dt);
            b.date = b.moment->date();
        }
    }
    if (!b.date.isValid())
        fail(422, QStringLiteral("Filtro %1 invalido: use a data AAAA-MM-DD ou data e hora ISO").arg(key));
    return b;
}

} // namespace

QString foldText(const QString& text)
{
    const auto& map = foldMap();
    QString out = text;
    for (QChar& c : out) {
        const auto it = map.constFind(c);
        if (it != map.constEnd())
            c = *it;
    }
    return out;
}

QString foldFunctionDdl()
{
    return QStringLiteral("CREATE OR REPLACE FUNCTION fold_text(t TEXT) RETURNS TEXT LANGUAGE SQL IMMUTABLE"
                          " AS $$ SELECT translate(t, '%1', '%2') $$")
        .arg(kFrom, kTo);
}

bool installFoldFunction(QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
    return handle && sqlite3_create_function_v2(handle, "fold_text", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                                sqliteFold, nullptr, nullptr, nullptr) == SQLITE_OK;
}

ListQuery::ListQuery(const Request& req, const ListColumns& columns) : m_columns(columns)
{
    auto given = [&req](const char* key) {
        const auto v = req.queryValue(QLatin1String(key));
        return v && !v->trimmed().isEmpty();
    };
    auto refuse = [&columns](const char* key) {
        fail(422, QStringLiteral("Filtro %1 nao se aplica a %2").arg(QLatin1String(key), columns.what));
    };

    if (given("status")) {
        if (!columns.status)
            refuse("status");
        QStringList wanted;
        for (const QString& part : req.queryValue(QStringLiteral("status"))->split(QLatin1Char(','))) {
            const QString value = part.trimmed().toUpper();
            if (value.isEmpty())
                continue;
            if (!columns.statuses.contains(value))
                fail(422, QStringLiteral("Status %1 invalido para %2: use %3")
                              .arg(part.trimmed(), columns.what, columns.statuses.join(QStringLiteral(", "))));
            if (!wanted.contains(value))
                wanted << value;
        }
        if (wanted.size() == 1) {
            add(QLatin1String(columns.status) + QStringLiteral(" = ?"), {wanted.first()});
        } else if (!wanted.isEmpty()) {
            QStringList marks(wanted.size(), QStringLiteral("?"));
            QVariantList values;
            for (const QString& w : wanted)
                values << w;
            add(QLatin1String(columns.status) + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                values);
        }
    }
    if (given("vehicleId")) {
        if (!columns.vehicle)
            refuse("vehicleId");
        add(QLatin1String(columns.vehicle) + QStringLiteral(" = ?"), {idFilter(req, QStringLiteral("vehicleId"))});
    }
    if (given("driverId")) {
        if (!columns.driver)
            refuse("driverId");
        m_driverId = idFilter(req, QStringLiteral("driverId"));
    }

    std::optional<Bound> from, to;
    if (given("from"))
        from = dateFilter(req, QStringLiteral("from"));
    if (given("to"))
        to = dateFilter(req, QStringLiteral("to"));
    if ((from || to) && !columns.date)
        refuse(from ? "from" : "to");
    if (from && to) {
        const bool reversed = from->moment && to->moment ? *from->moment > *to->moment : from->date > to->date;
        if (reversed)
            fail(422, QStringLiteral("Periodo invalido: a data inicial (from) e posterior a final (to)"));
    }
    // Date-time columns hold ISO text in the service's zone, so bounds written the same way compare
    // as text; a bare date covers its whole day.
    if (from) {
        const QString bound = columns.dateOnly ? isoDate(from->date)
                                               : isoDateTime(from->moment ? *from->moment : startOfServiceDay(from->date));
        add(QLatin1String(columns.date) + QStringLiteral(" >= ?"), {bound});
    }
    if (to) {
        if (columns.dateOnly)
            add(QLatin1String(columns.date) + QStringLiteral(" <= ?"), {isoDate(to->date)});
        else if (to->moment)
            add(QLatin1String(columns.date) + QStringLiteral(" <= ?"), {isoDateTime(*to->moment)});
        else
            add(QLatin1String(columns.date) + QStringLiteral(" < ?"), {isoDateTime(startOfServiceDay(to->date.addDays(1)))});
    }

    if (given("q")) {
        if (columns.texts.isEmpty())
            refuse("q");
        const QString query = req.queryValue(QStringLiteral("q"))->simplified();
        if (query.size() > kMaxQueryLength)
            fail(422, QStringLiteral("Busca muito longa: use ate %1 caracteres").arg(kMaxQueryLength));
        const QStringList words = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() > kMaxQueryWords)
            fail(422, QStringLiteral("Busca com palavras demais: use ate %1").arg(kMaxQueryWords));
        for (const QString& word : words) {
            const QString pattern = likePattern(foldText(word));
            QStringList any;
            QVariantList values;
            for (const QString& column : columns.texts) {
                any << QStringLiteral("fold_text(") + column + QStringLiteral(") LIKE ? ESCAPE '\\'");
                values << pattern;
            }
            add(QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')'), values);
            m_searchesText = true;
        }
    }
}

QString ListQuery::countSql() const
{
    return QStringLiteral("SELECT COUNT(*) FROM ") + m_columns.from + (m_searchesText ? m_columns.joins : QString()) + where();
}

bool wantsPage(const Request& req)
{
    return req.queryValue(QStringLiteral("page")).has_value() || req.queryValue(QStringLiteral("size")).has_value();
}

// A filtered, ordered page of a list read through its SELECT into the JSON tree.
Json filteredPage(Db& db, const QString& select, const ListQuery& filter, const QString& order, const PageRequest& page,
                  Json (*shape)(const Row&))
{
    const QString where = filter.where();
    const QVariantList binds = filter.binds();
    const qint64 total = db.scalarInt(filter.countSql(), binds);
    QVariantList pageBinds = binds;
    pageBinds << page.size << page.offset();
    Json list = Json::array();
    for (const Row& row : db.rows(select + where + order + QStringLiteral(" LIMIT ? OFFSET ?"), pageBinds))
        list.push_back(shape(row));
    return pageJson(std::move(list), total, page);
}

void ListQuery::restrictToDriver(qint64 driverId)
{
    m_driverId = driverId;
}

void ListQuery::add(const QString& condition, const QVariantList& values)
{
    m_conditions << condition;
    m_binds << values;
}

QString ListQuery::where() const
{
    QStringList all;
    if (m_driverId)
        all << QLatin1String(m_columns.driver) + QStringLiteral(" = ?");
    all << m_conditions;
    return all.isEmpty() ? QStringLiteral(" WHERE 1 = 1") : QStringLiteral(" WHERE ") + all.join(QStringLiteral(" AND "));
}

QVariantList ListQuery::binds() const
{
    QVariantList all;
    if (m_driverId)
        all << *m_driverId;
    all << m_binds;
    return all;
}

} // namespace veloma::server
