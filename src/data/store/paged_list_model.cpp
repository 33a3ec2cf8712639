/*
 * Fetches a server list page by page and hands the rows to the typed subclass through replaceRows
 * and appendRows. Changes of client, path, page size, filters or sort go through scheduleRestart,
 * which arms a zero-delay timer so that settings made together lead to one first-page request. The
 * query waits on its own debounce timer first. run() stamps each request with a fresh id and drops
 * any answer that is no longer the latest or whose model is gone. A failure keeps its step so
 * retry() can repeat it.
 */
#include "data/store/paged_list_model.h"

#include "data/api_service.h"
#include "data/error_message.h"
#include "data/store/app_store.h"
#include "data/store/store_support.h"

#include <QUrl>
#include <algorithm>
#include <limits>

namespace {

// What one answer says about the list beyond its rows.
struct PageFacts
{
    bool more = false;
    std::optional<qint64> total;
};

// Trusts the "last" flag first, then "totalPages", then "totalElements" against the pages read,
// and otherwise guesses from a full page. Example with only totalElements 55, page 2, size 20: 3 *
// 20 = 60 is not below 55, so more is false.
PageFacts factsOf(const Json& answer, int page, int pageSize, const Json& content)
{
    PageFacts facts;
    if (!answer.is_object())
        return facts; // a plain array is the whole list
    const auto total = answer.find("totalElements");
    if (total != answer.end() && total->is_number())
        facts.total = total->get<qint64>();
    const auto last = answer.find("last");
    const auto pages = answer.find("totalPages");
    if (last != answer.end() && last->is_boolean())
        facts.more = !last->get<bool>();
    else if (pages != answer.end() && pages->is_number())
        facts.more = page + 1 < pages->get<qint64>();
    else if (facts.total)
        facts.more = qint64(page + 1) * pageSize < *facts.total;
    else
        facts.more = qsizetype(content.size()) >= pageSize;
    // An empty page ends the list whatever the counts say: asking further would never end.
    if (content.empty())
        facts.more = false;
    return facts;
}

QString encoded(const QString& text)
{
    // Percent-encoding turns '&', '=' and spaces into escapes, so a filter value cannot split the
    // query string.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

PagedListModel::PagedListModel(QObject* parent) : RecordListModel(parent)
{
    m_queryTimer.setSingleShot(true);
    m_queryTimer.setInterval(kQueryDebounce);
    // Fires only once typing pauses. Trimmed text equal to what was last sent, such as the same
    // text with a trailing space, sends nothing.
    connect(&m_queryTimer, &QTimer::timeout, this, [this] {
        const QString next = m_query.trimmed();
        if (next == m_appliedQuery)
            return;
        m_appliedQuery = next;
        Q_EMIT criteriaChanged();
        scheduleRestart();
    });
    m_restartTimer.setSingleShot(true);
    // A zero interval fires on the next event-loop turn, after the caller's other setters have
    // run.
    m_restartTimer.setInterval(0);
    connect(&m_restartTimer, &QTimer::timeout, this, [this] { run(Step::FirstPage); });
}

PagedListModel::~PagedListModel() = default;

AppStore* PagedListModel::store() const
{
    return m_store;
}

ApiService* PagedListModel::api() const
{
    return m_api;
}

void PagedListModel::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    m_api = store ? store->api() : nullptr;
    scheduleRestart();
}

void PagedListModel::setApi(ApiService* api)
{
    // Passing the same client while a store is set still drops the store, so a 401/403 no longer
    // reaches the store's sign-out path.
    if (api == m_api && !m_store)
        return;
    m_store = nullptr;
    m_api = api;
    scheduleRestart();
}

void PagedListModel::setPath(const QString& path)
{
    if (path == m_path)
        return;
    m_path = path;
    scheduleRestart();
}

void PagedListModel::setPageSize(int size)
{
    // Sizes below 1 are ignored.
    if (size < 1 || size == m_pageSize)
        return;
    m_pageSize = size;
    scheduleRestart();
}

void PagedListModel::setFilter(const QString& name, const QString& value)
{
    // Works on a copy so that setFilters compares whole maps and restarts only on a real change.
    QMap<QString, QString> next = m_filters;
    if (value.isEmpty())
        next.remove(name);
    else
        next.insert(name, value);
    setFilters(next);
}

void PagedListModel::setFilters(const QMap<QString, QString>& filters)
{
    QMap<QString, QString> next;
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        // Entries with an empty name or value are dropped, so {status: ""} equals no filter and
        // causes no restart.
        if (!it.key().isEmpty() && !it.value().isEmpty())
            next.insert(it.key(), it.value());
    }
    if (next == m_filters)
        return;
    m_filters = std::move(next);
    Q_EMIT criteriaChanged();
    scheduleRestart();
}

