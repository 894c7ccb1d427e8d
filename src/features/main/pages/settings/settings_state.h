#pragma once

#include "features/common/ui/semi_custom/plain_dropdown_item.h"
#include "features/main/models/user.h"

#include <QList>
#include <QString>

#include <optional>

// What the settings tab shows. `numDaysItems` are the keep-uploads choices; 0 days means forever.
struct SettingsState {
    bool isActionInProgress = false;
    User user;
    QString versionName;
    int numConcurrentClicks = 0;
    std::optional<QString> customLogoPath;
    bool overwriteInCaseOfConflict = true;
    int numDaysKeepUploads = 14;
    QList<PlainDropdownItem<int>> numDaysItems;

    // The fresh record of a newly opened tab.
    static SettingsState initial(User user, std::optional<QString> customLogoPath, int numDaysKeepUploads);
    // 1 day, 5 days, 2 weeks, 1 month, 6 months and forever (0).
    static QList<PlainDropdownItem<int>> keepUploadsChoices();

    // The choice whose value is `numDaysKeepUploads`; none for a stored value that is no choice.
    std::optional<PlainDropdownItem<int>> selectedNumDaysItem() const;

    SettingsState withActionInProgress(bool value) const;
    SettingsState withVersionName(QString value) const;
    SettingsState withNumConcurrentClicks(int value) const;
    SettingsState withCustomLogoPath(std::optional<QString> value) const;
    SettingsState withOverwriteInCaseOfConflict(bool value) const;
    SettingsState withNumDaysKeepUploads(int value) const;

    bool operator==(const SettingsState&) const = default;
    QString toString() const;
};

size_t qHash(const SettingsState& state, size_t seed = 0);
