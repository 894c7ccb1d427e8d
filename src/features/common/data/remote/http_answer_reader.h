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

// Reads one HTTP/1.1 answer from the bytes of a connection as they arrive, in time and memory
// linear in their size: every byte is looked at once and chunked bodies are decoded as they
// come. A parser of hostile input: every length and chunk size is checked before use, and what
// breaks the framing (Malformed) or the size cap (TooLarge) is refused at once rather than
// waited for.
//   feed("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok") -> HttpAnswer{200, {Content-Length: 2}, "ok"}
//   feed("HTTP/1.1 200 OK\r\nContent-Le")                  -> Incomplete
//   feed("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n")   -> Malformed
// Interim 1xx answers are skipped. One reader per answer; once it gave the answer or refused,
// it takes nothing more.
class HttpAnswerReader final
{
public:
    // A longer head (status line and header fields) is refused, and so is a longer chunk-size line.
    static constexpr qsizetype maxHeadSize = 64 * 1024;
    static constexpr qsizetype maxChunkLineSize = 4 * 1024;

    struct Incomplete {
    };
    struct Malformed {
        QString problem;
    };
    // The body is longer than the cap.
    struct TooLarge {
    };
    using Result = std::variant<HttpAnswer, Incomplete, Malformed, TooLarge>;

    // `headRequest`: the answer to a HEAD request, which has no body (nor have 204 and 304). A
    // body longer than `maxBodySize` is refused, a declared length or chunk size as soon as read.
    HttpAnswerReader(bool headRequest, qint64 maxBodySize);

    // Takes the next bytes the connection delivered.
    Result feed(QByteArrayView bytes);
    // The connection ended: an answer framed by its end is complete now, any other stays
    // Incomplete.
    Result close();
    // Bytes of the answer held now (head or chunk-size line being read, and the body), storage
    // included.
    qsizetype heldBytes() const { return pending_.capacity() + answer_.body.capacity(); }

    // A Content-Length value: decimal digits only, no sign, no overflow. None when malformed.
    static std::optional<qint64> contentLength(QByteArrayView text);

private:
    enum class Stage { head, chunkLine, chunkData, chunkEnd, sizedBody, bodyUntilClose, done };
    // Each stage takes what it can of `bytes` and drops it from there; the result when the answer
    // is whole or refused.
    std::optional<Result> readHead(QByteArrayView& bytes);
    std::optional<Result> startBody();
    std::optional<Result> readChunkLine(QByteArrayView& bytes);
    std::optional<Result> readChunkEnd(QByteArrayView& bytes);
    std::optional<Result> readBody(QByteArrayView& bytes);
    // Takes bytes into `pending_` up to and including `terminator`, or up to `limit` bytes without
    // it; true once the terminator is in.
    bool takeLine(QByteArrayView& bytes, QByteArrayView terminator, qsizetype limit);
    Result complete() { return std::move(answer_); }
    // Ends the reading with `result`, freeing what it held.
    Result finish(Result result);

    bool headRequest_;
    qint64 maxBodySize_;
    Stage stage_ = Stage::head;
    QByteArray pending_; // the head, chunk-size line or chunk end read so far
    HttpAnswer answer_;
    qint64 left_ = 0; // bytes still to come of the sized body or of the current chunk
};