void PagedListModel::clearFilters()
{
    setFilters({});
}

void PagedListModel::setSort(const QString& sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    scheduleRestart();
}

void PagedListModel::setQuery(const QString& text)
{
    if (text == m_query)
        return;
    m_query = text;
    Q_EMIT queryChanged();
    m_queryTimer.start();
}

void PagedListModel::setQueryDebounce(std::chrono::milliseconds wait)
{
    m_queryTimer.setInterval(wait);
}

bool PagedListModel::hasCriteria() const
{
    return !m_filters.isEmpty() || !m_appliedQuery.isEmpty();
}

bool PagedListModel::ready() const
{
    return m_api && !m_path.isEmpty();
}

bool PagedListModel::canFetchMore(const QModelIndex& parent) const
{
    // A failed step blocks further pages until retry() or a restart clears it.
    if (parent.isValid() || !ready() || m_loading || m_restartTimer.isActive() || m_failedStep)
        return false;
    return m_started && m_hasMore;
}

void PagedListModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        run(Step::NextPage);
}

void PagedListModel::reload()
{
    m_restartTimer.stop();
    run(Step::FirstPage);
}

void PagedListModel::refresh()
{
    // A refresh needs pages already shown under the current criteria; otherwise it is a plain
    // reload.
    if (!m_started || m_restartTimer.isActive() || m_nextPage == 0)
        reload();
    else
        run(Step::Refresh);
}

void PagedListModel::retry()
{
    if (m_failedStep)
        run(*m_failedStep);
}

void PagedListModel::scheduleRestart()
{
    // Raising the id makes a request still on its way discard its answer when it next checks.
    ++m_requestId;
    m_started = false;
    m_failedStep.reset();
    if (ready()) {
        m_restartTimer.start();
    } else {
        // Nothing will answer the request that was on its way.
        m_restartTimer.stop();
        setLoading(false);
    }
}

QString PagedListModel::pagePath(int page) const
{
    // Example: path "/api/trips", page 1, size 20, filter status=OPEN and query "abc" give
    // "/api/trips?page=1&size=20&status=OPEN&q=abc". Filters come in key order because the map is
    // sorted.
    QString path = QStringLiteral("%1?page=%2&size=%3").arg(m_path).arg(page).arg(m_pageSize);
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it)
        path += QLatin1Char('&') + encoded(it.key()) + QLatin1Char('=') + encoded(it.value());
    if (!m_sort.isEmpty())
        path += QStringLiteral("&sort=") + encoded(m_sort);
    if (!m_appliedQuery.isEmpty())
        path += QStringLiteral("&q=") + encoded(m_appliedQuery);
    return path;
}

