#pragma once

#include "data/device_facilities.h"
#include "data/trip_tracking_service.h"
#include "shared/widgets/photo_capture.h"
#include "shared/widgets/vehicle_choice.h"
#include "models/app_user.h"
#include "models/driver.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

class AppStore;
class Clock;

// "Nova Viagem": the vehicle and its odometer, the route with its estimate, the purpose and the
// inspection, and the start, on the server or queued on the device, with the odometer photo taken
// on the way. Outcomes and refusals go out as message().
class NewTripState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The trips page state owns the new trip")
    Q_PROPERTY(VehicleChoice* vehicles READ vehicles CONSTANT)
    Q_PROPERTY(QString originText READ originText WRITE setOriginText NOTIFY routeChanged)
    Q_PROPERTY(QString destinationText READ destinationText WRITE setDestinationText NOTIFY routeChanged)
    Q_PROPERTY(QStringList purposeOptions READ purposeOptions CONSTANT)
    Q_PROPERTY(int purposeIndex READ purposeIndex WRITE setPurposeIndex NOTIFY purposeChanged)
    // Under the odometer: the chosen vehicle's registered km and the photo reminder.
    Q_PROPERTY(QString kmHint READ kmHint NOTIFY kmHintChanged)
    Q_PROPERTY(bool inspectionConfirmed READ inspectionConfirmed WRITE setInspectionConfirmed NOTIFY inspectionChanged)
    // "Distancia estimada: 12.3 km", empty without an estimate.
    Q_PROPERTY(QString estimateText READ estimateText NOTIFY estimateChanged)
    Q_PROPERTY(bool estimating READ estimating NOTIFY estimateChanged)
    Q_PROPERTY(bool starting READ starting NOTIFY startingChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY startingChanged)
    Q_PROPERTY(QString startButtonText READ startButtonText NOTIFY startingChanged)

public:
    static constexpr std::chrono::milliseconds kEstimateDelay{800};

    explicit NewTripState(QObject* parent = nullptr);

    static QStringList purposeOptions();
    // The driver of that id, or else the first whose name matches ignoring case and blanks around.
    static std::optional<Driver> resolveDriver(const QList<Driver>& drivers, std::optional<int> userDriverId,
                                               const QString& userName);
    // The directions link of the web maps service (texts trimmed and percent-encoded).
    static QUrl mapsLink(const QString& host, const QString& origin, const QString& destination);
    static QString kmHintOf(std::optional<int> vehicleKm);

    void setStore(AppStore* store);
    void setDevice(DeviceFacilities* device);
    // Where a trip started online is tracked (none: not tracked).
    void setTracking(TripTrackingService* tracking) { m_tracking = tracking; }
    void setUser(const AppUser& user) { m_user = user; }
    void setClock(const Clock* clock) { m_clock = clock; }
    // The route estimate waits this long after the last change of a route field.
    void setEstimateDelay(std::chrono::milliseconds delay) { m_estimateTimer.setInterval(delay); }
    bool estimatePending() const { return m_estimateTimer.isActive(); }

    VehicleChoice* vehicles() { return &m_vehicles; }
    PhotoCapture* photo() { return &m_photo; }
    QString originText() const { return m_originText; }
    void setOriginText(const QString& text);
    QString destinationText() const { return m_destinationText; }
    void setDestinationText(const QString& text);
    QString purpose() const { return purposeOptions().value(m_purposeIndex); }
    int purposeIndex() const { return m_purposeIndex; }
    void setPurposeIndex(int index);
    QString kmHint() const { return kmHintOf(m_vehicles.currentKm()); }
    bool inspectionConfirmed() const { return m_inspectionConfirmed; }
    void setInspectionConfirmed(bool confirmed);
    std::optional<double> estimate() const { return m_estimate; }
    QString estimateText() const;
    bool estimating() const { return m_estimating; }
    bool starting() const { return m_starting; }
    bool canStart() const { return m_inspectionConfirmed && !m_starting; }
    QString startButtonText() const;

    // Fills the origin with the current position's place name.
    Q_INVOKABLE void useCurrentLocation();
    QCoro::Task<void> useCurrentLocationTask();
    Q_INVOKABLE void openRouteInMaps();
    // Takes the odometer photo and starts the trip (on the server, or queued when offline).
    Q_INVOKABLE void start();
    QCoro::Task<bool> startTask();
    // The estimate now (what the debounce runs).
    QCoro::Task<void> estimateTask();

Q_SIGNALS:
    void routeChanged();
    void purposeChanged();
    void kmHintChanged();
    void inspectionChanged();
    void estimateChanged();
    void startingChanged();
    void message(const QString& text);

private:
    void onRouteFieldChanged();
    void setEstimate(std::optional<double> estimate);
    void setEstimating(bool estimating);
    void setStarting(bool starting);
    void resetAfterStart();
    QCoro::Task<void> sendStart(QByteArray photo, Driver driver, int startKm);

    QPointer<AppStore> m_store;
    QPointer<DeviceFacilities> m_device;
    QPointer<TripTrackingService> m_tracking;
    const Clock* m_clock = nullptr;
    AppUser m_user;
    VehicleChoice m_vehicles;
    PhotoCapture m_photo;
    QString m_originText;
    QString m_destinationText;
    int m_purposeIndex = 0;
    bool m_inspectionConfirmed = false;
    std::optional<double> m_estimate;
    bool m_estimating = false;
    bool m_starting = false;
    QTimer m_estimateTimer;
};
