#pragma once

#include <QUrl>

// Opens an address with the system's default handler (the browser for web pages).
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // The system's answer: whether it opened the address.
    virtual bool open(const QUrl& url) = 0;
};

// Through QDesktopServices.
class DesktopUrlOpener final : public UrlOpener
{
public:
    bool open(const QUrl& url) override;
};
