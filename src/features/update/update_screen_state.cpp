#include "features/update/update_screen_state.h"

#include "platform/application_exit.h"
#include "platform/process_launcher.h"
#include "platform/url_opener.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace {

const QString kSizeMismatch = QStringLiteral("Tamanho do arquivo nao confere com o esperado.");
const QString kIntegrityFailed = QStringLiteral("A verificacao de integridade falhou. O arquivo pode estar corrompido.");

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

// Qt implementations shared by every page that was given none.
UpdateFacilities systemFacilities()
{
    static QtProcessLauncher launcher;
    static QtApplicationExit exit;
    static QtUrlOpener opener;
    UpdateFacilities f;
    f.launcher = &launcher;
    f.exit = &exit;
    f.urlOpener = &opener;
    return f;
}

} // namespace

UpdateScreenState::UpdateScreenState(QObject* parent) : QObject(parent)
{
    setFacilities({});
    connect(&m_speedTimer, &QTimer::timeout, this, &UpdateScreenState::onSpeedTick);
}

UpdateScreenState::~UpdateScreenState()
{
    cancel();
}

void UpdateScreenState::setFacilities(const UpdateFacilities& facilities)
{
    const UpdateFacilities system = systemFacilities();
    m_facilities = facilities;
    if (!m_facilities.launcher)
        m_facilities.launcher = system.launcher;
    if (!m_facilities.exit)
        m_facilities.exit = system.exit;
    if (!m_facilities.urlOpener)
        m_facilities.urlOpener = system.urlOpener;
    if (!m_facilities.network)
        m_facilities.network = new QNetworkAccessManager(this);
}

QVariant UpdateScreenState::info() const
{
    return m_info ? QVariant::fromValue(*m_info) : QVariant();
}

void UpdateScreenState::setInfo(const QVariant& info)
{
    if (info.metaType() == QMetaType::fromType<UpdateInfo>()) {
        setUpdateInfo(info.value<UpdateInfo>());
        return;
    }
    // QML builds no gadgets: it may give the same fields as a plain map.
    if (info.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = info.toMap();
        const QVariant sha = map.value(QStringLiteral("sha256"));
        const QVariant size = map.value(QStringLiteral("size"));
        bool sizeOk = false;
        const qint64 sizeValue = size.toLongLong(&sizeOk);
        setUpdateInfo(UpdateInfo(map.value(QStringLiteral("version")).toString(),
                                 map.value(QStringLiteral("currentVersion")).toString(),
                                 map.value(QStringLiteral("downloadUrl")).toString(),
                                 sha.isNull() || sha.toString().isEmpty() ? std::nullopt
                                                                          : std::optional<QString>(sha.toString()),
                                 size.isNull() || !sizeOk ? std::nullopt : std::optional<qint64>(sizeValue)));
    }
}

void UpdateScreenState::setUpdateInfo(const UpdateInfo& info)
{
    if (m_info == info)
        return;
    m_info = info;
    Q_EMIT infoChanged();
}

double UpdateScreenState::shownProgress() const
{
    return qBound(0.03, m_progress, 1.0);
}

QString UpdateScreenState::percentText() const
{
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
    if (m_retryCount <= 0)
        return {};
    return QStringLiteral("Tentativa %1 de %2").arg(m_retryCount + 1).arg(m_timings.maxAttempts);
}

QString UpdateScreenState::versionLine() const
{
    if (!m_info)
        return {};
    return QStringLiteral("v%1 \u2192 v%2").arg(m_info->currentVersion(), m_info->version());
}

QString UpdateScreenState::installerPath() const
{
    if (!m_workDir || !m_workDir->isValid())
        return {};
    return QDir(m_workDir->path()).filePath(kInstallerFileName);
}

QString UpdateScreenState::formatBytes(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes >= 1024 * 1024)
        return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

