/*
 * Keeps a box as an append-only log of frames, each starting with its four-byte little-endian
 * length, plus an in-memory std::map from key to the offset and length of its live frame.
 * Construction takes the lock, settles a leftover compaction file, then load scans the file part
 * by part through the codec and cuts off anything after the last frame that checks. Every mutation
 * goes through write, which encodes all frames, updates the index while keeping undo records,
 * appends them in one call and rolls back index and file if anything throws. Reads look up the
 * index and decode one frame on demand. compact rewrites the live frames into a side file and
 * renames it over the main file once dead frames pass the thresholds.
 */
#include "features/main/data/local/box/box.h"

#include "features/main/data/local/box/box_cipher.h"
#include "features/main/data/local/box/box_error.h"
#include "features/main/data/local/box/box_flusher.h"
#include "features/main/data/local/box/box_frame_codec.h"
#include "features/main/data/local/box/box_lock.h"
#include "services/generic/logger.h"

#include <QDebug>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// Compaction copies frames through buffers of this size.
constexpr qsizetype copyBufferSize = 64000;
// An open reads the file in parts of this size (a larger frame gets a part of its own size).
constexpr qsizetype readPartSize = 1 << 20;

} // namespace

Box::Box(const QString& directory, const QString& name, const BoxAdapterRegistry& registry,
         const std::optional<QByteArray>& key, BoxOptions options, BoxFlusher& flusher)
    : directory_(directory), name_(name.toLower()), registry_(registry), options_(std::move(options)), flusher_(flusher)
{
    // Without a key, cipher_ stays null and the codec is given nullptr.
    if (key)
        cipher_ = std::make_unique<BoxCipher>(*key, options_.randomBytes);
    codec_ = std::make_unique<BoxFrameCodec>(registry_, cipher_.get());
    // The lock comes first, so that no other holder of the box sees our leftover-file recovery.
    lock_ = std::make_unique<BoxLock>(filePath(lockExtension));
    // load needs the main file settled first, since a leftover compaction file may have to become
    // it.
    recoverLeftoverFiles();
    load();
}

Box::~Box()
{
    close();
}

QString Box::filePath(const char* extension) const
{
    return directory_ + QLatin1Char('/') + name_ + QLatin1StringView(extension);
}

QString Box::path() const
{
    return filePath(mainExtension);
}

void Box::recoverLeftoverFiles()
{
    const QString main = filePath(mainExtension);
    const QString compaction = filePath(compactionExtension);
    const bool hasMain = BoxFile::exists(main);
    if (BoxFile::exists(compaction)) {
        if (hasMain) {
            // A compaction that did not finish: the main file is still the whole truth.
            BoxFile::remove(*options_.fileSystem, compaction);
        } else {
            qInfo().noquote() << "Restoring compacted file.";
            BoxFile::rename(*options_.fileSystem, compaction, main);
            // The rename changes the directory, so a directory flush is queued to make the new
            // name durable.
            flushDirectoryLater();
        }
    }
}

void Box::flushDirectoryLater()
{
    // The lambda captures copies of the file-system handle and the directory rather than this.
    flusher_.enqueue(directory_ + QLatin1Char('/'), [files = options_.fileSystem, directory = directory_] {
        BoxFile::syncDirectory(*files, directory);
    });
}

void Box::load()
{
    const QString main = filePath(mainExtension);
    const bool created = !BoxFile::exists(main);
    BoxFile file = BoxFile::open(options_.fileSystem, main);
    if (created)
        flushDirectoryLater(); // else a power cut could lose the new file's name with all it holds
    // The file is read in parts, so an open never holds all of it; each frame's value is checked
    // and dropped, only its place in the file is kept.
    QByteArray part(qsizetype(std::min<qint64>(readPartSize, file.size())), Qt::Uninitialized);
    qsizetype filled = 0; // bytes of `part` read from `goodEnd` on
    qint64 goodEnd = 0;
    // goodEnd is the file offset just past the last accepted frame, and readEnd is how far the
    // file has been read; the bytes between them sit at the front of part.
    qint64 readEnd = 0;
    while (true) {
        // Fills the rest of the part, never past the end of the file.
        const qint64 toRead = std::min<qint64>(part.size() - filled, file.size() - readEnd);
        file.readInto(readEnd, part.data() + filled, toRead);
        filled += qsizetype(toRead);
        readEnd += toRead;
        // goodEnd is captured by value at this call, so index adds the file offset where this part
        // starts to each frame's part-relative offset; checked.end is the count of leading bytes
        // accepted.
        const auto checked = codec_->check(QByteArrayView(part.constData(), filled),
                                           [this, goodEnd](BoxFrameSpan&& frame) { index(std::move(frame), goodEnd); });
        goodEnd += checked.end;
        filled -= qsizetype(checked.end);
        // The unaccepted tail moves to the front, so the next read appends to it. Example: with a
        // 1 MiB part and a frame crossing its end, if end is 1,048,000 then the last 576 bytes
        // move to the front.
        std::memmove(part.data(), part.constData() + checked.end, size_t(filled));
        // Either way, any unaccepted rest is truncated below.
        if (!checked.cutShort || readEnd == file.size())
            break;
        if (filled >= 4) {
            // A frame larger than the part: make room for all of it, if the file holds it.
            const quint32 length = qFromLittleEndian<quint32>(part.constData());
            // A length running past the end of the file can never be completed, so the loop stops
            // and that frame is truncated.
            if (length > file.size() - goodEnd)
                break;
            // Example: a 3 MiB frame at the front grows the 1 MiB part to 3 MiB, and the next
            // round reads the missing bytes.
            if (length > part.size())
                part.resize(length);
        }
    }
    // Bytes after the last good frame are cut off, so later appends follow a frame that checks.
    if (goodEnd < file.size()) {
        qInfo().noquote() << "Recovering corrupted box.";
        file.truncate(goodEnd);
    }
    file_ = std::move(file);
}

