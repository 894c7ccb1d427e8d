#pragma once

#include <stdexcept>

// A preference that cannot be read as its type, or a write that did not reach the disk.
class PreferencesError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
