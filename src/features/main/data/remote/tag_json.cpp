/*
 * Reads a tag answer, whose id is nested one object deep under "tagId", maps it to the model Tag
 * and prints it.
 */
#include "features/main/data/remote/tag_json.h"

#include "features/common/utils/json_read.h"
#include "features/common/utils/text_form.h"

TagJson TagJson::fromJson(const nlohmann::ordered_json& json)
{
    JsonRead::requireObject(json, "tag");
    // For {"tagId": {"id": "t1"}, "tagName": "Run"}, tagId becomes "t1".
    return TagJson{JsonRead::text(JsonRead::object(json, "tagId"), "id"), JsonRead::text(json, "tagName")};
}

Tag TagJson::map() const
{
    return Tag{tagId, tagName};
}

QString TagJson::toString() const
{
    return TextForm::Builder(QStringLiteral("TagJson")).field("tagId", tagId).field("tagName", tagName).str();
}
