#pragma once

#include "models/vehicle.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The vehicle dialog's entries, as typed, and the record they make. An edit starts from the stored
// vehicle and changes only what the dialog shows: the maintenance plan, the status and the
// deactivation data travel unchanged, so a correction never re-marks the next maintenance.
class VehicleForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The page state owns the form")
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY openChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY openChanged)
    Q_PROPERTY(QString title READ title NOTIFY openChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY openChanged)
    Q_PROPERTY(QString plate MEMBER m_plate NOTIFY changed)
    Q_PROPERTY(QString brand MEMBER m_brand NOTIFY changed)
    Q_PROPERTY(QString model MEMBER m_model NOTIFY changed)
    Q_PROPERTY(QString year MEMBER m_year NOTIFY changed)
    Q_PROPERTY(QString department MEMBER m_department NOTIFY changed)
    Q_PROPERTY(QString currentKm MEMBER m_currentKm NOTIFY changed)
    Q_PROPERTY(QString color MEMBER m_color NOTIFY changed)
    Q_PROPERTY(QString chassis MEMBER m_chassis NOTIFY changed)
    Q_PROPERTY(QString renavam MEMBER m_renavam NOTIFY changed)
    Q_PROPERTY(QString tankCapacity MEMBER m_tankCapacity NOTIFY changed)
    Q_PROPERTY(QString purchaseValue MEMBER m_purchaseValue NOTIFY changed)
    Q_PROPERTY(QString bidProcess MEMBER m_bidProcess NOTIFY changed)
    // Codes; empty for none.
    Q_PROPERTY(QString category MEMBER m_category NOTIFY changed)
    Q_PROPERTY(QString fuel MEMBER m_fuel NOTIFY changed)
    Q_PROPERTY(QString acquisitionType MEMBER m_acquisitionType NOTIFY changed)
    // Invalid dates for none.
    Q_PROPERTY(QDate purchaseDate MEMBER m_purchaseDate NOTIFY changed)
    Q_PROPERTY(QDate warrantyUntil MEMBER m_warrantyUntil NOTIFY changed)
    Q_PROPERTY(QString purchaseDateText READ purchaseDateText NOTIFY changed)
    Q_PROPERTY(QString warrantyUntilText READ warrantyUntilText NOTIFY changed)
    // The uploaded photo's reference, empty for none.
    Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY changed)
    Q_PROPERTY(QString photoButtonText READ photoButtonText NOTIFY changed)
    // Why "Km atual" is refused, or empty.
    Q_PROPERTY(QString kmError READ kmError NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY busyChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY busyChanged)
    // The last failure ("Erro ao salvar: ...", "Erro ao enviar foto: ..."), or empty.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QStringList categoryCodes READ categoryCodes CONSTANT)
    Q_PROPERTY(QStringList fuelCodes READ fuelCodes CONSTANT)
    Q_PROPERTY(QStringList acquisitionCodes READ acquisitionCodes CONSTANT)

public:
    static constexpr int kMaintenanceIntervalKm = 10000;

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
    static QString dateText(const QDate& date);
    // The calendar offers 1 January 2000 to ten years (3650 days) after today.
    static QDate firstSelectableDate() { return QDate(2000, 1, 1); }
    static QDate lastSelectableDate(const QDate& today) { return today.addDays(3650); }
    // The calendar page of a month: 42 days from the Sunday on or before the 1st, each
    // { day, date, inMonth, selectable }.
    Q_INVOKABLE static QVariantList monthDays(int year, int month, const QDate& today = QDate::currentDate());
    // "dezembro de 2026"
    Q_INVOKABLE static QString monthTitle(int year, int month);
    static QString saveErrorMessage(const QString& error) { return QStringLiteral("Erro ao salvar: ") + error; }
    static QString photoErrorMessage(const QString& error) { return QStringLiteral("Erro ao enviar foto: ") + error; }

    bool isOpen() const { return m_open; }
    bool isNew() const { return !m_original.has_value(); }
    QString title() const;
    QString confirmLabel() const { return isNew() ? QStringLiteral("Criar") : QStringLiteral("Salvar"); }
    QString purchaseDateText() const { return dateText(m_purchaseDate); }
    QString warrantyUntilText() const { return dateText(m_warrantyUntil); }
    QString photoUrl() const { return m_photoUrl; }
    QString photoButtonText() const;
    QString kmError() const;
    bool saving() const { return m_saving; }
    bool uploading() const { return m_uploading; }
    QString errorText() const { return m_errorText; }

    void openNew(int currentYear);
    void openEdit(const Vehicle& vehicle);
    Q_INVOKABLE void cancel();
    void close();
    // The record the entries make, or nullopt while "Km atual" is refused.
    std::optional<Vehicle> vehicle() const;
    // The vehicle being edited, if any.
    const std::optional<Vehicle>& original() const { return m_original; }

    void setSaving(bool saving);
    void setUploading(bool uploading);
    void setErrorText(const QString& text);
    void setPhotoUrl(const QString& url);

    // Test and page access to the typed entries.
    void setEntry(const char* name, const QVariant& value) { setProperty(name, value); }

Q_SIGNALS:
    void openChanged();
    void changed();
    void busyChanged();
    void errorTextChanged();

private:
    void reset();

    bool m_open = false;
    std::optional<Vehicle> m_original;
    QString m_plate, m_brand, m_model, m_year, m_department, m_currentKm, m_color, m_chassis, m_renavam,
        m_tankCapacity, m_purchaseValue, m_bidProcess, m_category, m_fuel, m_acquisitionType, m_photoUrl;
    QDate m_purchaseDate, m_warrantyUntil;
    bool m_saving = false;
    bool m_uploading = false;
    QString m_errorText;
};
