#include "features/common/data/remote/http_answer_reader.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

constexpr qint64 noCap = std::numeric_limits<qint64>::max();

// What a reading gave, as one comparable text: "answer 200 <body>", "incomplete", "malformed" or
// "too large".
std::string outcome(const HttpAnswerReader::Result& result)
{
    if (const auto* answer = std::get_if<HttpAnswer>(&result))
        return "answer " + std::to_string(answer->statusCode) + " " + answer->body.toStdString();
    if (std::holds_alternative<HttpAnswerReader::TooLarge>(result))
        return "too large";
    return std::holds_alternative<HttpAnswerReader::Incomplete>(result) ? "incomplete" : "malformed";
}

// `received` as a connection delivers it in pieces of `pieceSize`, read as the upload's exchange
// reads it: until the reader gives the answer or refuses, then (`closed`) to the connection's end.
std::string readInPieces(QByteArrayView received, qsizetype pieceSize, bool closed, qint64 cap = noCap)
{
    HttpAnswerReader reader(false, cap);
    HttpAnswerReader::Result result = HttpAnswerReader::Incomplete{};
    for (qsizetype at = 0; at < received.size(); at += pieceSize) {
        result = reader.feed(received.sliced(at, std::min(pieceSize, received.size() - at)));
        if (!std::holds_alternative<HttpAnswerReader::Incomplete>(result))
            return outcome(result);
    }
    return outcome(closed ? reader.close() : result);
}

struct ReadCase {
    const char* name;
    QByteArray received;
    bool closed; // the connection ended after the bytes
    std::string outcome;
};

