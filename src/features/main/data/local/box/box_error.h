#pragma once

#include <stdexcept>
#include <string>

// Failures of the box store: I/O, locking, use after close, refused keys or type ids.
class BoxError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A frame whose checksum matches but whose key or value the box layout cannot decode (an unknown
// key or type byte, short data, bad UTF-8, bad padding). Raised while parsing; opening a box
// turns it into a failed open.
class BoxFormatError final : public BoxError
{
public:
    using BoxError::BoxError;
};

// A record whose payload its adapter refuses (the record as another version of the app wrote
// it). Its frame is whole, so the box opens and keeps it; reading that entry raises this.
class BoxRecordError final : public BoxError
{
public:
    using BoxError::BoxError;
};
