#pragma once

#include "data/device_facilities.h"
#include "data/store/app_store.h"
#include "data/store/paged_list_model.h"
#include "data/store/trip_admin_area.h"
#include "models/trip.h"
#include "shared/widgets/list_status.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

// State of the administrators' "Viagens": every trip, paged from the server newest first, narrowed
// by state, vehicle, driver, period and a text search; the counts of open and finished trips the
// same criteria select (whatever the state chip); the detail sheet of one trip; and the trip the
// shell asked to open after a notification, fetched by id when it is not among the loaded rows.
//
// A trip is open while it has no end odometer and finished once it has one, whatever status the
// server gives it.
class AdminTripsPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // The web maps host, the link opener and the odometer tolerance of the trip warning.
    Q_PROPERTY(DeviceFacilities* device READ device WRITE setDevice NOTIFY deviceChanged)
    // The trips; roles are Trip's properties, `record`, `key` and `card` (see cardOf).
    Q_PROPERTY(PagedListModel* trips READ trips CONSTANT)
    Q_PROPERTY(ListStatus* status READ status CONSTANT)
    Q_PROPERTY(int openCount READ openCount NOTIFY countsChanged)
    Q_PROPERTY(int finishedCount READ finishedCount NOTIFY countsChanged)
    Q_PROPERTY(int openLevel READ openLevel CONSTANT)
    Q_PROPERTY(int finishedLevel READ finishedLevel CONSTANT)
    // The criteria: indexes into their labels (0: no restriction) and the search text.
    Q_PROPERTY(QStringList stateFilterLabels READ stateFilterLabels CONSTANT)
    Q_PROPERTY(int stateFilter READ stateFilter WRITE setStateFilter NOTIFY criteriaChanged)
    Q_PROPERTY(QStringList vehicleLabels READ vehicleLabels NOTIFY choicesChanged)
    Q_PROPERTY(int vehicleIndex READ vehicleIndex WRITE setVehicleIndex NOTIFY criteriaChanged)
    Q_PROPERTY(QStringList driverLabels READ driverLabels NOTIFY choicesChanged)
    Q_PROPERTY(int driverIndex READ driverIndex WRITE setDriverIndex NOTIFY criteriaChanged)
    Q_PROPERTY(QStringList periodLabels READ periodLabels CONSTANT)
    Q_PROPERTY(int period READ period WRITE setPeriod NOTIFY criteriaChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY criteriaChanged)
    Q_PROPERTY(bool hasCriteria READ hasCriteria NOTIFY criteriaChanged)
    // The trip to open (a number) or null; only the value the page is built with counts. Once it is
    // opened (or cannot be) it is dropped and pendingTripCleared is sent.
    Q_PROPERTY(QVariant pendingTripId READ pendingTripId WRITE setPendingTripId NOTIFY pendingTripIdChanged)
    Q_PROPERTY(bool detailOpen READ detailOpen WRITE setDetailOpen NOTIFY detailOpenChanged)
    // The sheet's texts (see detailOf), the odometer photo's `address` resolved by the store.
    Q_PROPERTY(QVariantMap detail READ detail NOTIFY detailChanged)

