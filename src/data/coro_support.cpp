/*
 * detached swallows any failure, while awaitAll awaits each task in turn, remembers the first 401
 * or 403 ApiException and rethrows only that one.
 */
#include "data/coro_support.h"

#include "data/api_exception.h"

#include <optional>

QCoro::Task<void> coro_support::detached(QCoro::Task<void> task)
{
    try {
        co_await task;
    } catch (...) {
    }
}

QCoro::Task<void> coro_support::awaitAll(std::vector<QCoro::Task<void>> tasks)
{
    std::optional<ApiException> firstAuth;
    for (auto& task : tasks) {
        try {
            co_await task;
        } catch (const ApiException& e) {
            // Other statuses and non-API failures are dropped, so with no refusal awaitAll
            // completes normally.
            if ((e.statusCode() == 401 || e.statusCode() == 403) && !firstAuth)
                firstAuth = e;
        } catch (...) {
        }
    }
    if (firstAuth)
        throw *firstAuth;
}
