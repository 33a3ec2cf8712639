#pragma once

#include "models/fuel_record.h"
#include "models/nfe_data.h"
#include "models/offline_fuel_record.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The refuelling's receipt: read from the receipt photo's QR code, or from a code the scanner read.
// It keeps the last receipt read; a late reading of an older photo is dropped.
class FuelReceiptReader : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The refuelling form owns its receipt reader")
    // The receipt photo is being read.
    Q_PROPERTY(bool reading READ reading NOTIFY changed)
    // "NFC-e lida | CNPJ do emitente: 12.345.678/0001-90", empty without a receipt.
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    explicit FuelReceiptReader(QObject* parent = nullptr);

    static QString textOf(const NfeData& data);
    // The access key is already on a listed record or on one waiting on the device.
    static bool alreadyUsed(const QString& accessKey, const QList<FuelRecord>& records,
                            const QList<OfflineFuelRecord>& queued);

    bool reading() const { return m_reading; }
    QString text() const { return m_receipt ? textOf(*m_receipt) : QString(); }
    const std::optional<NfeData>& receipt() const { return m_receipt; }
    // The access key that goes with the record, empty when none was read.
    QString accessKey() const { return m_receipt ? m_receipt->accessKey() : QString(); }

    // Reads a receipt photo; a photo without a readable code keeps what was read before.
    QCoro::Task<void> read(QByteArray jpeg);
    // A code the scanner read: its receipt when it names a total, else none (nothing changes).
    std::optional<NfeData> applyScan(const QString& rawText);
    void clear();

Q_SIGNALS:
    void changed();

private:
    bool m_reading = false;
    quint64 m_generation = 0;
    std::optional<NfeData> m_receipt;
};
