#pragma once

#include "data/api_exception.h"
#include "data/api_service.h"
#include "data/error_message.h"
#include "data/store/record_list.h"
#include "data/store/store_support.h"
#include "models/json.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

// One server path's records held whole, for the small registers pages keep themselves (stations,
// parts, workshops): GET <path> answers a JSON array of T; POST <path> creates, PUT <path>/<id>
// changes, DELETE <path>/<id> removes. The list is a RecordList<T>, so a RecordListModel follows
// it row by row.
//
// Every failure is an ApiException: the server's, or status 0 with the reason for an answer of the
// wrong shape. A load that started before a later load finished is not applied (the later answer is
// the newer list). The collection may be destroyed while a request waits: nothing is touched then.
//
// T: a Q_GADGET with `static T fromJson(const Json&)`, `Json toJson() const` and an optional<int>
// `id()` (its recordKey).
template<typename T>
class RemoteCollection
{
public:
    explicit RemoteCollection(QString path, ApiService* api = nullptr) : m_path(std::move(path)), m_api(api) {}
    RemoteCollection(const RemoteCollection&) = delete;
    RemoteCollection& operator=(const RemoteCollection&) = delete;

    const QString& path() const { return m_path; }
    ApiService* api() const { return m_api; }
    void setApi(ApiService* api) { m_api = api; }

    RecordList<T>& list() { return m_list; }
    const RecordList<T>& list() const { return m_list; }

    // GET <path>: the array replaces the list row by row. True when applied, false when a load that
    // started later has already finished (its answer stands). A failure keeps the list as it is.
    QCoro::Task<bool> load()
    {
        ApiService* api = requireApi();
        const quint64 ticket = ++m_loadsStarted;
        QPointer<RecordListBase> alive(&m_list);
        std::optional<QList<T>> records;
        try {
            const Json answer = co_await api->get(m_path);
            if (!alive)
                co_return false;
            if (!answer.is_array())
                throw RecordFormatError("expected a list");
            records = store_support::buildList<T>(answer);
        } catch (const ApiException&) {
            throw;
        } catch (...) {
            throw ApiException(0, errorMessageOf(std::current_exception()));
        }
        if (!alive || ticket < m_loadApplied)
            co_return false;
        m_loadApplied = ticket;
        m_list.replaceAll(std::move(*records));
        co_return true;
    }

    // POST <path> with the record's toJson (and a fresh Idempotency-Key, so a resend never makes a
    // second one). The server's record, when its answer is one with an id, is added at the end and
    // returned; an answer that is not is no failure (the record was made), it is left to a load.
    QCoro::Task<std::optional<T>> create(T record)
    {
        ApiService* api = requireApi();
        QPointer<RecordListBase> alive(&m_list);
        const Json body = record.toJson();
        const RequestOptions options = store_support::withKey(store_support::newClientId());
        const std::optional<Json> answer = co_await send(api->post(m_path, body, options));
        if (!alive)
            co_return std::nullopt;
        const std::optional<T> created = recordOf(answer);
        if (!created)
            co_return std::nullopt;
        if (!m_list.replace(*created))
            m_list.append(*created);
        co_return created;
    }

    // PUT <path>/<id> with the record's toJson, or with `body` when the page sends only part of it.
    // The list takes the server's record when it answers one with that id, else the record sent.
    QCoro::Task<T> update(T record, std::optional<Json> body = std::nullopt)
    {
        ApiService* api = requireApi();
        if (!record.id())
            throw ApiException(0, QStringLiteral("Registro sem identificador"));
        QPointer<RecordListBase> alive(&m_list);
        const Json sent = body ? std::move(*body) : record.toJson();
        const std::optional<Json> answer = co_await send(api->put(itemPath(*record.id()), sent));
        if (!alive)
            co_return record;
        std::optional<T> saved = recordOf(answer);
        if (!saved || recordKey(*saved) != recordKey(record))
            saved = record;
        m_list.replace(*saved);
        co_return *saved;
    }

    // DELETE <path>/<id>; the row with that id leaves the list.
    QCoro::Task<void> remove(int id)
    {
        ApiService* api = requireApi();
        QPointer<RecordListBase> alive(&m_list);
        co_await send(api->del(itemPath(id)));
        if (!alive)
            co_return;
        const qsizetype row = m_list.indexOfId(id);
        if (row >= 0)
            m_list.removeAt(row);
    }

private:
    QString itemPath(int id) const { return m_path + QLatin1Char('/') + QString::number(id); }

    ApiService* requireApi() const
    {
        if (!m_api)
            throw ApiException(0, QStringLiteral("Sem conexao com o servidor"));
        return m_api;
    }

    // Awaits a write, with its failures as ApiException.
    static QCoro::Task<std::optional<Json>> send(QCoro::Task<std::optional<Json>> request)
    {
        try {
            co_return co_await request;
        } catch (const ApiException&) {
            throw;
        } catch (...) {
            throw ApiException(0, errorMessageOf(std::current_exception()));
        }
    }

    static std::optional<T> recordOf(const std::optional<Json>& answer)
    {
        if (!answer || !answer->is_object())
            return std::nullopt;
        try {
            T record = T::fromJson(*answer);
            if (recordKey(record).isEmpty())
                return std::nullopt;
            return record;
        } catch (...) {
            return std::nullopt;
        }
    }

    QString m_path;
    QPointer<ApiService> m_api;
    RecordList<T> m_list;
    quint64 m_loadsStarted = 0;
    quint64 m_loadApplied = 0; // the ticket of the load whose answer the list holds
};
