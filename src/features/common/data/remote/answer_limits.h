#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>

// The limit an exchange broke.
enum class AnswerLimit { inactivity, deadline, size };

// How long and how large one answer from a host may be. An exchange that breaks a limit ends as
// failed: its connection is closed and what it held of the answer is freed.
struct AnswerLimits {
    // Bytes of the answer's body as read (after any decompression).
    qint64 maxBodySize = 4 * 1024 * 1024;
    // Longest time without a byte sent or received.
    std::chrono::milliseconds inactivityTimeout{30000};
    // Longest time for the whole answer, counted from when the request went out or, for a body
    // streamed from a file, from when its last byte went out (a large file on a slow link may
    // take long to send, its answer may not).
    std::chrono::milliseconds deadline{120000};

    // What breaking `limit` means, for logs and DETAILS: "No progress for 30000 ms".
    QString describe(AnswerLimit limit) const;
    bool operator==(const AnswerLimits&) const = default;
};

// Appends `bytes` to `buffer` when it stays within `cap` bytes, its storage included; otherwise
// frees `buffer` and returns false.
bool appendWithinCap(QByteArray& buffer, QByteArrayView bytes, qint64 cap);