public:
    enum StateFilter { AllStates, OpenOnly, FinishedOnly };
    Q_ENUM(StateFilter)
    enum Period { AnyTime, Today, Last7Days, Last30Days, ThisMonth, LastMonth };
    Q_ENUM(Period)

    explicit AdminTripsPageState(QObject* parent = nullptr);
    ~AdminTripsPageState() override;

    // ---- Rules ---------------------------------------------------------------------------------
    static bool isOpen(const Trip& trip) { return !trip.endKm().has_value(); }
    static QString stateLabel(const Trip& trip);
    // BadgeLevels: Warning while open, Ok once finished.
    static int stateLevel(const Trip& trip);
    static QString stateIcon(const Trip& trip);
    static int openLevel();
    static int finishedLevel();
    // "05/03/2025 08:07" in local time; "-" without a moment.
    static QString formatDateTime(const std::optional<QDateTime>& at);
    // "{plate} - {driver}", "{origin} -> {destination}", "{start}" or "{start} ate {finish}".
    static QString titleLine(const Trip& trip);
    static QString routeLine(const Trip& trip);
    static QString timesLine(const Trip& trip);
    // "Km real": end - start, "-" while open.
    static QString realKmText(const Trip& trip);
    // "Km por GPS": one decimal, "-" without a distance.
    static QString gpsKmText(std::optional<double> gpsKm);
    // "Diferenca": |end - start - gps| with one decimal and " km"; "-" while open or without GPS.
    static QString differenceText(const Trip& trip, std::optional<double> gpsKm);
    // The GPS distance the sheet shows: a finished trip's own figure; otherwise (under way, or
    // finished without one) the length of the route recorded so far when it was read.
    static std::optional<double> gpsKmOf(const Trip& trip, std::optional<double> recordedKm);
    // The chip of a trip whose odometer distance and recorded route differ beyond the tolerance;
    // empty otherwise.
    static QString routeWarning(const Trip& trip, std::optional<double> gpsKm, double tolerancePercent);
    // https://{host}/maps/search/?api=1&query={lat},{lng}; empty without both coordinates or a host.
    static QUrl mapsSearchLink(const QString& host, std::optional<double> latitude, std::optional<double> longitude);
    // The button's text: the label, or "{label} indisponivel" without coordinates.
    static QString mapButtonText(const QString& label, bool available);
    // The server's `status` values of a state chip ("" for every trip).
    static QString serverStatusOf(int stateFilter);
    // The first and last day of a period as the server's from/to (none: no limit).
    static std::optional<std::pair<QDate, QDate>> periodRange(int period, const QDate& today);
    static const ListStatus::Texts& listTexts();
    // The card: key, title, route, times, status, level, icon, warning.
    static QVariantMap cardOf(const Trip& trip, double tolerancePercent);
    // The sheet: key, id, status, level, icon, metrics ({label, value} list), observations, warning,
    // startMap / endMap ({label, text, available, url}), canShowRoute, photo ({reference, buttonText,
    // title, emptyText}). gpsKm: see gpsKmOf.
    static QVariantMap detailOf(const Trip& trip, std::optional<double> gpsKm, double tolerancePercent,
                                const QString& mapsHost);

    // ---- Properties ----------------------------------------------------------------------------
    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    DeviceFacilities* device() const { return m_device; }
    void setDevice(DeviceFacilities* device);
    PagedListModel* trips() { return &m_trips; }
    const RecordList<Trip>& tripRows() const { return m_trips.records(); }
    ListStatus* status() { return &m_status; }
    int openCount() const { return m_counts.open; }
    int finishedCount() const { return m_counts.finished; }
    static QStringList stateFilterLabels();
    int stateFilter() const { return m_stateFilter; }
    void setStateFilter(int filter);
    QStringList vehicleLabels() const;
    int vehicleIndex() const;
    void setVehicleIndex(int index);
    QStringList driverLabels() const;
    int driverIndex() const;
    void setDriverIndex(int index);
    static QStringList periodLabels();
    int period() const { return m_period; }
    void setPeriod(int period);
    QString searchText() const { return m_trips.query(); }
    void setSearchText(const QString& text);
    bool hasCriteria() const;
    QVariant pendingTripId() const { return optionalToVariant(m_pendingId); }
    void setPendingTripId(const QVariant& id);
    bool detailOpen() const { return m_detailOpen; }
    void setDetailOpen(bool open);
    QVariantMap detail() const;
    const std::optional<Trip>& detailTrip() const { return m_detailTrip; }
    // The filters the list sends, and the ones the counts send (the same without `status`).
    QMap<QString, QString> listFilters() const;

    // ---- Actions -------------------------------------------------------------------------------
    // Opens the sheet on the listed trip of that key; false when none has it.
    Q_INVOKABLE bool openDetail(const QString& key);
    // Opens the start ("start") or end ("end") of the sheet's trip in the web maps.
    Q_INVOKABLE bool openInMaps(const QString& which);
    // "Ver rota": sends routeRequested with the sheet's trip id.
    Q_INVOKABLE void showRoute();
    // Asks again for the rows shown and the counts (a pull, a poll of the store).
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void clearCriteria();
    QCoro::Task<void> refreshCountsTask();
    QCoro::Task<void> openPendingTask();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void storeChanged();
    void deviceChanged();
    void countsChanged();
    void criteriaChanged();
    void choicesChanged();
    void pendingTripIdChanged();
    void pendingTripCleared();
    void detailOpenChanged();
    void detailChanged();
    void routeRequested(int tripId);
    // What the snack bar says (a trip that could not be opened).
    void message(const QString& text);

private:
    void applyCriteria();
    void rebuildChoices();
    void openPendingWhenPossible();
    void showDetail(const Trip& trip);
    double tolerance() const;
    QCoro::Task<void> loadRouteKm(int tripId);

    QPointer<AppStore> m_store;
    QPointer<DeviceFacilities> m_device;
    QMetaObject::Connection m_storeTrips;
    QMetaObject::Connection m_storeVehicles;
    QMetaObject::Connection m_storeDrivers;
    PagedRecordModel<Trip> m_trips;
    ListStatus m_status;
    TripAdminArea::Counts m_counts;
    quint64 m_countsRequest = 0;
    int m_stateFilter = AllStates;
    int m_period = AnyTime;
    std::optional<int> m_vehicleId;
    std::optional<int> m_driverId;
    QList<std::pair<int, QString>> m_vehicles; // id, plate, by plate
    QList<std::pair<int, QString>> m_drivers;  // id, name, by name
    std::optional<int> m_pendingId;
    bool m_fetchingPending = false;
    bool m_listAnswered = false;
    bool m_complete = false;
    bool m_detailOpen = false;
    std::optional<Trip> m_detailTrip;
    std::optional<double> m_detailRouteKm;
};
