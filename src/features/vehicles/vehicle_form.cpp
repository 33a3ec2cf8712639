/*
 * Keeps the vehicle dialog's fields: free text as strings, choices as indices into fixed code
 * lists (-1 for none), and two date pickers. openNew and openEdit fill the fields before opening
 * the form; vehicle() checks the km and builds a Vehicle from the original's data when editing, or
 * from defaults, overlaid with the field values. The assign helpers emit changed only when a value
 * really changes.
 */
#include "vehicle_form.h"

#include "shared/widgets/vehicle_choice.h"

#include "platform/clock.h"

#include <QLocale>
#include <cmath>

namespace {

// An empty field is stored as absent rather than as an empty string.
std::optional<QString> textOrNone(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<QDateTime> dateOrNone(const QDate& date)
{
    // A cleared picker's invalid date becomes absent; a valid one is taken at the start of that
    // day.
    return date.isValid() ? std::optional<QDateTime>(date.startOfDay()) : std::nullopt;
}

QDate dateOf(const std::optional<QDateTime>& value)
{
    return value && value->isValid() ? value->date() : QDate();
}

int indexOf(const QStringList& codes, const std::optional<QString>& code)
{
    // An absent code gives -1, and so does a code not in the list, through indexOf.
    return code ? int(codes.indexOf(*code)) : -1;
}

std::optional<QString> codeAt(const QStringList& codes, int index)
{
    // An index outside the list, including -1, gives no code.
    return index >= 0 && index < codes.size() ? std::optional<QString>(codes.at(index)) : std::nullopt;
}

} // namespace

VehicleForm::VehicleForm(QObject* parent)
    : FormState({QStringLiteral("Novo veiculo"), QStringLiteral("Editar veiculo")}, parent),
      m_purchaseDate(kDaysBefore, kDaysAfter, this), m_warrantyUntil(kDaysBefore, kDaysAfter, this)
{
}

QStringList VehicleForm::categoryCodes()
{
    // The order is fixed: the dialog's indices point into these lists, so reordering changes which
    // code a stored index means.
    return {QStringLiteral("CARRO"), QStringLiteral("CAMINHAO"), QStringLiteral("ONIBUS"),
            QStringLiteral("MOTO"),  QStringLiteral("AMBULANCIA"), QStringLiteral("MAQUINA")};
}

QStringList VehicleForm::fuelCodes()
{
    return {QStringLiteral("GASOLINA"), QStringLiteral("DIESEL"),   QStringLiteral("ETANOL"),
            QStringLiteral("FLEX"),     QStringLiteral("ELETRICO"), QStringLiteral("GNV")};
}

QStringList VehicleForm::acquisitionCodes()
{
    return {QStringLiteral("COMPRA"), QStringLiteral("DOACAO"), QStringLiteral("LEASING"), QStringLiteral("CONVENIO")};
}

std::optional<int> VehicleForm::wholeNumber(const QString& text)
{
    // The same reading as every odometer entry of the app.
    return VehicleChoice::parseKm(text);
}

std::optional<double> VehicleForm::decimalNumber(const QString& text)
{
    // A comma is read as the decimal point, so "55,5" gives 55.5, while "1.234,5" becomes
    // "1.234.5" and is refused; infinite and NaN values are refused too.
    QString normal = text.trimmed();
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(normal, &ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QString VehicleForm::decimalText(std::optional<double> value)
{
    if (!value)
        return QString();
    // Two decimals, then trailing zeros trimmed down to one: 50 → "50.0", 50.5 → "50.5", 50.25
    // stays "50.25".
    QString text = QString::number(*value, 'f', 2);
    // "50.00" -> "50.0", "50.50" -> "50.5"
    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QLatin1String(".0")))
        text.chop(1);
    return text;
}

void VehicleForm::setClock(const Clock* clock)
{
    // The pickers share the clock so that "today" means the same moment everywhere in the form.
    m_clock = clock;
    m_purchaseDate.setClock(clock);
    m_warrantyUntil.setClock(clock);
}

void VehicleForm::assign(QString& field, const QString& value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

void VehicleForm::assignIndex(int& field, int index, const QStringList& labels)
{
    // An index outside the labels becomes -1, so for example index 9 on six labels clears the
    // choice.
    const int next = index >= 0 && index < labels.size() ? index : -1;
    if (next == field)
        return;
    field = next;
    Q_EMIT changed();
}

QString VehicleForm::photoButtonText() const
{
    return m_photoUrl.isEmpty() ? QStringLiteral("Adicionar foto do veiculo") : QStringLiteral("Trocar foto do veiculo");
}

QString VehicleForm::kmError() const
{
    // An empty field is a new vehicle's 0 km.
    const std::optional<int> km = m_currentKm.trimmed().isEmpty() ? std::optional<int>(0) : wholeNumber(m_currentKm);
    if (!km)
        return QStringLiteral("Informe o km atual em numero inteiro, sem pontos");
    if (m_original && *km < m_original->currentKm())
        return QStringLiteral("O km atual nao pode ser menor que %1 km").arg(m_original->currentKm());
    return QString();
}

void VehicleForm::setUploading(bool uploading)
{
    if (uploading == m_uploading)
        return;
    m_uploading = uploading;
    Q_EMIT uploadingChanged();
}

void VehicleForm::reset()
{
    // Reset emits nothing; openNew and openEdit emit changed once after filling the fields.
    for (QString* text : {&m_plate, &m_brand, &m_model, &m_year, &m_department, &m_currentKm, &m_color, &m_chassis,
                          &m_renavam, &m_tankCapacity, &m_purchaseValue, &m_bidProcess, &m_photoUrl})
        text->clear();
    // -1 is the "nothing chosen" index for all three choices.
    m_category = m_fuel = m_acquisition = -1;
    m_purchaseDate.clear();
    m_warrantyUntil.clear();
}

void VehicleForm::openNew()
{
    reset();
    m_original.reset();
    // The year defaults to the current year, read from the injected clock when one is set.
    const QDate today = m_clock ? m_clock->now().date() : QDate::currentDate();
    m_year = QString::number(today.year());
    m_currentKm = QStringLiteral("0");
    Q_EMIT changed();
    open(true);
}

void VehicleForm::openEdit(const Vehicle& vehicle)
{
    reset();
    m_original = vehicle;
    m_plate = vehicle.plate();
    m_brand = vehicle.brand();
    m_model = vehicle.model();
    // A vehicle without a year shows an empty field.
    m_year = vehicle.year() ? QString::number(*vehicle.year()) : QString();
    m_department = vehicle.department();
    m_currentKm = QString::number(vehicle.currentKm());
    m_color = vehicle.color().value_or(QString());
    m_chassis = vehicle.chassis().value_or(QString());
    m_renavam = vehicle.renavam().value_or(QString());
    m_tankCapacity = decimalText(vehicle.tankCapacityL());
    m_purchaseValue = decimalText(vehicle.purchaseValue());
    m_bidProcess = vehicle.bidProcess().value_or(QString());
    m_category = indexOf(categoryCodes(), vehicle.category());
    m_fuel = indexOf(fuelCodes(), vehicle.fuel());
    m_acquisition = indexOf(acquisitionCodes(), vehicle.acquisitionType());
    // A stored date outside the calendar's limits is kept as it is.
    m_purchaseDate.setDate(dateOf(vehicle.purchaseDate()));
    m_warrantyUntil.setDate(dateOf(vehicle.warrantyUntil()));
    m_photoUrl = vehicle.photoUrl().value_or(QString());
    Q_EMIT changed();
    setEditTitle(QStringLiteral("Editar ") + vehicle.plate());
    open(false);
}

std::optional<Vehicle> VehicleForm::vehicle() const
{
    // A km the check refuses gives no vehicle at all, so callers must handle the empty result.
    if (!kmError().isEmpty())
        return std::nullopt;
    // When editing, the original's data is the base, so fields the dialog does not show are kept
    // as they were.
    Vehicle::Data d = m_original ? m_original->data() : Vehicle::Data{};
    // An empty km field, which kmError accepts as 0, is stored as 0 here.
    const int km = wholeNumber(m_currentKm).value_or(0);
    d.plate = m_plate;
    d.brand = m_brand;
    d.model = m_model;
    d.department = m_department;
    d.currentKm = km;
    // Only a new vehicle gets the active status and a first maintenance due one interval past its
    // starting km; an edit keeps its stored values.
    if (!m_original) {
        d.status = QStringLiteral("Ativo");
        d.nextMaintenanceKm = km + kMaintenanceIntervalKm;
        d.lastMaintenanceKm.reset();
        d.maintenanceIntervalKm.reset();
    }
    d.year = wholeNumber(m_year);
    d.photoUrl = textOrNone(m_photoUrl);
    d.chassis = textOrNone(m_chassis);
    d.renavam = textOrNone(m_renavam);
    d.color = textOrNone(m_color);
    d.bidProcess = textOrNone(m_bidProcess);
    // A stored code the dialog does not list travels unchanged unless another one is chosen.
    const auto chosen = [this](const QStringList& codes, int index, const std::optional<QString>& stored) {
        if (index >= 0)
            return codeAt(codes, index);
        if (m_original && stored && !codes.contains(*stored))
            return stored;
        return std::optional<QString>();
    };
    d.category = chosen(categoryCodes(), m_category, m_original ? m_original->category() : std::nullopt);
    d.fuel = chosen(fuelCodes(), m_fuel, m_original ? m_original->fuel() : std::nullopt);
    d.acquisitionType = chosen(acquisitionCodes(), m_acquisition, m_original ? m_original->acquisitionType() : std::nullopt);
    // A decimal field that cannot be read is stored as absent, with no error shown.
    d.tankCapacityL = decimalNumber(m_tankCapacity);
    d.purchaseValue = decimalNumber(m_purchaseValue);
    d.purchaseDate = dateOrNone(m_purchaseDate.date());
    d.warrantyUntil = dateOrNone(m_warrantyUntil.date());
    return Vehicle(std::move(d));
}
