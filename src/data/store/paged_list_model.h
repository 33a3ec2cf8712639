#pragma once

#include "data/store/record_list.h"
#include "data/store/record_list_model.h"
#include "models/json.h"

#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>

class AppStore;
class ApiService;

// A long server list shown a page at a time: GET <path>?page=N&size=S&<filters>, newest first. The
// first page is asked for once the model has its client and path (and again, from the start, after
// every change of the filters, the order or the text query); views ask for the next page through
// canFetchMore/fetchMore as they scroll near the end.
//
// It is a RecordListModel over its own RecordList, so a delegate binds the same roles as on a store
// list (`record`, `key`, one per record property, and the page's addRole roles). The record type
// lives in PagedRecordModel<T>; this class holds everything that does not depend on it.
//
// - Only the answer of the latest request is applied: a filter change while a page is on its way
//   discards that page. Rows are unique by key (offset paging repeats a row when records arrive
//   between two pages; the second copy is dropped).
// - refresh() asks again for the pages shown and applies them row by row (RecordList::replaceAll):
//   unchanged rows stay, changed ones send dataChanged, new records at the top are inserted there;
//   no reset, so the view keeps its scroll position.
// - A failed request leaves errorText and loadFailed(message); retry() repeats it. A failed first
//   page empties the list (its rows belonged to other criteria); a failed refresh or next page keeps
//   the rows. A 401/403 is handed to the store's sign-out path (AppStore::reportSessionRefused).
// - loadStarted / loadFinished / loadFailed drive a ListStatus (ListStatus::follow).
//
// A local head (records the store holds that the server has not listed yet) would go in front of
// the server's rows; the rows are kept in one RecordList so that it can be added there later.
class PagedListModel : public RecordListModel
{
    Q_OBJECT
    // The server's totalElements for the current criteria; the rows held until it answers.
    Q_PROPERTY(int total READ total NOTIFY totalChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    // The last request's failure; empty after a good answer.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // The text of a search field, sent as `q` once typing pauses.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)

public:
    static constexpr int kPageSize = 20;
    static constexpr std::chrono::milliseconds kQueryDebounce{300};

    ~PagedListModel() override;

    // Requests go through the store's API client and a 401/403 goes to the store's sign-out path.
    AppStore* store() const;
    void setStore(AppStore* store);
    // Without a store: requests through this client; a 401/403 is only sent as sessionRefused.
    ApiService* api() const;
    void setApi(ApiService* api);

    // "/api/trips", without a query.
    QString path() const { return m_path; }
    void setPath(const QString& path);
    int pageSize() const { return m_pageSize; }
    void setPageSize(int size);

    // Filters are query parameters of the server's list (status, vehicleId, driverId, from, to);
    // an empty value removes one. Any change starts again from the first page.
    QString filter(const QString& name) const { return m_filters.value(name); }
    QMap<QString, QString> filters() const { return m_filters; }
    void setFilter(const QString& name, const QString& value);
    // Replaces every filter at once (one restart).
    void setFilters(const QMap<QString, QString>& filters);
    void clearFilters();
    // The `sort` parameter; empty: the server's order (newest first).
    QString sort() const { return m_sort; }
    void setSort(const QString& sort);
    QString query() const { return m_query; }
    void setQuery(const QString& text);
    void setQueryDebounce(std::chrono::milliseconds wait);
    // Whether the rows are narrowed by a filter or a query (an empty answer then means "no match").
    bool hasCriteria() const;

    int total() const { return m_total; }
    bool loading() const { return m_loading; }
    bool hasMore() const { return m_hasMore; }
    QString errorText() const { return m_errorText; }

    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

    // Starts again from the first page now.
    Q_INVOKABLE void reload();
    // Asks again for the pages shown (the first page when none is yet) and applies them in place.
    Q_INVOKABLE void refresh();
    // Repeats the request that failed; nothing when none did.
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void totalChanged();
    void loadingChanged();
    void hasMoreChanged();
    void errorTextChanged();
    void queryChanged();
    void criteriaChanged();
    void loadStarted();
    void loadFinished();
    void loadFailed(const QString& message);
    // The server refused the session (401/403) on one of this list's requests.
    void sessionRefused();

protected:
    explicit PagedListModel(QObject* parent = nullptr);

    // The typed part: build the records of a JSON array (throwing RecordFormatError on a wrong one)
    // before changing anything, then make the rows equal to them / add them at the end.
    virtual void replaceRows(const Json& records) = 0;
    virtual void appendRows(const Json& records) = 0;

private:
    enum class Step { FirstPage, NextPage, Refresh };
    QCoro::Task<void> run(Step step);
    QString pagePath(int page) const;
    // Drops the answers on their way and starts from the first page on the next turn of the event
    // loop, so that a path and several filters set together make one request.
    void scheduleRestart();
    bool ready() const;
    void setLoading(bool loading);
    void setErrorText(const QString& text);
    void setTotal(int total);
    void setHasMore(bool hasMore);

    QPointer<AppStore> m_store;
    QPointer<ApiService> m_api;
    QString m_path;
    int m_pageSize = kPageSize;
    QMap<QString, QString> m_filters;
    QString m_sort;
    QString m_query;        // as typed
    QString m_appliedQuery; // as sent
    QTimer m_queryTimer;
    QTimer m_restartTimer;

    quint64 m_requestId = 0; // the latest request; answers of earlier ones are dropped
    int m_nextPage = 0;      // pages shown so far
    bool m_started = false;  // a first page was asked for under the current criteria
    std::optional<Step> m_failedStep;
    int m_total = 0;
    bool m_loading = false;
    bool m_hasMore = false;
    QString m_errorText;
};

// A paged list of T records (Q_GADGET with fromJson and a recordKey): the rows are a RecordList<T>,
// so typed roles are added with addRole<T>(name, fn) as on a RecordListModel.
template<typename T>
class PagedRecordModel final : public PagedListModel
{
public:
    explicit PagedRecordModel(QObject* parent = nullptr) : PagedListModel(parent) { setList(&m_records); }
    // The views are told before the rows go.
    ~PagedRecordModel() override { setList(nullptr); }

    const RecordList<T>& records() const { return m_records; }
    // Puts a record the page changed in the row of its key, where it stays until the next load or
    // refresh places it by the server's order. False when no row has its key.
    bool replaceRecord(const T& record) { return m_records.replace(record); }

protected:
    void replaceRows(const Json& records) override { m_records.replaceAll(uniqueRecords(records, false)); }
    void appendRows(const Json& records) override { m_records.appendAll(uniqueRecords(records, true)); }

private:
    // The records in order, each key once (the first copy); with `skipHeld`, also none already held.
    // Records without a key cannot repeat one and are all kept.
    QList<T> uniqueRecords(const Json& records, bool skipHeld) const
    {
        QList<T> out;
        out.reserve(qsizetype(records.size()));
        QSet<QString> seen;
        if (skipHeld) {
            for (const T& held : m_records)
                seen.insert(recordKey(held));
        }
        for (const Json& item : records) {
            T record = T::fromJson(item);
            const QString key = recordKey(record);
            if (!key.isEmpty()) {
                if (seen.contains(key))
                    continue;
                seen.insert(key);
            }
            out.append(std::move(record));
        }
        return out;
    }

    RecordList<T> m_records;
};
