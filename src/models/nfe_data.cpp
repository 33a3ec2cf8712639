/*
 * Reads the address in an NFC-e QR code into NfeData. parse takes the key and total from either
 * the p-parameter layout or the named vNF/chNFe layout, and readAmount turns the total text into a
 * non-negative number. The constructor drops any access key that isAccessKey rejects, and cnpj
 * slices the issuer digits out of the key that was kept.
 */
#include "models/nfe_data.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <cmath>

namespace {

constexpr qsizetype kAccessKeyLength = 44;
// The contingency form of `p` carries the total; the online form has at most this many fields.
constexpr qsizetype kOnlineFormFields = 5;
constexpr qsizetype kTotalField = 4;

bool isAccessKey(const QString& text)
{
    if (text.size() != kAccessKeyLength)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A decimal amount as printed on receipts ("12,50", "12.5", " 7 "). Whatever else (empty, "abc",
// "nan", "inf", a negative amount) is no total.
std::optional<double> readAmount(QString text)
{
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    text = text.trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0.0)
        return std::nullopt;
    return value;
}

} // namespace

NfeData::NfeData(std::optional<double> totalValue, const QString& accessKey)
    : m_totalValue(totalValue), m_accessKey(isAccessKey(accessKey) ? accessKey : QString())
{
}

QVariant NfeData::totalValueVariant() const
{
    return m_totalValue ? QVariant(*m_totalValue) : QVariant();
}

QString NfeData::totalText() const
{
    // Two decimals, so a total of 12.5 shows as "12.50".
    return m_totalValue ? QString::number(*m_totalValue, 'f', 2) : QString();
}

QString NfeData::cnpj() const
{
    // The kept key is either empty or 44 digits, so only an empty key returns empty here;
    // otherwise the 14 characters from index 6 are formatted.
    if (m_accessKey.size() <= 39)
        return {};
    return formatCnpj(m_accessKey.mid(6, 14));
}

QString NfeData::formatCnpj(const QString& cnpj)
{
    if (cnpj.size() != 14)
        return cnpj;
    return cnpj.left(2) + QLatin1Char('.') + cnpj.mid(2, 3) + QLatin1Char('.') + cnpj.mid(5, 3) +
           QLatin1Char('/') + cnpj.mid(8, 4) + QLatin1Char('-') + cnpj.mid(12, 2);
}

std::optional<NfeData> NfeData::parse(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || !url.hasQuery())
        return std::nullopt;
    const QUrlQuery query(url);
    const QString chNFe = query.queryItemValue(QStringLiteral("chNFe"), QUrl::FullyDecoded).trimmed();

    if (query.hasQueryItem(QStringLiteral("p"))) {
        // Decoded before the split: some printers encode the separators as "%7C".
        const QStringList fields =
            query.queryItemValue(QStringLiteral("p"), QUrl::FullyDecoded).split(QLatin1Char('|'));
        const QString key = fields.constFirst().trimmed();
        // Six or more fields is the contingency form, whose fifth field (index 4) holds the total;
        // with five or fewer fields the total must come from vNF.
        if (fields.size() > kOnlineFormFields)
            return NfeData(readAmount(fields.at(kTotalField)), isAccessKey(key) ? key : chNFe);
        if (query.hasQueryItem(QStringLiteral("vNF"))) {
            return NfeData(readAmount(query.queryItemValue(QStringLiteral("vNF"), QUrl::FullyDecoded)),
                           isAccessKey(key) ? key : chNFe);
        }
        return std::nullopt;
    }
    if (query.hasQueryItem(QStringLiteral("vNF")))
        return NfeData(readAmount(query.queryItemValue(QStringLiteral("vNF"), QUrl::FullyDecoded)), chNFe);
    return std::nullopt;
}
