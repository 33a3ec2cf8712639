/*
 * Keeps the last receipt read, either from a photo's QR code or from text a scanner read, and
 * tells listeners through one changed signal whether a photo is being read and what the receipt
 * line says. A generation counter, raised by each read and by clear, lets only the newest photo
 * reading land. An older reading, or one overtaken by clear, returns without touching state.
 * textOf and alreadyUsed are static helpers that need no instance.
 */
#include "fuel_receipt_reader.h"

#include "data/qr_reader.h"

#include <QPointer>

namespace {

QString trimmedKey(const std::optional<QString>& key)
{
    return key ? key->trimmed() : QString();
}

} // namespace

FuelReceiptReader::FuelReceiptReader(QObject* parent) : QObject(parent) {}

QString FuelReceiptReader::textOf(const NfeData& data)
{
    QString text = QStringLiteral("NFC-e lida");
    if (!data.cnpj().isEmpty())
        text += QStringLiteral(" | CNPJ do emitente: ") + data.cnpj();
    return text;
}

bool FuelReceiptReader::alreadyUsed(const QString& accessKey, const QList<FuelRecord>& records,
                                    const QList<OfflineFuelRecord>& queued)
{
    // An empty key never counts as used; otherwise it would match every record whose key is
    // missing or blank.
    if (accessKey.isEmpty())
        return false;
    for (const FuelRecord& r : records) {
        if (trimmedKey(r.nfceKey()) == accessKey)
            return true;
    }
    for (const OfflineFuelRecord& q : queued) {
        if (trimmedKey(q.nfceKey()) == accessKey)
            return true;
    }
    return false;
}

QCoro::Task<void> FuelReceiptReader::read(QByteArray jpeg)
{
    QPointer<FuelReceiptReader> self(this);
    const quint64 generation = ++m_generation;
    m_reading = true;
    Q_EMIT changed();
    std::optional<NfeData> found;
    try {
        found = co_await QrReader::readNfceFromBytes(jpeg);
    } catch (...) {
        found.reset();
    }
    // A newer read or a clear has raised the generation, and that call now owns m_reading, so this
    // one leaves it alone.
    if (!self || generation != m_generation)
        co_return;
    m_reading = false;
    // A failed reading keeps the earlier receipt but still signals so that reading goes back to
    // false.
    if (found)
        m_receipt = found;
    Q_EMIT changed();
}

std::optional<NfeData> FuelReceiptReader::applyScan(const QString& rawText)
{
    const std::optional<NfeData> data = NfeData::parse(rawText);
    if (!data || !data->hasTotal())
        return std::nullopt;
    m_receipt = data;
    Q_EMIT changed();
    return data;
}

void FuelReceiptReader::clear()
{
    ++m_generation;
    m_reading = false;
    m_receipt.reset();
    Q_EMIT changed();
}
