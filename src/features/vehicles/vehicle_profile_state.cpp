/*
 * Builds every text and list the vehicle sheet shows. Setting the store or the vehicle key calls
 * rebuild, which looks the vehicle up by key and collects the trips, fuel records, schedules and
 * fines with its plate. It then fills the history and card models and sums the local costs.
 * loadCosts then asks the store for the server's sums. showCosts uses those sums only while they
 * belong to the shown vehicle's id, else the local ones, and emits contentChanged.
 */
#include "vehicle_profile_state.h"
#include "data/store/maintenance_area.h"

#include "data/api_service.h"
#include "shared/widgets/badge_level.h"

namespace {

ProfileInfoRow row(const QString& label, const QString& value)
{
    return {label, value};
}

void addIfPresent(QList<ProfileInfoRow>& rows, const QString& label, const std::optional<QString>& value)
{
    // An absent or empty value adds no row, so cards list only filled fields.
    if (value && !value->isEmpty())
        rows << row(label, *value);
}

// 350 -> "350.0", 350.5 -> "350.5": a number as plain as it is stored.
QString plainNumber(double value)
{
    // 'g' with 15 significant digits drops trailing zeros, so 350 gives "350" and gets ".0"
    // appended. A result already in exponent form, such as "1e+20", is left unchanged.
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString fullDateTime(const QDateTime& at)
{
    // Keeps the time down to milliseconds, unlike dateText, which shows the date alone.
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

ProfileCostCard costCard(const QString& title, double amount, const QString& icon, const QString& tone)
{
    return {title, VehicleProfileState::money(amount), icon, tone};
}

} // namespace

VehicleProfileState::VehicleProfileState(QObject* parent)
    : QObject(parent), m_trips(this), m_fuel(this), m_schedules(this), m_fines(this),
      m_dataRowsModel(&m_dataRows), m_acquisitionRowsModel(&m_acquisitionRows),
      m_deactivationRowsModel(&m_deactivationRows), m_costCardsModel(&m_costCards)
{
}

VehicleProfileState::Costs VehicleProfileState::costsOf(const Vehicle& vehicle, const AppStore::VehicleCosts& sums)
{
    Costs c;
    // A vehicle without a purchase value counts 0 for acquisition. The server's sums are taken as
    // they come.
    c.acquisition = vehicle.purchaseValue().value_or(0.0);
    c.fuel = sums.fuel;
    c.maintenance = sums.maintenance;
    c.fines = sums.fines;
    return c;
}

QList<ProfileCostCard> VehicleProfileState::costCardsOf(const Costs& c)
{
    return {costCard(QStringLiteral("Aquisicao"), c.acquisition, QStringLiteral("shopping_cart"), QStringLiteral("tertiary")),
            costCard(QStringLiteral("Combustivel"), c.fuel, QStringLiteral("local_gas_station"), QStringLiteral("primary")),
            costCard(QStringLiteral("Manutencao"), c.maintenance, QStringLiteral("build"), QStringLiteral("secondary")),
            costCard(QStringLiteral("Multas"), c.fines, QStringLiteral("warning"), QStringLiteral("orange"))};
}

VehicleProfileState::Costs VehicleProfileState::costsOf(const Vehicle& vehicle, const QList<FuelRecord>& fuel,
                                                        const QList<MaintenanceSchedule>& schedules,
                                                        const QList<FineRecord>& fines)
{
    Costs c;
    c.acquisition = vehicle.purchaseValue().value_or(0.0);
    for (const FuelRecord& r : fuel) {
        // Every status except "Rejeitado" counts, pending ones included. Totals 100 approved, 50
        // rejected and 30 pending give 130.
        if (r.status() != QLatin1String("Rejeitado"))
            c.fuel += r.total();
    }
    for (const MaintenanceSchedule& s : schedules) {
        // Only "DONE" schedules count, and one without an actual cost adds 0.
        if (s.status() == QLatin1String("DONE"))
            c.maintenance += s.actualCost().value_or(0.0);
    }
    // Every fine counts, paid or not.
    for (const FineRecord& f : fines)
        c.fines += f.amount();
    return c;
}

QString VehicleProfileState::money(double amount)
{
    // Two fixed decimals, a dot and no thousands grouping: 1234.5 gives "R$ 1234.50".
    return QStringLiteral("R$ ") + QString::number(amount, 'f', 2);
}

QString VehicleProfileState::dateText(const QDateTime& date)
{
    return date.date().toString(QStringLiteral("dd/MM/yyyy"));
}

QList<ProfileInfoRow> VehicleProfileState::dataRowsOf(const Vehicle& v)
{
    // These four rows always appear. The optional ones follow only when filled, and the two km
    // rows close the card.
    QList<ProfileInfoRow> rows{row(QStringLiteral("Placa"), v.plate()), row(QStringLiteral("Marca/Modelo"), v.fullName()),
                      row(QStringLiteral("Secretaria"), v.department()), row(QStringLiteral("Status"), v.status())};
    addIfPresent(rows, QStringLiteral("Cor"), v.color());
    addIfPresent(rows, QStringLiteral("Categoria"), v.category());
    addIfPresent(rows, QStringLiteral("Combustivel"), v.fuel());
    if (v.tankCapacityL())
        rows << row(QStringLiteral("Tanque"), QString::number(*v.tankCapacityL(), 'f', 0) + QStringLiteral(" L"));
    addIfPresent(rows, QStringLiteral("Chassi/VIN"), v.chassis());
    addIfPresent(rows, QStringLiteral("Renavam"), v.renavam());
    rows << row(QStringLiteral("Km atual"), QStringLiteral("%1 km").arg(v.currentKm()));
    rows << row(QStringLiteral("Prox. revisao"), QStringLiteral("%1 km").arg(v.nextMaintenanceKm()));
    return rows;
}

QList<ProfileInfoRow> VehicleProfileState::acquisitionRowsOf(const Vehicle& v)
{
    QList<ProfileInfoRow> rows;
    // Without a purchase date and value the card stays empty, even if the acquisition type, bid
    // process or warranty is set.
    if (!v.purchaseDate() && !v.purchaseValue())
        return rows;
    if (v.purchaseDate())
        rows << row(QStringLiteral("Data"), dateText(*v.purchaseDate()));
    if (v.purchaseValue())
        rows << row(QStringLiteral("Valor"), money(*v.purchaseValue()));
    addIfPresent(rows, QStringLiteral("Forma"), v.acquisitionType());
    addIfPresent(rows, QStringLiteral("Licitacao"), v.bidProcess());
    if (v.warrantyUntil())
        rows << row(QStringLiteral("Garantia ate"), dateText(*v.warrantyUntil()));
    return rows;
}

QList<ProfileInfoRow> VehicleProfileState::deactivationRowsOf(const Vehicle& v)
{
    QList<ProfileInfoRow> rows;
    // The card depends on the deactivation date, so a reason or sale value without it shows
    // nothing.
    if (!v.deactivationDate())
        return rows;
    rows << row(QStringLiteral("Data"), dateText(*v.deactivationDate()));
    addIfPresent(rows, QStringLiteral("Motivo"), v.deactivationReason());
    if (v.saleValue())
        rows << row(QStringLiteral("Valor venda"), money(*v.saleValue()));
    return rows;
}

HistoryModel::Row VehicleProfileState::tripRow(const Trip& t)
{
    // A trip with no end km shows "---".
    const QString endKm = t.endKm() ? QString::number(*t.endKm()) : QStringLiteral("---");
    return {QStringLiteral("%1 -> %2").arg(t.origin(), t.destination()),
            QStringLiteral("%1  |  %2 -> %3 km").arg(t.driver()).arg(t.startKm()).arg(endKm), t.status(),
            int(BadgeLevel::Info), false};
}

HistoryModel::Row VehicleProfileState::fuelRow(const FuelRecord& r)
{
    return {QStringLiteral("%1 L - R$ %2").arg(QString::number(r.liters(), 'f', 1), QString::number(r.total(), 'f', 2)),
            QStringLiteral("%1 km  |  %2").arg(r.odometerKm()).arg(r.driver()), r.status(),
            r.status() == QLatin1String("Pendente") ? int(BadgeLevel::Warning) : int(BadgeLevel::Ok), false};
}

HistoryModel::Row VehicleProfileState::scheduleRow(const MaintenanceSchedule& s)
{
    // The title is the workshop name when it is non-empty, else the description when that is
    // non-empty, else "Revisao".
    const QString title = s.workshopName().value_or(QString()).isEmpty()
                              ? (s.description().value_or(QString()).isEmpty() ? QStringLiteral("Revisao") : *s.description())
                              : *s.workshopName();
    return {title, QStringLiteral("%1  | Est. R$ %2").arg(fullDateTime(s.scheduledDate()), plainNumber(s.estimatedCost())),
            s.status(), int(BadgeLevel::Neutral), s.status() == QLatin1String("DONE")};
}

HistoryModel::Row VehicleProfileState::fineRow(const FineRecord& f)
{
    return {f.infraction(), QStringLiteral("%1  |  R$ %2").arg(fullDateTime(f.fineDate()), QString::number(f.amount(), 'f', 2)),
            QString(), int(BadgeLevel::Neutral), f.paid()};
}

QString VehicleProfileState::photoSource() const
{
    // Without a photo reference or a store the source is empty.
    if (photoUrl().isEmpty() || !m_store)
        return QString();
    return m_store->fileUrl(photoUrl()).toString();
}

QStringList VehicleProfileState::tabLabels()
{
    return {QStringLiteral("Ficha"), QStringLiteral("Viagens"), QStringLiteral("Combustivel"), QStringLiteral("Custos"),
            QStringLiteral("Revisoes")};
}

void VehicleProfileState::setStore(AppStore* store)
{
    // rebuild must run before loadCosts, because loadCosts reads the id of the vehicle that
    // rebuild has just looked up.
    if (store == m_store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
    rebuild();
    loadCosts();
}

void VehicleProfileState::setVehicleKey(const QString& key)
{
    if (key == m_key)
        return;
    m_key = key;
    Q_EMIT vehicleKeyChanged();
    rebuild();
    loadCosts();
}

void VehicleProfileState::rebuild()
{
    // The vehicle is reset first, so an unknown key or a missing store leaves index at -1 and
    // every history list empty.
    m_vehicle = Vehicle();
    // The index found in vehicleList() is then read from vehicles().
    const qsizetype index = m_store && !m_key.isEmpty() ? m_store->vehicleList().indexOfKey(m_key) : -1;
    if (index >= 0)
        m_vehicle = m_store->vehicles().at(index);
    const QString plate = m_vehicle.plate();
    QList<HistoryModel::Row> trips, fuelRows, scheduleRows, fineRows;
    QList<FuelRecord> fuel;
    QList<MaintenanceSchedule> schedules;
    QList<FineRecord> fines;
    // Records are matched by plate. Fuel records, schedules and fines are also kept as records for
    // the local cost sum, while trips only become rows.
    if (index >= 0) {
        for (const Trip& t : m_store->trips()) {
            if (t.plate() == plate)
                trips << tripRow(t);
        }
        for (const FuelRecord& r : m_store->fuelRecords()) {
            if (r.plate() == plate) {
                fuel << r;
                fuelRows << fuelRow(r);
            }
        }
        for (const MaintenanceSchedule& s : m_store->maintenance()->schedules()) {
            if (s.plate() == plate) {
                schedules << s;
                scheduleRows << scheduleRow(s);
            }
        }
        for (const FineRecord& f : m_store->fines()) {
            if (f.plate() == plate) {
                fines << f;
                fineRows << fineRow(f);
            }
        }
    }
    m_trips.setRows(std::move(trips));
    m_fuel.setRows(std::move(fuelRows));
    m_schedules.setRows(std::move(scheduleRows));
    m_fines.setRows(std::move(fineRows));
    // The data card is emptied explicitly when no vehicle is found, since dataRowsOf always yields
    // its four fixed rows.
    m_dataRows.replaceAll(index >= 0 ? dataRowsOf(m_vehicle) : QList<ProfileInfoRow>());
    m_acquisitionRows.replaceAll(acquisitionRowsOf(m_vehicle));
    m_deactivationRows.replaceAll(deactivationRowsOf(m_vehicle));
    // Local costs are recomputed on every rebuild. Server sums already held stay in use while they
    // carry the same id.
    m_localCosts = costsOf(m_vehicle, fuel, schedules, fines);
    showCosts();
}

void VehicleProfileState::showCosts()
{
    const std::optional<int> id = m_vehicle.id();
    // Sums held for id 7 while vehicle 9 is shown are not used, so the local costs appear with the
    // note.
    const bool fromServer = id && m_serverCosts && m_serverCosts->first == *id;
    const Costs c = fromServer ? costsOf(m_vehicle, m_serverCosts->second) : m_localCosts;
    m_costCards.replaceAll(costCardsOf(c));
    m_totalCost = money(c.total());
    // No note appears for server sums, nor for a vehicle without an id.
    m_costsNote = fromServer || !id ? QString() : localCostsNote();
    Q_EMIT contentChanged();
}

QCoro::Task<void> VehicleProfileState::loadCosts()
{
    const std::optional<int> id = m_vehicle.id();
    // The counter rises before the early return, so switching to a vehicle without an id still
    // voids an answer pending for the previous one.
    const quint64 request = ++m_costsRequest;
    if (!m_store || !id)
        co_return;
    // The object may be destroyed while the request is awaited, so it is checked through this
    // guarded pointer before any member is touched.
    QPointer<VehicleProfileState> self(this);
    std::optional<AppStore::VehicleCosts> sums;
    try {
        sums = co_await m_store->vehicleCosts(*id);
    } catch (...) {
        // Offline, refused or unreadable: the device's own records stand in (costsNote says so).
    }
    // Only the answer for the vehicle shown now counts.
    if (!self || request != m_costsRequest || !sums)
        co_return;
    // Replaces any sums held for an earlier vehicle.
    m_serverCosts.emplace(*id, *sums);
    showCosts();
}
