/*
 * Converts an assignment list to and from its stored cloud form. encode builds a JSON list of
 * one-entry objects, encrypts its dump as a Fernet token stamped with the given time, and
 * Base64-encodes the token. decode runs the other way: it takes the field from the snapshot,
 * unwraps its stringValue, Base64-decodes it, decrypts it at the current time, and parses the
 * list. Every failure along that path comes out as AssignmentsFormatError.
 */
#include "features/main/data/remote/assignments_codec.h"

#include "features/common/utils/json_read.h"
#include "features/main/data/remote/document_store_records.h"
#include "features/main/data/remote/fernet.h"

namespace
{

QList<AssignmentDto> parseList(const QByteArray& plaintext)
{
    // Malformed UTF-8 is replaced, not rejected.
    const QByteArray text = QString::fromUtf8(plaintext).toUtf8();
    const std::optional<nlohmann::ordered_json> json = JsonRead::parse(text);
    if (!json || !json->is_array())
        throw AssignmentsFormatError("The assignments are not a JSON list");
    QList<AssignmentDto> assignments;
    assignments.reserve(qsizetype(json->size()));
    for (const auto& entry : *json) {
        // The first entry of each object counts; further entries are ignored.
        if (!entry.is_object() || entry.empty())
            throw AssignmentsFormatError("An assignment is not an object with an entry");
        // ordered_json keeps keys in their written order, so {"s1": "a1", "s2": "a2"} yields only
        // s1 → a1.
        const auto first = entry.items().begin();
        if (!first.value().is_string())
            throw AssignmentsFormatError("The athlete id of an assignment is not a text");
        assignments.append(
            {QString::fromStdString(first.key()), QString::fromStdString(first.value().get<std::string>())});
    }
    return assignments;
}

} // namespace

QString AssignmentsCodec::encode(const QList<AssignmentDto>& assignments, const QByteArray& fernetKey,
                                 qint64 unixSeconds)
{
    auto json = nlohmann::ordered_json::array();
    for (const AssignmentDto& assignment : assignments)
        json.push_back({{assignment.sensorName.toStdString(), assignment.athleteId.toStdString()}});
    const QByteArray token = Fernet(fernetKey).encrypt(QByteArray::fromStdString(json.dump()), unixSeconds);
    return QString::fromLatin1(token.toBase64());
}

QList<AssignmentDto> AssignmentsCodec::decode(const DocumentSnapshot& snapshot, const QByteArray& fernetKey,
                                              qint64 nowUnixSeconds)
{
    // A missing document or field gives nullptr and so the empty list below, the same result as an
    // explicit nullValue.
    const nlohmann::ordered_json* value = snapshot.exists ? JsonRead::member(snapshot.fields, fieldName) : nullptr;
    if (!value || JsonRead::member(*value, "nullValue"))
        return {};
    const std::optional<QString> stored = JsonRead::textMember(*value, "stringValue");
    if (!stored)
        throw AssignmentsFormatError("The assignments field is not a text");
    const QByteArray text = stored->toUtf8();
    // This flag makes any character outside Base64 fail the decode; without it, such characters
    // would be skipped.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw AssignmentsFormatError("The assignments field is not Base64 text");
    try {
        return parseList(Fernet(fernetKey).decrypt(*decoded, nowUnixSeconds));
    } catch (const FernetError& error) {
        throw AssignmentsFormatError(error.what());
    }
}
