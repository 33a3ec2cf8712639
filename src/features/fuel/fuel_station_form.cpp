/*
 * Keeps the station dialog's entries as typed text and converts between them and station data.
 * openNew or openEdit fills every entry through fill, which also records the opening price texts
 * for the touched checks. Setters then change one entry each and emit fieldsChanged only on a real
 * change. station() reads the three price texts back with readPrice and builds a station only when
 * none is refused.
 */
#include "fuel_station_form.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

FuelStationForm::FuelStationForm(QObject* parent)
    : FormState({QStringLiteral("Novo Posto"), QStringLiteral("Editar Posto")}, parent)
{
}

FuelStationForm::PriceReading FuelStationForm::readPrice(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // A Brazilian keyboard types "5,89"; both separators mean the same price.
    static const QRegularExpression pattern(QStringLiteral("^(?:[0-9]+(?:[.,][0-9]*)?|[.,][0-9]+)$"));
    // Accepts "5,89", "5." and ".5" but not "5,8,9", "-5" or "1e3"; a failed match is refused,
    // which is different from the no-price result of empty text.
    if (!pattern.match(trimmed).hasMatch())
        return {false, std::nullopt};
    bool ok = false;
    const double value = QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // Digit strings too long for a double are refused here as well.
    if (!ok || !std::isfinite(value))
        return {false, std::nullopt};
    return {true, value};
}

QString FuelStationForm::priceText(std::optional<double> price)
{
    // Shortest form that reads back to the same double, so 5.89 shows as "5.89", not "5.890000".
    return price ? QString::number(*price, 'f', QLocale::FloatingPointShortest) : QString();
}

void FuelStationForm::openNew()
{
    // Clearing the id first makes stationId() and station() describe a new station.
    m_stationId.reset();
    fill(FuelStation::Data{});
    open(true);
}

void FuelStationForm::openEdit(const FuelStation& station)
{
    m_stationId = station.id();
    fill(station.data());
    open(false);
}

std::optional<FuelStation> FuelStationForm::station() const
{
    const PriceReading gasoline = readPrice(m_gasolinePrice);
    const PriceReading diesel = readPrice(m_dieselPrice);
    const PriceReading ethanol = readPrice(m_ethanolPrice);
    // An empty price text is valid and gives no value; only a refused one blocks the station.
    if (!gasoline.valid || !diesel.valid || !ethanol.valid)
        return std::nullopt;
    const auto textOrNone = [](const QString& text) {
        // Optional texts that are empty become none, while name and CNPJ are copied even when
        // empty.
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    FuelStation::Data d;
    d.id = m_stationId;
    d.name = m_name;
    d.cnpj = m_cnpj;
    d.brand = textOrNone(m_brand);
    d.address = textOrNone(m_address);
    d.phone = textOrNone(m_phone);
    d.referenceGasolinePrice = gasoline.value;
    d.referenceDieselPrice = diesel.value;
    d.referenceEthanolPrice = ethanol.value;
    return FuelStation(std::move(d));
}

void FuelStationForm::setField(QString& field, const QString& value)
{
    // Re-setting the same text emits nothing.
    if (value == field)
        return;
    field = value;
    Q_EMIT fieldsChanged();
}

void FuelStationForm::fill(const FuelStation::Data& data)
{
    m_name = data.name;
    m_cnpj = data.cnpj;
    m_brand = data.brand.value_or(QString());
    m_address = data.address.value_or(QString());
    m_phone = data.phone.value_or(QString());
    m_gasolinePrice = priceText(data.referenceGasolinePrice);
    m_dieselPrice = priceText(data.referenceDieselPrice);
    m_ethanolPrice = priceText(data.referenceEthanolPrice);
    // The opened texts are taken after priceText, so an untouched field compares equal to its
    // opening text.
    m_openedPrices[0] = m_gasolinePrice;
    m_openedPrices[1] = m_dieselPrice;
    m_openedPrices[2] = m_ethanolPrice;
    Q_EMIT fieldsChanged();
}

