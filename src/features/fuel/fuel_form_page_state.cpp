/*
 * Holds the driver's refuelling form and sends it. The vehicle choice, the two photo captures and
 * the receipt reader are owned members whose signals are relayed into the form's own, and the
 * setters emit only on change. submitTask gathers the entries, runs checkEntries and the
 * duplicate-receipt test, then send stores the invoice photo if there is one and the odometer
 * photo and adds the record, online or on the device. Success sets success and queued; resetForm
 * clears the entries for the next refuelling.
 */
#include "fuel_form_page_state.h"

#include "data/api_exception.h"
#include "data/store/store_inputs.h"
#include "models/json_read.h"
#include "platform/clock.h"

#include <exception>

FuelFormPageState::FuelFormPageState(QObject* parent)
    : QObject(parent), m_vehicles(this), m_odometerPhoto(QStringLiteral("Foto do odometro"), this),
      m_invoicePhoto(QStringLiteral("Foto da Nota Fiscal"), this), m_receipt(this)
{
    // Both photos report the same way: busy changes feed takingPhoto, and a failure lands in the
    // error banner.
    for (PhotoCapture* photo : {&m_odometerPhoto, &m_invoicePhoto}) {
        connect(photo, &PhotoCapture::busyChanged, this, &FuelFormPageState::takingPhotoChanged);
        connect(photo, &PhotoCapture::failed, this, &FuelFormPageState::setErrorText);
    }
    // A receipt read or cleared may change the total on offer.
    connect(&m_receipt, &FuelReceiptReader::changed, this, &FuelFormPageState::offerChanged);
}

// ---- Properties ---------------------------------------------------------------------------------

void FuelFormPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    m_vehicles.setStore(store);
    Q_EMIT storeChanged();
}

void FuelFormPageState::setDevice(DeviceFacilities* device)
{
    if (device == m_device)
        return;
    m_device = device;
    // One capture serves both photos; without a device they get none.
    ImageCapture* capture = device ? device->imageCapture() : nullptr;
    m_odometerPhoto.setCapture(capture);
    m_invoicePhoto.setCapture(capture);
    Q_EMIT deviceChanged();
}

void FuelFormPageState::setUserName(const QString& name)
{
    if (name == m_userName)
        return;
    m_userName = name;
    Q_EMIT userChanged();
}

void FuelFormPageState::setUserDriverId(std::optional<int> id)
{
    if (id == m_userDriverId)
        return;
    m_userDriverId = id;
    Q_EMIT userChanged();
}

QVariant FuelFormPageState::userDriverIdForQml() const
{
    return optionalToVariant(m_userDriverId);
}

void FuelFormPageState::setUserDriverIdFromQml(const QVariant& id)
{
    // The QVariant helpers turn QML's null into no id and back.
    setUserDriverId(optionalIdOf(id));
}

void FuelFormPageState::setFuelIndex(int index)
{
    // Out-of-range indexes are ignored, so fuelType always names a known code.
    if (index == m_fuelIndex || index < 0 || index >= fuelCodes().size())
        return;
    m_fuelIndex = index;
    Q_EMIT formChanged();
}

void FuelFormPageState::setLitersText(const QString& text)
{
    if (text == m_litersText)
        return;
    m_litersText = text;
    Q_EMIT formChanged();
}

void FuelFormPageState::setTotalText(const QString& text)
{
    if (text == m_totalText)
        return;
    m_totalText = text;
    Q_EMIT formChanged();
    // The offer depends on the typed total, so it is re-evaluated too.
    Q_EMIT offerChanged();
}

QString FuelFormPageState::submitText() const
{
    return m_sending ? QStringLiteral("Enviando...") : QStringLiteral("Registrar Abastecimento");
}

QString FuelFormPageState::successText() const
{
    return m_queued ? QStringLiteral("Abastecimento salvo para envio") : QStringLiteral("Abastecimento enviado com sucesso");
}

