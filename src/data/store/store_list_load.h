#pragma once

// The store's one list-loading coroutine, included by the area files that load lists.

#include "data/local_storage_service.h"
#include "data/store/app_store.h"
#include "data/store/store_support.h"

template<typename T>
QCoro::Task<bool> AppStore::loadList(QString path, RecordList<T>* list, ListShape shape, ListCacheSlot<T> cache,
                                     OnAuthFailure onAuth)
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
        loaded = buildList<T>(shape == ListShape::Array ? requireArray(answer) : extractList(answer));
    } catch (const ApiException& e) {
        if (isAuthFailure(e) && onAuth == OnAuthFailure::Pass)
            throw;
    } catch (...) {
    }
    if (!self)
        co_return false;
    if (loaded) {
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
