/*
 * Runs an update installation as a chain of coroutines. install loops over attempts. Each attempt
 * downloads the installer into a private temporary folder, checks its size and SHA-256 digest on a
 * worker thread, then starts it and, after the exit delay, ends the application. Every coroutine
 * records the run counter at its start. After each await it checks, through a QPointer, that the
 * object still exists and that no cancel or newer install has bumped the counter; if either fails
 * it resolves to a failure of kind other. The download and the speed timer share the byte counters
 * from which throughput is reported.
 */
#include "data/update_installer.h"

#include "data/update_signature.h"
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

namespace {

// Messages for the user: verify returns the first two, and download returns kWriteFailed when the
// file cannot be opened or written.
const QString kSizeMismatch = QStringLiteral("Tamanho do arquivo nao confere com o esperado.");
const QString kIntegrityFailed = QStringLiteral("A verificacao de integridade falhou. O arquivo pode estar corrompido.");
const QString kWriteFailed = QStringLiteral("Nao foi possivel gravar o arquivo da atualizacao.");


// Qt implementations shared by every installer that was given none.
UpdateFacilities systemFacilities()
{
    // Function-local statics are built on the first call and live until the program ends, so the
    // raw pointers handed out stay valid for every installer.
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

UpdateInstaller::UpdateInstaller(QObject* parent) : QObject(parent)
{
    // An empty set fills every slot with the system implementations and creates a network manager
    // owned by this object.
    setFacilities({});
    connect(&m_speedTimer, &QTimer::timeout, this, &UpdateInstaller::onSpeedTick);
}

UpdateInstaller::~UpdateInstaller()
{
    // Bumping the run and aborting the reply lets a suspended download resume and end at its next
    // check.
    cancel();
}

void UpdateInstaller::setFacilities(const UpdateFacilities& facilities)
{
    const UpdateFacilities system = systemFacilities();
    m_facilities = facilities;
    if (!m_facilities.launcher)
        m_facilities.launcher = system.launcher;
    if (!m_facilities.exit)
        m_facilities.exit = system.exit;
    if (!m_facilities.urlOpener)
        m_facilities.urlOpener = system.urlOpener;
    // The manager created here is parented to this installer, so it is deleted with it.
    if (!m_facilities.network)
        m_facilities.network = new QNetworkAccessManager(this);
}

bool UpdateInstaller::isRetryable(FailureKind kind)
{
    // Only transient kinds are retried; a file or other failure (bad digest, refused address,
    // cancellation) is returned by install at once.
    return kind == FailureKind::network || kind == FailureKind::timeout || kind == FailureKind::server;
}

QString UpdateInstaller::installerPath() const
{
    // Empty until ensureWorkFolder has made a valid folder; attempt relies on a successful
    // download having made it before verify and the launch read this path.
    if (!m_workDir || !m_workDir->isValid())
        return {};
    return QDir(m_workDir->path()).filePath(kInstallerFileName);
}

bool UpdateInstaller::openDownloadSite(const UpdateInfo& info)
{
    if (!canOpenDownloadSite(info))
        return false;
    const QUrl url(info.downloadUrl());
    return m_facilities.urlOpener->open(url);
}

bool UpdateInstaller::canOpenDownloadSite(const UpdateInfo& info)
{
    // A refused feed's address is not the publisher's word: it is not opened either.
    return info.refusal().isEmpty() && UpdateSignature::isTrustedAddress(QUrl(info.downloadUrl()));
}

void UpdateInstaller::cancel()
{
    // Every coroutine that recorded the old value returns at its next check after an await.
    ++m_run;
    m_speedTimer.stop();
    // The abort makes the awaited reply finish, so download resumes at once instead of waiting for
    // the transfer or the stall timer.
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
}

void UpdateInstaller::onSpeedTick()
{
    // Bytes since the previous tick over the elapsed seconds: for example, 3,000,000 bytes over
    // 1.5 s reports 2,000,000 bytes/s. A zero elapsed time emits nothing but still restarts the
    // sample.
    const double elapsed = double(m_sampleClock.elapsed()) / 1000.0;
    if (elapsed > 0)
        Q_EMIT speedMeasured(double(m_received - m_sampleBytes) / elapsed);
    m_sampleBytes = m_received;
    m_sampleClock.restart();
}

bool UpdateInstaller::ensureWorkFolder()
{
    // The folder is reused by later attempts and installations while this object keeps it;
    // download truncates the file each time.
    if (m_workDir && m_workDir->isValid())
        return true;
    // Fallback order: the configured folder, then the application's cache location, then the
    // system temp folder.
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

QCoro::Task<std::optional<QString>> UpdateInstaller::computeSha256(QString path)
{
    // Hashing a large installer would freeze the UI: it runs on a worker thread.
    QFuture<std::optional<QString>> future = QtConcurrent::run([path]() -> std::optional<QString> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // addData reads the whole device; a read error gives nullopt, which verify turns into the
        // integrity failure.
        if (!hash.addData(&file))
            return std::nullopt;
        // toHex yields lowercase digits, which is why verify lowers the expected digest before
        // comparing.
        return QString::fromLatin1(hash.result().toHex());
    });
    co_return co_await future;
}

QCoro::Task<std::optional<UpdateInstaller::Failure>> UpdateInstaller::install(UpdateInfo info)
{
    // A new installation ends the one in progress.
    cancel();
    // The run this installation owns; any later cancel or install makes it stale.
    const quint64 run = m_run;
    QPointer<UpdateInstaller> self(this);
    int retryCount = 0;
    // With the defaults (maxAttempts 3, retryWaitUnit 2 s): attempt 1 fails with network,
    // retrying(1), wait 2 s; attempt 2 fails, retrying(2), wait 4 s; attempt 3's failure is
    // returned because retryCount 2 equals maxAttempts - 1.
    for (;;) {
        const std::optional<Failure> failure = co_await attempt(info, run);
        // self is checked before m_run is read, since the object may have been destroyed during
        // the attempt.
        if (!self || run != self->m_run)
            co_return Failure{FailureKind::other, {}};
        if (!failure) {
            Q_EMIT installerStarted();
            // Read before the sleep, so the exit call does not read a member after the wait.
            ApplicationExit* exit = m_facilities.exit;
            co_await QCoro::sleepFor(m_timings.exitDelay);
            exit->exit(0);
            co_return std::nullopt;
        }
        // A maxAttempts of 1 or less returns the first failure without any retry.
        if (!isRetryable(failure->kind) || retryCount >= m_timings.maxAttempts - 1)
            co_return failure;
        ++retryCount;
        Q_EMIT retrying(retryCount);
        co_await QCoro::sleepFor(retryCount * m_timings.retryWaitUnit);
        if (!self || run != self->m_run)
            co_return Failure{FailureKind::other, {}};
    }
}

QCoro::Task<std::optional<UpdateInstaller::Failure>> UpdateInstaller::attempt(UpdateInfo info, quint64 run)
{
    QPointer<UpdateInstaller> self(this);
    // Counters restart per attempt, so progress and speed begin from zero with each downloading
    // step.
    m_received = 0;
    m_total = 0;
    m_sampleBytes = 0;
    m_sampleClock.start();
    // Runs only while downloading; it is stopped below when the download ends, and cancel stops it
    // otherwise.
    m_speedTimer.start(m_timings.speedInterval);
    Q_EMIT stepChanged(Step::downloading);

    std::optional<Failure> failure = co_await download(info, run);
    if (!self || run != self->m_run)
        co_return Failure{FailureKind::other, {}};
    m_speedTimer.stop();
    if (failure)
        co_return failure;

    Q_EMIT stepChanged(Step::verifying);
    // A successful download has created the work folder, so installerPath is not empty here.
    failure = co_await verify(installerPath(), info);
    if (!self || run != self->m_run)
        co_return Failure{FailureKind::other, {}};
    if (failure)
        co_return failure;

    Q_EMIT stepChanged(Step::installing);
    // If the launch fails, the folder keeps auto-removal and the downloaded file goes with it.
    if (!m_facilities.launcher->startDetached(installerPath(), kInstallerArguments))
        co_return Failure{FailureKind::file, QStringLiteral("Nao foi possivel iniciar o instalador.")};
    // The installer runs from this folder after the application has ended.
    m_workDir->setAutoRemove(false);
    co_return std::nullopt;
}

QCoro::Task<std::optional<UpdateInstaller::Failure>> UpdateInstaller::verify(QString path, UpdateInfo info)
{
    // The size is checked only when the feed gave one, and a mismatch fails before the costlier
    // hash.
    if (const auto size = info.size(); size && QFileInfo(path).size() != *size)
        co_return Failure{FailureKind::file, kSizeMismatch};
    const std::optional<QString> expected = info.sha256();
    // A feed without a digest is never installed: it fails as an integrity failure rather than
    // skipping the check.
    if (!expected)
        co_return Failure{FailureKind::file, kIntegrityFailed};
    const QString want = expected->toLower();
    const std::optional<QString> digest = co_await computeSha256(path);
    // An expected value of another length or with non-hex characters can never equal the computed
    // digest.
    if (!digest || digest->size() != 64 || *digest != want)
        co_return Failure{FailureKind::file, kIntegrityFailed};
    co_return std::nullopt;
}

QCoro::Task<std::optional<UpdateInstaller::Failure>> UpdateInstaller::download(UpdateInfo info, quint64 run)
{
    // Only a refused update or an address other than https (plain http to this machine only) is
    // never fetched: the network layer would also read local files, and plain http anyone between.
    if (!info.refusal().isEmpty())
        co_return Failure{FailureKind::file, info.refusal()};
    // The same address check as canOpenDownloadSite, applied here because install does not depend
    // on that call.
    if (!UpdateSignature::isTrustedAddress(QUrl(info.downloadUrl())))
        co_return Failure{FailureKind::file, UpdateService::kInsecureDownload};
    if (!ensureWorkFolder())
        co_return Failure{FailureKind::file, QStringLiteral("Nao foi possivel preparar a pasta da atualizacao.")};
    // Shared because the readyRead handler and this coroutine both use the file, so it outlives
    // whichever finishes first.
    auto file = std::make_shared<QFile>(installerPath());
    // Truncate discards a previous attempt's partial file.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return Failure{FailureKind::file, kWriteFailed};

    QNetworkRequest request{QUrl(info.downloadUrl())};
    // Ignores any cached copy, so each attempt fetches fresh bytes.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Redirects are followed only when they do not go from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The bytes on the wire must be the installer's, so that the length and the progress agree.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    QNetworkReply* reply = m_facilities.network->get(request);
    // A QPointer, so cancel can abort the reply and sees null once the reply is deleted.
    m_reply = reply;

    // Flags that the readyRead handler and the stall timer set for the coroutine to read once the
    // reply finishes.
    struct Transfer
    {
        int badStatus = 0;
        bool writeFailed = false;
        bool stalled = false;
        bool sized = false;
    };
    auto transfer = std::make_shared<Transfer>();
    // Parented to the reply, so the timer is deleted with it.
    auto* stall = new QTimer(reply);
    stall->setSingleShot(true);
    stall->setInterval(m_timings.stallLimit);
    // Restarted on each written chunk, so the limit measures silence, not total time: with a 30 s
    // limit, a chunk every 10 s never stalls.
    connect(stall, &QTimer::timeout, reply, [reply, transfer] {
        transfer->stalled = true;
        reply->abort();
    });
    stall->start();

    const std::optional<qint64> feedSize = info.size();
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, transfer, file, stall, feedSize] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200) {
            // The body of an error answer is not the installer: dropped, the status decides at the end.
            transfer->badStatus = status;
            reply->readAll();
            return;
        }
        // The total is fixed on the first good chunk: the Content-Length header if positive, else
        // the feed's size, else 0 for unknown.
        if (!transfer->sized) {
            transfer->sized = true;
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            m_total = length > 0 ? length : feedSize.value_or(0);
        }
        const QByteArray chunk = reply->readAll();
        // A short write aborts the transfer; the flag lets the end report a file failure rather
        // than a network error.
        if (file->write(chunk) != chunk.size()) {
            transfer->writeFailed = true;
            reply->abort();
            return;
        }
        m_received += chunk.size();
        stall->start();
        Q_EMIT progressChanged(m_received, m_total);
    });

    QPointer<UpdateInstaller> self(this);
    // Resumes when the reply finishes, whether it completed or was aborted by cancel, by the stall
    // timer or by a write failure.
    co_await reply;
    stall->stop();
    // The reply stays valid until control returns to the event loop, so it is still read below.
    reply->deleteLater();
    file->close();
    if (!self || run != self->m_run)
        co_return Failure{FailureKind::other, {}};

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The flags are checked before the reply's error because every abort reports
    // OperationCanceledError, which would hide the real cause.
    if (transfer->writeFailed || file->error() != QFileDevice::NoError)
        co_return Failure{FailureKind::file, kWriteFailed};
    if (transfer->stalled)
        co_return Failure{FailureKind::timeout, {}};
    // A status of 0 means no HTTP answer arrived, so the case falls through to the error checks.
    if (transfer->badStatus != 0 || (status != 0 && status != 200))
        co_return Failure{FailureKind::server,
                          QStringLiteral("Servidor retornou %1").arg(transfer->badStatus ? transfer->badStatus : status)};
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::TimeoutError)
        co_return Failure{FailureKind::timeout, {}};
    // Qt numbers connection-level errors below ProxyConnectionRefusedError; these are network
    // failures and are retried. A cancelled transfer is excluded, so it is not retried.
    if (error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError
        && error != QNetworkReply::OperationCanceledError)
        co_return Failure{FailureKind::network, reply->errorString()};
    // Proxy, content and protocol errors get kind other, which ends the installation.
    if (error != QNetworkReply::NoError || status != 200)
        co_return Failure{FailureKind::other, reply->errorString()};
    co_return std::nullopt;
}
