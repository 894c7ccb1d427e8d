/*
 * Collects pointers to the program's own text constants into one list sorted by key; the list is
 * built on the first call and the same vector is returned afterwards.
 */
#include "app/own_texts.h"

#include <algorithm>

namespace OwnTexts
{

const std::vector<const LocalizedText*>& all()
{
    static const std::vector<const LocalizedText*> entries = [] {
        // Each constant must be added here by hand: one declared in the header but left out of
        // this list never appears in all().
        std::vector<const LocalizedText*> list{&aDay,         &aMinute,         &aMoment,
                                               &aboutAMonth,  &aboutAYear,      &aboutAnHour,
                                               &back,         &developerTools,  &downloadLogs,
                                               &editTeamLogo, &eraseAfterSync,  &logsHint,
                                               &more,         &refreshAthletes, &refreshAthletesTip,
                                               &scan,         &trackLogs,       &ago,
                                               &days,         &hours,           &kilobytes,
                                               &megabytes,    &minutes,         &months,
                                               &moreFor,      &version,         &versionShort,
                                               &years,        &notFirmware};
        // The keys are compared as QStrings, by UTF-16 code unit and case-sensitively, so "aDay"
        // sorts before "ago" because 'D' (68) is below 'g' (103).
        std::sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->key() < b->key(); });
        return list;
    }();
    return entries;
}

} // namespace OwnTexts
