// Reading a chunked answer as the upload's exchange does, in the 64 KiB pieces a connection
// delivers, against reading the same bytes in one piece, in pairs: CPU time of the reading
// thread. The answer is 1, 4 or 16 MiB in chunks of 8 KiB, so the pieces split chunks and their
// framing at ever other places. Read in pieces, the answer must cost what it costs at once
// whatever its size: the ratio stays flat from 1 to 16 MiB (it grew with the size while every
// arrival decoded the whole answer again).
#include "features/common/data/remote/http_answer_reader.h"

#include "support/bench_figures.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr qsizetype pieceSize = 64 * 1024;

QByteArray chunkedAnswer(qint64 bodySize)
{
    const QByteArray chunk(8 * 1024, 'x');
    QByteArray answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (qint64 written = 0; written < bodySize; written += chunk.size())
        answer += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    return answer + "0\r\n\r\n";
}

// Reads the answer `times` times in pieces of `piece` bytes; false when one is not read whole.
bool readAnswer(const QByteArray& answer, qint64 bodySize, qsizetype piece, int times)
{
    for (int i = 0; i < times; ++i) {
        HttpAnswerReader reader(false, bodySize);
        HttpAnswerReader::Result result = HttpAnswerReader::Incomplete{};
        for (qsizetype at = 0; at < answer.size() && std::holds_alternative<HttpAnswerReader::Incomplete>(result);
             at += piece)
            result = reader.feed(QByteArrayView(answer).sliced(at, std::min(piece, answer.size() - at)));
        const auto* read = std::get_if<HttpAnswer>(&result);
        if (!read || read->body.size() != bodySize)
            return false;
        benchmark::DoNotOptimize(read->body.constData());
    }
    return true;
}

void BM_ChunkedAnswerInPiecesAgainstAtOnce(benchmark::State& state)
{
    const qint64 bodySize = state.range(0) * 1024 * 1024;
    const QByteArray answer = chunkedAnswer(bodySize);
    const int times = int(64 / state.range(0)); // 64 MiB of answers per measurement
    // Once each untimed: the first reading of a size pays for the allocator growing its heap.
    if (!readAnswer(answer, bodySize, pieceSize, 1) || !readAnswer(answer, bodySize, answer.size(), 1))
        state.SkipWithError("the answer was not read whole");
    PairedFigures cpu;
    int pair = 0;
    for (auto _ : state) {
        double inPieces = 0;
        double atOnce = 0;
        auto ours = [&] {
            const double before = threadCpuSeconds();
            if (!readAnswer(answer, bodySize, pieceSize, times))
                state.SkipWithError("the answer was not read whole in pieces");
            inPieces = threadCpuSeconds() - before;
        };
        auto anchor = [&] {
            const double before = threadCpuSeconds();
            if (!readAnswer(answer, bodySize, answer.size(), times))
                state.SkipWithError("the answer was not read whole at once");
            atOnce = threadCpuSeconds() - before;
        };
        runPair(pair++, ours, anchor);
        cpu.add(inPieces / times, atOnce / times);
    }
    state.SetBytesProcessed(state.iterations() * times * bodySize);
    cpu.report(state, "cpu_ratio", "pieces_ms", "once_ms", 1000.0);
}

// Nine pairs per size: each side goes first four or five times.
BENCHMARK(BM_ChunkedAnswerInPiecesAgainstAtOnce)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace
