/*
 * Loads the fines and documents lists through the shared loadList helper. Fines use a local cache
 * slot; documents use none and swallow auth failures.
 */
#include "data/store/app_store.h"
#include "data/store/store_list_load.h"

using namespace store_support;

QCoro::Task<void> AppStore::loadFines()
{
    co_await loadList(QStringLiteral("/api/fines"), &m_fines, ListShape::ArrayOrPage,
                      ListCacheSlot<FineRecord>{&LocalStorageService::cacheFines, &LocalStorageService::loadFines});
}

// Documents are not cached, and no failure of theirs signs anyone out.
QCoro::Task<void> AppStore::loadDocuments()
{
    QPointer<AppStore> self(this);
    // notify runs only when loadList replaced the list and the store still exists.
    const bool replaced = co_await loadList(QStringLiteral("/api/documents"), &m_documents, ListShape::Array, {},
                                            OnAuthFailure::Swallow);
    if (self && replaced)
        notify();
}
