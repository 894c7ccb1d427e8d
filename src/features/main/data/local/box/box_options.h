#pragma once

#include "features/main/data/local/box/box_cipher.h"
#include "features/main/data/local/box/box_file_system.h"

#include <functional>
#include <memory>

// What a store hands to its boxes besides the directory. The members are for tests: the random
// source fixes the initialisation vectors, the fault hook is called before each file step
// ("append", "compact.write", "compact.sync", "compact.rename", "compact.reopen") and fails that
// step when it throws, the file system (the real one when null) watches or holds back what the
// store writes and flushes, and the flush runner (the flusher's own thread when null) runs the
// flusher's work, e.g. at once for tests that step the event loop by hand.
struct BoxOptions {
    BoxRandomSource randomBytes;
    std::function<void(const char* step)> faultHook;
    std::shared_ptr<BoxFileSystem> fileSystem;
    std::function<void(std::function<void()> work)> runFlush;
};
