/*
 * Keeps routes as method, allowed roles and path segments, and resolves a request by trying them
 * in the order they were added. A segment is either literal, "{id}" or "{*}". Captured values come
 * back in path order, and pathKnown reports a path that matches under some other method.
 */
#include "router.h"

namespace veloma::server {

unsigned roleBit(Role role)
{
    switch (role) {
    case Role::Admin: return Allow::Admin;
    case Role::Driver: return Allow::Driver;
    case Role::Maintenance: return Allow::Maintenance;
    }
    // Reached only for a value outside the listed cases; 0 shares no bit with any Allow mask.
    return 0;
}

void Router::add(const QByteArray& method, const QString& pattern, unsigned roles, Handler handler)
{
    Route r;
    r.method = method;
    r.segments = pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    r.roles = roles;
    r.handler = std::move(handler);
    m_routes.push_back(std::move(r));
}

namespace {
bool isPositiveInteger(const QString& s)
{
    // Fifteen digits at most, so the value always fits a qint64.
    if (s.isEmpty() || s.size() > 15)
        return false;
    for (QChar c : s) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

bool matchSegments(const Route& route, const QStringList& parts, QStringList* args)
{
    QStringList captured;
    const int n = int(route.segments.size());
    for (int i = 0; i < n; ++i) {
        const QString& seg = route.segments.at(i);
        if (seg == QLatin1String("{*}")) {
            // The wildcard needs at least one part left: "files/{*}" matches "files/a/b" and
            // captures "a/b", but it refuses "files".
            if (i >= parts.size())
                return false;
            captured << parts.mid(i).join(QLatin1Char('/'));
            *args = captured;
            return true;
        }
        if (i >= parts.size())
            return false;
        if (seg == QLatin1String("{id}")) {
            if (!isPositiveInteger(parts.at(i)))
                return false;
            captured << parts.at(i);
        } else if (seg != parts.at(i)) {
            return false;
        }
    }
    // Without a wildcard the lengths must agree, so "vehicles/{id}" refuses "vehicles/3/trips".
    if (parts.size() != n)
        return false;
    *args = captured;
    return true;
}
} // namespace

const Route* Router::match(const QByteArray& method, const QString& path, QStringList* args, bool* pathKnown) const
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    *pathKnown = false;
    // The first added route matching both path and method wins; args is left untouched when
    // nothing matches.
    for (const Route& r : m_routes) {
        QStringList captured;
        if (!matchSegments(r, parts, &captured))
            continue;
        *pathKnown = true;
        if (r.method == method) {
            *args = captured;
            return &r;
        }
    }
    return nullptr;
}

} // namespace veloma::server
