// The storage service's answer to the upload of a recording, read as the upload's exchange reads
// it: what arrived is read once part of it is there and again when all of it is (or the
// connection closed), then the client judges the answer and, for a failure, makes its DETAILS
// text. A complete answer's body is never longer than what arrived, and is exactly as long as a
// Content-Length says.
// Input: a flags byte (bit 0: the connection closed after the bytes, bit 1: a HEAD request), a
// u16 count of the bytes that arrived first, then the bytes.
#include "features/common/data/remote/error_details.h"
#include "features/common/data/remote/http_answer_reader.h"
#include "features/common/data/remote/http_exchange.h"
#include "fuzz_support.h"

#include <QCoreApplication>

namespace
{

void checkAnswer(const HttpAnswer& answer, qsizetype received)
{
    if (answer.body.size() > received)
        __builtin_trap(); // more body than bytes arrived
    if (answer.headers.value("transfer-encoding").toLower().contains("chunked"))
        return;
    const QByteArray length = answer.headers.value("content-length");
    if (!length.isNull() && !answer.body.isEmpty() && HttpAnswerReader::contentLength(length) != answer.body.size())
        __builtin_trap(); // the body is not as long as the answer says
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Bytes input(data, size);
    const quint8 flags = input.byte();
    const quint16 firstPart = input.u16();
    const QByteArrayView received = input.rest();
    const bool closed = flags & 1;
    const bool headRequest = flags & 2;

    HttpAnswerReader::read(received.first(std::min<qsizetype>(firstPart, received.size())), false, headRequest);
    HttpAnswerReader::Result result = HttpAnswerReader::read(received, closed, headRequest);
    const auto* answer = std::get_if<HttpAnswer>(&result);
    if (!answer)
        return 0;
    checkAnswer(*answer, received.size());

    RequestOptions request;
    request.method = headRequest ? "HEAD" : "PUT";
    request.url = QUrl(QStringLiteral("https://storage.example.com/recordings/rec?sig=abc"));
    request.body = FileBody{QStringLiteral("/tmp/rec.asi"), 100};
    std::variant<HttpResponse, HttpError> outcome =
        judgedAnswer(request, answer->statusCode, answer->headers, answer->body);
    if (const auto* error = std::get_if<HttpError>(&outcome))
        mapErrorDetails(*error);
    return 0;
}
