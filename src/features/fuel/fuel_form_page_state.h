#pragma once

#include "data/device_facilities.h"
#include "data/store/app_store.h"
#include "models/fuel_record.h"
#include "models/nfe_data.h"
#include "models/offline_fuel_record.h"
#include "models/vehicle.h"
#include "platform/clock.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The driver's refuelling form: vehicle and odometer with its photo, fuel, litres and total, the
// receipt photo (read for its QR code as soon as it is taken) or the receipt's QR code, and the
// submission online (photos uploaded, record created) or, without a connection, saved on the device
// for the queue. Every entry is checked before anything is uploaded or saved.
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

    // ---- Banners ----
    Q_PROPERTY(bool online READ isOnline NOTIFY connectionChanged)
    // "{n} registro(s) para sincronizar" while online with something queued, else empty.
    Q_PROPERTY(QString syncBannerText READ syncBannerText NOTIFY connectionChanged)
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)

    // ---- Vehicle and odometer ----
    // The active vehicles as { value: plate, text: "{plate} - {brand} {model}" }.
    Q_PROPERTY(QVariantList vehicleOptions READ vehicleOptions NOTIFY vehiclesChanged)
    Q_PROPERTY(bool hasActiveVehicles READ hasActiveVehicles NOTIFY vehiclesChanged)
    Q_PROPERTY(QString selectedPlate READ selectedPlate WRITE selectVehicle NOTIFY formChanged)
    Q_PROPERTY(int selectedVehicleIndex READ selectedVehicleIndex NOTIFY formChanged)
    Q_PROPERTY(QString kmText READ kmText WRITE setKmText NOTIFY formChanged)

    // ---- Fuel ----
    // { value: code, text: label } in the order shown.
    Q_PROPERTY(QVariantList fuelTypeOptions READ fuelTypeOptions CONSTANT)
    Q_PROPERTY(QString fuelType READ fuelType WRITE setFuelType NOTIFY formChanged)
    Q_PROPERTY(int fuelTypeIndex READ fuelTypeIndex NOTIFY formChanged)
    Q_PROPERTY(QString litersText READ litersText WRITE setLitersText NOTIFY formChanged)
    Q_PROPERTY(QString totalText READ totalText WRITE setTotalText NOTIFY formChanged)

    // ---- Photos and receipt ----
    // Previews as data addresses (empty without a photo).
    Q_PROPERTY(QString odometerPreview READ odometerPreview NOTIFY photosChanged)
    Q_PROPERTY(QString invoicePreview READ invoicePreview NOTIFY photosChanged)
    Q_PROPERTY(bool hasOdometerPhoto READ hasOdometerPhoto NOTIFY photosChanged)
    Q_PROPERTY(bool hasInvoicePhoto READ hasInvoicePhoto NOTIFY photosChanged)
    // A photo is being taken or prepared.
    Q_PROPERTY(bool takingPhoto READ takingPhoto NOTIFY photosChanged)
    // The receipt photo is being read for its QR code.
    Q_PROPERTY(bool readingReceipt READ readingReceipt NOTIFY receiptChanged)
    // "NFC-e lida | CNPJ do emitente: 12.345.678/0001-90", empty when no receipt code was read.
    Q_PROPERTY(QString receiptText READ receiptText NOTIFY receiptChanged)
    // The total read from the receipt photo, offered for "Valor total R$" ("123.40"), empty when none
    // or when it is already the typed total.
    Q_PROPERTY(QString offeredTotal READ offeredTotal NOTIFY receiptChanged)

    // ---- Submission ----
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
    ~FuelFormPageState() override;

    // ---- Rules ---------------------------------------------------------------------------------
    // Vehicles whose status is exactly "Ativo", in order.
    static QList<Vehicle> activeVehicles(const QList<Vehicle>& vehicles);
    static QString vehicleLabel(const Vehicle& vehicle);
    static QVariantList fuelTypeOptions();
    // A whole km >= 0 (blanks around allowed), or none.
    static std::optional<int> parseKm(const QString& text);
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
    static QString syncBannerText(int pending);
    static QString receiptText(const NfeData& data);
    // The access key is already on a listed record or on one waiting on the device.
    static bool receiptAlreadyUsed(const QString& accessKey, const QList<FuelRecord>& records,
                                   const QList<OfflineFuelRecord>& queued);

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

    bool isOnline() const;
    QString syncBannerText() const;
    bool syncing() const { return m_syncing; }

    QVariantList vehicleOptions() const;
    bool hasActiveVehicles() const;
    QString selectedPlate() const { return m_selectedPlate; }
    // Chooses a vehicle: its current km replaces the km text (0 when it is not found).
    void selectVehicle(const QString& plate);
    int selectedVehicleIndex() const;
    QString kmText() const { return m_kmText; }
    void setKmText(const QString& text);

    QString fuelType() const { return m_fuelType; }
    void setFuelType(const QString& code);
    int fuelTypeIndex() const;
    QString litersText() const { return m_litersText; }
    void setLitersText(const QString& text);
    QString totalText() const { return m_totalText; }
    void setTotalText(const QString& text);

    QString odometerPreview() const { return preview(m_odometerPhoto); }
    QString invoicePreview() const { return preview(m_invoicePhoto); }
    bool hasOdometerPhoto() const { return m_odometerPhoto.has_value(); }
    bool hasInvoicePhoto() const { return m_invoicePhoto.has_value(); }
    bool takingPhoto() const { return m_takingPhoto; }
    bool readingReceipt() const { return m_readingReceipt; }
    QString receiptText() const;
    QString offeredTotal() const;
    // The receipt's access key that goes with the record, empty when none was read.
    QString nfceKey() const { return m_receipt ? m_receipt->accessKey() : QString(); }

    bool sending() const { return m_sending; }
    QString submitText() const;
    bool success() const { return m_success; }
    QString successText() const;
    QString errorText() const { return m_errorText; }

    // "Now" for the photo names (the system clock by default).
    void setClock(const Clock* clock);

    // ---- Actions -------------------------------------------------------------------------------
    Q_INVOKABLE void pickOdometerPhoto();
    Q_INVOKABLE void pickInvoicePhoto();
    QCoro::Task<void> pickOdometerPhotoTask();
    QCoro::Task<void> pickInvoicePhotoTask();
    // The text of a code read by the receipt scanner: a total replaces "Valor total R$".
    Q_INVOKABLE void applyScan(const QString& rawText);
    // Puts the total read from the receipt photo into "Valor total R$".
    Q_INVOKABLE void useOfferedTotal();
    Q_INVOKABLE void submit();
    QCoro::Task<bool> submitTask();
    Q_INVOKABLE void resetForm();
    Q_INVOKABLE void syncNow();
    QCoro::Task<void> syncNowTask();
    // Test hook: the photos as prepared bytes, without asking the device.
    void setPhotos(std::optional<QByteArray> odometer, std::optional<QByteArray> invoice);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void storeChanged();
    void deviceChanged();
    void userChanged();
    void connectionChanged();
    void syncingChanged();
    void vehiclesChanged();
    void formChanged();
    void photosChanged();
    void receiptChanged();
    void sendingChanged();
    void errorTextChanged();

