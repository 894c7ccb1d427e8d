#pragma once

#include <QString>

#include <stdexcept>

// A protocol failure of a sensor command session. what() is the text form,
// "UsbException: " followed by the message.
class UsbException final : public std::runtime_error
{
public:
    explicit UsbException(const QString& message);

    const QString& message() const { return message_; }
    QString toString() const { return QStringLiteral("UsbException: ") + message_; }

private:
    QString message_;
};
