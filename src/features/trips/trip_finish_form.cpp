/*
 * Backs the sheet that finishes one trip in progress, which is either a server trip or a trip
 * queued on the device. openOnline and openOffline load that trip and reset the typed entries
 * through fill. fill maps online to the base FormState's new mode and offline to its edit mode, so
 * offline() and the sheet titles follow from that mode. The texts the sheet reads, and
 * endKmProblem, branch on offline() to take the start km, route and start time from whichever trip
 * was loaded.
 */
#include "trip_finish_form.h"

#include "data/odometer_plausibility.h"
#include "shared/widgets/vehicle_choice.h"
#include "trips_in_progress_model.h"

namespace {

FormState::Texts finishTexts()
{
    FormState::Texts texts;
    // "New" is the online form, "edit" the offline one.
    texts.newTitle = QStringLiteral("Finalizar viagem");
    texts.editTitle = QStringLiteral("Finalizar viagem (offline)");
    texts.newConfirm = QStringLiteral("Finalizar viagem");
    texts.editConfirm = QStringLiteral("Finalizar viagem");
    // The page state words each failure itself (online and offline differ).
    texts.failurePrefix = QString();
    return texts;
}

} // namespace

TripFinishForm::TripFinishForm(QObject* parent) : FormState(finishTexts(), parent) {}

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

QString TripFinishForm::pendingPointsTextOf(int count)
{
    return count > 0 ? QStringLiteral("%1 pontos da rota ainda serao enviados").arg(count) : QString();
}

void TripFinishForm::openOnline(const Trip& trip, std::optional<int> vehicleKm)
{
    m_trip = trip;
    // The other kind of trip is reset, so only one loaded trip is ever in use.
    m_offlineTrip = OfflineTrip();
    m_vehicleKm = vehicleKm;
    // The end-km field is pre-filled with the registered km, so 1350 gives the text "1350"; an
    // unknown km leaves it empty.
    fill(false, vehicleKm ? QString::number(*vehicleKm) : QString());
}

void TripFinishForm::openOffline(const OfflineTrip& trip)
{
    m_trip = Trip();
    m_offlineTrip = trip;
    m_vehicleKm.reset();
    fill(true, QString());
}

void TripFinishForm::fill(bool offline, const QString& endKmText)
{
    m_endKmText = endKmText;
    m_observationsText.clear();
    m_pendingPoints = 0;
    // open(true) is the base form's new mode, which here means online. The signals follow so the
    // sheet re-reads everything from the newly loaded trip.
    open(!offline);
    Q_EMIT tripChanged();
    Q_EMIT entriesChanged();
    Q_EMIT pendingPointsChanged();
}

QString TripFinishForm::routeText() const
{
    return offline() ? TripsInProgressModel::routeTextOf(m_offlineTrip.origin(), m_offlineTrip.destination())
                     : TripsInProgressModel::routeTextOf(m_trip.origin(), m_trip.destination());
}

QString TripFinishForm::startKmLine() const
{
    return offline() ? QString() : startKmLineOf(m_trip.startKm(), m_vehicleKm);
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

void TripFinishForm::setPendingPoints(int count)
{
    // Negative counts clamp to 0, which makes pendingPointsText empty.
    count = std::max(count, 0);
    if (count == m_pendingPoints)
        return;
    m_pendingPoints = count;
    Q_EMIT pendingPointsChanged();
}

std::optional<int> TripFinishForm::endKm() const
{
    // Parsed with the same rule as the vehicle km field.
    return VehicleChoice::parseKm(m_endKmText);
}

std::optional<QString> TripFinishForm::observations() const
{
    return m_observationsText.isEmpty() ? std::nullopt : std::optional<QString>(m_observationsText);
}

std::optional<QString> TripFinishForm::endKmProblem(const QDateTime& now) const
{
    const std::optional<int> km = endKm();
    // A value that does not parse, or one not above the start, is refused. For example, start 1200
    // with 1200 typed gives "Informe um km final maior que 1200.".
    if (!km || *km <= startKm())
        return endKmRefusal(startKm());
    // A queued trip always supplies a start time, whereas a server trip may have none; in that
    // case the plausibility check receives none.
    const std::optional<QDateTime> startedAt = offline() ? std::optional<QDateTime>(m_offlineTrip.startedAt())
                                                         : m_trip.startedAt();
    return OdometerPlausibility::tripEndProblem(startKm(), *km, startedAt, now);
}
