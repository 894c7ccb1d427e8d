#pragma once

#include <QString>

// True when `first` is a higher major.minor.patch version than `second`. Each of the first three
// dot-separated parts is a decimal or "0x" hexadecimal integer with an optional sign; a missing,
// malformed or overflowing part counts as 0. "0.16.1" > "0.9.7"; "1.2" compares as 1.2.0.
bool isFirmwareVersionHigher(const QString& first, const QString& second);
