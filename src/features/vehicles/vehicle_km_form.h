#pragma once

#include "shared/widgets/form_state.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// "Corrigir km": an administrator lowering a vehicle's km after a mistyped reading raised it. The
// correct reading and the reason are asked; the plain vehicle edit never lowers the km.
class VehicleKmForm : public FormState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The vehicles page state owns the km correction")
    // "Km registrado de {plate}: {km} km."
    Q_PROPERTY(QString prompt READ prompt NOTIFY changed)
    Q_PROPERTY(QString kmText READ kmText WRITE setKmText NOTIFY changed)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY changed)
    // The entries may be sent ("Corrigir" enabled).
    Q_PROPERTY(bool acceptable READ acceptable NOTIFY changed)

public:
    explicit VehicleKmForm(QObject* parent = nullptr);

    static QString promptFor(const QString& plate, int currentKm);
    // Why the entries cannot be sent, or none.
    static std::optional<QString> refusal(int currentKm, const QString& kmText, const QString& reason);

    QString prompt() const { return promptFor(m_plate, m_currentKm); }
    QString kmText() const { return m_kmText; }
    void setKmText(const QString& text);
    QString reason() const { return m_reason; }
    void setReason(const QString& text);
    bool acceptable() const { return !refusal(m_currentKm, m_kmText, m_reason); }
    QString vehicleKey() const { return m_key; }
    QString plate() const { return m_plate; }
    // The typed km as a whole number, or none.
    std::optional<int> km() const;

    void openFor(const QString& vehicleKey, const QString& plate, int currentKm);

Q_SIGNALS:
    void changed();

protected:
    void closed() override;

private:
    QString m_key;
    QString m_plate;
    int m_currentKm = 0;
    QString m_kmText;
    QString m_reason;
};
