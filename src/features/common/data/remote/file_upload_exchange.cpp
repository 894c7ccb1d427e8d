#include "features/common/data/remote/file_upload_exchange.h"

#include "features/common/data/remote/http_exchange.h"
#include "services/generic/clock.h"

#include <QScopedValueRollback>
#include <QSslSocket>

namespace
{

// The file goes out in parts of this size: each is read and handed to the system at once, while
// it is still in the processor's cache. More is read only once the system took all of the last
// part, so an upload holds about one part of memory.
constexpr qint64 uploadPartSize = 256 * 1024;

} // namespace

FileUploadExchange::FileUploadExchange(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

FileUploadExchange::~FileUploadExchange() = default;

void FileUploadExchange::start(const RequestOptions& options)
{
    const auto& body = std::get<FileBody>(options.body);
    file_.setFileName(body.path);
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        fail(Failure::cannotReadFile, file_.errorString());
        return;
    }
    length_ = body.length;
    method_ = options.method;
    headers_ = options.headers;
    limits_ = options.limits;
    reader_.emplace(method_ == "HEAD", limits_.maxBodySize);
    const QUrl& url = options.url;
    target_ = url.path(QUrl::FullyEncoded).toUtf8();
    if (target_.isEmpty())
        target_ = "/";
    if (url.hasQuery())
        target_ += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    host_ = url.host(QUrl::FullyEncoded).toUtf8();
    if (host_.contains(':'))
        host_ = '[' + host_ + ']';
    if (url.port() != -1)
        host_ += ':' + QByteArray::number(url.port());

    const bool secure = url.scheme() == QLatin1String("https");
    socket_ = secure ? new QSslSocket(this) : new QTcpSocket(this);
    idleTimer_ = clock_.createTimer(this);
    connect(idleTimer_, &ClockTimer::timeout, this,
            [this] { fail(Failure::timeout, limits_.describe(AnswerLimit::inactivity)); });
    deadlineTimer_ = clock_.createTimer(this);
    connect(deadlineTimer_, &ClockTimer::timeout, this,
            [this] { fail(Failure::timeout, limits_.describe(AnswerLimit::deadline)); });
    connect(socket_, &QTcpSocket::bytesWritten, this, &FileUploadExchange::onBytesWritten);
    connect(socket_, &QTcpSocket::readyRead, this, &FileUploadExchange::onReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this, &FileUploadExchange::onClosed);
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            onClosed();
        else
            fail(Failure::connectionError, socket_->errorString());
    });
    progress();
    if (secure) {
        auto* tls = static_cast<QSslSocket*>(socket_);
        connect(tls, &QSslSocket::encrypted, this, &FileUploadExchange::sendHead);
        tls->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    } else {
        connect(socket_, &QTcpSocket::connected, this, &FileUploadExchange::sendHead);
        socket_->connectToHost(url.host(), quint16(url.port(80)));
    }
}

void FileUploadExchange::sendHead()
{
    progress();
    // Without this, the short last packet of each part waits for the peer's acknowledgement.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QByteArray head = method_ + ' ' + target_ + " HTTP/1.1\r\nHost: " + host_ + "\r\n";
    for (const auto& [name, value] : headers_.fields())
        head += name + ": " + value + "\r\n";
    if (!headers_.contains("content-length"))
        head += "Content-Length: " + QByteArray::number(length_) + "\r\n";
    head += "Connection: close\r\n\r\n";
    headSent_ = true;
    socket_->write(head);
    pump();
}

void FileUploadExchange::pump()
{
    // A flush may report the bytes written at once, which calls this again: the loop below goes on.
    if (finished_ || !headSent_ || pumping_)
        return;
    const QScopedValueRollback guard(pumping_, true);
    while (sent_ < length_ && socket_->bytesToWrite() == 0) {
        // A fresh array for every part: the socket queues the array itself, not a copy of it.
        QByteArray part(qsizetype(std::min(uploadPartSize, length_ - sent_)), Qt::Uninitialized);
        const qint64 read = file_.read(part.data(), part.size());
        if (read <= 0) {
            fail(Failure::cannotReadFile, read < 0 ? file_.errorString() : QStringLiteral("The file ended early"));
            return;
        }
        part.truncate(qsizetype(read));
        sent_ += read;
        socket_->write(part);
        socket_->flush(); // to the system now, while the part is still in the cache
        if (finished_)
            return;
    }
}

void FileUploadExchange::onBytesWritten()
{
    progress();
    pump();
    // The whole body is out: from now on only the answer is waited for.
    if (!finished_ && sent_ == length_ && socket_->bytesToWrite() == 0 && !deadlineTimer_->isActive())
        deadlineTimer_->start(limits_.deadline, false);
}

void FileUploadExchange::onReadyRead()
{
    if (finished_)
        return;
    progress();
    takeAnswer(reader_->feed(socket_->readAll()), false);
}

void FileUploadExchange::onClosed()
{
    if (finished_)
        return;
    HttpAnswerReader::Result result = reader_->feed(socket_->readAll());
    if (std::holds_alternative<HttpAnswerReader::Incomplete>(result))
        result = reader_->close();
    takeAnswer(std::move(result), true);
}

void FileUploadExchange::takeAnswer(HttpAnswerReader::Result result, bool closed)
{
    if (auto* answer = std::get_if<HttpAnswer>(&result)) {
        answer_ = std::move(*answer);
        succeed();
    } else if (const auto* malformed = std::get_if<HttpAnswerReader::Malformed>(&result)) {
        fail(Failure::connectionError, malformed->problem);
    } else if (std::holds_alternative<HttpAnswerReader::TooLarge>(result)) {
        fail(Failure::connectionError, limits_.describe(AnswerLimit::size));
    } else if (closed) {
        fail(Failure::connectionError, QStringLiteral("The connection closed before the whole answer"));
    }
}

void FileUploadExchange::progress()
{
    if (idleTimer_ && !finished_)
        idleTimer_->start(limits_.inactivityTimeout, false);
}

void FileUploadExchange::succeed()
{
    finished_ = true;
    idleTimer_->stop();
    deadlineTimer_->stop();
    reader_.reset();
    socket_->abort();
    emit finished();
}

void FileUploadExchange::fail(Failure failure, const QString& message)
{
    if (finished_)
        return;
    finished_ = true;
    failure_ = failure;
    failureMessage_ = message;
    if (idleTimer_) {
        idleTimer_->stop();
        deadlineTimer_->stop();
    }
    reader_.reset(); // what arrived of the answer goes now
    if (socket_)
        socket_->abort();
    emit finished();
}
