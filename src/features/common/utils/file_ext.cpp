/*
 * String helpers for "/"-separated paths, plus a delete that reports failure by exception.
 */
#include "features/common/utils/file_ext.h"

#include <QFile>

#include <stdexcept>

void safeDelete(const QString& path)
{
    QFile file(path);
    if (file.exists() && !file.remove())
        throw std::runtime_error("Cannot delete " + path.toStdString() + ": " + file.errorString().toStdString());
}

QString fileName(const QString& path)
{
    // Only "/" separates; a backslash stays part of the name.
    return path.split(QLatin1Char('/')).last();
}

QString fileNameWithoutExtension(const QString& path)
{
    // A name starting with "." gives "": ".rc" splits into "" and "rc".
    return fileName(path).split(QLatin1Char('.')).first();
}

std::optional<QString> fileExtension(const QString& path)
{
    const QStringList pieces = fileName(path).split(QLatin1Char('.'));
    // "a." has two pieces, so its extension is "" rather than none.
    if (pieces.size() < 2)
        return std::nullopt;
    return pieces.last();
}

QString toPlainFileName(const QString& name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        const bool unsafe = c == QLatin1Char('/') || c == QLatin1Char(':') || c.category() == QChar::Other_Control ||
                            (c == QLatin1Char('.') && (safe.isEmpty() || safe.endsWith(QLatin1Char('.'))));
        safe.append(unsafe ? QChar(u'_') : c);
    }
    return safe;
}
