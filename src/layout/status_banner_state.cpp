/*
 * Turns four inputs (online, queued, refused and other users' records) into one banner kind, from
 * which the text and icon are derived. Each setter clamps negative counts to zero, ignores
 * unchanged values, and emits inputsChanged and then contentChanged. apply takes online and
 * pending together so it can detect the moments that start the "Conectado" flash. The single-shot
 * timer later clears that flash.
 */
#include "status_banner_state.h"

StatusBannerState::StatusBannerState(QObject* parent) : QObject(parent)
{
    m_flashTimer.setSingleShot(true);
    m_flashTimer.setInterval(kFlashDuration);
    // The timer belongs to this object: when the banner goes away, so does the pending switch-off.
    connect(&m_flashTimer, &QTimer::timeout, this, [this] {
        m_flash = false;
        Q_EMIT contentChanged();
    });
}

void StatusBannerState::setFlashDuration(int ms)
{
    if (ms == flashDuration())
        return;
    m_flashTimer.setInterval(std::max(0, ms));
    Q_EMIT flashDurationChanged();
}

void StatusBannerState::apply(bool online, int pending)
{
    pending = std::max(0, pending);
    if (online == m_online && pending == m_pending)
        return;
    // Both flags compare the old state with the new one, so they are computed before the members
    // are overwritten. For example, going from (offline, 0) to (online, 0) is backOnline. Going
    // from (online, 3) to (online, 0) is drained. Going from (offline, 2) to (online, 2) sets
    // neither flag, and Pending shows instead.
    const bool backOnline = !m_online && online && pending == 0;
    const bool drained = online && m_pending > 0 && pending == 0;
    m_online = online;
    m_pending = pending;
    if (backOnline || drained) {
        m_flash = true;
        // Calling start() on a running timer restarts it, so a second trigger during a flash
        // extends it to a full interval from now.
        m_flashTimer.start();
    }
    Q_EMIT inputsChanged();
    Q_EMIT contentChanged();
}

void StatusBannerState::setFailedCount(int count)
{
    count = std::max(0, count);
    if (count == m_failed)
        return;
    m_failed = count;
    Q_EMIT inputsChanged();
    Q_EMIT contentChanged();
}

void StatusBannerState::setOtherUsersCount(int count)
{
    count = std::max(0, count);
    if (count == m_otherUsers)
        return;
    m_otherUsers = count;
    Q_EMIT inputsChanged();
    Q_EMIT contentChanged();
}

StatusBannerState::Kind StatusBannerState::kind() const
{
    // The order of these checks sets the precedence. If records are queued during a flash, Pending
    // shows; when they drain, the drained case starts the flash again.
    if (!m_online)
        return Kind::Offline;
    // Refused records need the user; waiting ones go by themselves.
    if (m_failed > 0)
        return Kind::Failed;
    if (m_pending > 0)
        return Kind::Pending;
    // Connected ranks above OtherUsers, so another user's waiting records appear only after the
    // flash ends.
    if (m_flash)
        return Kind::Connected;
    if (m_otherUsers > 0)
        return Kind::OtherUsers;
    return Kind::None;
}

QString StatusBannerState::text() const
{
    switch (kind()) {
    case Kind::Offline:
        return QStringLiteral("Sem conexao com a internet");
    case Kind::Failed:
        return QStringLiteral("%1 registro(s) com falha no envio").arg(m_failed);
    case Kind::Pending:
        return QStringLiteral("%1 registro(s) para sincronizar").arg(m_pending);
    case Kind::OtherUsers:
        return QStringLiteral("%1 registro(s) de outro usuario aguardando").arg(m_otherUsers);
    case Kind::Connected:
        return QStringLiteral("Conectado");
    case Kind::None:
        break;
    }
    // Kind::None yields an empty string, which is the only case that does.
    return {};
}

QString StatusBannerState::icon() const
{
    switch (kind()) {
    case Kind::Offline:
        return QStringLiteral("wifi_off");
    case Kind::Failed:
        return QStringLiteral("sync_problem");
    case Kind::Pending:
        return QStringLiteral("cloud_upload");
    case Kind::OtherUsers:
        return QStringLiteral("group");
    case Kind::Connected:
        return QStringLiteral("check_circle");
    case Kind::None:
        break;
    }
    // As in text(), Kind::None gives an empty icon name.
    return {};
}
