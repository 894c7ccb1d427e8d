/*
 * Parses one HTTP/1.1 answer as a state machine driven by `feed` and `close`. `feed` hands the
 * incoming bytes to the reader of the current stage: head, chunk-size line, chunk end or body.
 * Each stage consumes bytes from the front of the view and either moves `stage_` on or yields a
 * final result. `pending_` holds a partial line across calls and `answer_` collects the status,
 * headers and body. `finish` switches to `done` and frees both, so one reader serves one answer.
 */
#include "features/common/data/remote/http_answer_reader.h"

#include "features/common/data/remote/answer_limits.h"

#include <algorithm>
#include <limits>

namespace
{

// Upper bound for `unsignedNumber`'s overflow test.
constexpr qint64 maxLength = std::numeric_limits<qint64>::max();

// Maps a hex digit to 0..15 and anything else to -1, so the same table serves base 10, where
// `digit >= base` refuses 'a'..'f'.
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
        // The overflow test keeps `value * base + digit` within `maxLength` without ever computing
        // a larger number: a Content-Length of twenty nines is refused here instead of wrapping to
        // a negative length.
        if (digit < 0 || digit >= base || value > (maxLength - digit) / base)
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

// The 3-digit status of "HTTP/1.1 200 OK".
std::optional<int> statusOf(QByteArrayView statusLine)
{
    // The line still carries the '\r' left by `readHead`'s split on '\n'; `trimmed` drops it, so
    // "HTTP/1.1 200 OK\r" gives the parts "HTTP/1.1", "200", "OK".
    const QList<QByteArray> parts = statusLine.trimmed().toByteArray().split(' ');
    if (parts.size() < 2 || !parts[0].startsWith("HTTP/") || parts[1].size() != 3)
        return std::nullopt;
    const std::optional<qint64> status = unsignedNumber(parts[1], 10);
    // Three digits allow at most 999; below 100, as in "099", is refused.
    if (!status || *status < 100)
        return std::nullopt;
    return int(*status);
}

// The body length the answer's Content-Length fields give: none without any, Malformed when one
// is unreadable or they differ.
std::variant<std::monostate, qint64, HttpAnswerReader::Malformed> declaredLength(const HttpHeaders& headers)
{
    std::optional<qint64> length;
    // Repeated Content-Length fields are accepted only when equal: "5" and "5" give 5, while "5"
    // and "6" give Malformed.
    for (const auto& [name, value] : headers.fields()) {
        if (name.compare("content-length", Qt::CaseInsensitive) != 0)
            continue;
        const std::optional<qint64> field = HttpAnswerReader::contentLength(value);
        if (!field || (length && *length != *field))
            return HttpAnswerReader::Malformed{QStringLiteral("The answer's Content-Length is malformed")};
        length = field;
    }
    if (!length)
        return std::monostate{};
    return *length;
}

} // namespace

HttpAnswerReader::HttpAnswerReader(bool headRequest, qint64 maxBodySize)
    : headRequest_(headRequest), maxBodySize_(maxBodySize)
{
}

std::optional<qint64> HttpAnswerReader::contentLength(QByteArrayView text)
{
    return unsignedNumber(text.trimmed(), 10);
}

HttpAnswerReader::Result HttpAnswerReader::feed(QByteArrayView bytes)
{
    // After an answer or a refusal the reader takes nothing more, so a second answer on the same
    // connection is never mixed into the first.
    if (stage_ == Stage::done)
        return Malformed{QStringLiteral("The answer was read already")};
    // Every stage takes at least one byte or ends the reading.
    while (!bytes.isEmpty()) {
        std::optional<Result> result;
        switch (stage_) {
        case Stage::head:
            result = readHead(bytes);
            break;
        case Stage::chunkLine:
            result = readChunkLine(bytes);
            break;
        case Stage::chunkEnd:
            result = readChunkEnd(bytes);
            break;
        case Stage::chunkData:
        case Stage::sizedBody:
        case Stage::bodyUntilClose:
            result = readBody(bytes);
            break;
        case Stage::done:
            break;
        }
        // On a result, any bytes still left in `bytes` (anything after the answer) are dropped.
        if (result)
            return finish(std::move(*result));
    }
    return Incomplete{};
}

