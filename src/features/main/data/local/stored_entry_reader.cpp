#include "features/main/data/local/stored_entry_reader.h"

void StoredEntryReader::skipped(const Box& box, const BoxKey& key, const QString& reason) const
{
    const QString entry = box.name() + QLatin1Char('/') + key.toString();
    if (warned_.contains(entry))
        return; // read again and again (every list, every change): one line is enough
    warned_.insert(entry);
    log_.warning(QStringLiteral("Skipped the unreadable stored entry ") + entry + QStringLiteral(": ") + reason);
}
