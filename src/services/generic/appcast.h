#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <stdexcept>

// One release of an appcast feed.
struct AppcastItem {
    QString title;
    int buildNumber = 0;
    QString shortVersion;
    QUrl downloadPage;

    bool operator==(const AppcastItem&) const = default;
    QString toString() const;
};

class AppcastError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads appcast feeds (RSS with the sparkle namespace):
//   <item><title>Version 2.2.31</title><sparkle:version>2231</sparkle:version>
//     <sparkle:shortVersionString>2.2.31</sparkle:shortVersionString>
//     <link>https://www.tavrick.com/download</link><enclosure url="…" sparkle:version="2231"/></item>
//   → AppcastItem{"Version 2.2.31", 2231, "2.2.31", https://www.tavrick.com/download}
// The build number comes from the item's element or else its enclosure; the download page is the
// item's link or else the enclosure's address. Items without a build number are skipped.
namespace Appcast
{

// Throws AppcastError when the document is not a well-formed feed.
QList<AppcastItem> parse(const QByteArray& document);
// The newest item above `currentBuild` whose download page is an https address.
std::optional<AppcastItem> newestUpdate(const QList<AppcastItem>& items, int currentBuild);
// https, or http to this computer (development and tests).
bool isAllowedFeedUrl(const QUrl& url);

} // namespace Appcast