void Box::index(BoxFrameSpan&& frame, qint64 partOffset)
{
    // Integer keys raise largestIntegerKey_ even when their frame deletes, so add never reuses a
    // key seen in the file.
    if (frame.key.isInteger())
        largestIntegerKey_ = std::max<qint64>(largestIntegerKey_, frame.key.toInteger());
    const Entry entry{partOffset + frame.offset, frame.length};
    // Only a new largest key takes this path; anything else, including every delete, takes the
    // lookup below.
    if (!frame.deletes && (index_.empty() || index_.rbegin()->first < frame.key)) {
        // Keys written in ascending order (the common case) go to the end without a search.
        index_.emplace_hint(index_.end(), std::move(frame.key), entry);
        return;
    }
    const auto it = index_.find(frame.key);
    // A frame for a key already indexed makes that key's earlier frame dead, whether it overwrites
    // or deletes; deleting an unknown key changes nothing.
    if (it != index_.end()) {
        ++deadFrames_;
        if (frame.deletes)
            index_.erase(it);
        else
            it->second = entry;
    } else if (!frame.deletes) {
        index_.emplace(std::move(frame.key), entry);
    }
}

BoxValue Box::readValue(const Entry& entry) const
{
    // decode gives no value for a delete frame, and index entries only point at value frames, so
    // an empty result means the file no longer matches the index.
    std::optional<BoxValue> value = codec_->decode(file_.readAt(entry.offset, entry.length)).value;
    if (!value)
        throw BoxError("A live frame of box " + name_.toStdString() + " holds no value");
    return std::move(*value);
}

void Box::ensureOpen() const
{
    // file_ is closed after close() or after a compaction that could not reopen the file.
    if (!file_.isOpen())
        throw BoxError("Box " + name_.toStdString() + " is closed");
}

void Box::fault(const char* step) const
{
    // The hook is told each named step before it runs; a throw from it takes the same rollback
    // path as a failure of that step.
    if (options_.faultHook)
        options_.faultHook(step);
}

std::optional<BoxValue> Box::get(const BoxKey& key) const
{
    ensureOpen();
    // Only a hit touches the file.
    const auto it = index_.find(key);
    if (it == index_.end())
        return std::nullopt;
    return readValue(it->second);
}

bool Box::contains(const BoxKey& key) const
{
    ensureOpen();
    return index_.contains(key);
}

qsizetype Box::size() const
{
    ensureOpen();
    return qsizetype(index_.size());
}

QList<BoxKey> Box::keys() const
{
    ensureOpen();
    QList<BoxKey> keys;
    keys.reserve(qsizetype(index_.size()));
    // std::map iteration gives the key order promised in the header.
    for (const auto& [key, entry] : index_)
        keys.append(key);
    return keys;
}

QList<BoxValue> Box::values() const
{
    ensureOpen();
    QList<BoxValue> values;
    values.reserve(qsizetype(index_.size()));
    // Each value is a separate read and decode; one record its adapter refuses makes the whole
    // call throw.
    for (const auto& [key, entry] : index_)
        values.append(readValue(entry));
    return values;
}

int Box::deadFrameCount() const
{
    return deadFrames_;
}

void Box::put(const BoxKey& key, const BoxValue& value)
{
    write({{key, value}});
}

