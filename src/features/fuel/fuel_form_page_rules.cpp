// The refuelling form's rules: the checks, the fuel list and the texts, apart from its state.
#include "fuel_form_page_state.h"

#include "data/odometer_plausibility.h"
#include "data/api_exception.h"

#include <cmath>
#include <exception>

QStringList FuelFormPageState::fuelCodes()
{
    return {QStringLiteral("GASOLINA"), QStringLiteral("DIESEL"), QStringLiteral("ETANOL"), QStringLiteral("GNV")};
}

QStringList FuelFormPageState::fuelLabels()
{
    return {QStringLiteral("Gasolina"), QStringLiteral("Diesel"), QStringLiteral("Etanol"), QStringLiteral("GNV")};
}

std::optional<double> FuelFormPageState::parseDecimal(const QString& text)
{
    // The comma is turned into a point before checking, so "35,5" reads as 35.5, while "1,234.5"
    // becomes "1.234.5" and is refused for its second point.
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return std::nullopt;
    // Digits with at most one point, an optional sign: no exponents, no "nan" or "inf".
    bool point = false;
    // A second point falls through to the digit test and refuses the text; a sign counts only in
    // first place, so "1e5", "5-" and "nan" are refused.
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
    // A text that passes the loop can still fail here, as "-" or "." alone do.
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
    const std::optional<int> km = VehicleChoice::parseKm(e.kmText);
    if (!km)
        return QStringLiteral("Km invalido. Digite apenas numeros.");
    // Skipped when the current km is unknown (0). With 10000 current, 9400 is refused (below 9500)
    // while 9600 goes on to the plausibility check.
    if (e.currentKm > 0 && *km < e.currentKm - kKmBelowTolerance)
        return QStringLiteral("Km informado (%1) muito abaixo do atual (%2). Confira a foto.")
            .arg(e.kmText.trimmed())
            .arg(e.currentKm);
    if (const std::optional<QString> problem = OdometerPlausibility::refuelProblem(e.currentKm, *km))
        return problem;
    const std::optional<double> liters = parseDecimal(e.litersText);
    // Zero and negative litres are refused; exactly 2000 is accepted.
    if (!liters || *liters <= 0 || *liters > kMaxLiters)
        return QStringLiteral("Litros invalidos. Digite um numero maior que zero, como 35,5.");
    const std::optional<double> total = parseDecimal(e.totalText);
    // Unlike litres, a total of zero passes; only negative values or values above 100000 are
    // refused.
    if (!total || *total < 0 || *total > kMaxTotal)
        return QStringLiteral("Valor total invalido. Digite um numero, como 189,90.");
    return std::nullopt;
}

QString FuelFormPageState::failureText(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const ApiException*>(&error)) {
        // 401 and 403 get the session text; any other API error shows the server's message, and
        // other exceptions get the generic text.
        if (api->statusCode() == 401 || api->statusCode() == 403)
            return QStringLiteral("Sessao expirada. Faca logout e entre novamente.");
        return api->message();
    }
    return QStringLiteral("Erro ao enviar. Tente novamente.");
}

QString FuelFormPageState::offeredTotal(const std::optional<NfeData>& receipt, const QString& typedTotal)
{
    if (!receipt || !receipt->hasTotal())
        return {};
    const QString offered = receipt->totalText();
    const std::optional<double> typed = parseDecimal(typedTotal);
    // The typed total is formatted to two decimals before comparing: "123,4" gives "123.40", which
    // hides an offer of "123.40".
    if (typed && QString::number(*typed, 'f', 2) == offered)
        return {};
    return offered;
}

QString FuelFormPageState::offerTextOf(const QString& offeredTotal)
{
    return offeredTotal.isEmpty() ? QString() : QStringLiteral("Total da nota: R$ ") + offeredTotal;
}
