#pragma once

#include <QString>
#include <optional>

// What the platform's package information says about the installed application.
class AppPackage
{
public:
    virtual ~AppPackage() = default;

    // The installed version text without a build number; nullopt when it cannot be read.
    virtual std::optional<QString> installedVersion() const = 0;
    // True where the published installers (Windows executables) can run.
    virtual bool runsPublishedInstallers() const = 0;
};
