/*
 * Reads, writes and follows documents through a cloud document store's REST API. read sends one
 * GET and resolves a promise when its BoundedReply finishes. mergeFields queues PATCH writes per
 * document path and sends them one at a time, so a document's writes reach the store in call
 * order. A per-path DocumentState ties together the write queue, a count of finished writes and
 * the open subscriptions. A confirmed write goes straight to subscriptions whose fields it covers,
 * while a failure makes them deliver their next read.
 */
#include "features/main/data/remote/document_store_client.h"

#include "features/common/data/remote/bounded_reply.h"
#include "features/common/utils/json_read.h"
#include "features/main/data/remote/document_time.h"
#include "services/generic/clock.h"

#include <QCoroFuture>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPromise>

#include <stdexcept>

namespace
{

// Error details quote at most this many characters of the answer body.
constexpr qsizetype maxDetailsBodyLength = 1000;

// 408, 429 and every 5xx are passed as transient in the error's second field; all other non-2xx
// statuses are not.
bool isTransientStatus(int status)
{
    return status == 408 || status == 429 || status >= 500;
}

// The "status" of the store's error answer: {"error": {"code": 404, "status": "NOT_FOUND"}}, alone
// or as the first element of a list; empty for any other shape.
QString errorStatus(const QByteArray& body)
{
    const std::optional<nlohmann::ordered_json> json = JsonRead::parse(body);
    if (!json)
        return {};
    const auto& answer = json->is_array() && !json->empty() ? json->front() : *json;
    const nlohmann::ordered_json* error = JsonRead::member(answer, "error");
    return error ? JsonRead::textMember(*error, "status").value_or(QString()) : QString();
}

QString excerpt(const QByteArray& body)
{
    const QString text = QString::fromUtf8(body);
    // Example: a 1500-character body becomes its first 1000 characters followed by an ellipsis.
    return text.size() > maxDetailsBodyLength ? text.first(maxDetailsBodyLength) + QStringLiteral("…") : text;
}

// Copies only the named top-level fields, in their original order; this gives a subscription just
// the fields of its mask.
nlohmann::ordered_json onlyFields(const nlohmann::ordered_json& fields, const QStringList& names)
{
    auto result = nlohmann::ordered_json::object();
    for (const auto& [name, value] : fields.items()) {
        if (names.contains(QString::fromStdString(name)))
            result[name] = value;
    }
    return result;
}

} // namespace

// A read in flight: the promise its coroutine awaits, and the reply as a QPointer, which turns
// null if the reply is deleted first.
struct DocumentStoreClient::PendingRead {
    QPromise<DocumentResult> promise;
    QPointer<BoundedReply> answer;
};

// A queued write holds the fields to merge and their names, which serve as both masks. It also
// holds the optional precondition and, once sent, its reply; only the front write of a path's
// queue has one.
struct DocumentStoreClient::PendingWrite {
    nlohmann::ordered_json fields;
    QStringList fieldNames;
    std::optional<QString> expectedUpdateTime;
    QPromise<DocumentResult> promise;
    QPointer<BoundedReply> answer;
};

DocumentStoreClient::DocumentStoreClient(DocumentStoreSettings settings, Clock& clock, QObject* parent)
    : DocumentStoreClient(std::move(settings), clock, std::make_unique<QNetworkAccessManager>(), parent)
{
}

DocumentStoreClient::DocumentStoreClient(DocumentStoreSettings settings, Clock& clock,
                                         std::unique_ptr<QNetworkAccessManager> network, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), clock_(clock), network_(network.release())
{
    // From here the manager is owned through Qt parenting and is deleted together with the client.
    network_->setParent(this);
    while (settings_.baseUrl.endsWith(QLatin1Char('/')))
        settings_.baseUrl.chop(1);
}

DocumentStoreClient::~DocumentStoreClient()
{
    // Answer every waiting reader and writer; their coroutines resume later on the event loop.
    const auto close = [this](BoundedReply* answer, QPromise<DocumentResult>& promise) {
        if (answer) {
            answer->disconnect(this);
            delete answer; // aborts its request
        }
        promise.addResult(
            DocumentStoreError{QStringLiteral("The document store client was closed"), true, false, true});
        promise.finish();
    };
    for (const auto& read : std::as_const(reads_))
        close(read->answer, read->promise);
    for (DocumentState& state : documents_) {
        for (const auto& write : state.writes)
            close(write->answer, write->promise);
    }
}

