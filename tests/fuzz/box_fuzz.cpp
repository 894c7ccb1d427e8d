// The box files of the local store, read as the app reads them at every start: the seven boxes
// opened as the start-up opens them, then every stored value read through the getters the
// start-up, the main page and its tabs call.
// Input: a mode byte (bit 0: give every frame its right checksum before the files are written,
// so that changed frames reach the decoders instead of being cut off as a torn tail), then the
// box files as Fuzz::unpackBoxFiles reads them.
// An init that throws ends the start-up in its failure window, and the same files end every later
// start there: a lock-out. The only one accepted is the box format's own refusal of a frame whose
// checksum matches but whose bytes are no key and value of the layout: a key or value type byte it
// does not know, data shorter than its counts, malformed UTF-8, values nested past the cap, bytes
// after the value, a ciphertext of no whole block or with bad padding. Neither a crash nor a torn
// write leaves such a frame (a frame cut short or written over fails its checksum and is cut off
// as a torn tail); only another program does, or a version of the app with a kind of value this
// one lacks, and opening the box anyway would lose what the frame holds. Whether a refusal is the
// format's own is told apart from the store's answer: the same files must fail to open with every
// record kind read as plain fields too. Any other error of the open ends the run, a record its
// adapter refuses included: such a record must be skipped when read. The getters are called as
// their callers call them, catching nothing. What is known of the cloud list is stored back as the
// sync stores it after every meeting: whatever the store reads, it must be able to write.
#include "features/main/data/local/box/box_cipher.h"
#include "features/main/data/local/box/box_error.h"
#include "features/main/data/local/box/box_store.h"
#include "features/main/data/local/local_store.h"
#include "fuzz_support.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/logger.h"
#include "support/damaged_boxes.h"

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

// Whether the box layout itself refuses a frame of the files in `dir`: one of them fails to open
// although every record kind is read as plain fields, whatever they hold.
bool layoutRefuses(const QString& dir)
{
    BoxStore files(dir);
    DamagedBoxes::registerFieldReaders(files.adapters());
    try {
        for (size_t i = 0; i < Fuzz::boxNames.size(); ++i)
            files.open(QLatin1String(Fuzz::boxNames[i]), i == 0 ? std::optional(Fuzz::boxKey()) : std::nullopt);
    } catch (const BoxFormatError&) {
        return true;
    }
    return false;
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
    } catch (const BoxFormatError&) {
        if (!layoutRefuses(folder->files().appSupportDir()))
            throw; // a record the app cannot read stopped the open
        return 0;  // the box format's own refusal (above)
    }
    readLikeTheApp(*store);
    return 0;
}
