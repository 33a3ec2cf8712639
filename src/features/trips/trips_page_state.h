#pragma once

#include "data/device_facilities.h"
#include "data/store/app_store.h"
#include "data/trip_tracking_service.h"
#include "models/app_user.h"
#include "models/json.h"
#include "new_trip_state.h"
#include "trip_finish_form.h"
#include "trips_in_progress_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The driver's trips page: who is signed in, the tab shown, and its three parts — the new trip, the
// trips in progress and the finishing form, which it runs through the store. Outcomes go out as
// message() for the snack bar; a failed finish stays in its form.
class TripsPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(DeviceFacilities* device READ device WRITE setDevice NOTIFY deviceChanged)
    // The session's trip tracking (none: trips are not tracked).
    Q_PROPERTY(TripTrackingService* tracking READ tracking WRITE setTracking NOTIFY trackingChanged)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userChanged)
    // The signed-in user's driver record id, or null.
    Q_PROPERTY(QVariant userDriverId READ userDriverIdForQml WRITE setUserDriverIdFromQml NOTIFY userChanged)
    // A Tab.
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    Q_PROPERTY(QStringList tabLabels READ tabLabels CONSTANT)
    Q_PROPERTY(NewTripState* newTrip READ newTrip CONSTANT)
    Q_PROPERTY(TripsInProgressModel* inProgress READ inProgress CONSTANT)
    Q_PROPERTY(TripFinishForm* finishForm READ finishForm CONSTANT)

public:
    enum Tab
    {
        NewTripTab,
        InProgressTab
    };
    Q_ENUM(Tab)

    explicit TripsPageState(QObject* parent = nullptr);

    static QStringList tabLabels();

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    DeviceFacilities* device() const { return m_device; }
    void setDevice(DeviceFacilities* device);
    TripTrackingService* tracking() const { return m_tracking; }
    void setTracking(TripTrackingService* tracking);
    QString userName() const { return m_userName; }
    void setUserName(const QString& name);
    std::optional<int> userDriverId() const { return m_userDriverId; }
    void setUserDriverId(std::optional<int> id);
    QVariant userDriverIdForQml() const;
    void setUserDriverIdFromQml(const QVariant& id);
    AppUser user() const;
    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab);

    NewTripState* newTrip() { return &m_newTrip; }
    TripsInProgressModel* inProgress() { return &m_inProgress; }
    TripFinishForm* finishForm() { return &m_finishForm; }

    // Route points of that trip still waiting on the device to be sent.
    int pendingPoints(int tripId) const;

    // Opens the finishing form of the card with that key.
    Q_INVOKABLE bool openFinish(const QString& key);
    // Finishes the trip of the open form; it closes once the trip is finished.
    Q_INVOKABLE void finish();
    QCoro::Task<bool> finishTask();

    void classBegin() override {}
    void componentComplete() override {}

Q_SIGNALS:
    void storeChanged();
    void deviceChanged();
    void trackingChanged();
    void userChanged();
    void currentTabChanged();
    void message(const QString& text);

private:
    void userEdited();
    void refreshPendingPoints();
    QCoro::Task<void> finishOnline();
    QCoro::Task<void> finishOffline();

    QPointer<AppStore> m_store;
    QPointer<DeviceFacilities> m_device;
    QPointer<TripTrackingService> m_tracking;
    QMetaObject::Connection m_bufferConnection;
    QString m_userName;
    std::optional<int> m_userDriverId;
    int m_currentTab = NewTripTab;
    NewTripState m_newTrip;
    TripsInProgressModel m_inProgress;
    TripFinishForm m_finishForm;
};
