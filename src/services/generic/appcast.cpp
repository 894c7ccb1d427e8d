/*
 * Turns an appcast XML document into release records and picks the one to offer. parse streams
 * through the document with QXmlStreamReader and fills one AppcastItem per item element. Only
 * after the whole stream is read does it check for reader errors and for an rss element.
 * newestUpdate filters the records by build number and download address, and isAllowedFeedUrl
 * judges the feed address itself.
 */
#include "services/generic/appcast.h"

#include "features/common/utils/text_form.h"

#include <QXmlStreamReader>

namespace
{

const QString sparkleNs = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

// Parses trimmed base-10 text and accepts only positive numbers: " 2231 " gives 2231, while "0",
// "-5" and "2.2" give none.
std::optional<int> buildNumberOf(const QString& text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok, 10);
    return ok && number > 0 ? std::optional<int>(number) : std::nullopt;
}

} // namespace

QString AppcastItem::toString() const
{
    return TextForm::Builder(QStringLiteral("AppcastItem"))
        .field("title", title)
        .field("buildNumber", buildNumber)
        .field("shortVersion", shortVersion)
        .field("downloadPage", downloadPage.toString())
        .str();
}

namespace Appcast
{

QList<AppcastItem> parse(const QByteArray& document)
{
    QXmlStreamReader xml(document);
    QList<AppcastItem> items;
    bool sawRss = false;
    // Every start element is examined, so items are collected wherever they occur, and rss counts
    // even when it is not the root.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("rss"))
            sawRss = true;
        if (!xml.isStartElement() || xml.name() != QLatin1String("item"))
            continue;
        AppcastItem item;
        std::optional<int> build, enclosureBuild;
        QString link, enclosureUrl, enclosureShort;
        // Reads the item's descendants up to its closing tag. Title and link count only outside
        // the sparkle namespace, and version and shortVersionString only inside it. An enclosure
        // counts in any namespace, the last one winning.
        while (!(xml.isEndElement() && xml.name() == QLatin1String("item")) && !xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const bool sparkle = xml.namespaceUri() == sparkleNs;
            const auto name = xml.name();
            if (name == QLatin1String("enclosure")) {
                const QXmlStreamAttributes attributes = xml.attributes();
                enclosureUrl = attributes.value(QStringLiteral("url")).toString();
                enclosureBuild = buildNumberOf(attributes.value(sparkleNs, QStringLiteral("version")).toString());
                enclosureShort = attributes.value(sparkleNs, QStringLiteral("shortVersionString")).toString();
            } else if (!sparkle && name == QLatin1String("title")) {
                item.title = xml.readElementText().trimmed();
            } else if (!sparkle && name == QLatin1String("link")) {
                link = xml.readElementText().trimmed();
            } else if (sparkle && name == QLatin1String("version")) {
                build = buildNumberOf(xml.readElementText());
            } else if (sparkle && name == QLatin1String("shortVersionString")) {
                item.shortVersion = xml.readElementText().trimmed();
            }
        }
        // The element's build number wins over the enclosure's:
        // <sparkle:version>abc</sparkle:version> with enclosure sparkle:version="2231" still
        // yields 2231.
        if (!build)
            build = enclosureBuild;
        if (!build)
            continue;
        item.buildNumber = *build;
        if (item.shortVersion.isEmpty())
            item.shortVersion = enclosureShort;
        // StrictMode turns a badly formed address into an invalid QUrl; such items are kept here
        // and dropped later by newestUpdate.
        item.downloadPage = QUrl(link.isEmpty() ? enclosureUrl : link, QUrl::StrictMode);
        items.append(item);
    }
    // Errors are checked only after the loop, so items read before a fault are thrown away with
    // the exception.
    if (xml.hasError())
        throw AppcastError("Malformed appcast: " + xml.errorString().toStdString());
    if (!sawRss)
        throw AppcastError("Not an appcast: no rss element");
    return items;
}

std::optional<AppcastItem> newestUpdate(const QList<AppcastItem>& items, int currentBuild)
{
    std::optional<AppcastItem> best;
    for (const AppcastItem& item : items) {
        const QUrl& page = item.downloadPage;
        if (item.buildNumber <= currentBuild || !page.isValid() || page.scheme() != QLatin1String("https") ||
            page.host().isEmpty())
            continue;
        // Strictly greater keeps the first of equal builds. With current build 2229, items 2231
        // over http, 2231 over https and 2231 again over https give the first https one.
        if (!best || item.buildNumber > best->buildNumber)
            best = item;
    }
    return best;
}

bool isAllowedFeedUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    const QString host = url.host();
    return url.scheme() == QLatin1String("http") &&
           (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1"));
}

} // namespace Appcast
