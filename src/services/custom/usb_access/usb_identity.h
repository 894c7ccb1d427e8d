#pragma once

#include <QtGlobal>

// The identity of a USB record. A record equals its own copies and nothing else: two listings of
// the same device give records that differ, so a changed listing is always seen as a change.
// Each default-constructed identity is new; copies share it.
class UsbIdentity final
{
public:
    UsbIdentity();

    bool operator==(const UsbIdentity&) const = default;
    quint64 value() const { return value_; }

private:
    quint64 value_;
};
