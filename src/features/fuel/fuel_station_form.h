#pragma once

#include "models/fuel_station.h"
#include "shared/widgets/form_state.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The entries of the station dialog, as typed: opened empty for a new station or filled from one
// being edited, read back as the station to send. The page state owns it and runs the save.
class FuelStationForm : public FormState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The fuel station page state owns its form")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString cnpj READ cnpj WRITE setCnpj NOTIFY fieldsChanged)
    Q_PROPERTY(QString brand READ brand WRITE setBrand NOTIFY fieldsChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY fieldsChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY fieldsChanged)
    Q_PROPERTY(QString gasolinePrice READ gasolinePrice WRITE setGasolinePrice NOTIFY fieldsChanged)
    Q_PROPERTY(QString dieselPrice READ dieselPrice WRITE setDieselPrice NOTIFY fieldsChanged)
    Q_PROPERTY(QString ethanolPrice READ ethanolPrice WRITE setEthanolPrice NOTIFY fieldsChanged)
    // "Preco invalido" under a price field whose text is no price; empty otherwise.
    Q_PROPERTY(QString gasolinePriceError READ gasolinePriceError NOTIFY fieldsChanged)
    Q_PROPERTY(QString dieselPriceError READ dieselPriceError NOTIFY fieldsChanged)
    Q_PROPERTY(QString ethanolPriceError READ ethanolPriceError NOTIFY fieldsChanged)

public:
    // A price field's text: empty (no price), a price, or refused.
    struct PriceReading
    {
        bool valid = true;
        std::optional<double> value;
    };

    explicit FuelStationForm(QObject* parent = nullptr);

    // Digits with at most one decimal separator, a point or a comma, blanks around ignored; empty
    // text is no price. Anything else (signs, exponents, words, a second separator) is refused.
    static PriceReading readPrice(const QString& text);
    // The price as the field shows it for editing: plain decimal text, empty when there is none.
    static QString priceText(std::optional<double> price);
    static QString invalidPriceMessage() { return QStringLiteral("Preco invalido"); }

    QString name() const { return m_name; }
    void setName(const QString& value) { setField(m_name, value); }
    QString cnpj() const { return m_cnpj; }
    void setCnpj(const QString& value) { setField(m_cnpj, value); }
    QString brand() const { return m_brand; }
    void setBrand(const QString& value) { setField(m_brand, value); }
    QString address() const { return m_address; }
    void setAddress(const QString& value) { setField(m_address, value); }
    QString phone() const { return m_phone; }
    void setPhone(const QString& value) { setField(m_phone, value); }
    QString gasolinePrice() const { return m_gasolinePrice; }
    void setGasolinePrice(const QString& value) { setField(m_gasolinePrice, value); }
    QString dieselPrice() const { return m_dieselPrice; }
    void setDieselPrice(const QString& value) { setField(m_dieselPrice, value); }
    QString ethanolPrice() const { return m_ethanolPrice; }
    void setEthanolPrice(const QString& value) { setField(m_ethanolPrice, value); }
    QString gasolinePriceError() const { return priceError(m_gasolinePrice); }
    QString dieselPriceError() const { return priceError(m_dieselPrice); }
    QString ethanolPriceError() const { return priceError(m_ethanolPrice); }

    // Which price fields the user changed since the form opened: an edit sends a price emptied by the
    // user as null (cleared) and leaves out only the prices nobody touched.
    bool gasolinePriceTouched() const { return m_gasolinePrice != m_openedPrices[0]; }
    bool dieselPriceTouched() const { return m_dieselPrice != m_openedPrices[1]; }
    bool ethanolPriceTouched() const { return m_ethanolPrice != m_openedPrices[2]; }
    // The id the update is sent to; none for a new station.
    std::optional<int> stationId() const { return m_stationId; }

    // Opens with empty entries for a new station.
    void openNew();
    // Opens with the station's entries for an update of that station.
    void openEdit(const FuelStation& station);

    // The station the entries describe (name and CNPJ as typed, empty optional texts as none), or
    // none while a price field is refused.
    std::optional<FuelStation> station() const;


Q_SIGNALS:
    void fieldsChanged();

private:
    static QString priceError(const QString& text)
    {
        return readPrice(text).valid ? QString() : invalidPriceMessage();
    }
    void setField(QString& field, const QString& value);
    void fill(const FuelStation::Data& data);

    QString m_name;
    QString m_cnpj;
    QString m_brand;
    QString m_address;
    QString m_phone;
    QString m_gasolinePrice;
    QString m_dieselPrice;
    QString m_ethanolPrice;
    std::optional<int> m_stationId;
    QString m_openedPrices[3];
};