HttpAnswerReader::Result HttpAnswerReader::close()
{
    if (stage_ == Stage::done)
        return Malformed{QStringLiteral("The answer was read already")};
    // A sized or chunked body that is cut short by the close stays Incomplete. Only a body with
    // neither framing ends with the connection.
    if (stage_ == Stage::bodyUntilClose) // the answer ends with the connection
        return finish(complete());
    return Incomplete{};
}

HttpAnswerReader::Result HttpAnswerReader::finish(Result result)
{
    // `complete` has already moved `answer_` into `result`, so resetting it here only frees what a
    // refusal left behind.
    stage_ = Stage::done;
    pending_ = QByteArray();
    answer_ = HttpAnswer();
    return result;
}

// `from` backs up by terminator length minus one, so a terminator split across feeds is still
// found. With "\r\n\r\n", if `pending_` ends in "\r\n\r" and the next feed starts with "\n", the
// search starts three bytes back. `taken` never lets `pending_` exceed `limit`. On a match, the
// bytes copied past the terminator are returned to `bytes`: with 10 pending and 20 taken, a
// terminator ending at 25 leaves 5 extra, so `bytes` resumes at offset 15.
bool HttpAnswerReader::takeLine(QByteArrayView& bytes, QByteArrayView terminator, qsizetype limit)
{
    // Only the new bytes, and the few before them, can complete the terminator.
    const qsizetype from = std::max<qsizetype>(0, pending_.size() - (terminator.size() - 1));
    const qsizetype taken = std::min(limit - pending_.size(), bytes.size());
    pending_.append(bytes.first(taken));
    const qsizetype end = pending_.indexOf(terminator, from);
    if (end < 0) {
        bytes = bytes.sliced(taken);
        return false;
    }
    const qsizetype lineEnd = end + terminator.size();
    bytes = bytes.sliced(taken - (pending_.size() - lineEnd)); // what follows the line stays
    pending_.truncate(lineEnd);
    return true;
}

std::optional<HttpAnswerReader::Result> HttpAnswerReader::readHead(QByteArrayView& bytes)
{
    // Room for a head of the largest size and its blank line, no more.
    if (!takeLine(bytes, "\r\n\r\n", maxHeadSize + 4)) {
        // No blank line yet: keep waiting while below the limit. A full buffer without the blank
        // line means the head is too long.
        if (pending_.size() < maxHeadSize + 4)
            return std::nullopt;
        return Malformed{QStringLiteral("The answer's head is longer than %1 bytes").arg(maxHeadSize)};
    }
    // The final "\r\n\r\n" is cut off before splitting. Each line keeps its '\r', which the later
    // trims remove.
    const QList<QByteArray> lines = pending_.first(pending_.size() - 4).split('\n');
    pending_ = QByteArray();
    const std::optional<int> status = statusOf(lines.front());
    if (!status)
        return Malformed{QStringLiteral("The answer's status line is malformed")};
    // For a 1xx answer `stage_` stays at `head` and `pending_` is already cleared, so the loop in
    // `feed` reads the next head from the bytes that follow.
    if (*status < 200) // an interim answer: the real one follows
        return std::nullopt;
    answer_.statusCode = *status;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines without a colon, or starting with one, are skipped rather than refused.
        if (colon > 0)
            answer_.headers.add(lines[i].first(colon).trimmed(), lines[i].mid(colon + 1).trimmed());
    }
    return startBody();
}

