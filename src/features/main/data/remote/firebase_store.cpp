/*
 * Stores a user's assignment list in one cloud document as encrypted text, with the key derived
 * from the e-mail address and user id, and reads or follows it back through DocumentStoreClient.
 * Writes encode and encrypt the list before sending and may add the writer's numbered mark. Reads
 * ask for the list field and, when a writer is named, its mark field, and then decrypt. Store and
 * encoding failures are logged and become failure values, never exceptions.
 */
#include "features/main/data/remote/firebase_store.h"

#include "features/common/utils/json_read.h"
#include "features/main/data/remote/assignments_codec.h"
#include "features/main/data/remote/assignments_key.h"
#include "features/main/data/remote/document_store_client.h"
#include "services/generic/clock.h"
#include "services/generic/crash/crash_rules.h"
#include "services/generic/logger.h"

namespace
{

FirebaseStoreFailure failure(const QString& error)
{
    Logger(QStringLiteral("FirebaseStore")).warning(error);
    // errorMsg stays empty; the details are the error text, a blank line, and the stack trace at
    // this point.
    return FirebaseStoreFailure{std::nullopt, error + QStringLiteral("\n\n") + CrashRules::currentStackTrace()};
}

qint64 roundedSeconds(const QDateTime& time)
{
    // Rounds to the nearest second: 1499 ms gives 1 and 1500 ms gives 2.
    return (time.toMSecsSinceEpoch() + 500) / 1000;
}

// The number of a write mark ({"integerValue": "12"}); 0 for anything else.
qint64 markOf(const DocumentSnapshot& snapshot, const QString& field)
{
    const std::string name = field.toStdString();
    const nlohmann::ordered_json* value =
        snapshot.exists && !field.isEmpty() ? JsonRead::member(snapshot.fields, name.c_str()) : nullptr;
    const std::optional<QString> text = value ? JsonRead::textMember(*value, "integerValue") : std::nullopt;
    bool ok = false;
    const qint64 number = text ? text->toLongLong(&ok) : 0;
    // {"integerValue": "12"} gives 12, while "-3", "0", text that is no number, a missing document
    // or an empty field name all give 0.
    return ok && number > 0 ? number : 0;
}

} // namespace

FirebaseStore::FirebaseStore(std::unique_ptr<DocumentStoreClient> client, Clock& clock)
    : client_(std::move(client)), clock_(clock)
{
}

FirebaseStore::~FirebaseStore() = default;

QCoro::Task<FirebaseStoreResult> FirebaseStore::saveAssignments(QList<Assignment> assignments, QString emailAddress,
                                                                QString userId,
                                                                std::optional<QString> expectedUpdateTime,
                                                                std::optional<WriteMark> mark)
{
    nlohmann::ordered_json fields;
    // Key derivation and encoding run before anything is sent, so their exceptions end the call
    // with nothing written.
    try {
        QList<AssignmentDto> dtos;
        dtos.reserve(assignments.size());
        for (const Assignment& assignment : std::as_const(assignments))
            dtos.append({assignment.sensorName, assignment.athleteId});
        const QString text = AssignmentsCodec::encode(dtos, AssignmentsKey::fernetKey(emailAddress, userId),
                                                      roundedSeconds(clock_.now()));
        fields[AssignmentsCodec::fieldName] = {{"stringValue", text.toStdString()}};
        if (mark)
            fields[writeMarkField(mark->writerId).toStdString()] = {{"integerValue", std::to_string(mark->number)}};
    } catch (const std::exception& error) {
        co_return failure(QString::fromUtf8(error.what()));
    }
    const DocumentResult result =
        co_await client_->mergeFields(collection, userId, std::move(fields), std::move(expectedUpdateTime));
    // `this` is not touched from here on: the store may be gone.
    if (const auto* error = std::get_if<DocumentStoreError>(&result)) {
        FirebaseStoreFailure failed = failure(error->details);
        failed.changedMeanwhile = error->conflict;
        failed.unanswered = error->unanswered;
        co_return failed;
    }
    // A success carries the update time of the confirmed document, which can serve as
    // expectedUpdateTime for the next conditional write.
    co_return FirebaseStoreSuccess{std::get<DocumentSnapshot>(result).updateTime};
}

QCoro::Task<CloudRead> FirebaseStore::readAssignments(QString emailAddress, QString userId, QString writerId,
                                                      std::chrono::milliseconds timeout)
{
    const QByteArray key = AssignmentsKey::fernetKey(emailAddress, userId);
    // The clock and the key are taken before the await, so the code after it reads no member of
    // the store.
    Clock& clock = clock_;
    const QString markField = writerId.isEmpty() ? QString() : writeMarkField(writerId);
    QStringList fieldMask(QString::fromLatin1(AssignmentsCodec::fieldName));
    if (!markField.isEmpty())
        fieldMask << markField;
    const DocumentResult result = co_await client_->read(collection, userId, fieldMask, timeout);
    // `this` is not touched from here on: the store may be gone.
    if (const auto* error = std::get_if<DocumentStoreError>(&result))
        co_return AssignmentsError{error->details};
    const auto& snapshot = std::get<DocumentSnapshot>(result);
    try {
        // A missing document reports an empty update time; decoding is given the clock's current
        // second.
        co_return CloudAssignments{AssignmentsCodec::decode(snapshot, key, clock.now().toSecsSinceEpoch()),
                                   snapshot.exists ? snapshot.updateTime : QString(), markOf(snapshot, markField)};
    } catch (const std::exception& error) {
        // Decryption and decoding errors become a read error, just like a failed fetch.
        co_return AssignmentsError{QString::fromUtf8(error.what())};
    }
}

std::unique_ptr<AssignmentsFeed> FirebaseStore::assignmentsChanges(const QString& emailAddress, const QString& userId)
{
    const QByteArray key = AssignmentsKey::fernetKey(emailAddress, userId);
    try {
        return std::make_unique<AssignmentsFeed>(
            client_->follow(collection, userId, {QString::fromLatin1(AssignmentsCodec::fieldName)}), key, clock_);
    } catch (const std::invalid_argument& error) {
        // A path the client refuses still yields a feed, built without a subscription and holding
        // the error text.
        return std::make_unique<AssignmentsFeed>(nullptr, key, clock_, QString::fromUtf8(error.what()));
    }
}
