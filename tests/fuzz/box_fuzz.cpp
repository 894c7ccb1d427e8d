// The box files of the local store, read as the app reads them at every start: the seven boxes
// opened as the start-up opens them, then every stored value read through the getters the
// start-up, the main page and its tabs call.
// Input: a mode byte (bit 0: give every frame its right checksum before the files are written,
// so that changed frames reach the decoders instead of being cut off as a torn tail), then the
// box files as Fuzz::unpackBoxFiles reads them.
// An init that throws ends the start-up in its failure window, which this catches as the start-up
// does; the getters are called as their callers call them, catching nothing. What is known of the
// cloud list is stored back as the sync stores it after every meeting: whatever the store reads,
// it must be able to write.
#include "features/main/data/local/box/box_cipher.h"
#include "features/main/data/local/local_store.h"
#include "fuzz_support.h"
#include "services/generic/logger.h"

#include <QCoreApplication>
#include <QtEndian>

namespace
{

// Rewrites the checksum of each frame whose length fits, from the box's seed.
void fixChecksums(QByteArray& file, quint32 seed)
{
    qsizetype at = 0;
    while (file.size() - at >= 8) {
        const quint32 length = qFromLittleEndian<quint32>(file.constData() + at);
        if (length < 8 || length > file.size() - at)
            return;
        const quint32 checksum = boxChecksum(seed, QByteArrayView(file).sliced(at, length - 4));
        qToLittleEndian(checksum, file.data() + at + length - 4);
        at += length;
    }
}

void readLikeTheApp(LocalStore& store)
{
    const std::optional<User> user = store.getUser();
    store.getUserCredentials();
    store.getAthletes();
    store.getActivities();
    store.lastRefreshActivities();
    store.getFirmwareInfo();
    store.getCustomLogoFileName();
    store.numDaysKeepUploads();
    store.shownCloudAssignments();
    store.shownOnboarding();
    store.migrated();
    if (!user)
        return; // the per-user values are read only while someone is signed in
    store.currentActivity();
    store.getAssignments();
    store.getUploads();
    store.currentAutorunAction();
    if (const std::optional<AssignmentSyncState> known = store.getAssignmentSyncState())
        store.saveAssignmentSyncState(*known);
}

Fuzz::StoreFolder* folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    LogHub::setRootLevel(LogHub::levelAll);
    folder = new Fuzz::StoreFolder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Bytes input(data, size);
    const bool fixFrames = input.byte() & 1;
    Fuzz::BoxFiles files = Fuzz::unpackBoxFiles(input);
    if (fixFrames) {
        for (size_t i = 0; i < files.size(); ++i)
            fixChecksums(files[i], i == 0 ? BoxCipher(Fuzz::boxKey(), secureRandomBytes).checksumSeed() : 0);
    }
    folder->writeBoxFiles(files);
    std::unique_ptr<LocalStore> store;
    try {
        store = folder->openStore();
    } catch (...) {
        return 0; // the start-up failure window
    }
    readLikeTheApp(*store);
    return 0;
}