QString DocumentStoreClient::documentPath(const QString& collection, const QString& documentId)
{
    // "", "." and ".." could not stand as a single document segment. Every other id is
    // percent-encoded, so "a/b" becomes "a%2Fb" and stays one segment.
    if (documentId.isEmpty() || documentId == QLatin1String(".") || documentId == QLatin1String(".."))
        throw std::invalid_argument("Invalid document id");
    return collection + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(documentId));
}

QCoro::Task<DocumentResult> DocumentStoreClient::read(QString collection, QString documentId, QStringList fieldMask,
                                                      std::chrono::milliseconds timeout)
{
    QString path;
    try {
        path = documentPath(collection, documentId);
    } catch (const std::exception& error) {
        // A bad id is returned as a non-transient error instead of escaping as an exception.
        co_return DocumentStoreError{QString::fromUtf8(error.what()), false};
    }
    // reads_ and the finished lambda both hold the pending read, so the promise outlives whichever
    // one drops it first.
    auto read = std::make_shared<PendingRead>();
    read->promise.start();
    QFuture<DocumentResult> answer = read->promise.future();
    BoundedReply* reply = sendRead(path, fieldMask, timeout);
    read->answer = reply;
    reads_.append(read);
    connect(reply, &BoundedReply::finished, this, [this, path, reply, read] {
        // deleteLater, not delete, because the reply is read just below and is the sender of this
        // signal.
        reply->deleteLater();
        reads_.removeOne(read);
        const DocumentResult result = readAnswer(*reply);
        // A failed read also makes every subscription on this path deliver its next read.
        if (std::holds_alternative<DocumentStoreError>(result))
            markFailed(path);
        read->promise.addResult(result);
        read->promise.finish();
    });
    // Only the local future is touched after this point: the client may be gone by then.
    co_return co_await answer;
}

QCoro::Task<DocumentResult> DocumentStoreClient::mergeFields(QString collection, QString documentId,
                                                             nlohmann::ordered_json fields,
                                                             std::optional<QString> expectedUpdateTime)
{
    QString path;
    try {
        path = documentPath(collection, documentId);
    } catch (const std::exception& error) {
        co_return DocumentStoreError{QString::fromUtf8(error.what()), false};
    }
    // The names are taken in field order before the fields are moved; they become the update mask
    // and the answer mask.
    auto write = std::make_shared<PendingWrite>();
    for (const auto& [name, value] : fields.items())
        write->fieldNames.append(QString::fromStdString(name));
    write->fields = std::move(fields);
    write->expectedUpdateTime = std::move(expectedUpdateTime);
    write->promise.start();
    QFuture<DocumentResult> answer = write->promise.future();
    // operator[] creates the state on first use; it is erased only once it has no writes and no
    // subscriptions.
    DocumentState& state = documents_[path];
    state.writes.push_back(write);
    // Only a write that finds the queue empty is sent here; onWriteFinished sends each following
    // one, so a path never has two writes in flight.
    if (state.writes.size() == 1)
        sendWrite(path);
    // Only the local future is touched after this point: the client may be gone by then.
    co_return co_await answer;
}

std::unique_ptr<DocumentSubscription> DocumentStoreClient::follow(const QString& collection, const QString& documentId,
                                                                  const QStringList& fieldMask)
{
    // Unlike read and mergeFields, this call lets documentPath's std::invalid_argument propagate
    // to the caller.
    return std::unique_ptr<DocumentSubscription>(
        new DocumentSubscription(*this, documentPath(collection, documentId), fieldMask));
}

