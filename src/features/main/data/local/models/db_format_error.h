#pragma once

#include <stdexcept>

// A stored text that cannot be mapped back: a date text off its pattern or an unknown stored
// enumeration name. Reaches the local-store operation that read the record.
class DbFormatError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
