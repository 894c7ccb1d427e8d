#pragma once

#include "features/main/data/local/box/box_cipher.h"

#include <functional>

// What a store hands to its boxes besides the directory. Both members are for tests: the random
// source fixes the initialisation vectors, the fault hook is called before each file step
// ("append", "compact.write", "compact.sync", "compact.rename", "compact.reopen") and fails that
// step when it throws.
struct BoxOptions {
    BoxRandomSource randomBytes;
    std::function<void(const char* step)> faultHook;
};
