#pragma once

#include "features/main/data/local/box/box_file.h"
#include "features/main/data/local/box/box_key.h"
#include "features/main/data/local/box/box_options.h"
#include "features/main/data/local/box/box_value.h"

#include <QObject>

#include <map>
#include <memory>
#include <optional>

class BoxAdapterRegistry;
class BoxCipher;
class BoxFlusher;
class BoxFrameCodec;
struct BoxFrameSpan;
class BoxLock;

// A change of one key: the new value, or std::nullopt when the key was deleted.
struct BoxChange {
    BoxKey key;
    std::optional<BoxValue> value;
    bool operator==(const BoxChange&) const = default;
};

// One open box: an ordered map from keys to values, persisted as an append-only log of frames.
// The keys and the place of each value in the file are held in memory; values are read from the
// file when asked for, so a box costs little memory however large its records. Writes return
// once their frames are in the file, with their flush queued on the store's flusher (a new file's
// directory entry too); a failed write throws BoxError and leaves memory and file as they were.
// Lives on the thread that opened it; owned by its BoxStore.
class Box final : public QObject
{
    Q_OBJECT
public:
    static constexpr auto mainExtension = ".box";
    static constexpr auto compactionExtension = ".boxc";
    static constexpr auto lockExtension = ".lock";
    static constexpr int compactionMinDeadFrames = 60;
    static constexpr double compactionMinDeadRatio = 0.15;

    // Opens or creates box `name` (lower-cased) in `directory`. Throws BoxError when the box is
    // locked or unreadable; a frame that passes its checksum but that the layout cannot decode
    // fails the open with BoxFormatError and leaves the file untouched. A record whose payload
    // its adapter refuses does not: reading that entry throws BoxRecordError.
    Box(const QString& directory, const QString& name, const BoxAdapterRegistry& registry,
        const std::optional<QByteArray>& key, BoxOptions options, BoxFlusher& flusher);
    ~Box() override;

    const QString& name() const { return name_; }
    bool isOpen() const { return file_.isOpen(); }
    QString path() const;

    // Throws BoxError when the file cannot be read, BoxRecordError when the value is a record
    // its adapter refuses.
    std::optional<BoxValue> get(const BoxKey& key) const;
    bool contains(const BoxKey& key) const;
    qsizetype size() const;
    // In key order: integer keys ascending, then text keys by UTF-16 code units.
    QList<BoxKey> keys() const;
    QList<BoxValue> values() const;

    void put(const BoxKey& key, const BoxValue& value);
    void putAll(const QList<std::pair<BoxKey, BoxValue>>& entries);
    // Stores each value under the next integer key and returns the keys used.
    QList<BoxKey> add(const QList<BoxValue>& values);
    // Keys that are not in the box write nothing.
    void remove(const BoxKey& key);
    void removeAll(const QList<BoxKey>& keys);
    // Removes `removed` and stores `entries` in one write: all of it or, on failure, none.
    void update(const QList<BoxKey>& removed, const QList<std::pair<BoxKey, BoxValue>>& entries);
    void clear();
    // Closes the file and releases the lock; later use throws BoxError.
    void close();

    int deadFrameCount() const;

signals:
    // Raised synchronously, once per changed key, after the frames are in the file. Connect with
    // Qt::QueuedConnection to receive it after the writing call returned.
    void changed(const BoxChange& change);

private:
    // Where the live frame of a key lies in the file.
    struct Entry {
        qint64 offset;
        quint32 length;
    };
    using Operation = std::pair<BoxKey, std::optional<BoxValue>>;

    void recoverLeftoverFiles();
    // Queues a flush of the directory, which holds the names of the box's files.
    void flushDirectoryLater();
    void load();
    // Adds one checked frame of the file to the index; `partOffset` is where its part starts.
    void index(BoxFrameSpan&& frame, qint64 partOffset);
    BoxValue readValue(const Entry& entry) const;
    void write(const QList<Operation>& operations);
    void compactIfNeeded();
    void compact();
    void ensureOpen() const;
    void fault(const char* step) const;
    QString filePath(const char* extension) const;

    QString directory_;
    QString name_;
    const BoxAdapterRegistry& registry_;
    BoxOptions options_;
    BoxFlusher& flusher_;
    std::unique_ptr<BoxCipher> cipher_;
    std::unique_ptr<BoxFrameCodec> codec_;
    std::unique_ptr<BoxLock> lock_;
    BoxFile file_;
    std::map<BoxKey, Entry> index_;
    int deadFrames_ = 0;
    qint64 largestIntegerKey_ = -1;
};