std::optional<HttpAnswerReader::Result> HttpAnswerReader::startBody()
{
    // These answers have no body whatever their headers declare.
    if (headRequest_ || answer_.statusCode == 204 || answer_.statusCode == 304)
        return complete();
    // Chunked framing takes precedence over any Content-Length.
    if (answer_.headers.value("transfer-encoding").toLower().contains("chunked")) {
        stage_ = Stage::chunkLine;
        return std::nullopt;
    }
    const auto length = declaredLength(answer_.headers);
    if (const auto* malformed = std::get_if<Malformed>(&length))
        return *malformed;
    if (const auto* expected = std::get_if<qint64>(&length)) {
        // A declared length over the cap is refused before a single body byte is read.
        if (*expected > maxBodySize_)
            return TooLarge{};
        if (*expected == 0)
            return complete();
        left_ = *expected;
        stage_ = Stage::sizedBody;
        return std::nullopt;
    }
    // Neither chunked nor sized: the body runs until `close`.
    stage_ = Stage::bodyUntilClose;
    return std::nullopt;
}

std::optional<HttpAnswerReader::Result> HttpAnswerReader::readChunkLine(QByteArrayView& bytes)
{
    if (!takeLine(bytes, "\r\n", maxChunkLineSize + 2)) {
        if (pending_.size() < maxChunkLineSize + 2)
            return std::nullopt;
        return Malformed{
            QStringLiteral("A chunk size line of the answer is longer than %1 bytes").arg(maxChunkLineSize)};
    }
    // `chopped(2)` removes the "\r\n". Chunk extensions after ';' are ignored.
    QByteArrayView sizeText = QByteArrayView(pending_).chopped(2);
    if (const qsizetype extension = sizeText.indexOf(';'); extension >= 0)
        sizeText = sizeText.first(extension);
    const std::optional<qint64> size = unsignedNumber(sizeText.trimmed(), 16);
    pending_ = QByteArray();
    if (!size)
        return Malformed{QStringLiteral("A chunk size of the answer is malformed")};
    // The bytes after the last chunk, including trailers and the final CRLF, are dropped by `feed`
    // once this result returns.
    if (*size == 0) // the last chunk; trailer fields are not waited for
        return complete();
    // Subtracting instead of adding keeps the test from overflowing. With a cap of 100 and 90 body
    // bytes held, a chunk of 0x10 (16) exceeds the 10 left and is refused.
    if (*size > maxBodySize_ - answer_.body.size())
        return TooLarge{};
    left_ = *size;
    stage_ = Stage::chunkData;
    return std::nullopt;
}

std::optional<HttpAnswerReader::Result> HttpAnswerReader::readChunkEnd(QByteArrayView& bytes)
{
    // Exactly two bytes are collected after each chunk's data, possibly across several feeds.
    const qsizetype taken = std::min<qsizetype>(2 - pending_.size(), bytes.size());
    pending_.append(bytes.first(taken));
    bytes = bytes.sliced(taken);
    if (pending_.size() < 2)
        return std::nullopt;
    const bool ends = pending_ == "\r\n";
    pending_ = QByteArray();
    if (!ends)
        return Malformed{QStringLiteral("A chunk of the answer does not end where its size says")};
    stage_ = Stage::chunkLine;
    return std::nullopt;
}

std::optional<HttpAnswerReader::Result> HttpAnswerReader::readBody(QByteArrayView& bytes)
{
    // A sized body or chunk takes at most `left_` bytes, so the bytes of the next chunk line stay
    // in `bytes`.
    const qsizetype taken =
        stage_ == Stage::bodyUntilClose ? bytes.size() : qsizetype(std::min<qint64>(left_, bytes.size()));
    // The body is refused as TooLarge whenever `appendWithinCap` returns false.
    if (!appendWithinCap(answer_.body, bytes.first(taken), maxBodySize_))
        return TooLarge{};
    bytes = bytes.sliced(taken);
    if (stage_ == Stage::bodyUntilClose)
        return std::nullopt;
    left_ -= taken;
    if (left_ > 0)
        return std::nullopt;
    if (stage_ == Stage::sizedBody)
        return complete();
    // After a chunk's data its CRLF must follow before the next size line.
    stage_ = Stage::chunkEnd;
    return std::nullopt;
}
