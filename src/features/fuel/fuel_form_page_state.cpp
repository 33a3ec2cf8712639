#include "fuel_form_page_state.h"

#include "data/api_exception.h"
#include "data/connectivity_service.h"
#include "data/photo_preparation.h"
#include "data/qr_reader.h"
#include "data/store/store_inputs.h"
#include "platform/image_capture.h"

#include <QCoroFuture>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <exception>

FuelFormPageState::FuelFormPageState(QObject* parent) : QObject(parent) {}

FuelFormPageState::~FuelFormPageState()
{
    for (const QMetaObject::Connection& c : std::as_const(m_storeConnections))
        disconnect(c);
}

// ---- Properties ---------------------------------------------------------------------------------

void FuelFormPageState::setStore(AppStore* store)
{
    if (store == m_store)
        return;
    for (const QMetaObject::Connection& c : std::as_const(m_storeConnections))
        disconnect(c);
    m_storeConnections.clear();
    m_store = store;
    if (store) {
        m_storeConnections << connect(store, &AppStore::vehiclesChanged, this, [this] {
            syncSelectedVehicle();
            Q_EMIT vehiclesChanged();
            Q_EMIT formChanged();
        });
        m_storeConnections << connect(store, &AppStore::pendingSyncCountChanged, this,
                                      &FuelFormPageState::connectionChanged);
        if (ConnectivityService* connectivity = store->connectivity())
            m_storeConnections << connect(connectivity, &ConnectivityService::isOnlineChanged, this,
                                          &FuelFormPageState::connectionChanged);
    }
    Q_EMIT storeChanged();
    syncSelectedVehicle();
    Q_EMIT vehiclesChanged();
    Q_EMIT formChanged();
    Q_EMIT connectionChanged();
}

void FuelFormPageState::setDevice(DeviceFacilities* device)
{
    if (device == m_device)
        return;
    m_device = device;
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
    return m_userDriverId ? QVariant(*m_userDriverId) : QVariant();
}

void FuelFormPageState::setUserDriverIdFromQml(const QVariant& id)
{
    bool ok = false;
    const int value = id.toInt(&ok);
    setUserDriverId(id.isValid() && !id.isNull() && ok ? std::optional<int>(value) : std::nullopt);
}

bool FuelFormPageState::isOnline() const
{
    return !m_store || !m_store->connectivity() || m_store->connectivity()->isOnline();
}

QString FuelFormPageState::syncBannerText() const
{
    return m_store && isOnline() ? syncBannerText(m_store->pendingSyncCount()) : QString();
}

QVariantList FuelFormPageState::vehicleOptions() const
{
    QVariantList options;
    if (!m_store)
        return options;
    for (const Vehicle& v : activeVehicles(m_store->vehicles()))
        options.append(QVariantMap{{QStringLiteral("value"), v.plate()}, {QStringLiteral("text"), vehicleLabel(v)}});
    return options;
}

bool FuelFormPageState::hasActiveVehicles() const
{
    return m_store && !activeVehicles(m_store->vehicles()).isEmpty();
}

int FuelFormPageState::selectedVehicleIndex() const
{
    if (!m_store)
        return -1;
    const QList<Vehicle> active = activeVehicles(m_store->vehicles());
    for (qsizetype i = 0; i < active.size(); ++i) {
        if (active.at(i).plate() == m_selectedPlate)
            return int(i);
    }
    return -1;
}

std::optional<Vehicle> FuelFormPageState::vehicleByPlate(const QString& plate) const
{
    if (!m_store)
        return std::nullopt;
    for (const Vehicle& v : m_store->vehicles()) {
        if (v.plate() == plate)
            return v;
    }
    return std::nullopt;
}

void FuelFormPageState::selectVehicle(const QString& plate)
{
    const std::optional<Vehicle> vehicle = vehicleByPlate(plate);
    m_selectedPlate = plate;
    m_kmText = QString::number(vehicle ? vehicle->currentKm() : 0);
    Q_EMIT formChanged();
}

