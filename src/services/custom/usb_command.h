#pragma once

#include <QtGlobal>

// One command run of a sensor session.
struct UsbCommand {
    static constexpr int lengthPrefixedAnswer = -1;

    quint8 commandByte = 0;
    bool answerExpected = true;
    // > 0: a fixed-length answer after the ack; 0: the ack is the whole answer;
    // lengthPrefixedAnswer: a recording with its length and digest.
    int answerLength = 0;
    // After the fixed-length answer, read and drop the two extra 8-byte answers.
    bool isFirmwareVersionCmd = false;

    bool operator==(const UsbCommand&) const = default;
};
