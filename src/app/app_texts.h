/*
 * Holds the table of every fixed text the user reads, as constexpr entries that each pair a key
 * with its English text. PlainText entries take no arguments, Text1 entries fill one placeholder,
 * {1}, and Text3 entries fill three. The entries are grouped by kind: plain texts first, then the
 * one-argument and three-argument ones, and each group is listed in key order. all() gives the
 * whole table at once. The key string is stored separately from the C++ name, so the two can
 * differ.
 */
#pragma once

#include "app/localized_text.h"

#include <vector>

// Every fixed text that the user reads, by key. Call a constant to get its text in the current
// language: `AppTexts::details()`, `AppTexts::sensorName(name)`.
namespace AppTexts
{

// clang-format off
inline constexpr PlainText allDone{"allDone", "All done!"};
inline constexpr PlainText assign{"assign", "Assign"};
inline constexpr PlainText athleteIdHeader{"athleteIdHeader", "Athlete ID"};
// Texts with several paragraphs separate them with a blank line, written as \n\n inside the
// string.
inline constexpr PlainText autoRunDisabled{"autoRunDisabled",
    "Auto-run: Erase sensor data has been automatically turned off due to inactivity.\n\nWould you like to turn it back on?"};
// autoRunDisabled comes before autorunAction because the capital R sorts before the small r in
// byte order.
inline constexpr PlainText autorunAction{"autorunAction", "Auto-run action"};
inline constexpr PlainText cancel{"cancel", "Cancel"};
// The trailing " ..." is three plain dots after a space, not a single ellipsis character.
inline constexpr PlainText checkForUpdates{"checkForUpdates", "Check for updates ..."};
// Long texts are split into adjacent string literals, which the compiler joins into one string.
// The space at the end of each piece is part of the text, and dropping it would run two words
// together.
inline constexpr PlainText cloudAssignmentsBody{"cloudAssignmentsBody",
    "Sensor assignments will be stored under your account. Any future changes to your sensor assignments will apply "
    "to all your devices automatically.\n\nNote: Your sensor assignments are unique to your account."};
inline constexpr PlainText cloudAssignmentsTitle{"cloudAssignmentsTitle", "Sensor Assignments Are Now Stored in the Cloud"};
inline constexpr PlainText connectToUsb{"connectToUsb", "Connect the sensor to your computer using the USB cable."};
inline constexpr PlainText currentActivity{"currentActivity", "Current activity"};
inline constexpr PlainText delete_{"delete", "Delete"};
// The file extension appears in these texts as ".asi", in lower case and with its leading dot.
inline constexpr PlainText deleteAllAsiFiles{"deleteAllAsiFiles", "Delete all uploaded .asi files"};
// Used as the action label of an error snack bar that has details
// (AppMessenger::showErrorSnackBar). It is written in capitals here, so it is shown that way.
inline constexpr PlainText details{"details", "DETAILS"};
inline constexpr PlainText downloadAsiFile{"downloadAsiFile", "Download .asi file"};
inline constexpr PlainText email{"email", "Email"};
inline constexpr PlainText erase{"erase", "Erase sensor data"};
// eraseFailure and failureErase hold the same English text but are separate keys. Editing one
// leaves the other as it was.
inline constexpr PlainText eraseFailure{"eraseFailure", "Failed to erase sensor data"};
inline constexpr PlainText erasing{"erasing", "Erasing"};
// Lower case, unlike most labels here.
inline constexpr PlainText error{"error", "error"};
inline constexpr PlainText exportAssignments{"exportAssignments", "Export assignments"};
inline constexpr PlainText failureErase{"failureErase", "Failed to erase sensor data"};
inline constexpr PlainText failureSync{"failureSync", "Failed to sync"};
inline constexpr PlainText failureSyncAssignments{"failureSyncAssignments", "Failed to sync assignments in the cloud"};
inline constexpr PlainText failureUpdate{"failureUpdate", "Failed to update firmware"};
inline constexpr PlainText firmwareUpdateAvailable{"firmwareUpdateAvailable", "Sensor Update Available"};
inline constexpr PlainText firmwareVersion{"firmwareVersion", "Firmware version available"};
// The period labels (1 day, 5 days, 2 weeks, 1 month, 6 months, forever) are plain texts with the
// number written into the string. They are not Text1 entries, so each period needs its own key.
inline constexpr PlainText fiveDays{"fiveDays", "5 days"};
inline constexpr PlainText forever_{"forever", "forever"};
inline constexpr PlainText forgotPassword{"forgotPassword", "Forgot your password?"};
// EnvironmentFailure::show uses this as the snack bar message for every runtime_error, with the
// error's own text offered as the details.
inline constexpr PlainText genericErrorMsg{"genericErrorMsg", "Something unexpected happened. Please try again."};
inline constexpr PlainText genericErrorTitle{"genericErrorTitle", "Oops!"};
// The generic labels carry no context of their own, so any screen may use them.
inline constexpr PlainText genericNo{"genericNo", "No"};
inline constexpr PlainText genericOk{"genericOk", "OK"};
inline constexpr PlainText genericRetry{"genericRetry", "Retry"};
inline constexpr PlainText genericYes{"genericYes", "Yes"};
inline constexpr PlainText getStarted{"getStarted", "Get started"};
inline constexpr PlainText gotIt{"gotIt", "Got it"};
inline constexpr PlainText help{"help", "Help"};
inline constexpr PlainText importAssignments{"importAssignments", "Import assignments"};
// The status words (In progress, Queued, Syncing, Uploading, Updating, Erasing, Uploaded) are
// single words or short phrases with no trailing punctuation.
inline constexpr PlainText inProgress{"inProgress", "In progress"};
inline constexpr PlainText invalidEmail{"invalidEmail", "Invalid email address"};
inline constexpr PlainText keepAsiFiles{"keepAsiFiles", "Keep uploaded .asi files"};
inline constexpr PlainText limitedFunctionalityDesktop{"limitedFunctionalityDesktop",
    "Sensors can be synced to the computer, but they won't be uploaded until the app reconnects to the Internet."};
inline constexpr PlainText loadFirmware{"loadFirmware", "Load firmware"};
inline constexpr PlainText logOut{"logOut", "Log out"};
inline constexpr PlainText login{"login", "Login"};
inline constexpr PlainText loginAccount{"loginAccount", "Login to your account"};
inline constexpr PlainText migratedSubtitle{"migratedSubtitle",
    "We have rebuilt the app to make it easier to use.\n\nYou no longer need to start a session to sync your sensors. "
    "You can also make corvalins and view the results right in the app.\n\nWe hope you like it!"};
inline constexpr PlainText migratedTitle{"migratedTitle", "The Tavrick Sync App has changed!"};
inline constexpr PlainText newVersionAvailable{"newVersionAvailable", "New app version available"};
inline constexpr PlainText noDataToSync{"noDataToSync", "There is no data to sync"};
// The two parts of this text are joined by a spaced hyphen inside one string.
inline constexpr PlainText noInternetMsg{"noInternetMsg", "No Internet connection - Limited functionality"};
inline constexpr PlainText noMatchingSensors{"noMatchingSensors", "No matching sensors"};
inline constexpr PlainText noSensors{"noSensors", "No sensors found"};
inline constexpr PlainText none{"none", "None"};
// The four onboarding pages each have a Title, a Subtitle and a Msg entry that share the page's
// number in their keys.
inline constexpr PlainText onboarding1Msg{"onboarding1Msg",
    "The green light will blink slowly while it is looking for satellites. When it has got a signal, the green light "
    "will blink quickly and it will start recording data.\n\nYour data will be stored on the sensor until you sync."};
inline constexpr PlainText onboarding1Subtitle{"onboarding1Subtitle", "Start by turning on the sensor"};
inline constexpr PlainText onboarding1Title{"onboarding1Title", "Tracking your performance"};
inline constexpr PlainText onboarding2Msg{"onboarding2Msg",
    "Assign each sensor to one of the athletes of your account. The data collected by the sensor is stored to that "
    "athlete's account.\n\nTo add new athletes, go to the account settings of the Tavrick web app."};
inline constexpr PlainText onboarding2Subtitle{"onboarding2Subtitle", "Pick which athlete goes with which sensor"};
inline constexpr PlainText onboarding2Title{"onboarding2Title", "Assigning sensors to athletes"};
inline constexpr PlainText onboarding3Msg{"onboarding3Msg",
    "Choosing the type of activity makes it easier to search your past data and to make corvalins.\n\nYou can "
    "change the activity later in the Tavrick web app."};
inline constexpr PlainText onboarding3Subtitle{"onboarding3Subtitle", "Select the type of activity you will be recording"};
inline constexpr PlainText onboarding3Title{"onboarding3Title", "Picking an activity"};
// The distance is plain text in both units. Nothing reads it as a number, so changing it means
// editing the string itself.
inline constexpr PlainText onboarding4Msg{"onboarding4Msg",
    "The sensor stores your performance data until this app syncs it to the cloud. Syncing is faster when this "
    "computer is within 3 meters (10 feet) of the sensor.\n\nOnce synced, your data is available in your account "
    "in the Tavrick web app."};
inline constexpr PlainText onboarding4Subtitle{"onboarding4Subtitle", "Syncing data from your sensor"};
inline constexpr PlainText onboarding4Title{"onboarding4Title", "Syncing and viewing your data"};
inline constexpr PlainText oneDay{"oneDay", "1 day"};
inline constexpr PlainText oneMonth{"oneMonth", "1 month"};
inline constexpr PlainText overwriteConflict{"overwriteConflict", "Overwrite in case of conflict"};
inline constexpr PlainText password{"password", "Password"};
inline constexpr PlainText queued{"queued", "Queued"};
inline constexpr PlainText readyToStart{"readyToStart", "You are ready to start tracking your performance."};
inline constexpr PlainText required{"required", "Required"};
inline constexpr PlainText scanFailure{"scanFailure", "Scan failure"};
inline constexpr PlainText searchAthlete{"searchAthlete", "Search for an athlete"};
inline constexpr PlainText sensorNameHeader{"sensorNameHeader", "Sensor name"};
inline constexpr PlainText sensors{"sensors", "Sensors"};
inline constexpr PlainText settings{"settings", "Settings"};
inline constexpr PlainText signedOutAutomatically{"signedOutAutomatically",
    "You have been automatically signed out. Please sign in again."};
inline constexpr PlainText sixMonths{"sixMonths", "6 months"};
inline constexpr PlainText skip{"skip", "Skip"};
// The success texts are full sentences without a final period, and so are the failure texts above.
inline constexpr PlainText successDeleteAllUploads{"successDeleteAllUploads", "Successfully deleted all uploaded .asi files"};
inline constexpr PlainText successErase{"successErase", "Successfully erased sensor data"};
inline constexpr PlainText successUpdate{"successUpdate", "Successfully updated firmware"};
// The confirmation questions end in "?" and are complete sentences, unlike the labels.
inline constexpr PlainText sureDeleteAllUploads{"sureDeleteAllUploads", "Are you sure you want to delete all uploaded .asi files?"};
inline constexpr PlainText sureSignOut{"sureSignOut", "Are you sure you want to log out?"};
inline constexpr PlainText sync{"sync", "Sync"};
inline constexpr PlainText syncErase{"syncErase", "Sync then erase"};
inline constexpr PlainText syncSensors{"syncSensors", "Sync your sensors to import data"};
inline constexpr PlainText syncing{"syncing", "Syncing"};
inline constexpr PlainText teamLogo{"teamLogo", "Team Logo"};
inline constexpr PlainText tryAgain{"tryAgain", "Try again"};
inline constexpr PlainText turnOn{"turnOn", "Turn on"};
inline constexpr PlainText twoWeeks{"twoWeeks", "2 weeks"};
inline constexpr PlainText unassignAthlete{"unassignAthlete", "Unassign athlete from sensor"};
inline constexpr PlainText unknown{"unknown", "unknown"};
inline constexpr PlainText update{"update", "Update"};
inline constexpr PlainText updateFirmware{"updateFirmware", "Update firmware"};
inline constexpr PlainText updating{"updating", "Updating"};
inline constexpr PlainText uploaded{"uploaded", "Uploaded"};
inline constexpr PlainText uploading{"uploading", "Uploading"};
inline constexpr PlainText uploads{"uploads", "Uploads"};
inline constexpr PlainText viewPerformance{"viewPerformance", "View your athletes' performance in the Tavrick web app"};
// The key names one platform, but the text itself names none.
inline constexpr PlainText warningBluetoothOffIOS{"warningBluetoothOffIOS", "Bluetooth is turned off. Turn it on to find sensors."};
inline constexpr PlainText yourAthletes{"yourAthletes", "Your athletes"};
inline constexpr PlainText yourSensors{"yourSensors", "Your sensors"};
inline constexpr PlainText yourUploads{"yourUploads", "Your latest uploads"};

// Text1 entries contain one placeholder, {1}. For example, sensorName called with "A1" gives
// "Sensor: A1".
inline constexpr Text1 assignAthleteToSensor{"assignAthleteToSensor", "Assign athlete to sensor {1}"};
inline constexpr Text1 currentFirmwareVersion{"currentFirmwareVersion", "Firmware version: {1}"};
inline constexpr Text1 fileSize{"fileSize", "File size: {1}"};
inline constexpr Text1 firmwareLoaded{"firmwareLoaded", "Successfully loaded firmware with version {1}"};
// The {1} in lastSync is filled with whatever text the caller passes. The entry does no date
// formatting of its own.
inline constexpr Text1 lastSync{"lastSync", "Last sync {1}"};
inline constexpr Text1 sensorName{"sensorName", "Sensor: {1}"};

// Text3 entries contain {1}, {2} and {3}, and here each is used once. The text itself spans two
// sentences.
inline constexpr Text3 alreadyAssigned{"alreadyAssigned",
    "{1} is already assigned to sensor {2}. Would you like to assign to sensor {3} instead?"};
// clang-format on

// Names that clash with C++ or Qt words end in "_" (delete_, forever_); their keys do not.
// Every entry of the table, in key order.
const std::vector<const LocalizedText*>& all();

} // namespace AppTexts
