#pragma once

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>

// Short messages shown floating above the content, one at a time, in the order asked for.
// A SnackBarHost in the window owns the queue; any item reaches it with the attached call
// SnackBar.show(text[, durationMs[, actionLabel, action]]).
class SnackBarQueue : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY currentChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY currentChanged)
    Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)
    Q_PROPERTY(int pending READ pending NOTIFY currentChanged)
    // The window whose items send their messages here.
    Q_PROPERTY(QObject* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(int defaultDuration READ defaultDuration WRITE setDefaultDuration NOTIFY defaultDurationChanged)

public:
    static constexpr std::chrono::milliseconds kDefaultDuration{4000};

    explicit SnackBarQueue(QObject* parent = nullptr);
    ~SnackBarQueue() override;

    QString text() const { return m_current ? m_current->text : QString(); }
    QString actionLabel() const { return m_current ? m_current->actionLabel : QString(); }
    bool showing() const { return m_current.has_value(); }
    int pending() const { return int(m_queue.size()); }
    QObject* window() const { return m_window; }
    void setWindow(QObject* window);
    int defaultDuration() const { return m_defaultDuration; }
    void setDefaultDuration(int ms);

    // durationMs <= 0 uses the default (4 s). The action runs when its button is pressed.
    Q_INVOKABLE void show(const QString& text, int durationMs = 0, const QString& actionLabel = QString(),
                          const QJSValue& action = QJSValue());
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void triggerAction();

    // The queue serving the window (the most recent one when none is tied to it).
    static SnackBarQueue* forWindow(QObject* window);

Q_SIGNALS:
    void currentChanged();
    void windowChanged();
    void defaultDurationChanged();

private:
    struct Message
    {
        QString text;
        int durationMs = 0;
        QString actionLabel;
        QJSValue action;
    };
    void next();

    QList<Message> m_queue;
    std::optional<Message> m_current;
    QTimer m_timer;
    QPointer<QObject> m_window;
    int m_defaultDuration = int(kDefaultDuration.count());
};

class SnackBarAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit SnackBarAttached(QObject* owner);
    Q_INVOKABLE void show(const QString& text, int durationMs = 0, const QString& actionLabel = QString(),
                          const QJSValue& action = QJSValue());
};

class SnackBar : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Use the attached SnackBar.show()")
    QML_ATTACHED(SnackBarAttached)
public:
    static SnackBarAttached* qmlAttachedProperties(QObject* owner) { return new SnackBarAttached(owner); }
};
