#pragma once

// Small helpers for coroutines that the services and the store share.

#include <QCoroTask>
#include <vector>

namespace coro_support {

// Runs a task to its end and drops its failure: for work started and not awaited.
QCoro::Task<void> detached(QCoro::Task<void> task);

// Waits for every task, in order, whatever the others do; then fails with the first 401/403
// (an ApiException), so that a refused session is not lost among the other failures.
QCoro::Task<void> awaitAll(std::vector<QCoro::Task<void>> tasks);

} // namespace coro_support
