#pragma once

#include <QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

// Host-name resolution with a time limit.
class HostResolver
{
public:
    virtual ~HostResolver() = default;

    // The addresses found, or nullopt when the look-up failed or the limit passed.
    virtual QCoro::Task<std::optional<QList<QHostAddress>>> lookup(QString host,
                                                                   std::chrono::milliseconds limit) = 0;
};
