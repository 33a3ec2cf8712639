#pragma once

#include "platform/host_resolver.h"

// Host-name resolution through QHostInfo; a look-up that outlives its limit is aborted.
class QtHostResolver : public HostResolver
{
public:
    QCoro::Task<std::optional<QList<QHostAddress>>> lookup(QString host, std::chrono::milliseconds limit) override;
};
