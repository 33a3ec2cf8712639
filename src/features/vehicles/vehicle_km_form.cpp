/*
 * Backs the km-correction dialog. openFor stores the vehicle's key, plate and registered km,
 * clears both entries and the error, then opens the dialog. The setters keep what is typed and
 * emit changed only on a real change. refusal decides from the stored km and the entries whether
 * the correction may be sent. closed clears the entries again.
 */
#include "vehicle_km_form.h"

#include "data/odometer_plausibility.h"
#include "shared/widgets/vehicle_choice.h"

VehicleKmForm::VehicleKmForm(QObject* parent)
    : FormState({QStringLiteral("Corrigir km"), QStringLiteral("Corrigir km"), QStringLiteral("Corrigir"),
                 QStringLiteral("Corrigir"), QStringLiteral("Erro ao corrigir: ")},
                parent)
{
}

QString VehicleKmForm::promptFor(const QString& plate, int currentKm)
{
    return QStringLiteral("Km registrado de %1: %2 km. Informe o km correto e o motivo da correcao.")
        .arg(plate, OdometerPlausibility::kmText(currentKm));
}

std::optional<QString> VehicleKmForm::refusal(int currentKm, const QString& kmText, const QString& reason)
{
    // The checks run in order and the first one that fails gives the message, so a text that
    // parseKm rejects is reported before the reason is looked at.
    const std::optional<int> km = VehicleChoice::parseKm(kmText);
    if (!km)
        return QStringLiteral("Km invalido. Digite apenas numeros.");
    // Only a strictly lower reading passes. With 50000 km stored, 50000 and 50001 are refused,
    // while 49990 goes on to the reason check.
    if (*km >= currentKm)
        return QStringLiteral("A correcao so reduz o km (hoje %1 km); para aumentar, edite o veiculo.")
            .arg(OdometerPlausibility::kmText(currentKm));
    // A reason made only of spaces counts as none.
    if (reason.trimmed().isEmpty())
        return QStringLiteral("Informe o motivo da correcao.");
    return std::nullopt;
}

void VehicleKmForm::setKmText(const QString& text)
{
    // Retyping the same text emits nothing.
    if (text == m_kmText)
        return;
    m_kmText = text;
    Q_EMIT changed();
}

void VehicleKmForm::setReason(const QString& text)
{
    if (text == m_reason)
        return;
    m_reason = text;
    Q_EMIT changed();
}

std::optional<int> VehicleKmForm::km() const
{
    return VehicleChoice::parseKm(m_kmText);
}

void VehicleKmForm::openFor(const QString& vehicleKey, const QString& plate, int currentKm)
{
    // The vehicle is stored before changed is emitted so prompt and acceptable already read the
    // new km. Clearing the entries and the error makes a reopened dialog start blank.
    m_key = vehicleKey;
    m_plate = plate;
    m_currentKm = currentKm;
    m_kmText.clear();
    m_reason.clear();
    setErrorText(QString());
    Q_EMIT changed();
    open(false);
}

void VehicleKmForm::closed()
{
    m_kmText.clear();
    m_reason.clear();
    Q_EMIT changed();
}
