/*
 * Helpers for the settings record. Each with* method copies the whole state and replaces one field
 * through a member pointer, leaving the original untouched. initial fills in the user, logo path,
 * stored days and the fixed list of choices. toString feeds the page's log, and qHash folds in the
 * same fields that the defaulted equality compares.
 */
#include "features/main/pages/settings/settings_state.h"

#include "app/app_texts.h"
#include "features/common/utils/text_form.h"
#include "features/main/models/record_hash.h"

#include <algorithm>

namespace
{

// Generic over the field, so each with* method is a single call. The value is moved into the copy,
// not into `state`.
template <typename Field, typename Value>
SettingsState withSettingsField(const SettingsState& state, Field SettingsState::*field, Value value)
{
    SettingsState copy = state;
    copy.*field = std::move(value);
    return copy;
}

} // namespace

// Fields not set here keep their defaults: not busy, empty version name, 0 clicks, overwrite
// ticked.
SettingsState SettingsState::initial(User user, std::optional<QString> customLogoPath, int numDaysKeepUploads)
{
    SettingsState state;
    state.user = std::move(user);
    state.customLogoPath = std::move(customLogoPath);
    state.numDaysKeepUploads = numDaysKeepUploads;
    state.numDaysItems = keepUploadsChoices();
    return state;
}

// This order is the dropdown order. "Forever" is last and has the value 0, not a number of days.
QList<PlainDropdownItem<int>> SettingsState::keepUploadsChoices()
{
    return {{1, AppTexts::oneDay()},    {5, AppTexts::fiveDays()},    {14, AppTexts::twoWeeks()},
            {30, AppTexts::oneMonth()}, {180, AppTexts::sixMonths()}, {0, AppTexts::forever_()}};
}

// Linear search that returns the first item with a matching value. For example, 30 gives the
// one-month item, while 7 gives nullopt.
std::optional<PlainDropdownItem<int>> SettingsState::selectedNumDaysItem() const
{
    const auto item = std::find_if(numDaysItems.begin(), numDaysItems.end(),
                                   [this](const PlainDropdownItem<int>& i) { return i.value == numDaysKeepUploads; });
    return item == numDaysItems.end() ? std::nullopt : std::optional(*item);
}

SettingsState SettingsState::withActionInProgress(bool value) const
{
    return withSettingsField(*this, &SettingsState::isActionInProgress, value);
}
SettingsState SettingsState::withVersionName(QString value) const
{
    return withSettingsField(*this, &SettingsState::versionName, std::move(value));
}
SettingsState SettingsState::withNumConcurrentClicks(int value) const
{
    return withSettingsField(*this, &SettingsState::numConcurrentClicks, value);
}
SettingsState SettingsState::withCustomLogoPath(std::optional<QString> value) const
{
    return withSettingsField(*this, &SettingsState::customLogoPath, std::move(value));
}
SettingsState SettingsState::withOverwriteInCaseOfConflict(bool value) const
{
    return withSettingsField(*this, &SettingsState::overwriteInCaseOfConflict, value);
}
SettingsState SettingsState::withNumDaysKeepUploads(int value) const
{
    return withSettingsField(*this, &SettingsState::numDaysKeepUploads, value);
}

// Lists every field, including the whole list of choices.
QString SettingsState::toString() const
{
    return TextForm::Builder(QStringLiteral("SettingsState"))
        .field("isActionInProgress", isActionInProgress)
        .field("user", user)
        .field("versionName", versionName)
        .field("numConcurrentClicks", numConcurrentClicks)
        .field("customLogoPath", customLogoPath)
        .field("overwriteInCaseOfConflict", overwriteInCaseOfConflict)
        .field("numDaysKeepUploads", numDaysKeepUploads)
        .field("numDaysItems", numDaysItems)
        .str();
}

// The choices are first folded in order into one value, so the same items in a different order
// hash differently. The optional logo path goes through RecordHash::optional, and the record kind
// is mixed in with the seed.
size_t qHash(const SettingsState& state, size_t seed)
{
    size_t items = 0;
    for (const PlainDropdownItem<int>& item : state.numDaysItems)
        items = qHashMulti(items, item);
    return qHashMulti(seed, RecordHash::kind("SettingsState"), state.isActionInProgress, state.user, state.versionName,
                      state.numConcurrentClicks, RecordHash::optional(state.customLogoPath),
                      state.overwriteInCaseOfConflict, state.numDaysKeepUploads, items);
}
