#include "features/common/data/remote/http_answer_reader.h"

#include <gtest/gtest.h>

namespace
{

// What a reading gave, as one comparable text: "answer 200 <body>", "incomplete" or "malformed".
std::string outcome(const HttpAnswerReader::Result& result)
{
    if (const auto* answer = std::get_if<HttpAnswer>(&result))
        return "answer " + std::to_string(answer->statusCode) + " " + answer->body.toStdString();
    return std::holds_alternative<HttpAnswerReader::Incomplete>(result) ? "incomplete" : "malformed";
}

// Every length and chunk size of the answer is checked before use: what cannot be an answer is
// refused at once, never taken as "up to the first NUL" or a size that wraps around.
TEST(HttpAnswerReader, ReadsEveryFramingAndRefusesBrokenLengths)
{
    const QByteArray head = "HTTP/1.1 200 OK\r\n";
    const struct {
        const char* name;
        QByteArray received;
        bool closed;
        std::string outcome;
    } cases[] = {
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
        EXPECT_EQ(outcome(HttpAnswerReader::read(c.received, c.closed, false)), c.outcome);
    }
}

} // namespace
