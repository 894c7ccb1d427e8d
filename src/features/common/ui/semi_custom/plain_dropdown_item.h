/*
 * Holds a drop-down entry's value and label, with defaulted equality over both, a debug string,
 * and a hash that agrees with that equality.
 */
#pragma once

#include "features/common/utils/text_form.h"

#include <QHashFunctions>
#include <QString>

#include <typeinfo>

// One entry of a drop-down: a value and its label. Equal when value and label are equal.
template <typename T> struct PlainDropdownItem {
    T value;
    QString label;

    bool operator==(const PlainDropdownItem&) const = default;
    QString toString() const
    {
        return QStringLiteral("PlainDropdownItem<%1>(value: %2, label: %3)")
            .arg(QString::fromLatin1(typeName()), TextForm::of(value), label);
    }
    static const char* typeName()
    {
        if constexpr (std::is_same_v<T, int>)
            return "int";
        else if constexpr (std::is_same_v<T, QString>)
            return "String";
        else
            return typeid(T).name();
    }
};

template <typename T> size_t qHash(const PlainDropdownItem<T>& item, size_t seed = 0)
{
    // Mixing in the type's hash code keeps items of different types with an equal value and label
    // from hashing alike.
    return qHashMulti(seed, typeid(T).hash_code(), item.value, item.label);
}