QString UpdateScreenState::formatSpeed(double bytesPerSecond)
{
    if (bytesPerSecond < 1024)
        return QString::number(qint64(std::floor(bytesPerSecond))) + QStringLiteral(" B/s");
    if (bytesPerSecond >= 1024 * 1024)
        return QString::number(bytesPerSecond / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB/s");
    return QString::number(bytesPerSecond / 1024.0, 'f', 1) + QStringLiteral(" KB/s");
}

QString UpdateScreenState::formatError(FailureKind kind, const QString& message)
{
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
    if (m_running || !m_info)
        return;
    m_retryCount = 0;
    m_running = true;
    downloadAndInstall(++m_run);
}

void UpdateScreenState::openSite()
{
    if (!m_info)
        return;
    const QUrl url(m_info->downloadUrl());
    if (isWebAddress(url))
        m_facilities.urlOpener->open(url);
}

void UpdateScreenState::stop()
{
    const bool wasRunning = m_running;
    cancel();
    if (wasRunning)
        Q_EMIT changed();
}

void UpdateScreenState::cancel()
{
    ++m_run;
    m_running = false;
    stopSpeedTimer();
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
}

void UpdateScreenState::showPreview(Phase phase, qint64 received, qint64 total, QString speedText, int retryCount,
                                    QString errorText)
{
    m_phase = phase;
    m_received = received;
    m_total = total;
    m_progress = total > 0 ? double(received) / double(total) : 0;
    m_speedText = std::move(speedText);
    m_retryCount = retryCount;
    m_errorText = std::move(errorText);
    Q_EMIT changed();
}

void UpdateScreenState::resetTransfer()
{
    m_progress = 0;
    m_received = 0;
    m_total = 0;
    m_errorText.clear();
}

void UpdateScreenState::stopSpeedTimer()
{
    m_speedTimer.stop();
}

void UpdateScreenState::onSpeedTick()
{
    const double elapsed = double(m_sampleClock.elapsed()) / 1000.0;
    if (elapsed > 0) {
        m_speedText = formatSpeed(double(m_received - m_sampleBytes) / elapsed);
        Q_EMIT changed();
    }
    m_sampleBytes = m_received;
    m_sampleClock.restart();
}

bool UpdateScreenState::ensureWorkFolder()
{
    if (m_workDir && m_workDir->isValid())
        return true;
    QString base = m_facilities.workFolder;
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    if (!QDir().mkpath(base))
        return false;
    // A fresh folder that only this user can write: the file that is verified is the file started.
    auto dir = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("update-XXXXXX")));
    if (!dir->isValid())
        return false;
    QFile::setPermissions(dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_workDir = std::move(dir);
    return true;
}

QCoro::Task<std::optional<QString>> UpdateScreenState::computeSha256(QString path)
{
    // Hashing a large installer would freeze the page: it runs on a worker thread.
    QFuture<std::optional<QString>> future = QtConcurrent::run([path]() -> std::optional<QString> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!hash.addData(&file))
            return std::nullopt;
        return QString::fromLatin1(hash.result().toHex());
    });
    co_return co_await future;
}

