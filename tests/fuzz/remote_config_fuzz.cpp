// Remote configuration, as its client reads it: the fetch answer (the service catches and logs
// every error of a fetch, as this does) and the cache file it kept on disk (read at start;
// nothing catches there).
// Input: a byte (bit 0: the cache file), then the answer or the file.
#include "fuzz_support.h"
#include "services/generic/remote_config_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Bytes input(data, size);
    const bool cacheFile = input.byte() & 1;
    const QByteArrayView rest = input.rest();
    if (cacheFile) {
        RemoteConfigClient::readCache(rest);
        return 0;
    }
    try {
        RemoteConfigClient::readFetchAnswer(rest, {{QStringLiteral("macosVersionCode"), QStringLiteral("2231")}});
    } catch (...) {
    }
    return 0;
}