void Box::putAll(const QList<std::pair<BoxKey, BoxValue>>& entries)
{
    QList<Operation> operations;
    operations.reserve(entries.size());
    for (const auto& [key, value] : entries)
        operations.append({key, value});
    write(operations);
}

QList<BoxKey> Box::add(const QList<BoxValue>& values)
{
    ensureOpen();
    // Keys are quint32. Example: with largestIntegerKey_ at -1 (an empty box), adding two values
    // gives keys 0 and 1.
    if (largestIntegerKey_ + values.size() > qint64(0xFFFFFFFF))
        throw BoxError("Integer keys of box " + name_.toStdString() + " are used up");
    QList<BoxKey> keys;
    QList<Operation> operations;
    for (qsizetype i = 0; i < values.size(); ++i) {
        keys.append(BoxKey::integer(quint32(largestIntegerKey_ + 1 + i)));
        operations.append({keys.back(), values[i]});
    }
    // All values go in one write, so either every key is used or none, and largestIntegerKey_ is
    // restored on failure.
    write(operations);
    return keys;
}

void Box::remove(const BoxKey& key)
{
    write({{key, std::nullopt}});
}

void Box::removeAll(const QList<BoxKey>& keys)
{
    QList<Operation> operations;
    operations.reserve(keys.size());
    for (const BoxKey& key : keys)
        operations.append({key, std::nullopt});
    write(operations);
}

void Box::update(const QList<BoxKey>& removed, const QList<std::pair<BoxKey, BoxValue>>& entries)
{
    QList<Operation> operations;
    operations.reserve(removed.size() + entries.size());
    // Removals are queued before puts, so a key named in both lists ends up stored.
    for (const BoxKey& key : removed)
        operations.append({key, std::nullopt});
    for (const auto& [key, value] : entries)
        operations.append({key, value});
    write(operations);
}

void Box::write(const QList<Operation>& operations)
{
    ensureOpen();
    // Each applied operation records the entry it replaced, or none when the key was new, so a
    // failure can restore the index.
    struct Undo {
        BoxKey key;
        std::optional<Entry> previous;
    };
    std::vector<Undo> undo;
    QList<BoxChange> changes;
    QByteArray buffer;
    // New frames start at oldEnd; each frame's offset is oldEnd plus the buffered bytes before it.
    const qint64 oldEnd = file_.size();
    const int oldDeadFrames = deadFrames_;
    const qint64 oldLargestIntegerKey = largestIntegerKey_;
    bool appending = false;
    try {
        for (const auto& [key, value] : operations) {
            const auto it = index_.find(key);
            // Deleting an absent key writes no frame and emits no change.
            if (!value && it == index_.end())
                continue;
            // Encoding comes before any change to the index, so a throw here leaves nothing of
            // this operation to undo.
            const QByteArray frame = codec_->encode(key, value);
            if (it != index_.end()) {
                undo.push_back({key, it->second});
                // The key's earlier frame becomes dead, for an overwrite and a delete alike.
                ++deadFrames_;
            } else {
                undo.push_back({key, std::nullopt});
            }
            if (value)
                index_.insert_or_assign(key, Entry{oldEnd + buffer.size(), quint32(frame.size())});
            else
                index_.erase(it);
            if (key.isInteger())
                largestIntegerKey_ = std::max<qint64>(largestIntegerKey_, key.toInteger());
            buffer.append(frame);
            changes.append({key, value});
        }
        // When every operation deleted an absent key, there is no append, no signal and no
        // compaction.
        if (buffer.isEmpty())
            return;
        // From here the file may be partly written, so a rollback must also truncate it.
        appending = true;
        fault("append");
        file_.append(buffer);
        flusher_.enqueue(path(), file_.dataFlush());
    } catch (...) {
        // Undo runs in reverse so that, for a key written twice in one call, the first saved entry
        // is the one left in the index.
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
            if (it->previous)
                index_.insert_or_assign(it->key, *it->previous);
            else
                index_.erase(it->key);
        }
        deadFrames_ = oldDeadFrames;
        largestIntegerKey_ = oldLargestIntegerKey;
        if (appending) {
            try {
                // A failing truncate is only logged, so the original error is the one rethrown.
                file_.truncate(oldEnd);
            } catch (const BoxError& error) {
                Logger(QStringLiteral("Box")).warning(QString::fromStdString(error.what()));
            }
        }
        throw;
    }
    // Signals go out only after a successful append; compaction may then rewrite the file.
    for (const BoxChange& change : changes)
        emit changed(change);
    compactIfNeeded();
}

