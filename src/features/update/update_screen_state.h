#pragma once

#include "data/update_installer.h"

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// State of the update page: runs an UpdateInstaller and shows its progress, its retries and, when it
// fails, the reason.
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
    // "Baixar do site" is offered: the address is a trusted one of a believed feed.
    Q_PROPERTY(bool siteAvailable READ siteAvailable NOTIFY infoChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    enum Phase { Checking, Downloading, Verifying, Installing, Error };
    Q_ENUM(Phase)

    using FailureKind = UpdateInstaller::FailureKind;

    explicit UpdateScreenState(QObject* parent = nullptr);
    ~UpdateScreenState() override;

    void setFacilities(const UpdateFacilities& facilities) { m_installer.setFacilities(facilities); }
    void setTimings(const UpdateTimings& timings) { m_installer.setTimings(timings); }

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
    bool siteAvailable() const { return m_info && UpdateInstaller::canOpenDownloadSite(*m_info); }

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
    QCoro::Task<void> install(quint64 run);
    void onStepChanged(UpdateInstaller::Step step);
    void onProgressChanged(qint64 received, qint64 total);
    void onSpeedMeasured(double bytesPerSecond);
    void onRetrying(int retryCount);
    // Ends the current run without notifying (also used while being destroyed).
    void cancel();
    void resetTransfer();

    UpdateInstaller m_installer;
    std::optional<UpdateInfo> m_info;

    Phase m_phase = Checking;
    double m_progress = 0;
    qint64 m_received = 0;
    qint64 m_total = 0;
    QString m_speedText;
    QString m_errorText;
    int m_retryCount = 0;
    bool m_running = false;

    // Every start and stop begins a new run; the outcome of an older run is not shown.
    quint64 m_run = 0;
};
