#pragma once

#include <QUrl>

// Opens an address in the system's browser (or the application registered for it).
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // True when the system accepted the address.
    virtual bool open(const QUrl& url) = 0;
};

class QtUrlOpener : public UrlOpener
{
public:
    bool open(const QUrl& url) override;
};
