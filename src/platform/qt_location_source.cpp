#include "platform/qt_location_source.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNmeaPositionInfoSource>
#include <QTimer>
#include <QtMath>
#include <coroutine>
#include <stdexcept>

namespace {

// Waits for the answer to one requestUpdate: a position, an error, the end of the source, or our own
// guard (a backend that neither answers nor times out must not hold the caller forever). The waiting
// coroutine is resumed from the event loop, never inside Qt's signal emission.
class FixRequest
{
public:
    enum class End
    {
        fix,
        error,
        gone,
        guard
    };
    struct Outcome
    {
        End end = End::gone;
        QGeoPositionInfo info;
        QGeoPositionInfoSource::Error error = QGeoPositionInfoSource::NoError;
    };

    FixRequest(QGeoPositionInfoSource* source, std::chrono::milliseconds limit)
        : m_source(source), m_limit(limit)
    {
    }
    // Moved only before the wait starts (the connections made then capture this object).
    FixRequest(FixRequest&&) = default;
    FixRequest& operator=(FixRequest&&) = delete;
    ~FixRequest()
    {
        if (m_alive)
            *m_alive = false;
    }

    bool await_ready() const noexcept { return m_source.isNull(); }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        m_awaiting = awaiting;
        m_context = std::make_unique<QObject>();
        QObject* context = m_context.get();
        QObject::connect(m_source, &QGeoPositionInfoSource::positionUpdated, context,
                         [this](const QGeoPositionInfo& info) {
                             finish({End::fix, info, {}});
                         });
        QObject::connect(m_source, &QGeoPositionInfoSource::errorOccurred, context,
                         [this](QGeoPositionInfoSource::Error error) {
                             finish({End::error, {}, error});
                         });
        QObject::connect(m_source, &QObject::destroyed, context, [this] { finish({End::gone, {}, {}}); });
        auto* guard = new QTimer(context);
        guard->setSingleShot(true);
        QObject::connect(guard, &QTimer::timeout, context, [this] { finish({End::guard, {}, {}}); });
        guard->start(m_limit + QtLocationSource::kFixGuardMargin);
        m_source->requestUpdate(static_cast<int>(m_limit.count()));
    }

    Outcome await_resume()
    {
        m_context.reset();
        return m_outcome;
    }

private:
    void finish(Outcome outcome)
    {
        if (m_done)
            return;
        m_done = true;
        m_outcome = std::move(outcome);
        // The application object outlives the wait; the flag covers a frame destroyed before this runs.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [handle = m_awaiting, alive = m_alive] {
                if (*alive)
                    handle.resume();
            },
            Qt::QueuedConnection);
    }

    QPointer<QGeoPositionInfoSource> m_source;
    std::chrono::milliseconds m_limit;
    std::unique_ptr<QObject> m_context;
    std::coroutine_handle<> m_awaiting;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_done = false;
    Outcome m_outcome;
};

// An NMEA log read sentence by sentence, each judged by its own validity: a sentence that says its
// position has no fix never reaches Qt's reader, so that it can neither be delivered as a position
// nor lend its status to the sentence beside it.
class NmeaLogSource : public QNmeaPositionInfoSource
{
public:
    using QNmeaPositionInfoSource::QNmeaPositionInfoSource;

protected:
    bool parsePosInfoFromNmeaData(const char* data, int size, QGeoPositionInfo* posInfo, bool* hasFix) override
    {
        if (!QtLocationSource::nmeaSentenceHasFix(QByteArray::fromRawData(data, size)))
            return false;
        return QNmeaPositionInfoSource::parsePosInfoFromNmeaData(data, size, posInfo, hasFix);
    }
};

std::optional<double> attribute(const QGeoPositionInfo& info, QGeoPositionInfo::Attribute which)
{
    if (!info.hasAttribute(which))
        return std::nullopt;
    const qreal value = info.attribute(which);
    if (qIsNaN(value) || qIsInf(value))
        return std::nullopt;
    return value;
}

} // namespace

QtLocationSource::QtLocationSource(QGeoPositionInfoSource* source, QObject* parent)
    : LocationSource(parent), m_source(source)
{
    m_source->setParent(this);
    // High accuracy: satellites where the platform has them (sources without fall back by themselves).
    m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::SatellitePositioningMethods);
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo& info) {
        if (!m_updating)
            return;
        GeoFix fix = toFix(info);
        if (m_stampOnArrival)
            fix.timestamp = QDateTime::currentDateTime();
        Q_EMIT positionUpdated(fix);
    });
    connect(m_source, &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error error) {
                if (m_starting)
                    m_startRefused |= error != QGeoPositionInfoSource::UpdateTimeoutError;
                else if (m_updating)
                    Q_EMIT updateFailed(errorReason(error));
            });
}

QtLocationSource::~QtLocationSource()
{
    if (m_updating)
        m_source->stopUpdates();
}

QCoro::Task<bool> QtLocationSource::isServiceEnabled()
{
    co_return m_source->supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
}

// Qt 6.4 has no permission API: the platform asks the user itself when a source first starts, and a
// refusal arrives as an AccessError of the request (which the caller sees as "unavailable").
QCoro::Task<LocationPermission> QtLocationSource::checkPermission()
{
    co_return LocationPermission::granted;
}

QCoro::Task<LocationPermission> QtLocationSource::requestPermission()
{
    co_return LocationPermission::granted;
}

