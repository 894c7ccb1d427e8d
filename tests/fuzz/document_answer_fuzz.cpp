// The cloud document store's answers to a read of the assignments document, read as the
// subscription and the assignments feed read them: the answer becomes a snapshot or a failure,
// the snapshot's field is decrypted and parsed (the feed turns what that throws into an error
// update, as this does), and the list is merged into the local assignments as the sync does, without and with a base.
// Input: a mode byte, a u16 status, then the body. In mode 1 the rest is the plaintext of the
// field instead, encrypted here as the app encrypts it, so the list parser sees changed lists.
#include "features/main/data/remote/assignments_codec.h"
#include "features/main/data/remote/document_store_client.h"
#include "features/main/data/remote/fernet.h"
#include "features/main/usecases/assignment_merge.h"
#include "fuzz_support.h"
#include "services/generic/logger.h"

#include <QCoreApplication>

namespace
{

// The store's answer to a read of a document whose field holds `plaintext`, encrypted.
QByteArray documentHolding(const QByteArray& plaintext)
{
    const QByteArray token = Fernet(Fuzz::assignmentsKey()).encrypt(plaintext, Fuzz::nowUnixSeconds);
    const nlohmann::ordered_json document = {
        {"name", "projects/p/databases/(default)/documents/tavrick-users/acc-1"},
        {"fields", {{AssignmentsCodec::fieldName, {{"stringValue", token.toBase64().toStdString()}}}}},
        {"updateTime", "2024-05-29T17:26:40.000000Z"}};
    return QByteArray::fromStdString(document.dump());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    LogHub::setRootLevel(LogHub::levelAll);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Bytes input(data, size);
    const bool encryptHere = input.byte() & 1;
    const int status = input.u16();
    const QByteArray rest = input.rest().toByteArray();

    const DocumentResult result = encryptHere ? DocumentStoreClient::readAnswer(200, documentHolding(rest), QString())
                                              : DocumentStoreClient::readAnswer(status, rest, QString());
    const auto* snapshot = std::get_if<DocumentSnapshot>(&result);
    if (!snapshot)
        return 0;
    QList<AssignmentDto> cloud;
    try {
        cloud = AssignmentsCodec::decode(*snapshot, Fuzz::assignmentsKey(), Fuzz::nowUnixSeconds);
    } catch (const std::exception&) {
        return 0;
    }
    const QList<Assignment> local{{QStringLiteral("A1B2"), QStringLiteral("ath-1"), std::nullopt}};
    AssignmentSyncState known;
    known.base = AssignmentSyncState::Base{QStringLiteral("2024-05-29T17:26:40.000000Z")};
    known.pending.insert(QStringLiteral("A1B2"), {1, QStringLiteral("ath-1")});
    known.pending.insert(QStringLiteral("C3D4"), {1, std::nullopt});
    for (const AssignmentSyncState& state : {AssignmentSyncState{}, known}) {
        const QList<Assignment> merged = AssignmentMerge::meet(cloud, local, state, QStringLiteral("acc-1"));
        AssignmentMerge::differingSensors(merged, cloud);
    }
    return 0;
}
