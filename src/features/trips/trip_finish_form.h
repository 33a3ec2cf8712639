#pragma once

#include "shared/widgets/form_state.h"
#include "models/offline_trip.h"
#include "models/trip.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The finishing form of one trip in progress: a trip of the server (finished online, with the
// odometer photo) or a trip queued on the device (finished offline). It holds what the driver typed
// and the sheet's texts; the trips page state finishes the trip through the store.
class TripFinishForm : public FormState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The trips page state owns its finishing form")
    // True for a queued trip.
    Q_PROPERTY(bool offline READ offline NOTIFY tripChanged)
    // "{origin} → {destination}"
    Q_PROPERTY(QString routeText READ routeText NOTIFY tripChanged)
    // Online only: "Km inicial: {start}" and " | Km atual cadastrado: {km}" when the vehicle is known.
    Q_PROPERTY(QString startKmLine READ startKmLine NOTIFY tripChanged)
    Q_PROPERTY(QString endKmText READ endKmText WRITE setEndKmText NOTIFY entriesChanged)
    Q_PROPERTY(QString observationsText READ observationsText WRITE setObservationsText NOTIFY entriesChanged)
    // "{n} pontos da rota ainda serao enviados" while points of this trip wait on the device, else empty.
    Q_PROPERTY(QString pendingPointsText READ pendingPointsText NOTIFY pendingPointsChanged)

public:
    explicit TripFinishForm(QObject* parent = nullptr);

    static QString startKmLineOf(int startKm, std::optional<int> vehicleKm);
    // "Informe um km final maior que {start km}."
    static QString endKmRefusal(int startKm);
    static QString pendingPointsTextOf(int count);

    // Opens the online form; vehicleKm: the current km of the trip's vehicle when it is known (the
    // end-km field starts with it).
    void openOnline(const Trip& trip, std::optional<int> vehicleKm);
    // Opens the offline form (the end-km field starts empty).
    void openOffline(const OfflineTrip& trip);

    bool offline() const { return !isNew(); }
    QString routeText() const;
    QString startKmLine() const;
    const QString& endKmText() const { return m_endKmText; }
    void setEndKmText(const QString& text);
    const QString& observationsText() const { return m_observationsText; }
    void setObservationsText(const QString& text);
    QString pendingPointsText() const { return pendingPointsTextOf(m_pendingPoints); }
    void setPendingPoints(int count);

    const Trip& trip() const { return m_trip; }
    const OfflineTrip& offlineTrip() const { return m_offlineTrip; }
    // The server id of the online trip, or none.
    std::optional<int> tripId() const { return offline() ? std::nullopt : m_trip.id(); }
    int startKm() const { return offline() ? m_offlineTrip.startKm() : m_trip.startKm(); }
    // The typed end km as a whole number, or none.
    std::optional<int> endKm() const;
    // The observations as typed, none when empty.
    std::optional<QString> observations() const;
    // The refusal of the typed end km at `now` (below the start, or more than the time since the
    // start allows), or none when it can be sent.
    std::optional<QString> endKmProblem(const QDateTime& now) const;

Q_SIGNALS:
    void tripChanged();
    void entriesChanged();
    void pendingPointsChanged();

private:
    void fill(bool offline, const QString& endKmText);

    Trip m_trip;
    OfflineTrip m_offlineTrip;
    std::optional<int> m_vehicleKm;
    QString m_endKmText;
    QString m_observationsText;
    int m_pendingPoints = 0;
};
