#pragma once

#include <stdexcept>
#include <string>

// Failures of the box store: I/O, locking, use after close, refused keys or type ids.
class BoxError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A frame whose checksum matches but whose key or value cannot be decoded. Raised while parsing;
// opening a box turns it into a failed open.
class BoxFormatError final : public BoxError
{
public:
    using BoxError::BoxError;
};
