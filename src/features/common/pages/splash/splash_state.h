#pragma once

#include "app/refresh_state.h"

#include <QString>

// The state of the start-up screen: in progress while the start-up sequence runs; an error when
// a step failed and the app is still running.
struct SplashState {
    RefreshState refreshState;

    static SplashState initial() { return {RefreshStates::InProgress{}}; }
    bool operator==(const SplashState&) const = default;
    QString toString() const;
};

size_t qHash(const SplashState& state, size_t seed = 0);
