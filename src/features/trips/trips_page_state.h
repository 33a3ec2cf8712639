#pragma once

#include "data/device_facilities.h"
#include "data/store/app_store.h"
#include "data/trip_tracking_service.h"
#include "models/driver.h"
#include "models/json.h"
#include "models/offline_trip.h"
#include "models/trip.h"
#include "models/vehicle.h"
#include "platform/clock.h"
#include "badge_level.h"
#include "trip_finish_form.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

// State of the driver's trips page: the new-trip form (vehicle, route with its estimate, purpose,
// odometer, inspection) and its start online or queued on the device, the trips in progress of the
// signed-in driver with their tracking health, the two finishing sheets, the sync banner and the
// message line.
class TripsPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(DeviceFacilities* device READ device WRITE setDevice NOTIFY deviceChanged)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userChanged)
    // The signed-in user's driver record id, or null.
    Q_PROPERTY(QVariant userDriverId READ userDriverIdForQml WRITE setUserDriverIdFromQml NOTIFY userChanged)
    // A Tab.
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    Q_PROPERTY(QStringList tabLabels READ tabLabels CONSTANT)

    // ---- New trip ----
    // The active vehicles as { value: plate, text: "{plate} - {brand} {model}" }.
    Q_PROPERTY(QVariantList vehicleOptions READ vehicleOptions NOTIFY vehiclesChanged)
    Q_PROPERTY(bool hasActiveVehicles READ hasActiveVehicles NOTIFY vehiclesChanged)
    Q_PROPERTY(QString selectedPlate READ selectedPlate WRITE selectVehicle NOTIFY formChanged)
    // The selected plate's row in vehicleOptions, or -1.
    Q_PROPERTY(int selectedVehicleIndex READ selectedVehicleIndex NOTIFY formChanged)
    Q_PROPERTY(QString originText READ originText WRITE setOriginText NOTIFY formChanged)
    Q_PROPERTY(QString destinationText READ destinationText WRITE setDestinationText NOTIFY formChanged)
    Q_PROPERTY(QString kmText READ kmText WRITE setKmText NOTIFY formChanged)
    Q_PROPERTY(QString purpose READ purpose WRITE setPurpose NOTIFY formChanged)
    Q_PROPERTY(QStringList purposeOptions READ purposeOptions CONSTANT)
    // The purpose's row in purposeOptions.
    Q_PROPERTY(int purposeIndex READ purposeIndex NOTIFY formChanged)
    Q_PROPERTY(QString kmHint READ kmHint NOTIFY formChanged)
    Q_PROPERTY(bool inspectionConfirmed READ inspectionConfirmed WRITE setInspectionConfirmed NOTIFY formChanged)
    // The estimated route distance in km, or null.
    Q_PROPERTY(QVariant estimate READ estimateForQml NOTIFY estimateChanged)
    // "Distancia estimada: 12.3 km", empty without an estimate.
    Q_PROPERTY(QString estimateText READ estimateText NOTIFY estimateChanged)
    Q_PROPERTY(bool estimating READ estimating NOTIFY estimateChanged)
    Q_PROPERTY(bool starting READ starting NOTIFY startingChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY startingChanged)
    Q_PROPERTY(QString startButtonText READ startButtonText NOTIFY startingChanged)
    // The route estimate waits this long after the last change of a route field (ms).
    Q_PROPERTY(int estimateDelay READ estimateDelay WRITE setEstimateDelay NOTIFY estimateDelayChanged)

    // ---- In progress ----
    // One map per card, online trips first: key, offline, route, subtitle, badge, startKmText,
    // estimateText, elapsedText (empty when unknown), tracked, healthText, healthDetail, healthLevel
    // (a BadgeLevel).
    Q_PROPERTY(QVariantList inProgress READ inProgress NOTIFY inProgressChanged)
    Q_PROPERTY(TripFinishForm* finishForm READ finishForm CONSTANT)

    // ---- Frame ----
    // "{n} item(ns) aguardando sincronizacao", empty when nothing waits.
    Q_PROPERTY(QString syncBannerText READ syncBannerText NOTIFY syncChanged)
    // The message line: its text (empty when none) and how long it stays.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(int messageDuration READ messageDuration NOTIFY messageChanged)

