#pragma once

#include "features/common/utils/text_form.h"

// Builds the map-like text form of the USB records: "{key: value, other: value}".
class MapTextBuilder final
{
public:
    template <typename T> MapTextBuilder& entry(const char* key, const T& value)
    {
        if (!text_.isEmpty())
            text_ += QStringLiteral(", ");
        text_ += QLatin1String(key) + QStringLiteral(": ") + TextForm::of(value);
        return *this;
    }
    QString str() const { return QLatin1Char('{') + text_ + QLatin1Char('}'); }

private:
    QString text_;
};
