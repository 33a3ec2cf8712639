#pragma once

#include "data/update_service.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

class ApplicationExit;
class ProcessLauncher;
class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryDir;
class UrlOpener;

// What installing an update needs from the platform. Unset members fall back to the Qt implementations.
struct UpdateFacilities
{
    QNetworkAccessManager* network = nullptr;
    ProcessLauncher* launcher = nullptr;
    ApplicationExit* exit = nullptr;
    UrlOpener* urlOpener = nullptr;
    // Folder under which a fresh private folder (owner-only) receives the installer; empty means the
    // application's cache folder.
    QString workFolder;
};

// Periods and limits of an update installation.
struct UpdateTimings
{
    std::chrono::milliseconds speedInterval{1000};
    // The wait before attempt n + 1 is n times this.
    std::chrono::milliseconds retryWaitUnit{2000};
    std::chrono::milliseconds exitDelay{500};
    // A download that receives nothing for this long fails as a time-out.
    std::chrono::milliseconds stallLimit{30000};
    int maxAttempts = 3;
};

// Installs a published update: downloads the installer, verifies its size and SHA-256 digest, starts
// it and ends the application. Network, time-out and server failures are retried (with a growing
// wait) up to the attempt limit; any other failure ends the installation at once.
class UpdateInstaller : public QObject
{
    Q_OBJECT

public:
    // How an attempt failed; decides the message and whether a retry applies.
    enum class FailureKind { network, timeout, server, file, other };
    Q_ENUM(FailureKind)

    struct Failure
    {
        FailureKind kind;
        QString message;
    };

    enum class Step { downloading, verifying, installing };
    Q_ENUM(Step)

    static inline const QStringList kInstallerArguments{QStringLiteral("/VERYSILENT"),
                                                        QStringLiteral("/SUPPRESSMSGBOXES"),
                                                        QStringLiteral("/NORESTART"),
                                                        QStringLiteral("/CLOSEAPPLICATIONS")};
    static inline const QString kInstallerFileName = QStringLiteral("Veloma_Setup.exe");

    explicit UpdateInstaller(QObject* parent = nullptr);
    ~UpdateInstaller() override;

    void setFacilities(const UpdateFacilities& facilities);
    void setTimings(const UpdateTimings& timings) { m_timings = timings; }
    const UpdateTimings& timings() const { return m_timings; }

    // Installs the update: nullopt once the installer has been started (the application ends after
    // the exit delay), otherwise the failure of the last attempt. A cancelled installation resolves
    // to a failure of kind `other`.
    QCoro::Task<std::optional<Failure>> install(UpdateInfo info);
    // Ends the installation in progress: the download is aborted and no further step runs.
    void cancel();

    // Opens the update's download address in the system's browser; false when it is no trusted web
    // address or the update was refused.
    bool openDownloadSite(const UpdateInfo& info);
    static bool canOpenDownloadSite(const UpdateInfo& info);

    // The path of the installer file (empty before the first attempt).
    QString installerPath() const;

    static bool isRetryable(FailureKind kind);

Q_SIGNALS:
    // A new step began; each attempt begins with `downloading`, with nothing received yet.
    void stepChanged(UpdateInstaller::Step step);
    // total is 0 while the size of the download is unknown.
    void progressChanged(qint64 received, qint64 total);
    // Measured every speed interval while downloading.
    void speedMeasured(double bytesPerSecond);
    // An attempt failed and attempt retryCount + 1 follows after a wait.
    void retrying(int retryCount);
    // The installer was started and the application is about to end.
    void installerStarted();

private:
    QCoro::Task<std::optional<Failure>> attempt(UpdateInfo info, quint64 run);
    QCoro::Task<std::optional<Failure>> download(UpdateInfo info, quint64 run);
    static QCoro::Task<std::optional<Failure>> verify(QString path, UpdateInfo info);
    static QCoro::Task<std::optional<QString>> computeSha256(QString path);
    bool ensureWorkFolder();
    void onSpeedTick();

    UpdateFacilities m_facilities;
    UpdateTimings m_timings;

    // Every installation and cancel begins a new run; work of an older run ends at its next step.
    quint64 m_run = 0;
    qint64 m_received = 0;
    qint64 m_total = 0;
    QTimer m_speedTimer;
    QElapsedTimer m_sampleClock;
    qint64 m_sampleBytes = 0;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QTemporaryDir> m_workDir;
};
