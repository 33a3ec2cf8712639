/*
 * Turns the signals of an UpdateInstaller into the values the update page shows, all announced
 * through the single changed signal except the info ones. startUpdate gives each attempt a new run
 * number and awaits the installer in a coroutine; cancel and stop raise the number, so the late
 * result of an older run is dropped. info arrives either as an UpdateInfo or as a QML map or
 * script object of the same fields.
 */
#include "features/update/update_screen_state.h"

#include <QJSValue>
#include <QPointer>
#include <cmath>

UpdateScreenState::UpdateScreenState(QObject* parent) : QObject(parent)
{
    // The connections are made once for the object's life; installerStarted is passed straight
    // through to QML.
    connect(&m_installer, &UpdateInstaller::stepChanged, this, &UpdateScreenState::onStepChanged);
    connect(&m_installer, &UpdateInstaller::progressChanged, this, &UpdateScreenState::onProgressChanged);
    connect(&m_installer, &UpdateInstaller::speedMeasured, this, &UpdateScreenState::onSpeedMeasured);
    connect(&m_installer, &UpdateInstaller::retrying, this, &UpdateScreenState::onRetrying);
    connect(&m_installer, &UpdateInstaller::installerStarted, this, &UpdateScreenState::installerStarted);
}

UpdateScreenState::~UpdateScreenState()
{
    // Cancelling here stops the installer; the awaiting coroutine then finds its QPointer empty
    // and returns without touching the object.
    cancel();
}

QVariant UpdateScreenState::info() const
{
    return m_info ? QVariant::fromValue(*m_info) : QVariant();
}

void UpdateScreenState::setInfo(const QVariant& info)
{
    // An UpdateInfo is taken as it is; anything else goes through the map reading below.
    if (info.metaType() == QMetaType::fromType<UpdateInfo>()) {
        setUpdateInfo(info.value<UpdateInfo>());
        return;
    }
    // QML builds no gadgets: it may give the same fields as a plain map (or a script object).
    const QVariant plain = info.metaType() == QMetaType::fromType<QJSValue>() ? info.value<QJSValue>().toVariant() : info;
    if (plain.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = plain.toMap();
        const QVariant sha = map.value(QStringLiteral("sha256"));
        const QVariant size = map.value(QStringLiteral("size"));
        bool sizeOk = false;
        // A size that is not a number, or a missing or empty sha256, becomes "not given" rather
        // than 0 or an empty hash.
        const qint64 sizeValue = size.toLongLong(&sizeOk);
        const UpdateInfo update(map.value(QStringLiteral("version")).toString(),
                                map.value(QStringLiteral("currentVersion")).toString(),
                                map.value(QStringLiteral("downloadUrl")).toString(),
                                sha.isNull() || sha.toString().isEmpty() ? std::nullopt
                                                                         : std::optional<QString>(sha.toString()),
                                size.isNull() || !sizeOk ? std::nullopt : std::optional<qint64>(sizeValue));
        const QString refusal = map.value(QStringLiteral("refusal")).toString();
        // A non-empty refusal turns the update into a refused one through refusedBecause.
        setUpdateInfo(refusal.isEmpty() ? update : update.refusedBecause(refusal));
    }
}

void UpdateScreenState::setUpdateInfo(const UpdateInfo& info)
{
    // Equal info emits nothing, so reassigning the same value from QML causes no rebinding.
    if (m_info == info)
        return;
    m_info = info;
    Q_EMIT infoChanged();
}

double UpdateScreenState::shownProgress() const
{
    // For example, 0.0075 is shown as 0.03 and anything above 1 as 1.
    return qBound(0.03, m_progress, 1.0);
}

QString UpdateScreenState::percentText() const
{
    // For example, 0.374 gives "37%"; the floor means the text is never below "3%".
    return QString::number(qRound(shownProgress() * 100)) + QLatin1Char('%');
}

QString UpdateScreenState::amountText() const
{
    return formatBytes(m_received) + QStringLiteral(" de ") + formatBytes(m_total);
}

QString UpdateScreenState::speedLine() const
{
    return m_speedText.isEmpty() ? QStringLiteral("--") : m_speedText;
}

QString UpdateScreenState::attemptText() const
{
    // Retry count 1 is the second attempt, so it reads "Tentativa 2 de {maxAttempts}".
    if (m_retryCount <= 0)
        return {};
    return QStringLiteral("Tentativa %1 de %2").arg(m_retryCount + 1).arg(m_installer.timings().maxAttempts);
}

QString UpdateScreenState::versionLine() const
{
    if (!m_info)
        return {};
    return QStringLiteral("v%1 \u2192 v%2").arg(m_info->currentVersion(), m_info->version());
}

QString UpdateScreenState::formatBytes(qint64 bytes)
{
    // Binary units: 1023 → "1023 B", 1024 → "1.0 KB", 40,120,000 → "38.3 MB".
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes >= 1024 * 1024)
        return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