void Box::clear()
{
    ensureOpen();
    // Keys are collected before the index is cleared, so each removed key gets one signal.
    file_.truncate(0);
    flusher_.enqueue(path(), file_.dataFlush());
    QList<BoxKey> removed = keys();
    index_.clear();
    deadFrames_ = 0;
    // -1 makes the next add start at key 0.
    largestIntegerKey_ = -1;
    for (const BoxKey& key : removed)
        emit changed(BoxChange{key, std::nullopt});
}

void Box::close()
{
    file_.close();
    if (lock_)
        lock_->release();
}

void Box::compactIfNeeded()
{
    const auto live = qsizetype(index_.size());
    // More than 60 dead frames are needed and, with live keys, a dead-to-live ratio above 0.15.
    // Example: 61 dead with 400 live is 0.1525 and compacts; 61 dead with 407 live is about 0.1499
    // and does not; with no live keys, 61 dead are enough.
    if (deadFrames_ <= compactionMinDeadFrames)
        return;
    if (live > 0 && double(deadFrames_) / double(live) <= compactionMinDeadRatio)
        return;
    compact();
}

void Box::compact()
{
    const QString main = filePath(mainExtension);
    const QString compaction = filePath(compactionExtension);
    bool renamed = false;
    try {
        // Live frames are copied in file order, so reads move forward and the new file keeps their
        // relative order; key pointers stay valid because std::map nodes do not move.
        std::vector<std::pair<qint64, const BoxKey*>> order;
        order.reserve(index_.size());
        for (const auto& [key, entry] : index_)
            order.emplace_back(entry.offset, &key);
        std::sort(order.begin(), order.end());

        BoxFile out = BoxFile::open(options_.fileSystem, compaction);
        // A stale compaction file is emptied before reuse.
        out.truncate(0);
        std::vector<qint64> newOffsets;
        newOffsets.reserve(order.size());
        QByteArray buffer;
        buffer.reserve(copyBufferSize);
        qint64 copied = 0;
        for (const auto& [offset, key] : order) {
            const Entry& entry = index_.at(*key);
            const QByteArray frame = file_.readAt(offset, entry.length);
            // A mismatch means the entry no longer points at the start of a frame.
            if (qFromLittleEndian<quint32>(frame.constData()) != entry.length)
                throw BoxError("A live frame of box " + name_.toStdString() + " cannot be read back");
            // Frames are appended in batches of up to 64000 bytes; a larger frame goes out as a
            // batch of its own.
            if (buffer.size() + frame.size() > copyBufferSize && !buffer.isEmpty()) {
                out.append(buffer);
                buffer.clear();
            }
            // newOffsets follows order, so entry i gets the offset of the i-th frame in the new
            // file.
            newOffsets.push_back(copied);
            copied += frame.size();
            buffer.append(frame);
        }
        out.append(buffer);
        fault("compact.write");
        // The new file is synced and closed before the rename, so the main name only ever points
        // at synced bytes.
        out.sync();
        fault("compact.sync");
        out.close();
        fault("compact.rename");
        BoxFile::rename(*options_.fileSystem, compaction, main);
        renamed = true;
        // This directory sync runs right away rather than through the flusher, so the rename is
        // durable before the file is reopened.
        BoxFile::syncDirectory(*options_.fileSystem, directory_);
        fault("compact.reopen");
        file_ = BoxFile::open(options_.fileSystem, main);
        // The index moves to the new offsets, and dead frames reset, only once the new file is
        // open.
        for (size_t i = 0; i < order.size(); ++i)
            index_.at(*order[i].second).offset = newOffsets[i];
        deadFrames_ = 0;
    } catch (const std::exception& error) {
        Logger(QStringLiteral("Box"))
            .warning(QStringLiteral("Compaction of %1 failed: %2").arg(name_, QString::fromStdString(error.what())));
        // Before the rename, the old main file and the index are untouched: the side file is
        // dropped and the box carries on.
        if (!renamed) {
            try {
                BoxFile::remove(*options_.fileSystem, compaction);
            } catch (const BoxError&) {
            }
            return;
        }
        // The compacted file is in place but could not be reopened: writes must not go to the
        // old, unlinked file. Try once more, else close the box.
        try {
            file_ = BoxFile::open(options_.fileSystem, main);
            // Offsets are those of the compacted file.
            qint64 offset = 0;
            std::vector<std::pair<qint64, Entry*>> order;
            for (auto& [key, entry] : index_)
                order.emplace_back(entry.offset, &entry);
            std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto& [old, entry] : order) {
                entry->offset = offset;
                offset += entry->length;
            }
            deadFrames_ = 0;
        } catch (const BoxError&) {
            // With no file open, every later call that checks ensureOpen throws BoxError.
            close();
        }
    }
}
