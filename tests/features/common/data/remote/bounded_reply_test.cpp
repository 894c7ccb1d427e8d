#include "features/common/data/remote/bounded_reply.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"
#include "support/wait_until.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Endless = LoopbackHttpServer::Endless;

namespace
{

class BoundedReplyTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    // A GET to the server, read within `limits`.
    std::unique_ptr<BoundedReply> get()
    {
        return std::make_unique<BoundedReply>(network.get(QNetworkRequest(QUrl(server.url(QStringLiteral("/a"))))),
                                              clock, limits);
    }

    const AnswerLimits limits{1024 * 1024, 30s, 120s};
    FakeClock clock;
    LoopbackHttpServer server;
    QNetworkAccessManager network;
};

// An answer that keeps coming as fast as it is read: what it holds, in the reply and in Qt's
// buffer under it, never passes the cap (measured at every arrival). The answer ends as too large before any time
// passed, its connection is closed and nothing of it is kept.
TEST_F(BoundedReplyTest, AnAnswerThatNeverEndsIsCutAtItsCap)
{
    for (const auto& [name, framing] :
         {std::pair{"huge content length", Endless::hugeLength}, std::pair{"no length", Endless::noLength},
          std::pair{"chunked without a last chunk", Endless::chunkedWithoutEnd}}) {
        SCOPED_TRACE(name);
        server.setHandler(LoopbackHttpServer::endless(framing));
        const QDateTime start = clock.now();
        auto answer = get();
        qint64 mostHeld = 0;
        QObject::connect(answer->reply(), &QNetworkReply::readyRead, answer.get(), [&] {
            mostHeld = std::max(mostHeld, answer->body().capacity() + answer->reply()->bytesAvailable());
        });
        ASSERT_TRUE(waitUntil([&] { return server.endlessCount() == 1 || answer->isFinished(); }));
        server.pumpUntil(clock, [&] { return answer->isFinished(); });
        ASSERT_TRUE(answer->isFinished());

        EXPECT_EQ(answer->brokenLimit(), AnswerLimit::size);
        EXPECT_EQ(answer->errorText(), QStringLiteral("The answer is longer than 1048576 bytes"));
        EXPECT_EQ(answer->status(), 0);
        EXPECT_LE(mostHeld, limits.maxBodySize);
        EXPECT_EQ(answer->body().capacity(), 0);
        EXPECT_EQ(clock.now(), start);
        EXPECT_TRUE(waitUntil([&] { return server.openConnectionCount() == 0; })) << "its connection stays open";
    }
}

// A byte every second keeps the answer from pausing, but not from ending at its deadline, counted
// from the request.
TEST_F(BoundedReplyTest, ATrickledAnswerEndsAtItsDeadline)
{
    server.setHandler(LoopbackHttpServer::endless(Endless::chunkedWithoutEnd));
    auto answer = get();
    ASSERT_TRUE(waitUntil([&] { return server.endlessCount() == 1; }));
    EXPECT_EQ(server.trickleUntil(clock, [&] { return answer->isFinished(); }), limits.deadline);

    EXPECT_EQ(answer->brokenLimit(), AnswerLimit::deadline);
    EXPECT_EQ(answer->errorText(), QStringLiteral("No whole answer within 120000 ms"));
    EXPECT_TRUE(answer->body().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return server.openConnectionCount() == 0; })) << "its connection stays open";
}

// An answer within the limits is read whole, with its status.
TEST_F(BoundedReplyTest, AnAnswerWithinItsLimitsIsReadWhole)
{
    const QByteArray body(limits.maxBodySize, 'x');
    server.setHandler(LoopbackHttpServer::always(200, body, "text/plain"));
    auto answer = get();
    ASSERT_TRUE(waitUntil([&] { return answer->isFinished(); }));
    EXPECT_FALSE(answer->brokenLimit());
    EXPECT_EQ(answer->status(), 200);
    EXPECT_EQ(answer->errorText(), QString());
    EXPECT_EQ(answer->takeBody(), body);
}

} // namespace