QCoro::Task<GeoFix> QtLocationSource::currentPosition(std::chrono::milliseconds limit)
{
    // Nothing of this object is touched after the wait: it may be gone by then (its source with it).
    const bool stampOnArrival = m_stampOnArrival;
    const FixRequest::Outcome outcome = co_await FixRequest(m_source, limit);
    switch (outcome.end) {
    case FixRequest::End::fix: {
        GeoFix fix = toFix(outcome.info);
        if (stampOnArrival)
            fix.timestamp = QDateTime::currentDateTime();
        co_return fix;
    }
    case FixRequest::End::guard:
        throw LocationTimeout();
    case FixRequest::End::error:
        if (outcome.error == QGeoPositionInfoSource::UpdateTimeoutError)
            throw LocationTimeout();
        throw std::runtime_error(errorReason(outcome.error).toStdString());
    case FixRequest::End::gone:
        break;
    }
    throw std::runtime_error("location source closed");
}

bool QtLocationSource::startUpdates()
{
    if (m_updating)
        return true;
    // Sources may deliver their first position, or refuse, before startUpdates returns.
    m_updating = true;
    m_starting = true;
    m_startRefused = false;
    m_source->startUpdates();
    m_starting = false;
    if (m_startRefused) {
        m_updating = false;
        m_source->stopUpdates();
        return false;
    }
    return true;
}

void QtLocationSource::stopUpdates()
{
    if (!m_updating)
        return;
    m_updating = false;
    m_source->stopUpdates();
}

GeoFix QtLocationSource::toFix(const QGeoPositionInfo& info)
{
    GeoFix fix;
    const QGeoCoordinate coordinate = info.coordinate();
    fix.latitude = coordinate.latitude();
    fix.longitude = coordinate.longitude();
    fix.accuracyMetres = attribute(info, QGeoPositionInfo::HorizontalAccuracy);
    fix.headingDegrees = attribute(info, QGeoPositionInfo::Direction);
    fix.speedMetresPerSecond = attribute(info, QGeoPositionInfo::GroundSpeed);
    fix.hasFix = coordinate.isValid();
    QDateTime at = info.timestamp();
    if (!at.isValid())
        at = QDateTime::currentDateTimeUtc();
    // Local times carry their offset, so the fix time is unambiguous when sent.
    if (at.timeSpec() == Qt::LocalTime)
        at = at.toOffsetFromUtc(at.offsetFromUtc());
    fix.timestamp = at;
    return fix;
}

bool QtLocationSource::nmeaSentenceHasFix(const QByteArray& sentence)
{
    QByteArray text = sentence.trimmed();
    if (const qsizetype star = text.lastIndexOf('*'); star >= 0)
        text.truncate(star);
    const QList<QByteArray> fields = text.split(',');
    const QByteArray type = fields.first().right(3);
    auto field = [&fields](qsizetype i) { return i < fields.size() ? fields[i].trimmed() : QByteArray(); };
    if (type == "RMC") // status A/V; mode indicator N (NMEA 2.3) also means no fix
        return field(2) == "A" && field(12) != "N";
    if (type == "GGA") // fix quality: 0 or empty is no fix
        return !field(6).isEmpty() && field(6) != "0";
    if (type == "GLL")
        return field(6) == "A" && field(7) != "N";
    if (type == "GNS") // one mode letter per system: N for each is no fix
        return !field(6).isEmpty() && field(6).count('N') < field(6).size();
    // Sentences without a position (GSA, VTG, ZDA, ...) carry no validity of their own.
    return true;
}

QString QtLocationSource::errorReason(QGeoPositionInfoSource::Error error)
{
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        return QStringLiteral("Sem permissao para usar a localizacao");
    case QGeoPositionInfoSource::ClosedError:
        return QStringLiteral("Localizacao desligada no dispositivo");
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return QStringLiteral("GPS sem posicao no tempo esperado");
    case QGeoPositionInfoSource::UnknownSourceError:
    case QGeoPositionInfoSource::NoError:
        break;
    }
    return QStringLiteral("Falha da fonte de localizacao");
}

std::unique_ptr<LocationSource> makeLocationSource(const QString& setting, const QString& settingsDir)
{
    const QString value = setting.trimmed();
    if (value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return nullptr;
    if (value.isEmpty() || value.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0) {
        QGeoPositionInfoSource* source = QGeoPositionInfoSource::createDefaultSource(nullptr);
        if (!source)
            return nullptr;
        return std::make_unique<QtLocationSource>(source);
    }
    if (value.startsWith(QLatin1String("nmea:"), Qt::CaseInsensitive)) {
        const QString name = value.mid(5).trimmed();
        const QString path =
            name.isEmpty()
                ? QString()
                : QDir(settingsDir.isEmpty() ? QDir::currentPath() : settingsDir).absoluteFilePath(name);
        auto file = std::make_unique<QFile>(path);
        if (path.isEmpty() || !QFileInfo(path).isFile() || !file->open(QIODevice::ReadOnly)) {
            qWarning("location log not readable: %s (no location facility)",
                     qPrintable(path.isEmpty() ? value : path));
            return nullptr;
        }
        auto* source = new NmeaLogSource(QNmeaPositionInfoSource::SimulationMode);
        file->setParent(source);
        source->setDevice(file.release());
        auto replay = std::make_unique<QtLocationSource>(source);
        replay->setStampsOnArrival(true);
        return replay;
    }
    qWarning("unknown location/source setting: %s (no location facility)", qPrintable(value));
    return nullptr;
}