QCoro::Task<void> PagedListModel::run(Step step)
{
    if (!ready())
        co_return;
    // The coroutine keeps this id and compares it with m_requestId after every wait.
    const quint64 request = ++m_requestId;
    if (step == Step::FirstPage)
        m_started = true;
    m_failedStep.reset();
    setErrorText(QString());
    setLoading(true);
    Q_EMIT loadStarted();

    // Both the model and the client may be destroyed while the coroutine waits.
    QPointer<PagedListModel> self(this);
    QPointer<ApiService> api = m_api;
    // The pages this request asks for, read now: the criteria may change while it waits.
    const int firstPage = step == Step::NextPage ? m_nextPage : 0;
    // A refresh asks again for pages 0 to m_nextPage - 1. With m_nextPage 3 it asks for pages 0, 1
    // and 2, and their rows are joined into one replaceRows call.
    const int pageCount = step == Step::Refresh ? std::max(1, m_nextPage) : 1;
    QList<QString> paths;
    for (int i = 0; i < pageCount; ++i)
        paths.append(pagePath(firstPage + i));

    Json rows = Json::array();
    PageFacts facts;
    int pagesRead = 0;
    std::exception_ptr failure;
    try {
        for (const QString& path : std::as_const(paths)) {
            if (!api)
                throw ApiException(0, QStringLiteral("Sem conexao com o servidor"));
            const Json answer = co_await api->get(path);
            // A newer request now owns the loading state and the signals, so this one stops
            // silently.
            if (!self || request != m_requestId)
                co_return;
            const Json& content = store_support::extractList(answer);
            if (!answer.is_array() && !(answer.is_object() && answer.contains("content")))
                throw RecordFormatError("expected a list or a page of one");
            for (const Json& item : content)
                rows.push_back(item);
            facts = factsOf(answer, firstPage + pagesRead, m_pageSize, content);
            ++pagesRead;
            // Stops early when a page says it is the last, so m_nextPage then counts only the
            // pages actually read.
            if (!facts.more)
                break;
        }
        // Rows are applied only after every page has arrived, so a failure partway through a
        // refresh leaves the shown rows as they were.
        if (step == Step::NextPage)
            appendRows(rows);
        else
            replaceRows(rows);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || request != m_requestId)
        co_return;

    if (failure) {
        bool refused = false;
        try {
            // Rethrowing lets the stored exception be matched by type. Anything other than
            // ApiException counts as not refused.
            std::rethrow_exception(failure);
        } catch (const ApiException& e) {
            refused = store_support::isAuthFailure(e);
            if (refused && m_store)
                m_store->reportSessionRefused(e);
        } catch (...) {
        }
        // Checked again because the store was just called.
        if (!self || request != m_requestId)
            co_return;
        if (step == Step::FirstPage) {
            // The rows shown belonged to other criteria (or to a list that is gone).
            replaceRows(Json::array());
            m_nextPage = 0;
            setTotal(0);
            setHasMore(false);
        }
        // retry() runs this same step. For NextPage, m_nextPage is unchanged, so the same page is
        // asked for again.
        m_failedStep = step;
        const QString message = errorMessageOf(failure);
        setErrorText(message);
        setLoading(false);
        Q_EMIT loadFailed(message);
        if (refused)
            Q_EMIT sessionRefused();
        co_return;
    }

    // Example: a NextPage from page 2 that reads one page leaves m_nextPage at 3.
    m_nextPage = firstPage + pagesRead;
    // Without totalElements the total is the number of rows held. A larger server count is capped
    // to fit the int property.
    setTotal(facts.total ? int(std::min<qint64>(*facts.total, std::numeric_limits<int>::max())) : count());
    setHasMore(facts.more);
    setLoading(false);
    Q_EMIT loadFinished();
}

// Each of these setters notifies only on a real change, so a load that ends as it began sends no
// property signal.
void PagedListModel::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void PagedListModel::setErrorText(const QString& text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

void PagedListModel::setTotal(int total)
{
    if (total == m_total)
        return;
    m_total = total;
    Q_EMIT totalChanged();
}

void PagedListModel::setHasMore(bool hasMore)
{
    if (hasMore == m_hasMore)
        return;
    m_hasMore = hasMore;
    Q_EMIT hasMoreChanged();
}
