#pragma once

#include "app/messenger_host.h"

#include <vector>

// A snack-bar host without screens: keeps every request in order, so tests can check the
// messages, details and durations that the code under test asked for.
class RecordingMessengerHost final : public MessengerHost
{
public:
    void showSnackBar(SnackBarRequest request) override { requests.push_back(std::move(request)); }
    std::vector<SnackBarRequest> requests;
};