public:
    enum Tab
    {
        NewTripTab,
        InProgressTab
    };
    Q_ENUM(Tab)

    static constexpr std::chrono::milliseconds kEstimateDelay{800};
    static constexpr std::chrono::milliseconds kMessageDuration{4000};
    static constexpr std::chrono::milliseconds kLongMessageDuration{5000};
    // The cards' elapsed times and point ages are redrawn this often while cards are shown.
    static constexpr std::chrono::milliseconds kElapsedRefresh{30000};

    explicit TripsPageState(QObject* parent = nullptr);
    ~TripsPageState() override;

    // ---- Rules ---------------------------------------------------------------------------------
    // Vehicles whose status is not "Inativo" (under maintenance counts as active), in order.
    static QList<Vehicle> activeVehicles(const QList<Vehicle>& vehicles);
    static QString vehicleLabel(const Vehicle& vehicle);
    // A km typed as a whole number (blanks around allowed), or none.
    static std::optional<int> parseKm(const QString& text);
    // The driver of that id, or else the first whose name matches ignoring case and blanks around.
    static std::optional<Driver> resolveDriver(const QList<Driver>& drivers, std::optional<int> userDriverId,
                                               const QString& userName);
    static bool isCurrentDriverTrip(const Trip& trip, std::optional<int> userDriverId, const QString& userName);
    static QList<Trip> onlineInProgress(const QList<Trip>& trips, std::optional<int> userDriverId,
                                        const QString& userName);
    static QList<OfflineTrip> offlineInProgress(const QList<OfflineTrip>& trips, const QString& userName);
    // "42min", "2h 5min", "1d 3h" (whole units, truncated).
    static QString formatElapsed(qint64 minutes);
    static QString formatElapsed(const QDateTime& from, const QDateTime& now);
    // The directions link of the web maps service (texts trimmed and percent-encoded).
    static QUrl mapsLink(const QString& host, const QString& origin, const QString& destination);
    // The tracking line of the tracked trip's card, and its second line (the last point's age).
    static QString healthText(TripTrackingService::Health health, int bufferedCount);
    static QString lastPointText(const std::optional<QDateTime>& lastPointAt, const QDateTime& now);
    // The colour of the tracking line.
    static BadgeLevel::Level healthLevel(TripTrackingService::Health health);
    // The line of an online card whose trip this device does not track.
    static QString untrackedText() { return QStringLiteral("Rota nao registrada neste aparelho"); }
    // The recorded route's length in km: the points (objects with latitude and longitude) joined in
    // order. None without points or when the answer is not such a list.
    static std::optional<double> routeLengthKm(const Json& points);
    static QString syncBannerText(int pending);
    static QString syncMessage(int pending);
    // "ApiException(500): ..." for the server's refusals, the failure's own text otherwise.
    static QString errorTextOf(const std::exception& error);
    static QStringList tabLabels();
    static QStringList purposeOptions();
    int purposeIndex() const { return int(purposeOptions().indexOf(m_purpose)); }

    // ---- Properties ----------------------------------------------------------------------------
    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    DeviceFacilities* device() const { return m_device; }
    void setDevice(DeviceFacilities* device);
    QString userName() const { return m_userName; }
    void setUserName(const QString& name);
    std::optional<int> userDriverId() const { return m_userDriverId; }
    void setUserDriverId(std::optional<int> id);
    QVariant userDriverIdForQml() const;
    void setUserDriverIdFromQml(const QVariant& id);
    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab);

    QVariantList vehicleOptions() const;
    bool hasActiveVehicles() const;
    QString selectedPlate() const { return m_selectedPlate; }
    // Chooses a vehicle: its current km replaces the km text (empty when it is not found).
    void selectVehicle(const QString& plate);
    int selectedVehicleIndex() const;
    QString originText() const { return m_originText; }
    void setOriginText(const QString& text);
    QString destinationText() const { return m_destinationText; }
    void setDestinationText(const QString& text);
    QString kmText() const { return m_kmText; }
    void setKmText(const QString& text);
    QString purpose() const { return m_purpose; }
    void setPurpose(const QString& purpose);
    QString kmHint() const;
    bool inspectionConfirmed() const { return m_inspectionConfirmed; }
    void setInspectionConfirmed(bool confirmed);
    std::optional<double> estimate() const { return m_estimate; }
    QVariant estimateForQml() const;
    QString estimateText() const;
    bool estimating() const { return m_estimating; }
    bool starting() const { return m_starting; }
    bool canStart() const { return m_inspectionConfirmed && !m_starting; }
    QString startButtonText() const;
    int estimateDelay() const { return int(m_estimateTimer.interval()); }
    void setEstimateDelay(int ms);
    bool estimatePending() const { return m_estimateTimer.isActive(); }

    QVariantList inProgress() const { return m_inProgress; }
    TripFinishForm* finishForm() { return &m_finishForm; }

    QString syncBannerText() const;
    QString message() const { return m_message; }
    int messageDuration() const { return m_messageDuration; }

    // "Now" for the elapsed times, the photo names and the point ages (the system clock by default).
    void setClock(const Clock* clock);

    // ---- Actions -------------------------------------------------------------------------------
    Q_INVOKABLE void showSyncMessage();
    Q_INVOKABLE void dismissMessage();
    // Fills the origin with the current position's place name.
    Q_INVOKABLE void useCurrentLocation();
    QCoro::Task<void> useCurrentLocationTask();
    Q_INVOKABLE void openRouteInMaps();
    // Asks for the odometer photo and starts the trip (on the server, or queued when offline).
    Q_INVOKABLE void start();
    QCoro::Task<bool> startTask();
    // The estimate now (what the debounce runs).
    QCoro::Task<void> estimateTask();
    // Opens the finishing sheet of the card with that key.
    Q_INVOKABLE bool openFinish(const QString& key);
    // Finishes the trip of the open sheet; true when it was finished (the sheet then closes).
    Q_INVOKABLE void finish();
    QCoro::Task<bool> finishTask();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void storeChanged();
    void deviceChanged();
    void userChanged();
    void currentTabChanged();
    void vehiclesChanged();
    void formChanged();
    void estimateChanged();
    void startingChanged();
    void estimateDelayChanged();
    void inProgressChanged();
    void syncChanged();
    void messageChanged();

