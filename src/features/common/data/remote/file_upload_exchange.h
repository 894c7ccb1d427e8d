#pragma once

#include "features/common/data/remote/answer_limits.h"
#include "features/common/data/remote/http_answer_reader.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class Clock;
class ClockTimer;
class QTcpSocket;
struct RequestOptions;

// One HTTP/1.1 exchange whose request body is a file, sent from the file straight to a
// connection of its own (TLS for https) on the calling thread, in large parts. Qt's network
// access would pass the body to its own thread in 16 KiB pieces, each a round trip between the
// threads, at several times the CPU of the sending itself. The answer is read as it arrives,
// within the request's AnswerLimits (its deadline counts from the body's last byte). No redirect
// is followed; the connection closes after the answer. `finished` is raised once, then `answer`
// or `failure` tells the outcome. Lives on the UI thread; owned by the caller for one exchange.
class FileUploadExchange final : public QObject
{
    Q_OBJECT
public:
    using Answer = HttpAnswer;
    enum class Failure { none, cannotReadFile, connectionError, timeout };

    FileUploadExchange(Clock& clock, QObject* parent = nullptr);
    ~FileUploadExchange() override;

    // The request's body must be a FileBody; its method, URL and headers are sent as they are.
    void start(const RequestOptions& options);
    bool isFinished() const { return finished_; }
    const std::optional<Answer>& answer() const { return answer_; }
    Failure failure() const { return failure_; }
    const QString& failureMessage() const { return failureMessage_; }

signals:
    void finished();

private:
    void sendHead();
    // Hands the file to the connection part by part while it takes them at once.
    void pump();
    void onBytesWritten();
    void onReadyRead();
    void onClosed();
    // What the reader made of the bytes so far: succeeds once the whole answer is there, fails
    // when it is malformed or too large or, with `closed`, incomplete.
    void takeAnswer(HttpAnswerReader::Result result, bool closed);
    void progress();
    void succeed();
    void fail(Failure failure, const QString& message);

    Clock& clock_;
    QTcpSocket* socket_ = nullptr; // a QSslSocket for https
    ClockTimer* idleTimer_ = nullptr;
    ClockTimer* deadlineTimer_ = nullptr;
    QFile file_;
    QByteArray method_;
    QByteArray target_;
    QByteArray host_;
    HttpHeaders headers_;
    qint64 length_ = 0;
    qint64 sent_ = 0;
    AnswerLimits limits_;
    std::optional<HttpAnswerReader> reader_;
    bool headSent_ = false;
    bool pumping_ = false;
    bool finished_ = false;
    std::optional<Answer> answer_;
    Failure failure_ = Failure::none;
    QString failureMessage_;
};
