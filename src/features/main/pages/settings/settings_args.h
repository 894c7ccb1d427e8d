#pragma once

class MainCubit;

// The argument of the "Settings" route: the main page's state holder that hears of a new team
// logo. It lies below the settings screen on the route stack and outlives it.
struct SettingsArgs {
    MainCubit* mainCubit = nullptr;
};
