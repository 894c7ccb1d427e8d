#pragma once

#include <QString>

#include <optional>
#include <variant>

// Outcome of a write to the cloud document store (not the REST client's result of the same
// name). The store never fills `errorMsg`. A success carries the document's new update time; a
// failure whose `changedMeanwhile` is set wrote nothing because the document had changed since
// it was read; one whose `unanswered` is set had no answer, so the list may have been written.
struct FirebaseStoreSuccess {
    QString updateTime;
    bool operator==(const FirebaseStoreSuccess&) const = default;
    QString toString() const { return QStringLiteral("StoreResult.success()"); }
};

struct FirebaseStoreFailure {
    std::optional<QString> errorMsg;
    QString errorDetails;
    bool changedMeanwhile = false;
    bool unanswered = false;

    // Two failures are equal when their details are.
    bool operator==(const FirebaseStoreFailure& other) const { return errorDetails == other.errorDetails; }
    QString toString() const;
};

using FirebaseStoreResult = std::variant<FirebaseStoreSuccess, FirebaseStoreFailure>;

QString toString(const FirebaseStoreResult& result);
size_t qHash(const FirebaseStoreResult& result, size_t seed = 0);
