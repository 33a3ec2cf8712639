#pragma once

#include "data/device_facilities.h"
#include "shared/widgets/photo_capture.h"
#include "data/store/app_store.h"
#include "shared/widgets/vehicle_choice.h"
#include "fuel_receipt_reader.h"
#include "models/app_user.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The driver's refuelling form: vehicle and odometer with its photo, fuel, litres and total, the
// receipt photo (read for its QR code as soon as it is taken) or the receipt's QR code, and the
// submission online (photos uploaded, record created) or, without a connection, saved on the device
// for the queue. Every entry is checked before anything is uploaded or saved; a refusal or failure
// stays in the form's error banner.
class FuelFormPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(DeviceFacilities* device READ device WRITE setDevice NOTIFY deviceChanged)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userChanged)
    // The signed-in user's driver record id, or null.
    Q_PROPERTY(QVariant userDriverId READ userDriverIdForQml WRITE setUserDriverIdFromQml NOTIFY userChanged)

    Q_PROPERTY(VehicleChoice* vehicles READ vehicles CONSTANT)
    Q_PROPERTY(PhotoCapture* odometerPhoto READ odometerPhoto CONSTANT)
    Q_PROPERTY(PhotoCapture* invoicePhoto READ invoicePhoto CONSTANT)
    Q_PROPERTY(FuelReceiptReader* receipt READ receipt CONSTANT)

    Q_PROPERTY(QStringList fuelLabels READ fuelLabels CONSTANT)
    Q_PROPERTY(int fuelIndex READ fuelIndex WRITE setFuelIndex NOTIFY formChanged)
    Q_PROPERTY(QString litersText READ litersText WRITE setLitersText NOTIFY formChanged)
    Q_PROPERTY(QString totalText READ totalText WRITE setTotalText NOTIFY formChanged)
    // "Total da nota: R$ 123.40" while the receipt's total differs from the typed one, else empty.
    Q_PROPERTY(QString offeredTotalText READ offeredTotalText NOTIFY offerChanged)
    // A photo is being taken or prepared.
    Q_PROPERTY(bool takingPhoto READ takingPhoto NOTIFY takingPhotoChanged)

    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(QString submitText READ submitText NOTIFY sendingChanged)
    Q_PROPERTY(bool success READ success NOTIFY sendingChanged)
    Q_PROPERTY(QString successText READ successText NOTIFY sendingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    // Reasonable bounds of one refuelling; the server refuses what lies outside them, so a queued
    // record outside them could never be sent.
    static constexpr double kMaxLiters = 2000.0;
    static constexpr double kMaxTotal = 100000.0;
    // A reading this far below the vehicle's current km is taken as a typing or reading mistake.
    static constexpr int kKmBelowTolerance = 500;

    explicit FuelFormPageState(QObject* parent = nullptr);

    // ---- Rules ---------------------------------------------------------------------------------
    // The fuel codes the server knows, and their labels, in the order shown.
    static QStringList fuelCodes();
    static QStringList fuelLabels();
    // A decimal number with a point or a comma (blanks around allowed), finite, or none.
    static std::optional<double> parseDecimal(const QString& text);
    // The first failed check of the entries, in the order the form checks them, or none.
    struct Entries
    {
        QString plate;
        bool hasOdometerPhoto = false;
        QString kmText;
        QString litersText;
        QString totalText;
        // The selected vehicle's current km (0 when unknown).
        int currentKm = 0;
    };
    static std::optional<QString> checkEntries(const Entries& entries);
    // What a failed submission shows.
    static QString failureText(const std::exception& error);
    // The receipt's total offered for "Valor total R$" ("123.40"), empty when there is none or it
    // is already the typed total.
    static QString offeredTotal(const std::optional<NfeData>& receipt, const QString& typedTotal);
    static QString offerTextOf(const QString& offeredTotal);

    // ---- Properties ----------------------------------------------------------------------------
    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    DeviceFacilities* device() const { return m_device; }
    void setDevice(DeviceFacilities* device);
    QString userName() const { return m_userName; }
    void setUserName(const QString& name);
    std::optional<int> userDriverId() const { return m_userDriverId; }
    void setUserDriverId(std::optional<int> id);
    QVariant userDriverIdForQml() const;
    void setUserDriverIdFromQml(const QVariant& id);

    VehicleChoice* vehicles() { return &m_vehicles; }
    PhotoCapture* odometerPhoto() { return &m_odometerPhoto; }
    PhotoCapture* invoicePhoto() { return &m_invoicePhoto; }
    FuelReceiptReader* receipt() { return &m_receipt; }

    QString fuelType() const { return fuelCodes().value(m_fuelIndex); }
    int fuelIndex() const { return m_fuelIndex; }
    void setFuelIndex(int index);
    QString litersText() const { return m_litersText; }
    void setLitersText(const QString& text);
    QString totalText() const { return m_totalText; }
    void setTotalText(const QString& text);
    QString offeredTotal() const { return offeredTotal(m_receipt.receipt(), m_totalText); }
    QString offeredTotalText() const { return offerTextOf(offeredTotal()); }
    bool takingPhoto() const { return m_odometerPhoto.busy() || m_invoicePhoto.busy(); }

    bool sending() const { return m_sending; }
    QString submitText() const;
    bool success() const { return m_success; }
    QString successText() const;
    QString errorText() const { return m_errorText; }

    // ---- Actions -------------------------------------------------------------------------------
    // Takes the receipt photo and reads its QR code.
    Q_INVOKABLE void pickInvoicePhoto();
    QCoro::Task<void> pickInvoicePhotoTask();
    // The text of a code read by the receipt scanner: a total replaces "Valor total R$".
    Q_INVOKABLE void applyScan(const QString& rawText);
    // Puts the total read from the receipt photo into "Valor total R$".
    Q_INVOKABLE void useOfferedTotal();
    Q_INVOKABLE void submit();
    QCoro::Task<bool> submitTask();
    Q_INVOKABLE void resetForm();
    // Test hook: the photos as prepared bytes, without asking the device.
    void setPhotos(std::optional<QByteArray> odometer, std::optional<QByteArray> invoice)
    {
        m_odometerPhoto.setBytes(std::move(odometer));
        m_invoicePhoto.setBytes(std::move(invoice));
    }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void storeChanged();
    void deviceChanged();
    void userChanged();
    void formChanged();
    void offerChanged();
    void takingPhotoChanged();
    void sendingChanged();
    void errorTextChanged();

private:
    void setErrorText(const QString& text);
    void setSending(bool sending);
    QCoro::Task<bool> send(FuelRecordInput input, QByteArray odometer, std::optional<QByteArray> invoice);

    QPointer<AppStore> m_store;
    QPointer<DeviceFacilities> m_device;
    QString m_userName;
    std::optional<int> m_userDriverId;

    VehicleChoice m_vehicles;
    PhotoCapture m_odometerPhoto;
    PhotoCapture m_invoicePhoto;
    FuelReceiptReader m_receipt;
    int m_fuelIndex = 0;
    QString m_litersText;
    QString m_totalText;

    bool m_sending = false;
    bool m_success = false;
    bool m_queued = false;
    QString m_errorText;
};
