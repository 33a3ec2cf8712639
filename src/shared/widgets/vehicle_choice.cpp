/*
 * Keeps one chosen active vehicle from an AppStore, plus an odometer text, for QML pages. setStore
 * subscribes to the store's vehiclesChanged and calls sync. sync rebuilds m_active, the filtered
 * copy that every getter reads. It keeps the chosen plate while that vehicle stays active;
 * otherwise it falls back to the first active vehicle and refills kmText with its km. The choice
 * is stored as a plate, so currentIndex is found again by searching each time. choose and
 * setCurrentIndex both go through setChoice, which emits choiceChanged only on a real change.
 */
#include "vehicle_choice.h"

#include "data/store/app_store.h"

VehicleChoice::VehicleChoice(QObject* parent) : QObject(parent) {}

VehicleChoice::~VehicleChoice()
{
    // Drops the subscription to the store's vehiclesChanged; when no store was ever set, the
    // connection is empty and disconnect does nothing.
    disconnect(m_connection);
}

// Keeps store order and any duplicates as they are; an empty input gives an empty list.
QList<Vehicle> VehicleChoice::activeVehicles(const QList<Vehicle>& vehicles)
{
    QList<Vehicle> active;
    for (const Vehicle& v : vehicles) {
        if (v.isActive())
            active.append(v);
    }
    return active;
}

QString VehicleChoice::labelOf(const Vehicle& vehicle)
{
    // Example: plate ABC1D23, brand Fiat and model Uno give "ABC1D23 - Fiat Uno"; the
    // multi-argument arg fills %1 to %3 in one pass, so a % inside a brand is not substituted
    // again.
    return QStringLiteral("%1 - %2 %3").arg(vehicle.plate(), vehicle.brand(), vehicle.model());
}

std::optional<int> VehicleChoice::parseKm(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Only ASCII digits pass, so "+12", "-3", "1.200" and "12 000" are refused here, before toInt
    // could accept a sign.
    for (const QChar c : trimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    // Digits alone can still overflow int, as "99999999999" does; toInt reports that through ok,
    // and the result is none.
    bool ok = false;
    const int km = trimmed.toInt(&ok);
    return ok ? std::optional<int>(km) : std::nullopt;
}

void VehicleChoice::setStore(AppStore* store)
{
    // Setting the same store again makes no second connection and does not re-sync.
    if (store == m_store)
        return;
    // The old store's changes must stop reaching sync before the pointer is replaced.
    disconnect(m_connection);
    m_store = store;
    if (store)
        m_connection = connect(store, &AppStore::vehiclesChanged, this, &VehicleChoice::sync);
    // Runs even for a null store; sync then clears the list, the choice and the km text.
    sync();
}

QStringList VehicleChoice::labels() const
{
    QStringList labels;
    for (const Vehicle& v : m_active)
        labels << labelOf(v);
    return labels;
}

int VehicleChoice::currentIndex() const
{
    // Searched by plate, because the choice survives changes to the list; gives -1 when nothing is
    // chosen or the plate has left m_active.
    for (qsizetype i = 0; i < m_active.size(); ++i) {
        if (m_active.at(i).plate() == m_plate)
            return int(i);
    }
    return -1;
}

void VehicleChoice::setCurrentIndex(int index)
{
    // Out-of-range indexes, -1 included, are ignored and leave the choice as it was.
    if (index >= 0 && index < m_active.size())
        choose(m_active.at(index).plate());
}

void VehicleChoice::choose(const QString& plate)
{
    // Stays empty unless the plate is among the active vehicles, so an inactive or unknown plate
    // clears the choice.
    QString chosen;
    for (const Vehicle& v : std::as_const(m_active)) {
        if (v.plate() == plate)
            chosen = plate;
    }
    setChoice(chosen);
    // Refills even when the plate was already chosen, so whatever was typed is replaced by the
    // vehicle's km.
    refillKm();
}

std::optional<Vehicle> VehicleChoice::vehicle() const
{
    for (const Vehicle& v : m_active) {
        if (v.plate() == m_plate)
            return v;
    }
    return std::nullopt;
}

std::optional<Vehicle> VehicleChoice::vehicleByPlate(const QString& plate) const
{
    // Reads the store itself rather than m_active, so inactive vehicles are found too; an empty
    // plate never matches.
    if (!m_store || plate.isEmpty())
        return std::nullopt;
    for (const Vehicle& v : m_store->vehicles()) {
        if (v.plate() == plate)
            return v;
    }
    return std::nullopt;
}

std::optional<int> VehicleChoice::currentKm() const
{
    const std::optional<Vehicle> chosen = vehicle();
    return chosen ? std::optional<int>(chosen->currentKm()) : std::nullopt;
}

QVariant VehicleChoice::currentKmForQml() const
{
    const std::optional<int> km = currentKm();
    // No chosen vehicle gives an empty QVariant rather than 0, so QML can tell "no km" apart from
    // a km of zero.
    return km ? QVariant(*km) : QVariant();
}

void VehicleChoice::setKmText(const QString& text)
{
    // Equal text emits nothing, so writing the same text back from QML does not notify again.
    if (text == m_kmText)
        return;
    m_kmText = text;
    Q_EMIT kmTextChanged();
}

void VehicleChoice::refillKm()
{
    const std::optional<int> km = currentKm();
    setKmText(km ? QString::number(*km) : QString());
}

void VehicleChoice::sync()
{
    QList<Vehicle> active = m_store ? activeVehicles(m_store->vehicles()) : QList<Vehicle>();
    // Both comparisons are made against the old m_active, before the move, so the chosen vehicle's
    // former km can be compared with its new km below.
    const bool listChanged = active != m_active;
    const std::optional<int> oldKm = currentKm();
    m_active = std::move(active);
    if (listChanged)
        Q_EMIT vehiclesChanged();
    if (m_active.isEmpty()) {
        setChoice(QString());
        setKmText(QString());
        return;
    }
    if (currentIndex() >= 0) {
        // Still active: the choice and what was typed stay; only its figure may have moved.
        if (oldKm != currentKm())
            Q_EMIT choiceChanged();
        return;
    }
    // Example: the chosen vehicle goes to the workshop and drops out of m_active; the first active
    // vehicle in store order is chosen, and its km replaces the typed text.
    setChoice(m_active.first().plate());
    refillKm();
}

void VehicleChoice::setChoice(const QString& plate)
{
    if (plate == m_plate)
        return;
    m_plate = plate;
    Q_EMIT choiceChanged();
}
