#include "trip_finish_form.h"

#include "trips_page_state.h"

TripFinishForm::TripFinishForm(QObject* parent) : QObject(parent) {}

QString TripFinishForm::routeTextOf(const QString& origin, const QString& destination)
{
    return origin + QStringLiteral(" → ") + destination;
}

QString TripFinishForm::startKmLineOf(int startKm, std::optional<int> vehicleKm)
{
    QString line = QStringLiteral("Km inicial: %1").arg(startKm);
    if (vehicleKm)
        line += QStringLiteral(" | Km atual cadastrado: %1").arg(*vehicleKm);
    return line;
}

QString TripFinishForm::endKmRefusal(int startKm)
{
    return QStringLiteral("Informe um km final maior que %1.").arg(startKm);
}

void TripFinishForm::openOnline(const Trip& trip, std::optional<int> vehicleKm)
{
    m_trip = trip;
    m_offlineTrip = OfflineTrip();
    m_vehicleKm = vehicleKm;
    m_endKmText = vehicleKm ? QString::number(*vehicleKm) : QString();
    open(false);
}

void TripFinishForm::openOffline(const OfflineTrip& trip)
{
    m_trip = Trip();
    m_offlineTrip = trip;
    m_vehicleKm.reset();
    m_endKmText.clear();
    open(true);
}

void TripFinishForm::open(bool offline)
{
    m_offline = offline;
    m_observationsText.clear();
    m_open = true;
    setBusy(false);
    setErrorText(QString());
    Q_EMIT entriesChanged();
    Q_EMIT openChanged();
}

void TripFinishForm::close()
{
    if (!m_open)
        return;
    m_open = false;
    Q_EMIT openChanged();
}

QString TripFinishForm::routeText() const
{
    return m_offline ? routeTextOf(m_offlineTrip.origin(), m_offlineTrip.destination())
                     : routeTextOf(m_trip.origin(), m_trip.destination());
}

QString TripFinishForm::startKmLine() const
{
    return m_offline ? QString() : startKmLineOf(m_trip.startKm(), m_vehicleKm);
}

void TripFinishForm::setEndKmText(const QString& text)
{
    if (text == m_endKmText)
        return;
    m_endKmText = text;
    Q_EMIT entriesChanged();
}

void TripFinishForm::setObservationsText(const QString& text)
{
    if (text == m_observationsText)
        return;
    m_observationsText = text;
    Q_EMIT entriesChanged();
}

void TripFinishForm::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

QString TripFinishForm::buttonText() const
{
    return m_busy ? QStringLiteral("Finalizando...") : QStringLiteral("Finalizar viagem");
}

void TripFinishForm::setErrorText(const QString& text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

std::optional<int> TripFinishForm::endKm() const
{
    return TripsPageState::parseKm(m_endKmText);
}

std::optional<QString> TripFinishForm::observations() const
{
    return m_observationsText.isEmpty() ? std::nullopt : std::optional<QString>(m_observationsText);
}