private:
    void showMessage(const QString& text, std::chrono::milliseconds duration = kMessageDuration);
    void syncSelectedVehicle();
    void onRouteFieldChanged();
    void setEstimate(std::optional<double> estimate);
    void setEstimating(bool estimating);
    void setStarting(bool starting);
    void rebuildInProgress();
    void resetAfterStart();
    std::optional<Vehicle> vehicleByPlate(const QString& plate) const;
    bool isOnline() const;
    QDateTime now() const;
    // The odometer photo ready for upload, or none (cancelled, unreadable, nothing to take it with).
    QCoro::Task<std::optional<QByteArray>> takeOdometerPhoto(QString title);
    QCoro::Task<bool> finishOnlineTask();
    QCoro::Task<bool> finishOfflineTask();
    // Ends a finishing sheet: the failure kept in the sheet and shown, or the sheet closed with the
    // success message. Answers whether it succeeded.
    bool endFinish(const std::optional<QString>& failure, const QString& failurePrefix, const QString& success);
    QCoro::Task<std::optional<double>> recordedRouteKm(int tripId);

    QPointer<AppStore> m_store;
    QPointer<DeviceFacilities> m_device;
    QPointer<TripTrackingService> m_tracking;
    QList<QMetaObject::Connection> m_storeConnections;
    QString m_userName;
    std::optional<int> m_userDriverId;
    int m_currentTab = NewTripTab;

    QString m_selectedPlate;
    QString m_originText;
    QString m_destinationText;
    QString m_kmText;
    QString m_purpose = QStringLiteral("Reuniao");
    bool m_inspectionConfirmed = false;
    std::optional<double> m_estimate;
    bool m_estimating = false;
    bool m_starting = false;
    bool m_pickingPhoto = false;
    QTimer m_estimateTimer;

    QVariantList m_inProgress;
    QTimer m_elapsedTimer;
    TripFinishForm m_finishForm;

    QString m_message;
    int m_messageDuration = int(kMessageDuration.count());
    QTimer m_messageTimer;

    SystemClock m_systemClock;
    const Clock* m_clock = &m_systemClock;
    bool m_complete = false;
};