private:
    enum class PhotoSlot
    {
        Odometer,
        Invoice
    };
    QCoro::Task<void> pickPhotoTask(PhotoSlot slot);
    static QString preview(const std::optional<QByteArray>& photo);
    void syncSelectedVehicle();
    std::optional<Vehicle> vehicleByPlate(const QString& plate) const;
    void setErrorText(const QString& text);
    void setSending(bool sending);
    void setReceipt(std::optional<NfeData> receipt);
    // The photo stored where the record can reach it: uploaded online (its address), saved on the
    // device offline (its path). Throws ApiException with the failure's text.
    QCoro::Task<QString> storePhoto(QByteArray bytes, QString fileName, bool offline, QString failure);
    QDateTime now() const;

    QPointer<AppStore> m_store;
    QPointer<DeviceFacilities> m_device;
    QList<QMetaObject::Connection> m_storeConnections;
    QString m_userName;
    std::optional<int> m_userDriverId;

    QString m_selectedPlate;
    QString m_kmText;
    QString m_fuelType = QStringLiteral("GASOLINA");
    QString m_litersText;
    QString m_totalText;
    std::optional<QByteArray> m_odometerPhoto;
    std::optional<QByteArray> m_invoicePhoto;
    bool m_takingPhoto = false;
    bool m_readingReceipt = false;
    // Bumped by every new receipt photo and by a reset: a late reading of an older photo is dropped.
    quint64 m_receiptGeneration = 0;
    std::optional<NfeData> m_receipt;

    bool m_syncing = false;
    bool m_sending = false;
    bool m_success = false;
    bool m_queued = false;
    QString m_errorText;

    SystemClock m_systemClock;
    const Clock* m_clock = &m_systemClock;
    bool m_complete = false;
};
