#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// What the QR code of a consumer fiscal receipt (NFC-e) says: the invoice total in reais, and the
// access key with the issuer's CNPJ taken from it. Read from the code's query address by parse().
class NfeData
{
    Q_GADGET
    // The total, or null when the code's total field is not a usable number.
    Q_PROPERTY(QVariant totalValue READ totalValueVariant CONSTANT)
    Q_PROPERTY(bool hasTotal READ hasTotal CONSTANT)
    // "123.40"; empty without total.
    Q_PROPERTY(QString totalText READ totalText CONSTANT)
    Q_PROPERTY(QString accessKey READ accessKey CONSTANT)
    // "12.345.678/0001-95"; empty without access key.
    Q_PROPERTY(QString cnpj READ cnpj CONSTANT)

public:
    NfeData() = default;
    // accessKey: kept only when it is exactly 44 digits.
    explicit NfeData(std::optional<double> totalValue, const QString& accessKey = QString());

    std::optional<double> totalValue() const { return m_totalValue; }
    QVariant totalValueVariant() const;
    bool hasTotal() const { return m_totalValue.has_value(); }
    QString totalText() const;
    const QString& accessKey() const { return m_accessKey; }
    // Characters 7 to 20 of the access key, formatted by formatCnpj.
    QString cnpj() const;

    // The receipt data of a code's text, or nullopt when the text is not a receipt address. Two
    // layouts are published: named parameters (total in `vNF`, key in `chNFe`) and one parameter
    // `p` of fields separated by "|" (key first; total fifth, but only in the contingency form,
    // which has more than five fields). A total that is not a finite, non-negative decimal number
    // (a comma is read as the decimal point) gives data without total.
    static std::optional<NfeData> parse(const QString& text);
    // Exactly 14 characters become NN.NNN.NNN/NNNN-NN; anything else is returned unchanged.
    static QString formatCnpj(const QString& cnpj);

    bool operator==(const NfeData&) const = default;

private:
    std::optional<double> m_totalValue;
    QString m_accessKey;
};

Q_DECLARE_METATYPE(NfeData)
