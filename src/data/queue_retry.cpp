/*
 * Maps a failed send's status code to Retry or Fail, and spaces automatic retries with doubling
 * waits.
 */
#include "data/queue_retry.h"

#include <algorithm>

namespace QueueRetry {

Outcome classify(int statusCode)
{
    if (statusCode == 401 || statusCode == 408 || statusCode == 429)
        return Outcome::Retry;
    if (statusCode >= 400 && statusCode < 500)
        return Outcome::Fail;
    return Outcome::Retry;
}

Backoff::Backoff(std::chrono::milliseconds first, std::chrono::milliseconds max)
    : m_first(std::max(first, std::chrono::milliseconds{1})), m_max(std::max(max, m_first)), m_next(m_first)
{
}

std::chrono::milliseconds Backoff::next()
{
    const std::chrono::milliseconds wait = m_next;
    // With the default waits this gives 30, 60, 120, 240 and 480 s, then 600 s on every later call
    // until reset.
    m_next = std::min(m_max, m_next * 2);
    return wait;
}

} // namespace QueueRetry
