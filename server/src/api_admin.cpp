/*
 * Registers the administrator-only routes for the audit log and the system settings. The audit
 * listing pages and filters audit_log rows through the shared list helpers, sorted by creation
 * time. The settings routes work over a fixed table of known keys: reads answer each key with its
 * stored value or its default. Writes replace a submitted value only after checking it against
 * that key's range or day-list format. Every accepted change is written to the config table and
 * recorded in the audit log.
 */
#include "domain.h"
#include "list_query.h"
#include "records.h"

namespace veloma::server {

namespace {

struct ConfigKey
{
    const char* key;
    const char* defaultValue;
    double min;   // numeric keys; min > max marks a list of whole days
    double max;
};

// The system settings the administrators may change, with their defaults and accepted ranges.
const ConfigKey kConfigKeys[] = {
    {"maintenance.warning_km", "500", 200, 5000},
    {"maintenance.critical_km", "100", 50, 500},
    {"document.warning_days", "30,15,7", 1, 0},
    {"tire.max_age_years", "5", 1, 10},
    {"tire.warning_usage_pct", "80", 30, 95},
    {"fuel.anomaly_threshold_pct", "25", 10, 60},
};

// Exact, case-sensitive match on the key name; null for anything not in the table.
const ConfigKey* findKey(const QString& key)
{
    for (const ConfigKey& k : kConfigKeys) {
        if (key == QLatin1String(k.key))
            return &k;
    }
    return nullptr;
}

QString validatedValue(const ConfigKey& k, const Json& value)
{
    QString text;
    // Strings are trimmed and numbers are turned into text, e.g. 500.0 becomes "500"; any other
    // JSON type is refused with 400.
    if (value.is_string())
        text = qstr(value.get<std::string>()).trimmed();
    else if (value.is_number())
        text = QString::number(value.get<double>());
    else
        fail(400, QStringLiteral("Valor de %1 deve ser texto").arg(QLatin1String(k.key)));
    // For day lists, "30, 15,,7" splits into 30, 15 and 7 and is stored as "30,15,7". Each day
    // must be a whole number from 1 to 365, and order and repeats are kept.
    if (k.min > k.max) {
        const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            fail(422, QStringLiteral("Informe os dias separados por virgula"));
        QStringList clean;
        for (const QString& p : parts) {
            bool ok = false;
            const int days = p.trimmed().toInt(&ok);
            if (!ok || days < 1 || days > 365)
                fail(422, QStringLiteral("Dias de alerta invalidos: %1").arg(p.trimmed()));
            clean << QString::number(days);
        }
        return clean.join(QLatin1Char(','));
    }
    bool ok = false;
    const double n = text.toDouble(&ok);
    // Numbers are checked against the key's range inclusively and stored as the trimmed text
    // given. For example, "600" for maintenance.warning_km passes, while "150" is refused with
    // 422.
    if (!ok || n < k.min || n > k.max)
        fail(422, QStringLiteral("Valor de %1 deve ficar entre %2 e %3")
                      .arg(QLatin1String(k.key)).arg(k.min).arg(k.max));
    return text;
}

const ListColumns kAuditColumns{
    QStringLiteral("auditoria"), nullptr, {}, nullptr, nullptr, "a.created_at", false,
    {QStringLiteral("a.actor"), QStringLiteral("a.action"), QStringLiteral("a.entity_type"), QStringLiteral("a.description")},
    QStringLiteral("audit_log a"), QString()};

} // namespace

void registerAdminRoutes(Router& r, Services& s)
{
    r.get(QStringLiteral("/api/audit"), Allow::Admin, [&s](Request& req) {
        const PageRequest page = pageRequest(req, s.config.maxPageSize, 30);
        const QString sort = req.queryValue(QStringLiteral("sort")).value_or(QStringLiteral("createdAt,desc"));
        // Only "createdAt,asc", in any case and with outer spaces ignored, sorts oldest first; any
        // other value sorts newest first, with id breaking ties.
        const bool ascending = sort.trimmed().toLower() == QLatin1String("createdat,asc");
        const QString order = ascending ? QStringLiteral(" ORDER BY a.created_at, a.id")
                                        : QStringLiteral(" ORDER BY a.created_at DESC, a.id DESC");
        const ListQuery filter(req, kAuditColumns);
        return Response::json(filteredPage(s.db, QStringLiteral("SELECT a.* FROM audit_log a"), filter, order, page, auditJson));
    });

    r.get(QStringLiteral("/api/config"), Allow::Admin, [&s](Request&) {
        Json list = Json::array();
        for (const ConfigKey& k : kConfigKeys) {
            // One lookup per known key. A key without a row is reported with its default, and rows
            // for keys outside the table are never listed.
            const auto row = s.db.one(QStringLiteral("SELECT config_value FROM config WHERE config_key = ?"),
                                      {QString::fromLatin1(k.key)});
            list.push_back(Json{{"configKey", k.key},
                                {"configValue", row ? str(row->s("config_value")) : std::string(k.defaultValue)}});
        }
        return Response::json(list);
    });

    r.put(QStringLiteral("/api/config"), Allow::Admin, [&s](Request& req) {
        const Json body = req.jsonObject();
        if (body.empty())
            fail(400, QStringLiteral("Informe ao menos uma chave de configuracao"));
        Json out = Json::array();
        for (auto it = body.begin(); it != body.end(); ++it) {
            const QString key = qstr(it.key());
            const ConfigKey* k = findKey(key);
            if (!k)
                fail(422, QStringLiteral("Chave de configuracao desconhecida: %1").arg(key));
            const QString value = validatedValue(*k, it.value());
            // Delete then insert leaves exactly one row for the key, whether or not one existed
            // before.
            s.db.exec(QStringLiteral("DELETE FROM config WHERE config_key = ?"), {key});
            s.db.exec(QStringLiteral("INSERT INTO config (config_key, config_value) VALUES (?, ?)"), {key, value});
            audit(s.db, req, QStringLiteral("UPDATE"), QStringLiteral("CONFIG"), std::nullopt,
                  QStringLiteral("%1 = %2").arg(key, value));
            out.push_back(Json{{"configKey", str(key)}, {"configValue", str(value)}});
        }
        return Response::json(out);
    });
}

} // namespace veloma::server
