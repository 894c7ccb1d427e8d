#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <chrono>
#include <variant>

// Where and how the cloud document store is reached.
struct DocumentStoreSettings {
    QString baseUrl; // e.g. "https://documents.example.com/v1"
    QString projectId;
    QString apiKey;
    std::chrono::milliseconds pollInterval{std::chrono::seconds(20)};
};

// One state of a document as the store reported it. `fields` maps field names to the store's
// typed values ({"assignments": {"stringValue": "..."}}), limited to the requested fields.
struct DocumentSnapshot {
    bool exists = false;
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    QString updateTime;
    bool operator==(const DocumentSnapshot&) const = default;
};

// A failed read or write. `transient` failures (no connection, time-out, 408, 429, 5xx) are
// worth retrying; the others (refused, malformed answer) are not. `conflict`: a conditional write
// found the document changed since it was read, so nothing was written. `unanswered`: no full
// answer came, so a write may still have been made.
struct DocumentStoreError {
    QString details;
    bool transient = false;
    bool conflict = false;
    bool unanswered = false;
    bool operator==(const DocumentStoreError&) const = default;
};

using DocumentResult = std::variant<DocumentSnapshot, DocumentStoreError>;
