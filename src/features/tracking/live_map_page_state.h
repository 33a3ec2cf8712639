#pragma once

#include "data/store/app_store.h"
#include "data/store/tracking_area.h"
#include "shared/map/map_controller.h"
#include "shared/map/map_line_set.h"

#include <QColor>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

// State of the administrators' live map ("Mapa ao Vivo"): polls the trips in progress every six
// seconds while the page is shown (one poll at a time), extends each trail with the points recorded
// since the last poll, tells moving, stopped and silent vehicles apart and holds the selection.
class LiveMapPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    // The page is on screen: polling runs only then.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // A Body.
    Q_PROPERTY(int body READ body NOTIFY changed)
    // One map per vehicle, in server order: tripId, plate, driverName, destination, hasLocation,
    // latitude, longitude, color (its palette colour), markerColor, moving, stale, iconName,
    // bearing, selected, speedText, signalText.
    Q_PROPERTY(QVariantList vehicles READ vehicles NOTIFY changed)
    // "{n} veiculo(s) em viagem"
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    // "{n} em viagem", then "  ·  {s}s atrás" once a poll has succeeded.
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool showLegend READ showLegend NOTIFY changed)
    // The selected trip's id, or null.
    Q_PROPERTY(QVariant selectedTripId READ selectedTripId NOTIFY changed)
    // The vehicle panel (an entry of `vehicles`), or an empty map while no listed vehicle is selected.
    Q_PROPERTY(QVariantMap panel READ panel NOTIFY changed)
    Q_PROPERTY(bool panelShown READ panelShown NOTIFY changed)
    Q_PROPERTY(MapLineSet* trails READ trails CONSTANT)
    Q_PROPERTY(MapController* camera READ camera CONSTANT)
    // A vehicle whose last position is older than this is "sem sinal".
    Q_PROPERTY(int signalTimeoutMinutes READ signalTimeoutMinutes WRITE setSignalTimeoutMinutes NOTIFY changed)

public:
    enum Body
    {
        Loading,
        Empty,
        WaitingGps,
        Map
    };
    Q_ENUM(Body)

    static constexpr std::chrono::milliseconds kPollInterval{6000};
    static constexpr double kMovingAboveKmh = 3.0;
    static constexpr int kDefaultSignalTimeoutMinutes = 2;
    static constexpr double kSelectZoom = 15.0;
    static constexpr double kSingleZoom = 14.0;
    static constexpr double kFitPadding = 60.0;
    static constexpr double kSelectedWidth = 6.0;
    static constexpr double kLineWidth = 3.5;
    static constexpr double kFadedOpacity = 0.35;

    explicit LiveMapPageState(QObject* parent = nullptr);
    ~LiveMapPageState() override;

    // The installation's setting, for states made afterwards.
    static void setDefaultSignalTimeoutMinutes(int minutes);

    // Palette colour of the vehicle at this position of the list.
    static QColor colorFor(int index);
    // HSL lightness reduced by 0.12 (not below 0): a stopped vehicle's marker.
    static QColor darkened(const QColor& color);
    static QColor silentColor() { return QColor(0x9E, 0x9E, 0x9E); }
    static bool isMoving(double speedKmh) { return speedKmh > kMovingAboveKmh; }
    // Whole minutes since the last position when older than the timeout, else nullopt.
    static std::optional<int> silentMinutes(const LiveVehicle& vehicle, const QDateTime& now, int timeoutMinutes);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool loading() const { return m_loading; }
    int body() const;
    QVariantList vehicles() const { return m_cards; }
    QString countText() const;
    QString statusText() const;
    bool showLegend() const { return m_vehicles.size() > 1; }
    QVariant selectedTripId() const { return m_selected ? QVariant(*m_selected) : QVariant(); }
    QVariantMap panel() const;
    bool panelShown() const { return !panel().isEmpty(); }
    MapLineSet* trails() const { return m_lines; }
    MapController* camera() const { return m_camera; }
    int signalTimeoutMinutes() const { return m_timeoutMinutes; }
    void setSignalTimeoutMinutes(int minutes);

    void setPollInterval(std::chrono::milliseconds interval);
    const QList<LiveVehicle>& vehicleList() const { return m_vehicles; }
    QList<GeoPoint> trailOf(int tripId) const { return m_trails.value(tripId).points; }
    bool polling() const { return m_polling; }

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void fitAll();
    Q_INVOKABLE void select(int tripId);
    // A legend pill: selects its vehicle, or clears the selection when it is the selected one.
    Q_INVOKABLE void toggle(int tripId);
    Q_INVOKABLE void clearSelection();
    // "Ver rota completa": asks the page to open the selected trip's route.
    Q_INVOKABLE void openRoute();

    QCoro::Task<void> poll();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void storeChanged();
    void activeChanged();
    void changed();
    void routeRequested(int tripId, const QString& plate, const QString& destination);

private:
    struct Trail
    {
        QList<GeoPoint> points;
        QList<QDateTime> times;
        qint64 lastId = 0;
    };
    void extend(Trail& trail, const QList<RoutePoint>& points);
    void updateTimer();
    void rebuild();
    const LiveVehicle* find(int tripId) const;

    QPointer<AppStore> m_store;
    bool m_active = false;
    bool m_complete = false;
    bool m_loading = true;
    bool m_polling = false;
    bool m_fitted = false;
    QList<LiveVehicle> m_vehicles;
    QHash<int, Trail> m_trails;
    std::optional<int> m_selected;
    std::optional<QDateTime> m_lastUpdate;
    QDateTime m_shownAt;
    int m_timeoutMinutes;
    QVariantList m_cards;
    QTimer m_timer;
    MapLineSet* m_lines;
    MapController* m_camera;
};