// Keeps a selected active vehicle; otherwise selects the first active one with its current km.
void FuelFormPageState::syncSelectedVehicle()
{
    if (!m_store)
        return;
    const QList<Vehicle> active = activeVehicles(m_store->vehicles());
    for (const Vehicle& v : active) {
        if (v.plate() == m_selectedPlate)
            return;
    }
    if (active.isEmpty())
        return;
    m_selectedPlate = active.first().plate();
    m_kmText = QString::number(active.first().currentKm());
}

void FuelFormPageState::setKmText(const QString& text)
{
    if (text == m_kmText)
        return;
    m_kmText = text;
    Q_EMIT formChanged();
}

void FuelFormPageState::setFuelType(const QString& code)
{
    if (code == m_fuelType)
        return;
    for (const QVariant& o : fuelTypeOptions()) {
        if (o.toMap().value(QStringLiteral("value")).toString() == code) {
            m_fuelType = code;
            Q_EMIT formChanged();
            return;
        }
    }
}

int FuelFormPageState::fuelTypeIndex() const
{
    const QVariantList options = fuelTypeOptions();
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (options.at(i).toMap().value(QStringLiteral("value")).toString() == m_fuelType)
            return int(i);
    }
    return 0;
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
    Q_EMIT receiptChanged();
}

QString FuelFormPageState::preview(const std::optional<QByteArray>& photo)
{
    if (!photo)
        return {};
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(photo->toBase64());
}

QString FuelFormPageState::receiptText() const
{
    return m_receipt ? receiptText(*m_receipt) : QString();
}

QString FuelFormPageState::offeredTotal() const
{
    if (!m_receipt || !m_receipt->hasTotal())
        return {};
    const QString offered = m_receipt->totalText();
    const std::optional<double> typed = parseDecimal(m_totalText);
    if (typed && QString::number(*typed, 'f', 2) == offered)
        return {};
    return offered;
}

QString FuelFormPageState::submitText() const
{
    return m_sending ? QStringLiteral("Enviando...") : QStringLiteral("Registrar Abastecimento");
}

QString FuelFormPageState::successText() const
{
    return m_queued ? QStringLiteral("Abastecimento salvo para envio") : QStringLiteral("Abastecimento enviado com sucesso");
}

void FuelFormPageState::setClock(const Clock* clock)
{
    m_clock = clock ? clock : &m_systemClock;
}

