// The storage service's answer to the upload of a recording, read as the upload's exchange reads
// it: in pieces as they arrive and, when the connection closed, to its end; then the client
// judges a whole answer and, for a failure, makes its DETAILS text. The same bytes fed at once
// give the same outcome; an answer's body is never longer than what arrived or than the cap, and
// is exactly as long as a Content-Length says; the reader never holds much more than the cap.
// Input: a flags byte (bit 0: the connection closed after the bytes, bit 1: a HEAD request,
// bit 2: a cap of bits 3-7 in bytes instead of the upload's), a u16 size of the pieces the bytes
// arrive in (0 reads as 1), then the bytes.
#include "features/common/data/remote/error_details.h"
#include "features/common/data/remote/http_answer_reader.h"
#include "features/common/data/remote/http_exchange.h"
#include "features/main/data/remote/remote_data_store.h"
#include "fuzz_support.h"

#include <QCoreApplication>

namespace
{

struct Reading {
    HttpAnswerReader::Result result;
    qsizetype mostHeld = 0;
};

Reading read(QByteArrayView received, qsizetype pieceSize, bool closed, bool headRequest, qint64 cap)
{
    HttpAnswerReader reader(headRequest, cap);
    Reading reading{HttpAnswerReader::Incomplete{}};
    for (qsizetype at = 0; at < received.size(); at += pieceSize) {
        reading.result = reader.feed(received.sliced(at, std::min(pieceSize, received.size() - at)));
        reading.mostHeld = std::max(reading.mostHeld, reader.heldBytes());
        if (!std::holds_alternative<HttpAnswerReader::Incomplete>(reading.result))
            return reading; // the exchange stops reading here
    }
    if (closed)
        reading.result = reader.close();
    return reading;
}

bool sameOutcome(const HttpAnswerReader::Result& a, const HttpAnswerReader::Result& b)
{
    if (a.index() != b.index())
        return false;
    if (const auto* answer = std::get_if<HttpAnswer>(&a)) {
        const auto& other = std::get<HttpAnswer>(b);
        return answer->statusCode == other.statusCode && answer->headers == other.headers && answer->body == other.body;
    }
    if (const auto* malformed = std::get_if<HttpAnswerReader::Malformed>(&a))
        return malformed->problem == std::get<HttpAnswerReader::Malformed>(b).problem;
    return true;
}

void checkAnswer(const HttpAnswer& answer, qsizetype received, qint64 cap)
{
    if (answer.body.size() > received || answer.body.size() > cap)
        __builtin_trap(); // more body than bytes arrived, or than the cap allows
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
    const qsizetype pieceSize = std::max<quint16>(input.u16(), 1);
    const QByteArrayView received = input.rest();
    const bool closed = flags & 1;
    const bool headRequest = flags & 2;
    const qint64 cap = (flags & 4) ? flags >> 3 : RemoteDataStore::maxStorageAnswerSize;

    const Reading inPieces = read(received, pieceSize, closed, headRequest, cap);
    if (!sameOutcome(inPieces.result, read(received, received.size() + 1, closed, headRequest, cap).result))
        __builtin_trap(); // where the bytes were split changed what they mean
    if (inPieces.mostHeld > cap + 4 * HttpAnswerReader::maxHeadSize)
        __builtin_trap(); // held more than the cap and a head
    const auto* answer = std::get_if<HttpAnswer>(&inPieces.result);
    if (!answer)
        return 0;
    checkAnswer(*answer, received.size(), cap);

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
