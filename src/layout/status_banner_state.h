#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>

// The connection banner of the shell: offline, records the server refused, records waiting to be
// sent, or a short "Conectado" after the connection (or the synchronisation) comes back. While the
// user has records queued or refused, it leads to the outbox.
class StatusBannerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool online READ online WRITE setOnline NOTIFY inputsChanged)
    Q_PROPERTY(int pendingCount READ pendingCount WRITE setPendingCount NOTIFY inputsChanged)
    // Queued items the server refused, waiting for the user.
    Q_PROPERTY(int failedCount READ failedCount WRITE setFailedCount NOTIFY inputsChanged)
    // Queued items of other users of this device (not sent by this session).
    Q_PROPERTY(int otherUsersCount READ otherUsersCount WRITE setOtherUsersCount NOTIFY inputsChanged)
    Q_PROPERTY(int flashDuration READ flashDuration WRITE setFlashDuration NOTIFY flashDurationChanged)
    Q_PROPERTY(Kind kind READ kind NOTIFY contentChanged)
    Q_PROPERTY(bool flashConnected READ flashConnected NOTIFY contentChanged)
    Q_PROPERTY(QString text READ text NOTIFY contentChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY contentChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel CONSTANT)
    // "SINCRONIZAR" is offered: online with records waiting.
    Q_PROPERTY(bool syncActionVisible READ syncActionVisible NOTIFY contentChanged)
    // Tapping the banner opens the outbox: the user has records queued or refused.
    Q_PROPERTY(bool opensOutbox READ opensOutbox NOTIFY contentChanged)

public:
    enum class Kind { None, Offline, Failed, Pending, OtherUsers, Connected };
    Q_ENUM(Kind)

    static constexpr std::chrono::milliseconds kFlashDuration{2000};

    explicit StatusBannerState(QObject* parent = nullptr);

    bool online() const { return m_online; }
    void setOnline(bool online) { apply(online, m_pending); }
    int pendingCount() const { return m_pending; }
    void setPendingCount(int count) { apply(m_online, count); }
    int failedCount() const { return m_failed; }
    void setFailedCount(int count);
    int otherUsersCount() const { return m_otherUsers; }
    void setOtherUsersCount(int count);
    int flashDuration() const { return int(m_flashTimer.interval()); }
    void setFlashDuration(int ms);

    Kind kind() const;
    bool flashConnected() const { return m_flash; }
    QString text() const;
    QString icon() const;
    QString actionLabel() const { return QStringLiteral("SINCRONIZAR"); }
    bool syncActionVisible() const { return m_online && m_pending > 0; }
    bool opensOutbox() const { return m_pending + m_failed > 0; }

Q_SIGNALS:
    void inputsChanged();
    void contentChanged();
    void flashDurationChanged();

private:
    void apply(bool online, int pending);

    bool m_online = true;
    int m_pending = 0;
    int m_failed = 0;
    int m_otherUsers = 0;
    bool m_flash = false;
    QTimer m_flashTimer;
};
