#include "features/common/data/remote/http_answer_reader.h"

#include <limits>

namespace HttpAnswerReader
{

namespace
{

constexpr qint64 maxLength = std::numeric_limits<qint64>::max();

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Digits in `base` (10 or 16) only, at least one; none when anything else is there or the value
// does not fit in a qint64.
std::optional<qint64> unsignedNumber(QByteArrayView text, int base)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        const int digit = hexValue(c);
        if (digit < 0 || digit >= base || value > (maxLength - digit) / base)
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

// The 3-digit status of "HTTP/1.1 200 OK".
std::optional<int> statusOf(QByteArrayView statusLine)
{
    const QList<QByteArray> parts = statusLine.trimmed().toByteArray().split(' ');
    if (parts.size() < 2 || !parts[0].startsWith("HTTP/") || parts[1].size() != 3)
        return std::nullopt;
    const std::optional<qint64> status = unsignedNumber(parts[1], 10);
    if (!status || *status < 100)
        return std::nullopt;
    return int(*status);
}

// The body length the answer's Content-Length fields give: none without any, Malformed when one
// is unreadable or they differ.
std::variant<std::monostate, qint64, Malformed> declaredLength(const HttpHeaders& headers)
{
    std::optional<qint64> length;
    for (const auto& [name, value] : headers.fields()) {
        if (name.compare("content-length", Qt::CaseInsensitive) != 0)
            continue;
        const std::optional<qint64> field = contentLength(value);
        if (!field || (length && *length != *field))
            return Malformed{QStringLiteral("The answer's Content-Length is malformed")};
        length = field;
    }
    if (!length)
        return std::monostate{};
    return *length;
}

} // namespace

std::optional<qint64> contentLength(QByteArrayView text)
{
    return unsignedNumber(text.trimmed(), 10);
}

std::variant<QByteArray, Incomplete, Malformed> dechunked(QByteArrayView data)
{
    QByteArray body;
    qsizetype at = 0;
    while (true) {
        const qsizetype lineEnd = data.indexOf(QByteArrayView("\r\n"), at);
        if (lineEnd < 0)
            return Incomplete{};
        QByteArrayView sizeText = data.sliced(at, lineEnd - at);
        if (const qsizetype extension = sizeText.indexOf(';'); extension >= 0)
            sizeText = sizeText.first(extension);
        const std::optional<qint64> size = unsignedNumber(sizeText.trimmed(), 16);
        if (!size)
            return Malformed{QStringLiteral("A chunk size of the answer is malformed")};
        at = lineEnd + 2;
        if (*size == 0)
            return body;
        // Compared without adding to `size`, which may be near the largest qint64.
        const qsizetype left = data.size() - at;
        if (*size > left || left - *size < 2)
            return Incomplete{};
        const qsizetype chunkEnd = at + qsizetype(*size);
        if (data.sliced(chunkEnd, 2) != QByteArrayView("\r\n"))
            return Malformed{QStringLiteral("A chunk of the answer does not end where its size says")};
        body.append(data.sliced(at, qsizetype(*size)));
        at = chunkEnd + 2;
    }
}

Result read(QByteArrayView received, bool closed, bool headRequest)
{
    QByteArrayView rest = received;
    while (true) {
        const qsizetype headEnd = rest.indexOf(QByteArrayView("\r\n\r\n"));
        if (headEnd > maxHeadSize || (headEnd < 0 && rest.size() > maxHeadSize))
            return Malformed{QStringLiteral("The answer's head is longer than %1 bytes").arg(maxHeadSize)};
        if (headEnd < 0)
            return Incomplete{};
        const QList<QByteArray> lines = rest.first(headEnd).toByteArray().split('\n');
        const std::optional<int> status = statusOf(lines.front());
        if (!status)
            return Malformed{QStringLiteral("The answer's status line is malformed")};
        const QByteArrayView content = rest.sliced(headEnd + 4);
        if (*status < 200) { // an interim answer: the real one follows
            rest = content;
            continue;
        }
        HttpAnswer answer{*status, {}, {}};
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                answer.headers.add(lines[i].first(colon).trimmed(), lines[i].mid(colon + 1).trimmed());
        }
        if (headRequest || *status == 204 || *status == 304)
            return answer;

        if (answer.headers.value("transfer-encoding").toLower().contains("chunked")) {
            auto body = dechunked(content);
            if (auto* bytes = std::get_if<QByteArray>(&body)) {
                answer.body = std::move(*bytes);
                return answer;
            }
            if (auto* malformed = std::get_if<Malformed>(&body))
                return std::move(*malformed);
            return Incomplete{};
        }
        const auto length = declaredLength(answer.headers);
        if (const auto* malformed = std::get_if<Malformed>(&length))
            return *malformed;
        if (const auto* expected = std::get_if<qint64>(&length)) {
            if (content.size() < *expected)
                return Incomplete{};
            answer.body = content.first(qsizetype(*expected)).toByteArray();
            return answer;
        }
        if (!closed)
            return Incomplete{};
        answer.body = content.toByteArray(); // the answer ends with the connection
        return answer;
    }
}

} // namespace HttpAnswerReader
