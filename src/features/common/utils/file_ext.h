#pragma once

#include <QString>

#include <optional>

// Deletes the file if it exists; throws std::runtime_error when an existing file cannot be deleted.
void safeDelete(const QString& path);
// The last "/"-separated piece of the path ("" for a path ending in "/").
QString fileName(const QString& path);
// The file name up to its first "." ("a" for "a.b.asi").
QString fileNameWithoutExtension(const QString& path);
// The file name after its last "."; none when it holds no dot ("asi" for "a.b.asi").
std::optional<QString> fileExtension(const QString& path);
// `name` made a plain file name: "/", ":" and control characters become "_", as do a leading "."
// and the second of two dots in a row ("a/b:c..d" -> "a_b_c._d").
QString toPlainFileName(const QString& name);
