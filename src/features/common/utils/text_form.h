#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>

// Renders values the way the records' text forms show them: absent as "null", bools as
// true/false, reals always with a fraction ("1.0"), dates as "2024-03-05 14:07:00.000"
// (UTC with a trailing "Z"), lists as "[a, b]", records through their toString().
namespace TextForm
{

QString of(const QString& value);
QString of(const char* value);
QString of(bool value);
QString of(double value);
QString of(const QDateTime& value);

template <typename T>
requires std::is_integral_v<T> &&(!std::is_same_v<T, bool>)QString of(T value)
{
    return QString::number(value);
}

template <typename T>
requires requires(const T& t)
{
    t.toString();
}
QString of(const T& value)
{
    return value.toString();
}

template <typename T> QString of(const std::optional<T>& value)
{
    return value ? of(*value) : QStringLiteral("null");
}

template <typename T> QString of(const QList<T>& values)
{
    QStringList items;
    for (const T& value : values)
        items << of(value);
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Builds "Name(field: value, other: value)".
class Builder final
{
public:
    explicit Builder(QString name) : text_(std::move(name) + QLatin1Char('(')) {}

    template <typename T> Builder& field(const char* name, const T& value)
    {
        if (count_++ > 0)
            text_ += QStringLiteral(", ");
        text_ += QLatin1String(name) + QStringLiteral(": ") + of(value);
        return *this;
    }
    QString str() const { return text_ + QLatin1Char(')'); }

private:
    QString text_;
    int count_ = 0;
};

} // namespace TextForm
