#pragma once

#include <QHashFunctions>
#include <QString>

#include <compare>
#include <variant>

// A key of a box: an unsigned 32-bit integer or a text of at most 255 UTF-8 bytes. Keys order
// integers first (ascending), then texts by their UTF-16 code units.
class BoxKey final
{
public:
    BoxKey() : value_(quint32(0)) {}
    BoxKey(QString text) : value_(std::move(text)) {}
    BoxKey(const char* text) : value_(QString::fromUtf8(text)) {}
    static BoxKey integer(quint32 value) { return BoxKey(value); }

    bool isInteger() const { return std::holds_alternative<quint32>(value_); }
    quint32 toInteger() const { return std::get<quint32>(value_); }
    const QString& toText() const { return std::get<QString>(value_); }

    bool operator==(const BoxKey&) const = default;
    std::strong_ordering operator<=>(const BoxKey& other) const;
    // The integer in decimal, or the text as it is.
    QString toString() const;

private:
    explicit BoxKey(quint32 value) : value_(value) {}
    std::variant<quint32, QString> value_;
};

size_t qHash(const BoxKey& key, size_t seed = 0);