QCoro::Task<std::optional<UpdateScreenState::Failure>> UpdateScreenState::download(quint64 run)
{
    // Only a web address is fetched (the network layer would also read local files).
    if (!isWebAddress(QUrl(m_info->downloadUrl())))
        co_return Failure{FailureKind::other, {}};
    if (!ensureWorkFolder())
        co_return Failure{FailureKind::file, QStringLiteral("Nao foi possivel preparar a pasta da atualizacao.")};
    const QString path = installerPath();
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return Failure{FailureKind::file, QStringLiteral("Nao foi possivel gravar o arquivo da atualizacao.")};

    QNetworkRequest request{QUrl(m_info->downloadUrl())};
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The bytes on the wire must be the installer's, so that the length and the progress agree.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    QNetworkReply* reply = m_facilities.network->get(request);
    m_reply = reply;

    struct Transfer
    {
        int badStatus = 0;
        bool writeFailed = false;
        bool stalled = false;
        bool sized = false;
    };
    auto transfer = std::make_shared<Transfer>();
    auto* stall = new QTimer(reply);
    stall->setSingleShot(true);
    stall->setInterval(m_timings.stallLimit);
    connect(stall, &QTimer::timeout, reply, [reply, transfer] {
        transfer->stalled = true;
        reply->abort();
    });
    stall->start();

    const std::optional<qint64> feedSize = m_info->size();
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, transfer, file, stall, feedSize] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200) {
            // The body of an error answer is not the installer: dropped, the status decides at the end.
            transfer->badStatus = status;
            reply->readAll();
            return;
        }
        if (!transfer->sized) {
            transfer->sized = true;
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            m_total = length > 0 ? length : feedSize.value_or(0);
        }
        const QByteArray chunk = reply->readAll();
        if (file->write(chunk) != chunk.size()) {
            transfer->writeFailed = true;
            reply->abort();
            return;
        }
        m_received += chunk.size();
        if (m_total > 0)
            m_progress = double(m_received) / double(m_total);
        stall->start();
        Q_EMIT changed();
    });

    QPointer<UpdateScreenState> self(this);
    co_await reply;
    stall->stop();
    reply->deleteLater();
    file->close();
    if (!self || run != self->m_run)
        co_return Failure{FailureKind::other, {}};

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (transfer->writeFailed || file->error() != QFileDevice::NoError)
        co_return Failure{FailureKind::file, QStringLiteral("Nao foi possivel gravar o arquivo da atualizacao.")};
    if (transfer->stalled)
        co_return Failure{FailureKind::timeout, {}};
    if (transfer->badStatus != 0 || (status != 0 && status != 200))
        co_return Failure{FailureKind::server,
                          QStringLiteral("Servidor retornou %1").arg(transfer->badStatus ? transfer->badStatus : status)};
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::TimeoutError)
        co_return Failure{FailureKind::timeout, {}};
    if (error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError
        && error != QNetworkReply::OperationCanceledError)
        co_return Failure{FailureKind::network, reply->errorString()};
    if (error != QNetworkReply::NoError || status != 200)
        co_return Failure{FailureKind::other, reply->errorString()};
    co_return std::nullopt;
}

QCoro::Task<void> UpdateScreenState::downloadAndInstall(quint64 run)
{
    QPointer<UpdateScreenState> self(this);
    for (;;) {
        m_phase = Downloading;
        resetTransfer();
        m_sampleBytes = 0;
        m_sampleClock.start();
        m_speedTimer.start(m_timings.speedInterval);
        Q_EMIT changed();

        std::optional<Failure> failure = co_await download(run);
        if (!self || run != self->m_run)
            co_return;
        stopSpeedTimer();

        if (!failure) {
            m_phase = Verifying;
            Q_EMIT changed();
            const QString path = installerPath();
            if (const auto size = m_info->size(); size && QFileInfo(path).size() != *size) {
                failure = Failure{FailureKind::file, kSizeMismatch};
            } else if (const auto expected = m_info->sha256(); !expected) {
                failure = Failure{FailureKind::file, kIntegrityFailed};
            } else {
                const QString want = expected->toLower();
                const std::optional<QString> digest = co_await computeSha256(path);
                if (!self || run != self->m_run)
                    co_return;
                if (!digest || digest->size() != 64 || *digest != want)
                    failure = Failure{FailureKind::file, kIntegrityFailed};
            }
        }

        if (!failure) {
            m_phase = Installing;
            Q_EMIT changed();
            if (!m_facilities.launcher->startDetached(installerPath(), kInstallerArguments)) {
                failure = Failure{FailureKind::file, QStringLiteral("Nao foi possivel iniciar o instalador.")};
            } else {
                // The installer runs from this folder after the application has ended.
                m_workDir->setAutoRemove(false);
                Q_EMIT installerStarted();
                ApplicationExit* exit = m_facilities.exit;
                co_await QCoro::sleepFor(m_timings.exitDelay);
                exit->exit(0);
                co_return;
            }
        }

        const bool retryable = failure->kind == FailureKind::network || failure->kind == FailureKind::timeout
            || failure->kind == FailureKind::server;
        if (retryable && m_retryCount < m_timings.maxAttempts - 1) {
            ++m_retryCount;
            m_phase = Downloading;
            resetTransfer();
            Q_EMIT changed();
            co_await QCoro::sleepFor(m_retryCount * m_timings.retryWaitUnit);
            if (!self || run != self->m_run)
                co_return;
            continue;
        }
        m_phase = Error;
        m_errorText = formatError(failure->kind, failure->message);
        m_running = false;
        Q_EMIT changed();
        co_return;
    }
}
