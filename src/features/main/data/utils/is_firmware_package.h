#pragma once

#include <QByteArray>

// True when `bytes` are a firmware package the firmware tool can transfer: a zip archive whose
// central directory lists the package manifest "manifest.json" at its root (every such package
// has one; it names the firmware image files). The placeholder archive that comes with the app
// holds only a text file, so it is not a package. Anything unreadable is not one either.
bool isFirmwarePackage(const QByteArray& bytes);
