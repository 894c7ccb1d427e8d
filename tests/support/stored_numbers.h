#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// The box store keeps integers as doubles (little-endian) and its writer refuses those beyond
// 2^53. These put such numbers where a record written by the app holds placeholders, as a file not
// written by this build may hold them: each (from, to) replaces every stored `from` by `to`.
namespace StoredNumbers
{

using Replacements = QList<std::pair<double, double>>;

QByteArray replaced(QByteArray bytes, const Replacements& replacements);
// In the unencrypted box file at `path`, its frames' checksums made right again.
void replaceInBoxFile(const QString& path, const Replacements& replacements);

} // namespace StoredNumbers