QUrl DocumentStoreClient::documentUrl(const QString& path, const QList<std::pair<QString, QString>>& query) const
{
    QByteArray url = (settings_.baseUrl + QStringLiteral("/projects/")).toUtf8() +
                     QUrl::toPercentEncoding(settings_.projectId) + "/databases/(default)/documents/" + path.toUtf8();
    char separator = '?';
    for (const auto& [name, value] : query) {
        // Names keep "." unencoded, as in "mask.fieldPaths"; values are fully percent-encoded, and
        // pairs are joined as ?a=1&b=2.
        url += separator + QUrl::toPercentEncoding(name, ".") + '=' + QUrl::toPercentEncoding(value);
        separator = '&';
    }
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

BoundedReply* DocumentStoreClient::sendRead(const QString& path, const QStringList& fieldMask,
                                            std::chrono::milliseconds deadline)
{
    QList<std::pair<QString, QString>> query;
    // One mask.fieldPaths pair is added per field; an empty mask adds none.
    for (const QString& field : fieldMask)
        query.append({QStringLiteral("mask.fieldPaths"), field});
    query.append({QStringLiteral("key"), settings_.apiKey});
    // A read uses the caller's deadline, while a write uses the class's answerDeadline.
    return new BoundedReply(network_->get(QNetworkRequest(documentUrl(path, query))), clock_,
                            AnswerLimits{maxAnswerSize, inactivityTimeout, deadline}, this);
}

void DocumentStoreClient::sendWrite(const QString& path)
{
    // This is the front write, the only one in flight for the path.
    const std::shared_ptr<PendingWrite> write = documents_[path].writes.front();
    QList<std::pair<QString, QString>> query;
    for (const QString& field : write->fieldNames)
        query.append({QStringLiteral("updateMask.fieldPaths"), field});
    for (const QString& field : write->fieldNames)
        query.append({QStringLiteral("mask.fieldPaths"), field});
    // An empty expected time asks the store to create only if absent, a given time asks it to
    // apply only if the document still has that update time, and nullopt sends no precondition.
    if (write->expectedUpdateTime && write->expectedUpdateTime->isEmpty())
        query.append({QStringLiteral("currentDocument.exists"), QStringLiteral("false")});
    else if (write->expectedUpdateTime)
        query.append({QStringLiteral("currentDocument.updateTime"), *write->expectedUpdateTime});
    query.append({QStringLiteral("key"), settings_.apiKey});
    QNetworkRequest request(documentUrl(path, query));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The body is {"fields": {...}}; the updateMask pairs above name exactly the fields this write
    // sets.
    const nlohmann::ordered_json body = {{"fields", write->fields}};
    auto* answer =
        new BoundedReply(network_->sendCustomRequest(request, "PATCH", QByteArray::fromStdString(body.dump())), clock_,
                         AnswerLimits{maxAnswerSize, inactivityTimeout, answerDeadline}, this);
    write->answer = answer;
    connect(answer, &BoundedReply::finished, this, [this, path, answer] { onWriteFinished(path, answer); });
}

void DocumentStoreClient::onWriteFinished(const QString& path, BoundedReply* answer)
{
    // Deleted later because its answer is read just below.
    answer->deleteLater();
    DocumentState& state = documents_[path];
    const std::shared_ptr<PendingWrite> write = state.writes.front();
    DocumentResult result = readAnswer(*answer);
    if (const auto* snapshot = std::get_if<DocumentSnapshot>(&result); snapshot && !snapshot->exists) {
        // "Not found" for a write that expected a document: it was deleted since it was read.
        const bool vanished = write->expectedUpdateTime && !write->expectedUpdateTime->isEmpty();
        // Only a write that expected a specific update time reports vanishing, with the conflict
        // field set; a create-only write or one with no precondition gets the generic error.
        result = vanished
                     ? DocumentStoreError{QStringLiteral("The document was deleted since it was read"), false, true}
                     : DocumentStoreError{QStringLiteral("The document store did not confirm the write"), false};
    }
    // Conflicts do not call markFailed; every other error makes the path's subscriptions deliver
    // their next read.
    if (const auto* error = std::get_if<DocumentStoreError>(&result); error && !error->conflict)
        markFailed(path);

    // Popping before sending the next write keeps the queue front equal to the write in flight;
    // writeEpoch counts finished writes, failed ones included.
    state.writes.pop_front();
    ++state.writeEpoch;
    const bool drained = state.writes.empty();
    if (!drained)
        sendWrite(path);

    // Open subscriptions see the confirmed state no later than the writer does.
    QList<QPointer<DocumentSubscription>> subscriptions;
    // Subscriptions are copied into QPointers first, because deliver or poll may remove or destroy
    // one while the loop runs.
    for (DocumentSubscription* subscription : std::as_const(state.subscriptions))
        subscriptions.append(subscription);
    const auto* confirmed = std::get_if<DocumentSnapshot>(&result);
    for (const QPointer<DocumentSubscription>& subscription : subscriptions) {
        if (!subscription)
            continue;
        // Covered means every field in the subscription's mask was in this write: mask {a} with
        // write {a, b} is covered. An empty mask is always covered, since all_of over nothing is
        // true.
        const bool covered = std::all_of(subscription->fieldMask_.begin(), subscription->fieldMask_.end(),
                                         [&](const QString& field) { return write->fieldNames.contains(field); });
        // A covered, confirmed write gives the subscription the new state directly, cut to its
        // mask. Otherwise a held-back subscription polls once the queue has drained.
        if (confirmed && covered) {
            subscription->heldBack_ = false;
            subscription->deliver(
                DocumentSnapshot{true, onlyFields(confirmed->fields, subscription->fieldMask_), confirmed->updateTime});
        } else if (drained && subscription && subscription->heldBack_) {
            subscription->poll();
        }
    }
    write->promise.addResult(result);
    write->promise.finish();
    if (drained) {
        // The lookup is repeated because the callbacks above may have changed documents_; the
        // state stays if a new write or subscription arrived meanwhile.
        auto it = documents_.find(path);
        if (it != documents_.end() && it->writes.empty() && it->subscriptions.isEmpty())
            documents_.erase(it);
    }
}

void DocumentStoreClient::markFailed(const QString& path)
{
    const auto it = documents_.constFind(path);
    // A path without state has no subscriptions to notify.
    if (it == documents_.constEnd())
        return;
    for (DocumentSubscription* subscription : it->subscriptions)
        subscription->deliverNextRead();
}

bool DocumentStoreClient::isWritePending(const QString& path) const
{
    const auto it = documents_.constFind(path);
    return it != documents_.constEnd() && !it->writes.empty();
}

quint64 DocumentStoreClient::writeEpoch(const QString& path) const
{
    const auto it = documents_.constFind(path);
    return it != documents_.constEnd() ? it->writeEpoch : 0;
}

void DocumentStoreClient::addSubscription(const QString& path, DocumentSubscription* subscription)
{
    documents_[path].subscriptions.append(subscription);
}

void DocumentStoreClient::removeSubscription(const QString& path, DocumentSubscription* subscription)
{
    auto it = documents_.find(path);
    if (it == documents_.end())
        return;
    it->subscriptions.removeAll(subscription);
    // The state is dropped once nothing refers to it, so documents_ does not keep paths that are
    // no longer used.
    if (it->writes.empty() && it->subscriptions.isEmpty())
        documents_.erase(it);
}

DocumentResult DocumentStoreClient::readAnswer(const BoundedReply& answer)
{
    return readAnswer(answer.status(), answer.body(), answer.errorText());
}

DocumentResult DocumentStoreClient::readAnswer(int status, const QByteArray& body, const QString& transportError)
{
    // Status 0 means no HTTP status arrived, so the transport's error text is the only detail
    // available.
    if (status == 0) {
        return DocumentStoreError{QStringLiteral("The document store did not answer: ") + transportError, true, false,
                                  true};
    }
    // Only a 404 whose body says NOT_FOUND counts as a missing document; any other 404 falls to
    // the error branch below.
    if (status == 404 && errorStatus(body) == QLatin1String("NOT_FOUND"))
        return DocumentSnapshot{};
    if (status < 200 || status >= 300) {
        // A write's precondition failed: the document changed (or appeared) since it was read.
        const QString errorName = errorStatus(body);
        // Example: a 409 carrying ALREADY_EXISTS gives conflict true and transient false, while a
        // 503 gives transient true and conflict false.
        const bool conflict =
            errorName == QLatin1String("FAILED_PRECONDITION") || errorName == QLatin1String("ALREADY_EXISTS");
        return DocumentStoreError{QStringLiteral("The document store answered %1: %2").arg(status).arg(excerpt(body)),
                                  isTransientStatus(status), conflict};
    }
    // This is checked after the status, so a 2xx answer whose body broke off is never taken as a
    // document.
    if (!transportError.isEmpty()) {
        return DocumentStoreError{QStringLiteral("The document store's answer broke off: ") + transportError, true,
                                  false, true};
    }
    // A write that was answered so may still have been made.
    const auto unreadable = [](const char* what) {
        return DocumentStoreError{QStringLiteral("The document store's answer ") + QLatin1String(what), false, false,
                                  true};
    };
    std::optional<nlohmann::ordered_json> json = JsonRead::parse(body);
    if (!json || !json->is_object())
        return unreadable("is not a document");
    // An answer without a "fields" key reads as an existing document with no fields.
    DocumentSnapshot snapshot{true, nlohmann::ordered_json::object(), QString()};
    if (const auto fields = json->find("fields"); fields != json->end()) {
        if (!fields->is_object())
            return unreadable("has malformed fields");
        snapshot.fields = std::move(*fields);
    }
    // Answers are put in order by their update time: a document without one cannot be placed.
    snapshot.updateTime = JsonRead::textMember(*json, "updateTime").value_or(QString());
    if (!DocumentTime::isReadable(snapshot.updateTime))
        return unreadable("has no readable update time");
    return snapshot;
}
