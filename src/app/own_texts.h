#pragma once

#include "app/localized_text.h"

#include <vector>

// The fixed texts of this program's own, beside the system's AppTexts and in the same form:
// accessible names and tool tips, the developer screen, units and how long ago.
namespace OwnTexts
{

// clang-format off
inline constexpr PlainText aDay{"aDay", "a day"};
inline constexpr PlainText aMinute{"aMinute", "a minute"};
inline constexpr PlainText aMoment{"aMoment", "a moment"};
inline constexpr PlainText aboutAMonth{"aboutAMonth", "about a month"};
inline constexpr PlainText aboutAYear{"aboutAYear", "about a year"};
inline constexpr PlainText aboutAnHour{"aboutAnHour", "about an hour"};
inline constexpr PlainText back{"back", "Back"};
inline constexpr PlainText developerTools{"developerTools", "Developer Tools"};
inline constexpr PlainText downloadLogs{"downloadLogs", "DOWNLOAD AVAILABLE LOGS"};
inline constexpr PlainText editTeamLogo{"editTeamLogo", "Edit team logo"};
inline constexpr PlainText eraseAfterSync{"eraseAfterSync", "Erase sensor data after syncing"};
inline constexpr PlainText logsHint{"logsHint", "Navigate through the app and then come back here to send the logs."};
inline constexpr PlainText more{"more", "More"};
inline constexpr PlainText refreshAthletes{"refreshAthletes", "Refresh athletes"};
inline constexpr PlainText refreshAthletesTip{"refreshAthletesTip", "Refresh athletes (F5)"};
inline constexpr PlainText scan{"scan", "Scan"};
inline constexpr PlainText trackLogs{"trackLogs", "Track logs in local storage"};

inline constexpr Text1 ago{"ago", "{1} ago"};
inline constexpr Text1 days{"days", "{1} days"};
inline constexpr Text1 hours{"hours", "{1} hours"};
inline constexpr Text1 kilobytes{"kilobytes", "{1} KB"};
inline constexpr Text1 megabytes{"megabytes", "{1} MB"};
inline constexpr Text1 minutes{"minutes", "{1} minutes"};
inline constexpr Text1 months{"months", "{1} months"};
inline constexpr Text1 moreFor{"moreFor", "More for {1}"};
inline constexpr Text1 notFirmware{"notFirmware", "{1} is not a firmware package"};
inline constexpr Text1 version{"version", "Version {1}"};
inline constexpr Text1 versionShort{"versionShort", "v{1}"};
inline constexpr Text1 years{"years", "{1} years"};
// clang-format on

// Every entry of the table, in key order.
const std::vector<const LocalizedText*>& all();

} // namespace OwnTexts
