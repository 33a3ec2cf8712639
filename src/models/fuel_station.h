#pragma once

#include "models/json.h"
#include "models/json_read.h"
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// A fuel station the fleet buys from, with the reference price of each fuel in reais.
class FuelStation
{
    Q_GADGET
    Q_PROPERTY(QVariant id READ idVariant CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString cnpj READ cnpj CONSTANT)
    Q_PROPERTY(QVariant brand READ brandVariant CONSTANT)
    Q_PROPERTY(QVariant address READ addressVariant CONSTANT)
    Q_PROPERTY(QVariant phone READ phoneVariant CONSTANT)
    Q_PROPERTY(QVariant referenceGasolinePrice READ referenceGasolinePriceVariant CONSTANT)
    Q_PROPERTY(QVariant referenceDieselPrice READ referenceDieselPriceVariant CONSTANT)
    Q_PROPERTY(QVariant referenceEthanolPrice READ referenceEthanolPriceVariant CONSTANT)
    Q_PROPERTY(bool active READ active CONSTANT)
    // "{brand}  |  CNPJ: {cnpj}", each part empty when absent.
    Q_PROPERTY(QString infoLine READ infoLine CONSTANT)

public:
    // The fields, plain, so that pages and tests can build a record in one expression.
    struct Data
    {
        std::optional<int> id;
        QString name;
        QString cnpj;
        std::optional<QString> brand;
        std::optional<QString> address;
        std::optional<QString> phone;
        std::optional<double> referenceGasolinePrice;
        std::optional<double> referenceDieselPrice;
        std::optional<double> referenceEthanolPrice;
        bool active = true;

        bool operator==(const Data&) const = default;
    };

    FuelStation() = default;
    explicit FuelStation(Data data) : m_data(std::move(data)) {}

    const Data& data() const { return m_data; }

    std::optional<int> id() const { return m_data.id; }
    QVariant idVariant() const { return optionalToVariant(m_data.id); }
    const QString& name() const { return m_data.name; }
    const QString& cnpj() const { return m_data.cnpj; }
    const std::optional<QString>& brand() const { return m_data.brand; }
    QVariant brandVariant() const { return optionalToVariant(m_data.brand); }
    const std::optional<QString>& address() const { return m_data.address; }
    QVariant addressVariant() const { return optionalToVariant(m_data.address); }
    const std::optional<QString>& phone() const { return m_data.phone; }
    QVariant phoneVariant() const { return optionalToVariant(m_data.phone); }
    std::optional<double> referenceGasolinePrice() const { return m_data.referenceGasolinePrice; }
    QVariant referenceGasolinePriceVariant() const
    {
        return optionalToVariant(m_data.referenceGasolinePrice);
    }
    std::optional<double> referenceDieselPrice() const { return m_data.referenceDieselPrice; }
    QVariant referenceDieselPriceVariant() const { return optionalToVariant(m_data.referenceDieselPrice); }
    std::optional<double> referenceEthanolPrice() const { return m_data.referenceEthanolPrice; }
    QVariant referenceEthanolPriceVariant() const { return optionalToVariant(m_data.referenceEthanolPrice); }
    bool active() const { return m_data.active; }

    QString infoLine() const;

    // Throws RecordFormatError when a value has the wrong JSON type. `active` absent counts as true.
    static FuelStation fromJson(const Json& json);
    // The body of a create or update: cnpj, name, brand, address, phone and the three prices, in
    // that order, the absent ones as null. The id travels in the path and `active` is the server's.
    Json toJson() const;

    bool operator==(const FuelStation&) const = default;

private:
    Data m_data;
};

Q_DECLARE_METATYPE(FuelStation)
