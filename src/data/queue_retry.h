#pragma once

#include <chrono>

// What a synchronisation does with a queued item whose send failed, and how long it waits before
// trying the queues again.
namespace QueueRetry {

enum class Outcome {
    // No answer, or an answer that may change (timeout, too many requests, server trouble):
    // the item stays queued and is tried again.
    Retry,
    // The server refused the item itself: sending it again would be refused again.
    Fail,
};

// statusCode as in ApiException (0: no server answered, or the application gave up by itself).
// 401 counts as Retry: the session is renewed or ends, the item is not at fault.
Outcome classify(int statusCode);

// The wait before an automatic retry: first, then doubling on each retry that fails again, never
// above max; back to first once a retry gets through.
class Backoff
{
public:
    static constexpr std::chrono::milliseconds kFirstWait{30'000};
    static constexpr std::chrono::milliseconds kMaxWait{600'000};

    explicit Backoff(std::chrono::milliseconds first = kFirstWait, std::chrono::milliseconds max = kMaxWait);

    // The wait before the next retry; the one after it is twice as long (up to max).
    std::chrono::milliseconds next();
    void reset() { m_next = m_first; }

private:
    std::chrono::milliseconds m_first;
    std::chrono::milliseconds m_max;
    std::chrono::milliseconds m_next;
};

} // namespace QueueRetry