void FuelFormPageState::setErrorText(const QString& text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

void FuelFormPageState::setSending(bool sending)
{
    if (sending == m_sending)
        return;
    m_sending = sending;
    Q_EMIT sendingChanged();
}

void FuelFormPageState::componentComplete()
{
    m_vehicles.sync();
}

// ---- Photos and receipt -------------------------------------------------------------------------

void FuelFormPageState::pickInvoicePhoto()
{
    pickInvoicePhotoTask();
}

QCoro::Task<void> FuelFormPageState::pickInvoicePhotoTask()
{
    // No new photo is taken while a submission is under way.
    if (m_sending)
        co_return;
    QPointer<FuelFormPageState> self(this);
    const PhotoCapture::Outcome taken = co_await m_invoicePhoto.pickTask();
    // A cancelled or failed pick, or a destroyed form, stops before reading.
    if (!self || taken != PhotoCapture::Outcome::Taken)
        co_return;
    // A receipt photo without a readable code leaves what a scan may have found.
    co_await m_receipt.read(*m_invoicePhoto.bytes());
}

void FuelFormPageState::applyScan(const QString& rawText)
{
    // Only a scan that yields receipt data replaces the total; other text leaves it as typed.
    if (const std::optional<NfeData> data = m_receipt.applyScan(rawText))
        setTotalText(data->totalText());
}

void FuelFormPageState::useOfferedTotal()
{
    const QString offered = offeredTotal();
    // After this the typed total equals the offer, so the offer text turns empty.
    if (!offered.isEmpty())
        setTotalText(offered);
}

// ---- Submission ---------------------------------------------------------------------------------

void FuelFormPageState::submit()
{
    submitTask();
}

QCoro::Task<bool> FuelFormPageState::submitTask()
{
    // No submission without a store, during another submission, or while a photo is still being
    // taken.
    if (!m_store || m_sending || takingPhoto())
        co_return false;
    QPointer<FuelFormPageState> self(this);

    Entries entries;
    entries.plate = m_vehicles.plate();
    entries.hasOdometerPhoto = m_odometerPhoto.hasPhoto();
    entries.kmText = m_vehicles.kmText();
    entries.litersText = m_litersText;
    entries.totalText = m_totalText;
    entries.currentKm = m_vehicles.currentKm().value_or(0);
    if (const std::optional<QString> failure = checkEntries(entries)) {
        setErrorText(*failure);
        co_return false;
    }
    const QString key = m_receipt.accessKey();
    // The receipt's access key is checked against the stored records and the offline queue, so one
    // receipt is not registered twice.
    if (FuelReceiptReader::alreadyUsed(key, m_store->fuelRecords(), m_store->offlineQueue())) {
        setErrorText(QStringLiteral("Esta nota fiscal ja foi registrada"));
        co_return false;
    }

    setErrorText(QString());
    setSending(true);
    FuelRecordInput input;
    input.plate = m_vehicles.plate();
    input.driverId = m_userDriverId;
    input.driverName = m_userName;
    input.fuelType = fuelType();
    input.odometerKm = *m_vehicles.km();
    // checkEntries has already refused litres and totals that do not parse, so these dereferences
    // hold.
    input.liters = *parseDecimal(m_litersText);
    input.total = *parseDecimal(m_totalText);
    // Without a receipt key the input carries none.
    if (!key.isEmpty())
        input.nfceKey = key;
    std::optional<QString> failure;
    bool queued = false;
    try {
        QCoro::Task<bool> sending = send(input, *m_odometerPhoto.bytes(), m_invoicePhoto.bytes());
        // A thrown std::exception goes through failureText; anything else gets the generic text.
        queued = co_await std::move(sending);
    } catch (const std::exception& error) {
        failure = failureText(error);
    } catch (...) {
        failure = QStringLiteral("Erro ao enviar. Tente novamente.");
    }
    if (!self)
        co_return false;
    // On failure the photos and texts are kept and sending ends, so the user can submit again.
    if (failure) {
        // Every entry stays for another try.
        setErrorText(*failure);
        setSending(false);
        co_return false;
    }
    m_queued = queued;
    m_success = true;
    // Set directly: one sendingChanged covers sending, submitText, success and successText, which
    // all notify through it.
    m_sending = false;
    Q_EMIT sendingChanged();
    co_return true;
}

// The photos kept (uploaded online, saved on the device offline), then the record sent or queued;
// true when it was queued.
QCoro::Task<bool> FuelFormPageState::send(FuelRecordInput input, QByteArray odometer, std::optional<QByteArray> invoice)
{
    QPointer<FuelFormPageState> self(this);
    // Decided once, so both photos and the record follow the same path even if the connection
    // changes meanwhile.
    const bool offline = !m_store->isOnline();
    const QString onDevice = QStringLiteral("Nao foi possivel salvar a foto no aparelho. O abastecimento nao foi salvo.");
    const auto stamp = [this] {
        // Uses the store's clock when it has one, else the system time; the milliseconds keep the
        // file names of separate photos apart.
        const QDateTime now = m_store && m_store->clock() ? m_store->clock()->now() : QDateTime::currentDateTime();
        return now.toMSecsSinceEpoch();
    };
    if (invoice) {
        // The invoice photo is stored before the odometer photo.
        const QString name = QStringLiteral("nfe_%1.jpg").arg(stamp());
        QCoro::Task<AppStore::StoredPhoto> storing = m_store->storePhoto(
            *invoice, name, offline ? onDevice : QStringLiteral("Nao foi possivel enviar a foto da nota fiscal."));
        const AppStore::StoredPhoto stored = co_await std::move(storing);
        // A form or store gone during the await becomes an ApiException; failureText shows its
        // message, "Sessao encerrada.", since its status is neither 401 nor 403.
        if (!self || !m_store)
            throw ApiException(0, QStringLiteral("Sessao encerrada."));
        (stored.onDevice ? input.localInvoicePath : input.invoiceFileUrl) = stored.reference;
    }
    const QString name = QStringLiteral("km_%1.jpg").arg(stamp());
    QCoro::Task<AppStore::StoredPhoto> storing = m_store->storePhoto(
        odometer, name, offline ? onDevice : QStringLiteral("Nao foi possivel enviar a foto do odometro."));
    const AppStore::StoredPhoto stored = co_await std::move(storing);
    if (!self || !m_store)
        throw ApiException(0, QStringLiteral("Sessao encerrada."));
    (stored.onDevice ? input.localOdometerPath : input.odometerPhotoUrl) = stored.reference;
    // Where the odometer photo went decides both how the record is added and the queued result.
    co_await m_store->addFuelRecord(input, stored.onDevice);
    co_return stored.onDevice;
}

void FuelFormPageState::resetForm()
{
    m_success = false;
    m_queued = false;
    // Written directly, like the texts below; the three signals at the end report all of them
    // once.
    m_sending = false;
    m_odometerPhoto.clear();
    m_invoicePhoto.clear();
    m_receipt.clear();
    m_litersText.clear();
    m_totalText.clear();
    setErrorText(QString());
    // The vehicle choice is synced again; the fuel index keeps its last value.
    m_vehicles.sync();
    Q_EMIT sendingChanged();
    Q_EMIT formChanged();
    Q_EMIT offerChanged();
}
