// The update feed, as the self-updater reads it: the feed parsed (a check catches and reports
// every std::exception, as this does), then the newest update above this build picked.
// Input: the feed document.
#include "services/generic/appcast.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray document(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        Appcast::newestUpdate(Appcast::parse(document), 2230);
    } catch (const std::exception&) {
    }
    return 0;
}
