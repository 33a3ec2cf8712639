#pragma once

#include "platform/app_package.h"

// QCoreApplication::applicationVersion, falling back to the version the build was made with.
class QtAppPackage : public AppPackage
{
public:
    std::optional<QString> installedVersion() const override;
    bool runsPublishedInstallers() const override;
};
