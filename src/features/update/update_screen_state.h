#pragma once

#include "data/update_service.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>

class ApplicationExit;
class ProcessLauncher;
class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryDir;
class UrlOpener;

// What the update page needs from the platform. Unset members fall back to the Qt implementations.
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

// Periods and limits of the update page.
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

// State of the update page: downloads the installer, verifies its size and SHA-256 digest, starts
// it and ends the application; on failure retries network and server errors, then shows the reason.
class UpdateScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // An UpdateInfo, or a map with its fields (version, currentVersion, downloadUrl, sha256, size).
    Q_PROPERTY(QVariant info READ info WRITE setInfo NOTIFY infoChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    // The bar's value: progress kept between 3 % and 100 % so that the bar is never empty.
    Q_PROPERTY(double shownProgress READ shownProgress NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    Q_PROPERTY(qint64 bytesReceived READ bytesReceived NOTIFY changed)
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY changed)
    // True once the size of the download is known (the bar replaces "Conectando...").
    Q_PROPERTY(bool hasTotal READ hasTotal NOTIFY changed)
    // "{received} de {total}"
    Q_PROPERTY(QString amountText READ amountText NOTIFY changed)
    // Empty until the first measurement.
    Q_PROPERTY(QString speedText READ speedText NOTIFY changed)
    // The speed text, or "--" before the first measurement.
    Q_PROPERTY(QString speedLine READ speedLine NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(int retryCount READ retryCount NOTIFY changed)
    // "Tentativa {n} de {total}" after a retry, empty before.
    Q_PROPERTY(QString attemptText READ attemptText NOTIFY changed)
    // "v{installed} → v{new}"
    Q_PROPERTY(QString versionLine READ versionLine NOTIFY infoChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    enum Phase { Checking, Downloading, Verifying, Installing, Error };
    Q_ENUM(Phase)

    // How an attempt failed; decides the message and whether a retry applies.
    enum class FailureKind { network, timeout, server, file, other };

    static inline const QStringList kInstallerArguments{QStringLiteral("/VERYSILENT"),
                                                        QStringLiteral("/SUPPRESSMSGBOXES"),
                                                        QStringLiteral("/NORESTART"),
                                                        QStringLiteral("/CLOSEAPPLICATIONS")};
    static inline const QString kInstallerFileName = QStringLiteral("Veloma_Setup.exe");

    explicit UpdateScreenState(QObject* parent = nullptr);
    ~UpdateScreenState() override;

    void setFacilities(const UpdateFacilities& facilities);
    void setTimings(const UpdateTimings& timings) { m_timings = timings; }

    QVariant info() const;
    void setInfo(const QVariant& info);
    void setUpdateInfo(const UpdateInfo& info);

    Phase phase() const { return m_phase; }
    double progress() const { return m_progress; }
    double shownProgress() const;
    QString percentText() const;
    qint64 bytesReceived() const { return m_received; }
    qint64 totalBytes() const { return m_total; }
    bool hasTotal() const { return m_total > 0; }
    QString amountText() const;
    QString speedText() const { return m_speedText; }
    QString speedLine() const;
    QString errorText() const { return m_errorText; }
    int retryCount() const { return m_retryCount; }
    QString attemptText() const;
    QString versionLine() const;
    bool busy() const { return m_running; }

    // The path of the installer file of the current update (empty before the first attempt).
    QString installerPath() const;

    // Starts a fresh update (retry count 0). Ignored while an attempt is running.
    Q_INVOKABLE void startUpdate();
    // Opens the download address in the system's browser.
    Q_INVOKABLE void openSite();
    // The page is closing: cancels the download and stops the timers.
    Q_INVOKABLE void stop();

    // Sets the shown values directly, for previews of the page in each phase.
    Q_INVOKABLE void showPreview(Phase phase, qint64 received, qint64 total, QString speedText, int retryCount,
                     QString errorText = {});

    static QString formatBytes(qint64 bytes);
    static QString formatSpeed(double bytesPerSecond);
    static QString formatError(FailureKind kind, const QString& message);

Q_SIGNALS:
    void infoChanged();
    void changed();
    // The installer was started and the application is about to end.
    void installerStarted();

private:
    struct Failure
    {
        FailureKind kind;
        QString message;
    };

    QCoro::Task<void> downloadAndInstall(quint64 run);
    QCoro::Task<std::optional<Failure>> download(quint64 run);
    static QCoro::Task<std::optional<QString>> computeSha256(QString path);
    bool ensureWorkFolder();
    void onSpeedTick();
    // Ends the current run without notifying (also used while being destroyed).
    void cancel();
    void stopSpeedTimer();
    void resetTransfer();

    UpdateFacilities m_facilities;
    UpdateTimings m_timings;
    std::optional<UpdateInfo> m_info;

    Phase m_phase = Checking;
    double m_progress = 0;
    qint64 m_received = 0;
    qint64 m_total = 0;
    QString m_speedText;
    QString m_errorText;
    int m_retryCount = 0;
    bool m_running = false;

    // Every start and stop begins a new run; work of an older run ends at its next step.
    quint64 m_run = 0;
    QTimer m_speedTimer;
    QElapsedTimer m_sampleClock;
    qint64 m_sampleBytes = 0;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QTemporaryDir> m_workDir;
};
