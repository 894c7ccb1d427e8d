#pragma once

#include <functional>

// The argument of the "Settings" route: how the screen tells the main page below it of a new team
// logo (the main page hands it on to the sensors tab).
struct SettingsArgs {
    std::function<void()> customLogoUpdated;
};