// Every length and chunk size of the answer is checked before use: what cannot be an answer is
// refused at once, never taken as "up to the first NUL" or a size that wraps around. Where the
// connection splits the bytes changes nothing: the same answer byte by byte, in threes and at once.
TEST(HttpAnswerReader, ReadsEveryFramingAndRefusesBrokenLengthsWhereverTheBytesAreSplit)
{
    const QByteArray head = "HTTP/1.1 200 OK\r\n";
    const ReadCase cases[] = {
        {"content length", head + "Content-Length: 2\r\n\r\nok", false, "answer 200 ok"},
        {"content length, more to come", head + "Content-Length: 5\r\n\r\nok", false, "incomplete"},
        {"content length, closed early", head + "Content-Length: 5\r\n\r\nok", true, "incomplete"},
        {"negative content length", head + "Content-Length: -1\r\n\r\nok", false, "malformed"},
        {"signed content length", head + "Content-Length: +2\r\n\r\nok", false, "malformed"},
        {"content length beyond 63 bits", head + "Content-Length: 9223372036854775808\r\n\r\n", false, "malformed"},
        {"largest content length", head + "Content-Length: 9223372036854775807\r\n\r\nok", false, "incomplete"},
        {"content length that is not a number", head + "Content-Length: 2x\r\n\r\nok", false, "malformed"},
        {"two equal content lengths", head + "Content-Length: 2\r\ncontent-length: 2\r\n\r\nok", false,
         "answer 200 ok"},
        {"two different content lengths", head + "Content-Length: 2\r\nContent-Length: 1\r\n\r\nok", false,
         "malformed"},
        {"chunked", head + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;x=1\r\nde\r\n0\r\n\r\n", false,
         "answer 200 abcde"},
        {"chunked, more to come", head + "Transfer-Encoding: chunked\r\n\r\n3\r\nab", false, "incomplete"},
        {"largest chunk size", head + "Transfer-Encoding: chunked\r\n\r\n7fffffffffffffff\r\nabc", false, "incomplete"},
        {"chunk size beyond 63 bits", head + "Transfer-Encoding: chunked\r\n\r\n8000000000000000\r\nabc", false,
         "malformed"},
        {"chunk size of 17 digits", head + "Transfer-Encoding: chunked\r\n\r\n10000000000000000\r\nabc", false,
         "malformed"},
        {"negative chunk size", head + "Transfer-Encoding: chunked\r\n\r\n-1\r\nabc", false, "malformed"},
        {"chunk size that is not hex", head + "Transfer-Encoding: chunked\r\n\r\nxyz\r\nabc", false, "malformed"},
        {"chunk longer than its size", head + "Transfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n", false,
         "malformed"},
        {"ends with the connection", head + "\r\nuntil close", true, "answer 200 until close"},
        {"ends with the connection, still open", head + "\r\nuntil close", false, "incomplete"},
        {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n",
         false, "answer 201 "},
        {"no body for 204", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", false, "answer 204 "},
        {"inside the head", "HTTP/1.1 200 OK\r\nContent-Le", false, "incomplete"},
        {"status that is not a number", "HTTP/1.1 2x0 OK\r\n\r\n", false, "malformed"},
        {"status of four digits", "HTTP/1.1 2000 OK\r\n\r\n", false, "malformed"},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", false, "malformed"},
        {"head without end beyond the limit", head + QByteArray(HttpAnswerReader::maxHeadSize, 'x'), false,
         "malformed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const qsizetype pieceSize : {c.received.size() + 1, qsizetype(1), qsizetype(3)}) {
            SCOPED_TRACE(pieceSize);
            EXPECT_EQ(readInPieces(c.received, pieceSize, c.closed), c.outcome);
        }
    }
}

// A body over the cap is refused as soon as its length or a chunk size says so, or else at the
// byte that passes it; one exactly at the cap is read.
TEST(HttpAnswerReader, RefusesABodyOverItsCapAsSoonAsItIsKnown)
{
    const QByteArray head = "HTTP/1.1 200 OK\r\n";
    const QByteArray chunked = head + "Transfer-Encoding: chunked\r\n\r\n";
    const ReadCase cases[] = {
        {"content length at the cap", head + "Content-Length: 10\r\n\r\n0123456789", false, "answer 200 0123456789"},
        {"content length over the cap, before any body", head + "Content-Length: 11\r\n\r\n", false, "too large"},
        {"a chunk over the cap, before its bytes", chunked + "b\r\n", false, "too large"},
        {"chunks that pass the cap together", chunked + "6\r\n012345\r\n5\r\n", false, "too large"},
        {"chunks up to the cap", chunked + "6\r\n012345\r\n4\r\n6789\r\n0\r\n\r\n", false, "answer 200 0123456789"},
        {"until close, over the cap while open", head + "\r\n0123456789a", false, "too large"},
        {"until close, at the cap", head + "\r\n0123456789", true, "answer 200 0123456789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readInPieces(c.received, c.received.size() + 1, c.closed, 10), c.outcome);
        EXPECT_EQ(readInPieces(c.received, 1, c.closed, 10), c.outcome);
    }
}

// An answer that never ends, read as it arrives in 64 KiB pieces: the reader never holds more
// than the cap (and a line), refuses the answer by the piece that passes the cap, and then holds
// nothing.
TEST(HttpAnswerReader, AnAnswerThatNeverEndsIsRefusedAtItsCapHoldingNoMoreThanIt)
{
    constexpr qint64 cap = 1024 * 1024;
    const QByteArray piece(64 * 1024, 'x');
    const QByteArray head = "HTTP/1.1 200 OK\r\n";
    const struct {
        const char* name;
        QByteArray head;
        QByteArray piece; // repeated for ever
    } cases[] = {
        {"huge content length", head + "Content-Length: 1099511627776\r\n\r\n", piece},
        {"no length", head + "\r\n", piece},
        {"chunked without a last chunk", head + "Transfer-Encoding: chunked\r\n\r\n",
         "1000\r\n" + QByteArray(0x1000, 'x') + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpAnswerReader reader(false, cap);
        HttpAnswerReader::Result result = reader.feed(c.head);
        qint64 fed = c.head.size();
        QByteArray stream;
        while (std::holds_alternative<HttpAnswerReader::Incomplete>(result) && fed <= 2 * cap) {
            // Pieces of 64 KiB, wherever they split the chunks.
            while (stream.size() < piece.size())
                stream += c.piece;
            result = reader.feed(stream.first(piece.size()));
            stream.remove(0, piece.size());
            fed += piece.size();
            ASSERT_LE(reader.heldBytes(), cap + HttpAnswerReader::maxChunkLineSize + 2);
        }
        EXPECT_EQ(outcome(result), "too large");
        EXPECT_LE(fed, cap + 2 * piece.size()) << "read on past the cap";
        EXPECT_EQ(reader.heldBytes(), 0);
    }
}

} // namespace
