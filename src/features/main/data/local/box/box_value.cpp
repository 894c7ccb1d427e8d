/*
 * Implements the typed reads, equality and debug text of BoxValue on top of its variant payload.
 */
#include "features/main/data/local/box/box_value.h"

#include <QStringList>

#include <cmath>

std::optional<qint64> BoxValue::toInteger() const
{
    // These reads test the variant alternative, not the kind, so a dateTime or duration value also
    // answers toInteger, and a bigInteger answers toText.
    if (const auto* v = std::get_if<qint64>(&data_))
        return *v;
    return std::nullopt;
}

std::optional<double> BoxValue::toReal() const
{
    if (const auto* v = std::get_if<double>(&data_))
        return *v;
    return std::nullopt;
}

std::optional<bool> BoxValue::toBoolean() const
{
    if (const auto* v = std::get_if<bool>(&data_))
        return *v;
    return std::nullopt;
}

std::optional<QString> BoxValue::toText() const
{
    if (const auto* v = std::get_if<QString>(&data_))
        return *v;
    return std::nullopt;
}

std::optional<QByteArray> BoxValue::toBytes() const
{
    if (const auto* v = std::get_if<QByteArray>(&data_))
        return *v;
    return std::nullopt;
}

const BoxRecordHolder* BoxValue::recordHolder() const
{
    const auto* v = std::get_if<std::shared_ptr<const BoxRecordHolder>>(&data_);
    return v ? v->get() : nullptr;
}

bool BoxValue::operator==(const BoxValue& other) const
{
    // Kind and payload alternative must both match, so an integer 1 and a dateTime 1 differ.
    if (kind_ != other.kind_ || data_.index() != other.data_.index())
        return false;
    if (const BoxRecordHolder* mine = recordHolder()) {
        const BoxRecordHolder* theirs = other.recordHolder();
        // Records are equal when they share one holder, or when equals agrees; equals requires the
        // same C++ type.
        return mine == theirs || (mine && theirs && mine->equals(*theirs));
    }
    if (const auto* a = std::get_if<double>(&data_)) {
        const double b = std::get<double>(other.data_);
        return *a == b || (std::isnan(*a) && std::isnan(b)); // a stored NaN equals itself
    }
    // Lists compare element by element through this same operator, so the NaN and record rules
    // also hold inside them.
    return data_ == other.data_;
}

QString BoxValue::toString() const
{
    // The kind prints as its number: an integer 5 shows as kind1(5), and a list shows as
    // kind10[...] with each element's own text.
    const QString kindText = QString::number(static_cast<int>(kind_));
    return std::visit(
        [&](const auto& v) -> QString {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return QStringLiteral("null");
            else if constexpr (std::is_same_v<V, qint64>)
                return QStringLiteral("kind%1(%2)").arg(kindText).arg(v);
            else if constexpr (std::is_same_v<V, double>)
                return QStringLiteral("kind%1(%2)").arg(kindText).arg(v);
            else if constexpr (std::is_same_v<V, bool>)
                return QStringLiteral("kind%1(%2)").arg(kindText, v ? QStringLiteral("true") : QStringLiteral("false"));
            else if constexpr (std::is_same_v<V, QString>)
                return QStringLiteral("kind%1(\"%2\")").arg(kindText, v);
            else if constexpr (std::is_same_v<V, QByteArray>)
                return QStringLiteral("kind%1(0x%2)").arg(kindText, QString::fromLatin1(v.toHex()));
            else if constexpr (std::is_same_v<V, QList<BoxValue>>) {
                QStringList parts;
                for (const BoxValue& item : v)
                    parts << item.toString();
                return QStringLiteral("kind%1[%2]").arg(kindText, parts.join(QStringLiteral(", ")));
            } else {
                // A record shows the implementation-defined type_info name of its C++ type.
                return QStringLiteral("record(%1)").arg(QString::fromLatin1(v ? v->type().name() : "?"));
            }
        },
        data_);
}
