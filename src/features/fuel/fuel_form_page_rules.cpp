#include "fuel_form_page_state.h"

#include "data/api_exception.h"

#include <QVariantMap>
#include <cmath>
#include <exception>

namespace {

QString trimmedKey(const std::optional<QString>& key)
{
    return key ? key->trimmed() : QString();
}

} // namespace

// ---- Rules: the checks, the texts and the receipt look-up, apart from the form's state ---------

QList<Vehicle> FuelFormPageState::activeVehicles(const QList<Vehicle>& vehicles)
{
    QList<Vehicle> active;
    for (const Vehicle& v : vehicles) {
        if (v.isActive())
            active.append(v);
    }
    return active;
}

QString FuelFormPageState::vehicleLabel(const Vehicle& vehicle)
{
    return QStringLiteral("%1 - %2 %3").arg(vehicle.plate(), vehicle.brand(), vehicle.model());
}

QVariantList FuelFormPageState::fuelTypeOptions()
{
    auto option = [](const char* code, const char* label) {
        return QVariantMap{{QStringLiteral("value"), QString::fromLatin1(code)},
                           {QStringLiteral("text"), QString::fromLatin1(label)}};
    };
    return {option("GASOLINA", "Gasolina"), option("DIESEL", "Diesel"), option("ETANOL", "Etanol"),
            option("GNV", "GNV")};
}

std::optional<int> FuelFormPageState::parseKm(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const int km = t.toInt(&ok);
    return ok ? std::optional<int>(km) : std::nullopt;
}

std::optional<double> FuelFormPageState::parseDecimal(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return std::nullopt;
    // Digits with at most one point, an optional sign: no exponents, no "nan" or "inf".
    bool point = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('.') && !point)
            point = true;
        else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i == 0)
            continue;
        else if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QString> FuelFormPageState::checkEntries(const Entries& e)
{
    if (e.plate.isEmpty())
        return QStringLiteral("Selecione um veiculo");
    if (!e.hasOdometerPhoto)
        return QStringLiteral("A foto do odometro e obrigatoria");
    if (e.kmText.trimmed().isEmpty() || e.litersText.trimmed().isEmpty() || e.totalText.trimmed().isEmpty())
        return QStringLiteral("Preencha todos os campos");
    const std::optional<int> km = parseKm(e.kmText);
    if (!km)
        return QStringLiteral("Km invalido. Digite apenas numeros.");
    if (e.currentKm > 0 && *km < e.currentKm - kKmBelowTolerance)
        return QStringLiteral("Km informado (%1) muito abaixo do atual (%2). Confira a foto.")
            .arg(e.kmText.trimmed())
            .arg(e.currentKm);
    const std::optional<double> liters = parseDecimal(e.litersText);
    if (!liters || *liters <= 0 || *liters > kMaxLiters)
        return QStringLiteral("Litros invalidos. Digite um numero maior que zero, como 35,5.");
    const std::optional<double> total = parseDecimal(e.totalText);
    if (!total || *total < 0 || *total > kMaxTotal)
        return QStringLiteral("Valor total invalido. Digite um numero, como 189,90.");
    return std::nullopt;
}

QString FuelFormPageState::failureText(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const ApiException*>(&error)) {
        if (api->statusCode() == 401 || api->statusCode() == 403)
            return QStringLiteral("Sessao expirada. Faca logout e entre novamente.");
        return api->message();
    }
    return QStringLiteral("Erro ao enviar. Tente novamente.");
}

QString FuelFormPageState::syncBannerText(int pending)
{
    return pending > 0 ? QStringLiteral("%1 registro(s) para sincronizar").arg(pending) : QString();
}

QString FuelFormPageState::receiptText(const NfeData& data)
{
    QString text = QStringLiteral("NFC-e lida");
    if (!data.cnpj().isEmpty())
        text += QStringLiteral(" | CNPJ do emitente: ") + data.cnpj();
    return text;
}

bool FuelFormPageState::receiptAlreadyUsed(const QString& accessKey, const QList<FuelRecord>& records,
                                           const QList<OfflineFuelRecord>& queued)
{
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