QString UpdateScreenState::formatSpeed(double bytesPerSecond)
{
    // Below 1 KB/s the speed is truncated to whole bytes, e.g. 812.9 → "812 B/s"; above it one
    // decimal, as in formatBytes.
    if (bytesPerSecond < 1024)
        return QString::number(qint64(std::floor(bytesPerSecond))) + QStringLiteral(" B/s");
    if (bytesPerSecond >= 1024 * 1024)
        return QString::number(bytesPerSecond / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB/s");
    return QString::number(bytesPerSecond / 1024.0, 'f', 1) + QStringLiteral(" KB/s");
}

QString UpdateScreenState::formatError(FailureKind kind, const QString& message)
{
    // FailureKind::other and any kind not listed here fall through to the generic message after
    // the switch.
    switch (kind) {
    case FailureKind::network:
        return QStringLiteral("Sem conexao com a internet. Verifique sua rede.");
    case FailureKind::timeout:
        return QStringLiteral("Tempo esgotado. A conexao esta muito lenta.");
    case FailureKind::server:
        return QStringLiteral("Erro no servidor: ") + message;
    case FailureKind::file:
        return message;
    case FailureKind::other:
        break;
    }
    return QStringLiteral("Ocorreu um erro inesperado ao baixar a atualizacao.");
}

void UpdateScreenState::startUpdate()
{
    // Needs info, and does nothing while an attempt is running.
    if (m_running || !m_info)
        return;
    m_retryCount = 0;
    m_running = true;
    // The new run's number is what the coroutine later compares against to know its result is
    // still wanted.
    install(++m_run);
}

void UpdateScreenState::openSite()
{
    if (!m_info)
        return;
    m_installer.openDownloadSite(*m_info);
}

void UpdateScreenState::stop()
{
    // Only a stop that ended a running attempt announces a change; cancel itself stays silent so
    // the destructor emits nothing.
    const bool wasRunning = m_running;
    cancel();
    if (wasRunning)
        Q_EMIT changed();
}

void UpdateScreenState::cancel()
{
    // Raising the run number is what makes the running coroutine's outcome be ignored.
    ++m_run;
    m_running = false;
    m_installer.cancel();
}

void UpdateScreenState::showPreview(Phase phase, qint64 received, qint64 total, QString speedText, int retryCount,
                                    QString errorText)
{
    m_phase = phase;
    m_received = received;
    m_total = total;
    // Leaves m_running and the installer untouched, so previews never start or stop real work.
    m_progress = total > 0 ? double(received) / double(total) : 0;
    m_speedText = std::move(speedText);
    m_retryCount = retryCount;
    m_errorText = std::move(errorText);
    Q_EMIT changed();
}

void UpdateScreenState::resetTransfer()
{
    // The speed text and the retry count are kept; only the transfer figures and the error are
    // cleared.
    m_progress = 0;
    m_received = 0;
    m_total = 0;
    m_errorText.clear();
}

void UpdateScreenState::onStepChanged(UpdateInstaller::Step step)
{
    switch (step) {
    case UpdateInstaller::Step::downloading:
        m_phase = Downloading;
        // Entering the download clears the previous attempt's bytes and error text.
        resetTransfer();
        break;
    case UpdateInstaller::Step::verifying:
        m_phase = Verifying;
        break;
    case UpdateInstaller::Step::installing:
        m_phase = Installing;
        break;
    }
    Q_EMIT changed();
}

void UpdateScreenState::onProgressChanged(qint64 received, qint64 total)
{
    m_received = received;
    m_total = total;
    m_progress = total > 0 ? double(received) / double(total) : 0;
    Q_EMIT changed();
}

void UpdateScreenState::onSpeedMeasured(double bytesPerSecond)
{
    m_speedText = formatSpeed(bytesPerSecond);
    Q_EMIT changed();
}

void UpdateScreenState::onRetrying(int retryCount)
{
    m_retryCount = retryCount;
    // A retry goes back to Downloading with the bytes zeroed, so the bar starts again from the 3 %
    // floor.
    m_phase = Downloading;
    resetTransfer();
    Q_EMIT changed();
}

QCoro::Task<void> UpdateScreenState::install(quint64 run)
{
    // The object may be destroyed while the install is awaited, so only the guarded pointer is
    // checked after resuming.
    QPointer<UpdateScreenState> self(this);
    const std::optional<UpdateInstaller::Failure> failure = co_await m_installer.install(*m_info);
    // Success ends the application; a stopped run shows nothing.
    if (!self || run != self->m_run || !failure)
        co_return;
    // Only a failure of the current run gets here; an outdated run left m_running as cancel set
    // it.
    m_phase = Error;
    m_errorText = formatError(failure->kind, failure->message);
    m_running = false;
    Q_EMIT changed();
}
