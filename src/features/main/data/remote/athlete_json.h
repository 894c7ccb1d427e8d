#pragma once

#include "features/main/data/remote/account_json.h"
#include "features/main/data/remote/tag_json.h"

#include <QList>

// One element of the athletes answer: {"account": AccountJson, "tags": [TagJson]}.
struct AthleteJson {
    AccountJson account;
    QList<TagJson> tags;

    static AthleteJson fromJson(const nlohmann::ordered_json& json);
    // The athlete with its tags in the answer's order.
    Athlete map() const;

    bool operator==(const AthleteJson&) const = default;
    QString toString() const;
};
