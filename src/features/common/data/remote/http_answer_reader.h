#pragma once

#include "features/common/data/remote/http_headers.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <variant>

// One HTTP/1.1 answer as it arrived on a connection.
struct HttpAnswer {
    int statusCode = 0;
    HttpHeaders headers;
    QByteArray body;
};

// Reads an HTTP/1.1 answer from the bytes a connection delivered so far, as a parser of hostile
// input: every length and chunk size is checked before use, and what breaks the framing is
// refused at once rather than waited for.
//   "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok" -> HttpAnswer{200, {Content-Length: 2}, "ok"}
//   "HTTP/1.1 200 OK\r\nContent-Le"                  -> HttpAnswerReader::Incomplete
//   "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n"   -> HttpAnswerReader::Malformed
namespace HttpAnswerReader
{

// A longer head (status line and header fields) is refused.
constexpr qsizetype maxHeadSize = 64 * 1024;

struct Incomplete {
};
struct Malformed {
    QString problem;
};
using Result = std::variant<HttpAnswer, Incomplete, Malformed>;

// `closed`: the connection has ended, so an answer framed by its end is complete. Interim 1xx
// answers are skipped. A HEAD request's answer (`headRequest`), 204 and 304 have no body.
Result read(QByteArrayView received, bool closed, bool headRequest);

// A Content-Length value: decimal digits only, no sign, no overflow. None when malformed.
std::optional<qint64> contentLength(QByteArrayView text);

// The body of a chunked answer: "3\r\nabc\r\n0\r\n\r\n" -> "abc". Chunk sizes are hex digits
// with optional extensions after ";"; a size that does not fit in 63 bits is malformed.
std::variant<QByteArray, Incomplete, Malformed> dechunked(QByteArrayView data);

} // namespace HttpAnswerReader
