#pragma once

#include "http.h"

#include <functional>
#include <vector>

namespace veloma::server {

using Handler = std::function<Response(Request&)>;

// Who may call a route. Public routes carry no token (sign-in, refresh, stored files).
namespace Allow {
constexpr unsigned Public = 0;
constexpr unsigned Admin = 1;
constexpr unsigned Driver = 2;
constexpr unsigned Maintenance = 4;
constexpr unsigned Staff = Admin | Maintenance;
constexpr unsigned All = Admin | Driver | Maintenance;
} // namespace Allow

unsigned roleBit(Role role);

struct Route
{
    QByteArray method;
    QStringList segments;   // "{id}" matches a positive integer, "{*}" the rest of the path
    unsigned roles = Allow::All;
    Handler handler;
};

class Router
{
public:
    void add(const QByteArray& method, const QString& pattern, unsigned roles, Handler handler);
    void get(const QString& p, unsigned roles, Handler h) { add("GET", p, roles, std::move(h)); }
    void post(const QString& p, unsigned roles, Handler h) { add("POST", p, roles, std::move(h)); }
    void put(const QString& p, unsigned roles, Handler h) { add("PUT", p, roles, std::move(h)); }
    void del(const QString& p, unsigned roles, Handler h) { add("DELETE", p, roles, std::move(h)); }

    // The route for the method and path, with its captured segments; pathKnown tells a wrong method
    // from an unknown path.
    const Route* match(const QByteArray& method, const QString& path, QStringList* args, bool* pathKnown) const;

private:
    std::vector<Route> m_routes;
};

} // namespace veloma::server
