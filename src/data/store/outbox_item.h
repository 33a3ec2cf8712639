#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// One queued item of the signed-in user as the outbox shows it: either queue, its state, when it
// was made and why the server refused it.
struct OutboxItem
{
    enum class Kind { FuelRecord, Trip };
    enum class State { Waiting, Sending, Failed };

    Kind kind = Kind::FuelRecord;
    QString clientId;
    State state = State::Waiting;
    QDateTime madeAt;
    // "Abastecimento ABC1D23 - 35.5 L", "Viagem ABC1D23: Garagem -> Escola".
    QString description;
    // The server's message, for failed items.
    std::optional<QString> failure;
    std::optional<QDateTime> failedAt;

    // "aguardando", "enviando", "falhou".
    static QString stateLabel(State state)
    {
        switch (state) {
        case State::Sending:
            return QStringLiteral("enviando");
        case State::Failed:
            return QStringLiteral("falhou");
        case State::Waiting:
            break;
        }
        return QStringLiteral("aguardando");
    }

    bool operator==(const OutboxItem&) const = default;
};
