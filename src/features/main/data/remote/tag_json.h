#pragma once

#include "features/main/models/tag.h"

#include <QString>

#include <nlohmann/json.hpp>

// The cloud's tag answer: {"tagId": {"id": text}, "tagName": text}.
struct TagJson {
    QString tagId;
    QString tagName;

    static TagJson fromJson(const nlohmann::ordered_json& json);
    Tag map() const;

    bool operator==(const TagJson&) const = default;
    QString toString() const;
};
