/*
 * Texts for broken limits, and a capped append used while an answer is read.
 */
#include "features/common/data/remote/answer_limits.h"

#include <algorithm>

QString AnswerLimits::describe(AnswerLimit limit) const
{
    switch (limit) {
    case AnswerLimit::inactivity:
        return QStringLiteral("No progress for %1 ms").arg(inactivityTimeout.count());
    case AnswerLimit::deadline:
        return QStringLiteral("No whole answer within %1 ms").arg(deadline.count());
    case AnswerLimit::size:
        return QStringLiteral("The answer is longer than %1 bytes").arg(maxBodySize);
    }
    return {};
}

bool appendWithinCap(QByteArray& buffer, QByteArrayView bytes, qint64 cap)
{
    // The test compares sizes against the room left rather than summing them. When it fails, the
    // buffer is dropped whole rather than kept half-filled.
    if (bytes.size() > cap - buffer.size()) {
        buffer = QByteArray();
        return false;
    }
    // Grows as appending does (doubling), but never past the cap.
    const qint64 needed = buffer.size() + bytes.size();
    if (needed > buffer.capacity())
        buffer.reserve(qsizetype(std::min(cap, std::max(needed, 2 * qint64(buffer.capacity())))));
    buffer.append(bytes);
    return true;
}
