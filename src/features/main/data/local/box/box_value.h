#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <typeindex>
#include <variant>

// A stored record of any kind, as held inside a BoxValue. Records are compared by their own
// equality; the adapter registry of the store maps the C++ type to its type id.
class BoxRecordHolder
{
public:
    virtual ~BoxRecordHolder() = default;
    virtual std::type_index type() const = 0;
    virtual bool equals(const BoxRecordHolder& other) const = 0;
};

template <typename T> class BoxRecordOf final : public BoxRecordHolder
{
public:
    explicit BoxRecordOf(T value) : value(std::move(value)) {}
    std::type_index type() const override { return typeid(T); }
    bool equals(const BoxRecordHolder& other) const override
    {
        const auto* same = dynamic_cast<const BoxRecordOf<T>*>(&other);
        return same && same->value == value;
    }
    const T value;
};

// One value of a box: its kind is the type byte of the file format (records use Kind::record and
// carry their C++ type). Integers are held as 64-bit integers, the lists of kinds 6 to 9, 13 to 15
// and 19 as lists of element values, a map (11) as a list of alternating keys and values, a list
// of references (12) as the box name followed by the keys, and the built-in kinds 16, 17, 18 and
// 20 as the integer, text or list their payload holds.
class BoxValue final
{
public:
    enum class Kind : quint8 {
        null = 0,
        integer = 1,
        real = 2,
        boolean = 3,
        text = 4,
        bytes = 5,
        integerList = 6,
        realList = 7,
        booleanList = 8,
        textList = 9,
        list = 10,
        map = 11,
        references = 12,
        integerSet = 13,
        realSet = 14,
        textSet = 15,
        dateTime = 16,
        bigInteger = 17,
        dateTimeWithZone = 18,
        valueSet = 19,
        duration = 20,
        record = 32,
    };

    BoxValue() = default; // the absent value (kind 0)
    static BoxValue integer(qint64 value) { return BoxValue(Kind::integer, value); }
    static BoxValue real(double value) { return BoxValue(Kind::real, value); }
    static BoxValue boolean(bool value) { return BoxValue(Kind::boolean, value); }
    static BoxValue text(QString value) { return BoxValue(Kind::text, std::move(value)); }
    static BoxValue bytes(QByteArray value) { return BoxValue(Kind::bytes, std::move(value)); }
    static BoxValue list(QList<BoxValue> items) { return BoxValue(Kind::list, std::move(items)); }
    template <typename T> static BoxValue record(T value)
    {
        return BoxValue(Kind::record, std::shared_ptr<const BoxRecordHolder>(new BoxRecordOf<T>(std::move(value))));
    }
    // Any kind with the payload shape the kind uses (see above); for readers and tests.
    static BoxValue ofKind(Kind kind, qint64 value) { return BoxValue(kind, value); }
    static BoxValue ofKind(Kind kind, QString value) { return BoxValue(kind, std::move(value)); }
    static BoxValue ofKind(Kind kind, QList<BoxValue> items) { return BoxValue(kind, std::move(items)); }
    static BoxValue ofRecord(std::shared_ptr<const BoxRecordHolder> record)
    {
        return BoxValue(Kind::record, std::move(record));
    }

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::null; }

    // Typed reads; each returns std::nullopt (or nullptr) when the value holds another shape.
    std::optional<qint64> toInteger() const;
    std::optional<double> toReal() const;
    std::optional<bool> toBoolean() const;
    std::optional<QString> toText() const;
    std::optional<QByteArray> toBytes() const;
    const QList<BoxValue>* items() const { return std::get_if<QList<BoxValue>>(&data_); }
    const BoxRecordHolder* recordHolder() const;
    template <typename T> const T* recordAs() const
    {
        const auto* holder = dynamic_cast<const BoxRecordOf<T>*>(recordHolder());
        return holder ? &holder->value : nullptr;
    }

    bool operator==(const BoxValue& other) const;
    // A short debugging text, e.g. `text("abc")`, `list[integer(1), null]`.
    QString toString() const;

private:
    using Data = std::variant<std::monostate, qint64, double, bool, QString, QByteArray, QList<BoxValue>,
                              std::shared_ptr<const BoxRecordHolder>>;
    template <typename V> BoxValue(Kind kind, V&& value) : kind_(kind), data_(std::forward<V>(value)) {}

    Kind kind_ = Kind::null;
    Data data_;
};
