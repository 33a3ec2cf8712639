#pragma once

#include "models/offline_trip.h"
#include "models/trip.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The finishing sheet of one trip in progress: a trip of the server (finished online, with the
// odometer photo) or a trip queued on the device (finished offline). It keeps what the driver typed,
// the busy mark and the texts of the sheet; the page state runs the finishing itself.
class TripFinishForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The trips page state owns its finishing form")
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY openChanged)
    // True for a queued trip (the offline sheet).
    Q_PROPERTY(bool offline READ offline NOTIFY openChanged)
    Q_PROPERTY(QString title READ title NOTIFY openChanged)
    // "{origin} → {destination}"
    Q_PROPERTY(QString routeText READ routeText NOTIFY openChanged)
    // Online only: "Km inicial: {start}" and " | Km atual cadastrado: {km}" when the vehicle is known.
    Q_PROPERTY(QString startKmLine READ startKmLine NOTIFY openChanged)
    Q_PROPERTY(QString endKmText READ endKmText WRITE setEndKmText NOTIFY entriesChanged)
    Q_PROPERTY(QString observationsText READ observationsText WRITE setObservationsText NOTIFY entriesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // "Finalizar viagem", "Finalizando..." while busy.
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY busyChanged)
    // Why the last press did not finish the trip (shown in the sheet); empty otherwise.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    explicit TripFinishForm(QObject* parent = nullptr);

    // The sheet's texts.
    static QString onlineTitle() { return QStringLiteral("Finalizar viagem"); }
    static QString offlineTitle() { return QStringLiteral("Finalizar viagem (offline)"); }
    static QString routeTextOf(const QString& origin, const QString& destination);
    static QString startKmLineOf(int startKm, std::optional<int> vehicleKm);
    // "Informe um km final maior que {start km}."
    static QString endKmRefusal(int startKm);

    // Opens the online sheet; vehicleKm: the current km of the trip's vehicle when it is known
    // (the end-km field starts with it).
    void openOnline(const Trip& trip, std::optional<int> vehicleKm);
    // Opens the offline sheet (the end-km field starts empty).
    void openOffline(const OfflineTrip& trip);
    Q_INVOKABLE void close();

    bool isOpen() const { return m_open; }
    bool offline() const { return m_offline; }
    QString title() const { return m_offline ? offlineTitle() : onlineTitle(); }
    QString routeText() const;
    QString startKmLine() const;
    const QString& endKmText() const { return m_endKmText; }
    void setEndKmText(const QString& text);
    const QString& observationsText() const { return m_observationsText; }
    void setObservationsText(const QString& text);
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    QString buttonText() const;
    const QString& errorText() const { return m_errorText; }
    void setErrorText(const QString& text);

    const Trip& trip() const { return m_trip; }
    const OfflineTrip& offlineTrip() const { return m_offlineTrip; }
    int startKm() const { return m_offline ? m_offlineTrip.startKm() : m_trip.startKm(); }
    // The typed end km as a whole number, or none.
    std::optional<int> endKm() const;
    // The observations as typed, none when empty.
    std::optional<QString> observations() const;

Q_SIGNALS:
    void openChanged();
    void entriesChanged();
    void busyChanged();
    void errorTextChanged();

private:
    void open(bool offline);

    bool m_open = false;
    bool m_offline = false;
    Trip m_trip;
    OfflineTrip m_offlineTrip;
    std::optional<int> m_vehicleKm;
    QString m_endKmText;
    QString m_observationsText;
    bool m_busy = false;
    QString m_errorText;
};
