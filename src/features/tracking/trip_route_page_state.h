/*
 * Declares the route page state. QML sets store, tripId and, optionally, plate and destination,
 * then reads the title, the four figure texts, the pin coordinates, the line set and the camera.
 * The figures are cached fields filled by setPoints from the loaded points, so every getter only
 * reads them. All of them notify through the single changed signal, while plate and destination
 * share tripIdChanged with the trip id.
 */
#pragma once

#include "data/store/app_store.h"
#include "data/store/tracking_area.h"
#include "shared/map/map_controller.h"
#include "shared/map/map_line_set.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// State of the route page of one trip: loads its recorded points once, draws them with start and
// end pins and computes the four figures (RouteFigures). Opened with a trip id (and, from pages
// that know them, the plate and destination for the title when the store does not hold the trip).
class TripRoutePageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(int tripId READ tripId WRITE setTripId NOTIFY tripIdChanged)
    Q_PROPERTY(QString plate READ plate WRITE setPlate NOTIFY tripIdChanged)
    Q_PROPERTY(QString destination READ destination WRITE setDestination NOTIFY tripIdChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasPoints READ hasPoints NOTIFY changed)
    Q_PROPERTY(int pointCount READ pointCount NOTIFY changed)
    Q_PROPERTY(QString distanceText READ distanceText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(QString averageText READ averageText NOTIFY changed)
    Q_PROPERTY(QString maxText READ maxText NOTIFY changed)
    // The pins: the first and last points (0 without points).
    Q_PROPERTY(double startLatitude READ startLatitude NOTIFY changed)
    Q_PROPERTY(double startLongitude READ startLongitude NOTIFY changed)
    Q_PROPERTY(double endLatitude READ endLatitude NOTIFY changed)
    Q_PROPERTY(double endLongitude READ endLongitude NOTIFY changed)
    Q_PROPERTY(MapLineSet* line READ line CONSTANT)
    Q_PROPERTY(MapController* camera READ camera CONSTANT)

public:
    // The zoom for centring on the middle point, used alone for routes of one to three points.
    static constexpr double kInitialZoom = 13.0;
    // The padding for fitBounds, applied only to routes of more than three points.
    static constexpr double kFitPadding = 50.0;
    static constexpr double kLineWidth = 5.0;
    static inline const QColor kLineColor{0x0F, 0x4C, 0x81};

    // The constructor creates the line set and the camera as children of this object.
    explicit TripRoutePageState(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    int tripId() const { return m_tripId; }
    void setTripId(int id);
    QString plate() const { return m_plate; }
    void setPlate(const QString& plate);
    QString destination() const { return m_destination; }
    void setDestination(const QString& destination);

    QString title() const;
    bool loading() const { return m_loading; }
    // Also false after a failed load, which leaves the point list empty.
    bool hasPoints() const { return !m_points.isEmpty(); }
    int pointCount() const { return static_cast<int>(m_points.size()); }
    double distanceKm() const { return m_distanceKm; }
    int durationMin() const { return m_durationMin; }
    double averageKmh() const { return m_averageKmh; }
    double maxKmh() const { return m_maxKmh; }
    QString distanceText() const;
    QString durationText() const;
    QString averageText() const;
    QString maxText() const;
    double startLatitude() const { return m_points.isEmpty() ? 0.0 : m_points.first().latitude; }
    double startLongitude() const { return m_points.isEmpty() ? 0.0 : m_points.first().longitude; }
    double endLatitude() const { return m_points.isEmpty() ? 0.0 : m_points.last().latitude; }
    double endLongitude() const { return m_points.isEmpty() ? 0.0 : m_points.last().longitude; }
    MapLineSet* line() const { return m_line; }
    MapController* camera() const { return m_camera; }
    // The points exactly as loaded, in server order.
    const QList<RoutePoint>& points() const { return m_points; }

    // Loads once the store and the trip id are known (QML: when the page is complete).
    QCoro::Task<void> load();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void storeChanged();
    void tripIdChanged();
    void changed();

private:
    // Called from load only; it replaces every cached figure together with the points.
    void setPoints(QList<RoutePoint> points);

    QPointer<AppStore> m_store;
    // 0 or negative means no trip, and load then does not fetch.
    int m_tripId = 0;
    QString m_plate;
    QString m_destination;
    // Starts true so the page shows loading until load either finishes or finds its input missing.
    bool m_loading = true;
    // Never reset in this code, so each object fetches at most once.
    bool m_started = false;
    QList<RoutePoint> m_points;
    // These four stay 0 until setPoints runs, and the texts format them as they are.
    double m_distanceKm = 0.0;
    int m_durationMin = 0;
    double m_averageKmh = 0.0;
    double m_maxKmh = 0.0;
    MapLineSet* m_line;
    MapController* m_camera;
};
