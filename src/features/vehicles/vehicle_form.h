#pragma once

#include "models/vehicle.h"
#include "shared/widgets/date_field_state.h"
#include "shared/widgets/form_state.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class Clock;

// The vehicle dialog's entries, as typed, and the record they make. An edit starts from the stored
// vehicle and changes only what the dialog shows: the maintenance plan, the status and the
// deactivation data travel unchanged, so a correction never re-marks the next maintenance.
class VehicleForm : public FormState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The page state owns the form")
    Q_PROPERTY(QString plate READ plate WRITE setPlate NOTIFY changed)
    Q_PROPERTY(QString brand READ brand WRITE setBrand NOTIFY changed)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY changed)
    Q_PROPERTY(QString year READ year WRITE setYear NOTIFY changed)
    Q_PROPERTY(QString department READ department WRITE setDepartment NOTIFY changed)
    Q_PROPERTY(QString currentKm READ currentKm WRITE setCurrentKm NOTIFY changed)
    Q_PROPERTY(QString color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(QString chassis READ chassis WRITE setChassis NOTIFY changed)
    Q_PROPERTY(QString renavam READ renavam WRITE setRenavam NOTIFY changed)
    Q_PROPERTY(QString tankCapacity READ tankCapacity WRITE setTankCapacity NOTIFY changed)
    Q_PROPERTY(QString purchaseValue READ purchaseValue WRITE setPurchaseValue NOTIFY changed)
    Q_PROPERTY(QString bidProcess READ bidProcess WRITE setBidProcess NOTIFY changed)
    // Indexes into the labels; -1 for none.
    Q_PROPERTY(int categoryIndex READ categoryIndex WRITE setCategoryIndex NOTIFY changed)
    Q_PROPERTY(int fuelIndex READ fuelIndex WRITE setFuelIndex NOTIFY changed)
    Q_PROPERTY(int acquisitionIndex READ acquisitionIndex WRITE setAcquisitionIndex NOTIFY changed)
    Q_PROPERTY(QStringList categoryLabels READ categoryCodes CONSTANT)
    Q_PROPERTY(QStringList fuelLabels READ fuelCodes CONSTANT)
    Q_PROPERTY(QStringList acquisitionLabels READ acquisitionCodes CONSTANT)
    Q_PROPERTY(DateFieldState* purchaseDate READ purchaseDate CONSTANT)
    Q_PROPERTY(DateFieldState* warrantyUntil READ warrantyUntil CONSTANT)
    // The uploaded photo's reference, empty for none.
    Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY changed)
    Q_PROPERTY(QString photoButtonText READ photoButtonText NOTIFY changed)
    // Why "Km atual" is refused, or empty.
    Q_PROPERTY(QString kmError READ kmError NOTIFY changed)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)

public:
    static constexpr int kMaintenanceIntervalKm = 10000;
    // The calendars offer thirty years back and ten years ahead of today.
    static constexpr int kDaysBefore = 10958;
    static constexpr int kDaysAfter = 3650;

    explicit VehicleForm(QObject* parent = nullptr);

    static QStringList categoryCodes();
    static QStringList fuelCodes();
    static QStringList acquisitionCodes();
    // A whole number of digits only ("12.500", "1e3", "-5" are not); nullopt otherwise.
    static std::optional<int> wholeNumber(const QString& text);
    // "50", "50.5" or "50,5"; nullopt when not a number.
    static std::optional<double> decimalNumber(const QString& text);
    // 50.0 -> "50.0", the way the dialog shows a stored decimal.
    static QString decimalText(std::optional<double> value);
    static QString photoErrorMessage(const QString& error) { return QStringLiteral("Erro ao enviar foto: ") + error; }

    // "Now" for the calendars and a new vehicle's year (the system's when none is set). Not owned.
    void setClock(const Clock* clock);

    QString plate() const { return m_plate; }
    void setPlate(const QString& v) { assign(m_plate, v); }
    QString brand() const { return m_brand; }
    void setBrand(const QString& v) { assign(m_brand, v); }
    QString model() const { return m_model; }
    void setModel(const QString& v) { assign(m_model, v); }
    QString year() const { return m_year; }
    void setYear(const QString& v) { assign(m_year, v); }
    QString department() const { return m_department; }
    void setDepartment(const QString& v) { assign(m_department, v); }
    QString currentKm() const { return m_currentKm; }
    void setCurrentKm(const QString& v) { assign(m_currentKm, v); }
    QString color() const { return m_color; }
    void setColor(const QString& v) { assign(m_color, v); }
    QString chassis() const { return m_chassis; }
    void setChassis(const QString& v) { assign(m_chassis, v); }
    QString renavam() const { return m_renavam; }
    void setRenavam(const QString& v) { assign(m_renavam, v); }
    QString tankCapacity() const { return m_tankCapacity; }
    void setTankCapacity(const QString& v) { assign(m_tankCapacity, v); }
    QString purchaseValue() const { return m_purchaseValue; }
    void setPurchaseValue(const QString& v) { assign(m_purchaseValue, v); }
    QString bidProcess() const { return m_bidProcess; }
    void setBidProcess(const QString& v) { assign(m_bidProcess, v); }
    int categoryIndex() const { return m_category; }
    void setCategoryIndex(int index) { assignIndex(m_category, index, categoryCodes()); }
    int fuelIndex() const { return m_fuel; }
    void setFuelIndex(int index) { assignIndex(m_fuel, index, fuelCodes()); }
    int acquisitionIndex() const { return m_acquisition; }
    void setAcquisitionIndex(int index) { assignIndex(m_acquisition, index, acquisitionCodes()); }
    DateFieldState* purchaseDate() { return &m_purchaseDate; }
    DateFieldState* warrantyUntil() { return &m_warrantyUntil; }
    QString photoUrl() const { return m_photoUrl; }
    void setPhotoUrl(const QString& url) { assign(m_photoUrl, url); }
    QString photoButtonText() const;
    QString kmError() const;
    bool uploading() const { return m_uploading; }
    void setUploading(bool uploading);

    void openNew();
    void openEdit(const Vehicle& vehicle);
    // The record the entries make, or nullopt while "Km atual" is refused.
    std::optional<Vehicle> vehicle() const;
    // The vehicle being edited, if any.
    const std::optional<Vehicle>& original() const { return m_original; }

Q_SIGNALS:
    void changed();
    void uploadingChanged();

private:
    void assign(QString& field, const QString& value);
    void assignIndex(int& field, int index, const QStringList& labels);
    void reset();

    const Clock* m_clock = nullptr;
    std::optional<Vehicle> m_original;
    QString m_plate, m_brand, m_model, m_year, m_department, m_currentKm, m_color, m_chassis, m_renavam,
        m_tankCapacity, m_purchaseValue, m_bidProcess, m_photoUrl;
    int m_category = -1;
    int m_fuel = -1;
    int m_acquisition = -1;
    DateFieldState m_purchaseDate;
    DateFieldState m_warrantyUntil;
    bool m_uploading = false;
};
