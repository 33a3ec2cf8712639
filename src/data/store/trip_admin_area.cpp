/*
 * Reads one trip by id, and the open and finished counts for a set of list filters, from the
 * server through the store's ApiService. Both requests hold the store through a QPointer and fail
 * with status 0 when there is no store or client. They pass authentication failures to the store's
 * session-refused path and then rethrow, so callers still get the ApiException. countsFromJson
 * checks the summary answer's shape by itself and needs no request.
 */
#include "data/store/trip_admin_area.h"

#include "data/api_exception.h"
#include "data/api_service.h"
#include "data/store/app_store.h"
#include "data/store/store_support.h"

#include <QUrl>
#include <limits>

namespace {

// Status 0 marks that no request was made at all.
ApiService* apiOf(const QPointer<AppStore>& store)
{
    if (!store || !store->api())
        throw ApiException(0, QStringLiteral("Sem conexao com o servidor"));
    return store->api();
}

// Refused sessions go to the store's sign-out path, as for its own lists.
void reportRefused(const QPointer<AppStore>& store, const ApiException& e)
{
    if (store && store_support::isAuthFailure(e))
        store->reportSessionRefused(e);
}

} // namespace

TripAdminArea::TripAdminArea(AppStore* store) : m_store(store) {}

QCoro::Task<Trip> TripAdminArea::trip(int id)
{
    // The QPointer copy is what is checked after the await, because the store may be gone by the
    // time the answer arrives.
    QPointer<AppStore> store = m_store;
    ApiService* api = apiOf(store);
    try {
        const Json answer = co_await api->get(QStringLiteral("/api/trips/%1").arg(id));
        if (!answer.is_object())
            throw RecordFormatError("expected a trip");
        co_return Trip::fromJson(answer);
    } catch (const ApiException& e) {
        reportRefused(store, e);
        throw;
    }
}

QCoro::Task<TripAdminArea::Counts> TripAdminArea::counts(QMap<QString, QString> filters)
{
    QPointer<AppStore> store = m_store;
    ApiService* api = apiOf(store);
    QStringList query;
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        // Filters with empty values are left out, and keys and values are percent-encoded: q set
        // to "a b" becomes q=a%20b. QMap walks its keys in order, so the same filters always give
        // the same query.
        if (!it.value().isEmpty())
            query << QString::fromLatin1(QUrl::toPercentEncoding(it.key())) + QLatin1Char('=')
                         + QString::fromLatin1(QUrl::toPercentEncoding(it.value()));
    }
    QString path = QStringLiteral("/api/trips/summary");
    if (!query.isEmpty())
        path += QLatin1Char('?') + query.join(QLatin1Char('&'));
    try {
        const Json answer = co_await api->get(path);
        co_return countsFromJson(answer);
    } catch (const ApiException& e) {
        reportRefused(store, e);
        throw;
    }
}

TripAdminArea::Counts TripAdminArea::countsFromJson(const Json& answer)
{
    // Each count must be a non-negative integer. A value above INT_MAX is clamped to it instead of
    // wrapping: 3000000000 becomes 2147483647.
    const auto count = [&answer](const char* name) {
        const auto it = answer.find(name);
        if (it == answer.end() || !it->is_number_integer() || it->get<qint64>() < 0)
            throw RecordFormatError("expected the trip counts");
        return int(std::min<qint64>(it->get<qint64>(), std::numeric_limits<int>::max()));
    };
    if (!answer.is_object())
        throw RecordFormatError("expected the trip counts");
    return {count("open"), count("finished")};
}
