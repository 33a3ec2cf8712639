/*
 * Each queue registers itself in a process-wide list for its lifetime, so attached SnackBar.show()
 * calls can find the queue for their item's window. A queue shows one message at a time: show()
 * appends, next() moves the head into m_current and starts its single-shot timer, and the timeout,
 * dismiss() or triggerAction() clear it and advance.
 */
#include "snack_bar.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {
QList<QPointer<SnackBarQueue>>& queues()
{
    static QList<QPointer<SnackBarQueue>> list;
    return list;
}
} // namespace

SnackBarQueue::SnackBarQueue(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SnackBarQueue::dismiss);
    queues().append(this);
}

SnackBarQueue::~SnackBarQueue()
{
    queues().removeAll(this);
}

void SnackBarQueue::setWindow(QObject* window)
{
    if (window == m_window)
        return;
    m_window = window;
    Q_EMIT windowChanged();
}

void SnackBarQueue::setDefaultDuration(int ms)
{
    if (ms == m_defaultDuration || ms <= 0)
        return;
    m_defaultDuration = ms;
    Q_EMIT defaultDurationChanged();
}

void SnackBarQueue::show(const QString& text, int durationMs, const QString& actionLabel, const QJSValue& action)
{
    // A duration of zero or less falls back to the queue's default, so show(text, 0) lasts 4000 ms
    // unless defaultDuration was changed.
    m_queue.append(Message{text, durationMs > 0 ? durationMs : m_defaultDuration, actionLabel, action});
    // Only an idle queue starts the new message at once; otherwise it waits, and only the pending
    // count changes.
    if (!m_current)
        next();
    else
        Q_EMIT currentChanged();
}

void SnackBarQueue::dismiss()
{
    m_timer.stop();
    m_current.reset();
    next();
}

void SnackBarQueue::triggerAction()
{
    if (!m_current)
        return;
    // The action is copied before dismiss() clears m_current, and it runs after the next message
    // is already up.
    QJSValue action = m_current->action;
    dismiss();
    if (action.isCallable())
        action.call();
}

void SnackBarQueue::next()
{
    if (!m_queue.isEmpty()) {
        m_current = m_queue.takeFirst();
        m_timer.start(m_current->durationMs);
    }
    Q_EMIT currentChanged();
}

SnackBarQueue* SnackBarQueue::forWindow(QObject* window)
{
    SnackBarQueue* fallback = nullptr;
    for (const auto& q : queues()) {
        if (!q)
            continue;
        if (window && q->window() == window)
            return q;
        // With no matching window, the last live queue in registration order is returned.
        fallback = q;
    }
    return fallback;
}

SnackBarAttached::SnackBarAttached(QObject* owner) : QObject(owner) {}

void SnackBarAttached::show(const QString& text, int durationMs, const QString& actionLabel, const QJSValue& action)
{
    QObject* window = nullptr;
    if (auto* item = qobject_cast<QQuickItem*>(parent()))
        window = item->window();
    if (auto* queue = SnackBarQueue::forWindow(window))
        queue->show(text, durationMs, actionLabel, action);
    else
        qInfo("message not shown (no snack-bar host): %s", qPrintable(text));
}
