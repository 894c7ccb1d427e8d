#pragma once

#include "features/main/data/remote/assignment_dto.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

struct DocumentSnapshot;

// The document's assignments cannot be read: wrong key, damaged text, token from the future
// ("Invalid token"), or JSON of another shape.
class AssignmentsFormatError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The encrypted form of an assignment list in the cloud document: the JSON list
// [{"<sensor name>": "<athlete id>"}, ...] as UTF-8, in a Fernet token, in standard Base64.
class AssignmentsCodec final
{
public:
    static constexpr const char* fieldName = "assignments";

    static QString encode(const QList<AssignmentDto>& assignments, const QByteArray& fernetKey, qint64 unixSeconds);
    // The list in a snapshot: empty when the document, the field or its value is missing (null);
    // otherwise the decrypted list. Throws AssignmentsFormatError.
    static QList<AssignmentDto> decode(const DocumentSnapshot& snapshot, const QByteArray& fernetKey,
                                       qint64 nowUnixSeconds);
};
