/*
 * loadList fetches one list, turns the answer into records and replaces the store's list with
 * them, writing them to the device cache. If the fetch or parsing fails, other than with an
 * authentication failure passed on by OnAuthFailure::Pass, the cached list is used, but only while
 * the store list is empty. The result says whether the list was replaced.
 */
#pragma once

// The store's one list-loading coroutine, included by the area files that load lists.

#include "data/local_storage_service.h"
#include "data/store/app_store.h"
#include "data/store/store_support.h"

template<typename T>
QCoro::Task<bool> AppStore::loadList(QString path, RecordList<T>* list, ListShape shape, ListCacheSlot<T> cache,
                                     OnAuthFailure onAuth, QString allOf)
{
    using namespace store_support;
    QPointer<AppStore> self(this);
    std::optional<QList<T>> loaded;
    try {
        Json answer;
        if (shape == ListShape::AllPages)
            answer = co_await getAllPages(path);
        else
            answer = co_await m_api->get(path);
        QList<T> records = buildList<T>(shape == ListShape::Array ? requireArray(answer) : extractList(answer));
        // When the first answer already holds the whole list there is nothing older to look for.
        const auto total = answer.is_object() ? answer.find("totalElements") : answer.end();
        // Cut means the answer reports more records than it gave, e.g. totalElements 1200 with
        // 1000 built. The allOf listing is then merged in, skipping keys already held, and records
        // with an empty key are always added.
        const bool cut = total != answer.end() && total->is_number() && total->template get<qint64>() > qint64(records.size());
        if (!allOf.isEmpty() && cut) {
            const Json every = co_await getAllPages(allOf);
            if (!self)
                co_return false;
            QSet<QString> held;
            held.reserve(records.size());
            for (const T& record : std::as_const(records))
                held.insert(recordKey(record));
            for (T& record : buildList<T>(every)) {
                const QString key = recordKey(record);
                if (key.isEmpty() || !held.contains(key)) {
                    held.insert(key);
                    records.append(std::move(record));
                }
            }
        }
        loaded = std::move(records);
    } catch (const ApiException& e) {
        if (isAuthFailure(e) && onAuth == OnAuthFailure::Pass)
            throw;
    } catch (...) {
    }
    if (!self)
        co_return false;
    if (loaded) {
        // A failed cache write is ignored: the list is still replaced.
        if (cache.write) {
            try {
                (m_cache.get()->*cache.write)(*loaded);
            } catch (...) {
            }
        }
        list->replaceAll(std::move(*loaded));
        co_return true;
    }
    if (cache.read && list->isEmpty()) {
        list->replaceAll((m_cache.get()->*cache.read)());
        co_return true;
    }
    co_return false;
}