QDateTime FuelFormPageState::now() const
{
    return m_clock->now();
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

void FuelFormPageState::setReceipt(std::optional<NfeData> receipt)
{
    m_receipt = std::move(receipt);
    Q_EMIT receiptChanged();
}

void FuelFormPageState::setPhotos(std::optional<QByteArray> odometer, std::optional<QByteArray> invoice)
{
    m_odometerPhoto = std::move(odometer);
    m_invoicePhoto = std::move(invoice);
    Q_EMIT photosChanged();
}

void FuelFormPageState::componentComplete()
{
    m_complete = true;
    syncSelectedVehicle();
    Q_EMIT formChanged();
}

// ---- Photos and receipt -------------------------------------------------------------------------

void FuelFormPageState::pickOdometerPhoto()
{
    pickOdometerPhotoTask();
}

void FuelFormPageState::pickInvoicePhoto()
{
    pickInvoicePhotoTask();
}

QCoro::Task<void> FuelFormPageState::pickOdometerPhotoTask()
{
    return pickPhotoTask(PhotoSlot::Odometer);
}

QCoro::Task<void> FuelFormPageState::pickInvoicePhotoTask()
{
    return pickPhotoTask(PhotoSlot::Invoice);
}

QCoro::Task<void> FuelFormPageState::pickPhotoTask(PhotoSlot slot)
{
    ImageCapture* capture = m_device ? m_device->imageCapture() : nullptr;
    if (!capture || m_takingPhoto || m_sending)
        co_return;
    QPointer<FuelFormPageState> self(this);
    m_takingPhoto = true;
    Q_EMIT photosChanged();
    const QString title =
        slot == PhotoSlot::Odometer ? QStringLiteral("Foto do odometro") : QStringLiteral("Foto da Nota Fiscal");
    std::optional<QByteArray> picked;
    try {
        picked = co_await capture->pickImage(title);
    } catch (...) {
        picked.reset();
    }
    if (!self)
        co_return;
    std::optional<QByteArray> prepared;
    if (picked) {
        // Turning, scaling and encoding a camera picture takes a while: not on the UI thread.
        const QByteArray original = *picked;
        // A named future: GCC 12 mishandles temporaries that live across a co_await.
        QFuture<std::optional<QByteArray>> work = QtConcurrent::run([original] { return preparePhoto(original); });
        const std::optional<QByteArray> result = co_await work;
        prepared = result;
        if (!self)
            co_return;
    }
    m_takingPhoto = false;
    if (picked && !prepared)
        setErrorText(QStringLiteral("A imagem escolhida nao pode ser lida. Tente outra foto."));
    if (!prepared) {
        // Cancelled or unreadable: the previous photo stays.
        Q_EMIT photosChanged();
        co_return;
    }
    if (slot == PhotoSlot::Odometer) {
        m_odometerPhoto = prepared;
        Q_EMIT photosChanged();
        co_return;
    }

    m_invoicePhoto = prepared;
    const quint64 generation = ++m_receiptGeneration;
    m_readingReceipt = true;
    Q_EMIT photosChanged();
    Q_EMIT receiptChanged();
    std::optional<NfeData> read;
    try {
        read = co_await QrReader::readNfceFromBytes(*prepared);
    } catch (...) {
        read.reset();
    }
    if (!self || generation != m_receiptGeneration)
        co_return;
    m_readingReceipt = false;
    // A receipt photo without a readable code leaves what a scan may have found.
    if (read)
        setReceipt(read);
    else
        Q_EMIT receiptChanged();
}

void FuelFormPageState::applyScan(const QString& rawText)
{
    const std::optional<NfeData> data = NfeData::parse(rawText);
    if (!data || !data->hasTotal())
        return;
    m_totalText = data->totalText();
    Q_EMIT formChanged();
    setReceipt(data);
}

void FuelFormPageState::useOfferedTotal()
{
    const QString offered = offeredTotal();
    if (offered.isEmpty())
        return;
    setTotalText(offered);
}

// ---- Submission ---------------------------------------------------------------------------------

void FuelFormPageState::submit()
{
    submitTask();
}

QCoro::Task<QString> FuelFormPageState::storePhoto(QByteArray bytes, QString fileName, bool offline, QString failure)
{
    if (offline) {
        const std::optional<QString> path = m_store->savePhotoLocally(bytes, fileName);
        if (!path || path->isEmpty())
            throw ApiException(0, QStringLiteral("Nao foi possivel salvar a foto no aparelho. O abastecimento nao foi salvo."));
        co_return *path;
    }
    QString url;
    try {
        url = co_await m_store->uploadPhoto(bytes, fileName);
    } catch (const ApiException& e) {
        // A lapsed session is said as such; anything else is this photo's failure.
        if (e.statusCode() == 401 || e.statusCode() == 403)
            throw;
        url.clear();
    }
    if (url.isEmpty())
        throw ApiException(0, failure);
    co_return url;
}

QCoro::Task<bool> FuelFormPageState::submitTask()
{
    if (!m_store || m_sending || m_takingPhoto)
        co_return false;
    QPointer<FuelFormPageState> self(this);

    Entries entries;
    entries.plate = m_selectedPlate;
    entries.hasOdometerPhoto = m_odometerPhoto.has_value();
    entries.kmText = m_kmText;
    entries.litersText = m_litersText;
    entries.totalText = m_totalText;
    const std::optional<Vehicle> vehicle = vehicleByPlate(m_selectedPlate);
    entries.currentKm = vehicle ? vehicle->currentKm() : 0;
    if (const std::optional<QString> failure = checkEntries(entries)) {
        setErrorText(*failure);
        co_return false;
    }
    const QString key = nfceKey();
    if (receiptAlreadyUsed(key, m_store->fuelRecords(), m_store->offlineQueue())) {
        setErrorText(QStringLiteral("Esta nota fiscal ja foi registrada"));
        co_return false;
    }

    setErrorText(QString());
    setSending(true);
    const bool offline = !isOnline();
    const QByteArray odometerPhoto = *m_odometerPhoto;
    const std::optional<QByteArray> invoicePhoto = m_invoicePhoto;

    FuelRecordInput input;
    input.plate = m_selectedPlate;
    input.driverId = m_userDriverId;
    input.driverName = m_userName;
    input.fuelType = m_fuelType;
    input.odometerKm = *parseKm(m_kmText);
    input.liters = *parseDecimal(m_litersText);
    input.total = *parseDecimal(m_totalText);
    if (!key.isEmpty())
        input.nfceKey = key;

    std::optional<QString> failure;
    try {
        if (invoicePhoto) {
            const QString name = QStringLiteral("nfe_%1.jpg").arg(now().toMSecsSinceEpoch());
            const QString stored = co_await storePhoto(*invoicePhoto, name, offline,
                                                       QStringLiteral("Nao foi possivel enviar a foto da nota fiscal."));
            if (!self)
                co_return false;
            (offline ? input.localInvoicePath : input.invoiceFileUrl) = stored;
        }
        const QString name = QStringLiteral("km_%1.jpg").arg(now().toMSecsSinceEpoch());
        const QString stored = co_await storePhoto(odometerPhoto, name, offline,
                                                   QStringLiteral("Nao foi possivel enviar a foto do odometro."));
        if (!self)
            co_return false;
        (offline ? input.localOdometerPath : input.odometerPhotoUrl) = stored;
        if (!m_store)
            throw ApiException(0, QStringLiteral("Sessao encerrada."));
        co_await m_store->addFuelRecord(input, offline);
    } catch (const std::exception& error) {
        failure = failureText(error);
    } catch (...) {
        failure = QStringLiteral("Erro ao enviar. Tente novamente.");
    }
    if (!self)
        co_return false;
    if (failure) {
        // Every entry stays for another try.
        setErrorText(*failure);
        setSending(false);
        co_return false;
    }
    m_queued = offline;
    m_success = true;
    m_sending = false;
    Q_EMIT sendingChanged();
    co_return true;
}

void FuelFormPageState::resetForm()
{
    m_success = false;
    m_queued = false;
    m_sending = false;
    m_odometerPhoto.reset();
    m_invoicePhoto.reset();
    ++m_receiptGeneration;
    m_readingReceipt = false;
    m_receipt.reset();
    m_litersText.clear();
    m_totalText.clear();
    setErrorText(QString());
    syncSelectedVehicle();
    Q_EMIT sendingChanged();
    Q_EMIT photosChanged();
    Q_EMIT receiptChanged();
    Q_EMIT formChanged();
}

void FuelFormPageState::syncNow()
{
    syncNowTask();
}

QCoro::Task<void> FuelFormPageState::syncNowTask()
{
    if (!m_store || m_syncing)
        co_return;
    QPointer<FuelFormPageState> self(this);
    m_syncing = true;
    Q_EMIT syncingChanged();
    try {
        co_await m_store->syncAll(UserRole::driver);
    } catch (...) {
        // What could not be sent stays queued and counted in the banner.
    }
    if (!self)
        co_return;
    m_syncing = false;
    Q_EMIT syncingChanged();
}
