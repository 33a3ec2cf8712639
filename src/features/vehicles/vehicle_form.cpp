#include "vehicle_form.h"

#include <QLocale>
#include <QVariantMap>
#include <cmath>

namespace {

std::optional<QString> textOrNone(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<QDateTime> dateOrNone(const QDate& date)
{
    return date.isValid() ? std::optional<QDateTime>(date.startOfDay()) : std::nullopt;
}

QDate dateOf(const std::optional<QDateTime>& value)
{
    return value && value->isValid() ? value->date() : QDate();
}

} // namespace

VehicleForm::VehicleForm(QObject* parent) : QObject(parent) {}

QStringList VehicleForm::categoryCodes()
{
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
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const QChar c : trimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<double> VehicleForm::decimalNumber(const QString& text)
{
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
    QString text = QString::number(*value, 'f', 2);
    // "50.00" -> "50.0", "50.50" -> "50.5"
    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QLatin1String(".0")))
        text.chop(1);
    return text;
}

QString VehicleForm::dateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("Selecionar...");
}

QVariantList VehicleForm::monthDays(int year, int month, const QDate& today)
{
    const QDate first(year, month, 1);
    QVariantList days;
    if (!first.isValid())
        return days;
    const QDate start = first.addDays(-(first.dayOfWeek() % 7));
    const QDate last = lastSelectableDate(today);
    for (int i = 0; i < 42; ++i) {
        const QDate d = start.addDays(i);
        days << QVariantMap{{QStringLiteral("day"), d.day()},
                            {QStringLiteral("date"), d},
                            {QStringLiteral("inMonth"), d.month() == month},
                            {QStringLiteral("selectable"), d >= firstSelectableDate() && d <= last}};
    }
    return days;
}

QString VehicleForm::monthTitle(int year, int month)
{
    static const char* const names[] = {"janeiro", "fevereiro", "marco",    "abril",   "maio",     "junho",
                                        "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    if (month < 1 || month > 12)
        return QString();
    return QStringLiteral("%1 de %2").arg(QLatin1String(names[month - 1])).arg(year);
}

QString VehicleForm::title() const
{
    return m_original ? QStringLiteral("Editar ") + m_original->plate() : QStringLiteral("Novo veiculo");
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

void VehicleForm::reset()
{
    for (QString* text : {&m_plate, &m_brand, &m_model, &m_year, &m_department, &m_currentKm, &m_color, &m_chassis,
                          &m_renavam, &m_tankCapacity, &m_purchaseValue, &m_bidProcess, &m_category, &m_fuel,
                          &m_acquisitionType, &m_photoUrl})
        text->clear();
    m_purchaseDate = QDate();
    m_warrantyUntil = QDate();
    m_errorText.clear();
}

void VehicleForm::openNew(int currentYear)
{
    reset();
    m_original.reset();
    m_year = QString::number(currentYear);
    m_currentKm = QStringLiteral("0");
    m_open = true;
    Q_EMIT openChanged();
    Q_EMIT changed();
    Q_EMIT errorTextChanged();
}

void VehicleForm::openEdit(const Vehicle& vehicle)
{
    reset();
    m_original = vehicle;
    m_plate = vehicle.plate();
    m_brand = vehicle.brand();
    m_model = vehicle.model();
    m_year = vehicle.year() ? QString::number(*vehicle.year()) : QString();
    m_department = vehicle.department();
    m_currentKm = QString::number(vehicle.currentKm());
    m_color = vehicle.color().value_or(QString());
    m_chassis = vehicle.chassis().value_or(QString());
    m_renavam = vehicle.renavam().value_or(QString());
    m_tankCapacity = decimalText(vehicle.tankCapacityL());
    m_purchaseValue = decimalText(vehicle.purchaseValue());
    m_bidProcess = vehicle.bidProcess().value_or(QString());
    m_category = vehicle.category().value_or(QString());
    m_fuel = vehicle.fuel().value_or(QString());
    m_acquisitionType = vehicle.acquisitionType().value_or(QString());
    m_purchaseDate = dateOf(vehicle.purchaseDate());
    m_warrantyUntil = dateOf(vehicle.warrantyUntil());
    m_photoUrl = vehicle.photoUrl().value_or(QString());
    m_open = true;
    Q_EMIT openChanged();
    Q_EMIT changed();
    Q_EMIT errorTextChanged();
}

void VehicleForm::cancel()
{
    // A save under way finishes with the form as it is.
    if (!m_saving)
        close();
}

void VehicleForm::close()
{
    if (!m_open)
        return;
    m_open = false;
    Q_EMIT openChanged();
}

std::optional<Vehicle> VehicleForm::vehicle() const
{
    if (!kmError().isEmpty())
        return std::nullopt;
    Vehicle::Data d = m_original ? m_original->data() : Vehicle::Data{};
    const int km = wholeNumber(m_currentKm).value_or(0);
    d.plate = m_plate;
    d.brand = m_brand;
    d.model = m_model;
    d.department = m_department;
    d.currentKm = km;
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
    d.category = textOrNone(m_category);
    d.fuel = textOrNone(m_fuel);
    d.acquisitionType = textOrNone(m_acquisitionType);
    d.tankCapacityL = decimalNumber(m_tankCapacity);
    d.purchaseValue = decimalNumber(m_purchaseValue);
    d.purchaseDate = dateOrNone(m_purchaseDate);
    d.warrantyUntil = dateOrNone(m_warrantyUntil);
    return Vehicle(std::move(d));
}

void VehicleForm::setSaving(bool saving)
{
    if (saving == m_saving)
        return;
    m_saving = saving;
    Q_EMIT busyChanged();
}

void VehicleForm::setUploading(bool uploading)
{
    if (uploading == m_uploading)
        return;
    m_uploading = uploading;
    Q_EMIT busyChanged();
}

void VehicleForm::setErrorText(const QString& text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

void VehicleForm::setPhotoUrl(const QString& url)
{
    if (url == m_photoUrl)
        return;
    m_photoUrl = url;
    Q_EMIT changed();
}
