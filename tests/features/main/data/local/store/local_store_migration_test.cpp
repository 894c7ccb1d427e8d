/*
 * Checks migrateBelow213, which moves entries under old unprefixed or integer keys in the
 * assignments, uploads and other boxes to prefixed keys for the stored user. Each test writes an
 * old installation straight into the box files through RawBoxes, opens the store, runs the
 * migration and compares the raw entries read back after closing. Entries that already have a user
 * prefix, the user record and unreadable entries stay put. A rerun, or a run over files cut off
 * mid-migration, must end with the same entries as one clean run.
 */
#include "features/main/data/local/store/raw_boxes.h"
#include "features/main/data/local/store/sample_records.h"

#include "features/main/data/local/models/assignment_db.h"
#include "features/main/data/local/models/upload_db.h"
#include "features/main/data/local/models/user_db.h"
#include "services/generic/logger.h"
#include "support/file_contents.h"
#include "support/local_store_harness.h"
#include "support/record_printers.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

using namespace Samples;

namespace
{

// Turns a sample into the record form the store writes, so raw boxes can be filled as the store
// would.
BoxValue stored(const Assignment& a)
{
    return BoxValue::record(AssignmentDb::fromAssignment(a));
}
BoxValue stored(const Upload& u)
{
    return BoxValue::record(UploadDb::fromUpload(u));
}

// Raw entries of the three boxes, compared whole to show what a migration touched.
struct Snapshot {
    Entries assignments, uploads, other;
    bool operator==(const Snapshot&) const = default;
};

// Lets gtest print a Snapshot in failure messages, one bracketed key: value list per box.
void PrintTo(const Snapshot& s, std::ostream* os)
{
    for (const auto* entries : {&s.assignments, &s.uploads, &s.other}) {
        *os << "\n  [";
        for (const auto& [key, value] : *entries)
            *os << key.toString().toStdString() << ": " << value.toString().toStdString() << "; ";
        *os << "]";
    }
}

// What an installation from before per-user keys left, with Ann signed in since the upgrade.
// Bob's entries and one of Ann's already have per-user keys.
void writeOldInstallation(const QString& dir)
{
    RawBoxes raw(dir);
    raw["other"].put("user_key", BoxValue::record(UserDb::fromUser(ann)));
    raw["other"].put("current_activity_key", BoxValue::text("Running"));
    // Integer key 0, bare sensor ids and "old-7" are old keys; the u1_ and u2_ entries already
    // carry a user prefix and must be left as they are.
    raw["assignments"].putAll({
        {BoxKey::integer(0), stored(assignment("S3", "a3"))},
        {"S1", stored(assignment("S1", "a1", utc(2025, 6, 1, 8)))},
        {"S2", stored(assignment("S2", "a2"))},
        {"old-7", stored(assignment("S2", "a7"))}, // same sensor, later in key order: wins
        {"u1_S5", stored(assignment("S5", "a5"))},
        {"u2_S1", stored(assignment("S1", "b1"))},
    });
    // Integer key 3 holds up-2, so the new key has to come from the upload's own id, giving
    // u1_up-2.
    raw["uploads"].putAll({
        {BoxKey::integer(3), stored(upload("up-2"))},
        {"up-1", stored(upload("up-1", "S1", UploadStatus::success))},
        {"u2_up-9", stored(upload("up-9"))},
    });
}

// The raw boxes after closing the store.
Snapshot snapshotOf(LocalStoreHarness& harness)
{
    // Closed first so everything is written and RawBoxes reads the files alone; callers reopen the
    // harness afterwards.
    harness.close();
    RawBoxes raw(harness.dir());
    return Snapshot{raw.entries("assignments"), raw.entries("uploads"), raw.entries("other")};
}

class MigrationTest : public ::testing::Test
{
protected:
    void SetUp() override { writeOldInstallation(harness.dir()); }
    Snapshot snapshot() { return snapshotOf(harness); }

    LocalStoreHarness harness;
};

} // namespace

TEST_F(MigrationTest, MovesTheOldEntriesToTheSignedInUserAndLeavesPerUserKeysAlone)
{
    LocalStore& store = harness.open();
    store.migrateBelow213();

    EXPECT_EQ(store.currentActivity(), "Running");
    // S2 maps to a7 because "old-7" comes after "S2" in key order and its write replaces the
    // earlier one; the list is ordered by sensor id.
    EXPECT_EQ(store.getAssignments(),
              (QList<Assignment>{assignment("S1", "a1", utc(2025, 6, 1, 8)), assignment("S2", "a7"),
                                 assignment("S3", "a3"), assignment("S5", "a5")}));
    EXPECT_EQ(store.getUploads(), (QList<Upload>{upload("up-1", "S1", UploadStatus::success), upload("up-2")}));

    const Snapshot after = snapshot();
    QStringList assignmentKeys, uploadKeys, otherKeys;
    for (const auto& [key, value] : after.assignments)
        assignmentKeys << key.toString();
    for (const auto& [key, value] : after.uploads)
        uploadKeys << key.toString();
    for (const auto& [key, value] : after.other)
        otherKeys << key.toString();
    // New keys come from each record's own sensor or upload id, not from the old key text, so
    // integer 0 becomes u1_S3 and "old-7" lands on u1_S2.
    EXPECT_EQ(assignmentKeys, (QStringList{"u1_S1", "u1_S2", "u1_S3", "u1_S5", "u2_S1"}));
    EXPECT_EQ(uploadKeys, (QStringList{"u1_up-1", "u1_up-2", "u2_up-9"}));
    // user_key keeps its unprefixed name; only the current activity moves.
    EXPECT_EQ(otherKeys, (QStringList{"u1_current_activity_key", "user_key"}));

    // Bob's entries were not taken over.
    harness.open().saveUser(bob);
    // Switching to Bob shows only his entries that were already prefixed.
    EXPECT_EQ(harness.store().getAssignments(), QList<Assignment>{assignment("S1", "b1")});
    EXPECT_EQ(harness.store().getUploads(), QList<Upload>{upload("up-9")});
}

TEST_F(MigrationTest, ASecondRunChangesNothing)
{
    harness.open().migrateBelow213();
    const Snapshot once = snapshot();
    harness.open().migrateBelow213();
    // A second pass finds no old keys left and must leave the same entries.
    EXPECT_EQ(snapshot(), once);
}

TEST_F(MigrationTest, ACrashAnywhereInItsWritesLosesNothing)
{
    // The cut index below relies on this order: boxes before it finished, boxes after it
    // untouched.
    const QStringList names{"other", "assignments", "uploads"}; // the order the migration writes them
    const auto fileOf = [](const QString& dir, const QString& name) {
        return dir + '/' + name + QLatin1String(Box::mainExtension);
    };
    QList<QByteArray> before, after;
    for (const QString& name : names)
        before << readFile(fileOf(harness.dir(), name));
    harness.open().migrateBelow213();
    const Snapshot clean = snapshot();
    for (const QString& name : names)
        after << readFile(fileOf(harness.dir(), name));

    // The migration only appends, so a crash leaves the earlier boxes done, one box cut inside
    // what it appended (a torn frame is dropped when the box opens) and the later boxes untouched.
    for (qsizetype cut = 0; cut < names.size(); ++cut) {
        // The migrated file must extend the old one, or truncating it would not model a crash.
        ASSERT_TRUE(after[cut].startsWith(before[cut])) << names[cut].toStdString();
        // Every whole frame appended, and each frame torn a few bytes in.
        QList<qsizetype> ends;
        // Walks the appended frames, reading each frame's first four bytes as its little-endian
        // total length; an old size of 100 and a 40-byte first frame give ends 100, 105, 140, 145
        // and so on.
        for (qsizetype at = before[cut].size(); at < after[cut].size();) {
            ends << at << at + 5;
            at += qFromLittleEndian<quint32>(after[cut].constData() + at);
        }
        // The full size models a crash after this box's last write, before the next box starts.
        ends << after[cut].size();
        for (const qsizetype end : ends) {
            SCOPED_TRACE(names[cut].toStdString() + " cut at " + std::to_string(end));
            LocalStoreHarness crashed;
            // Builds a fresh directory: boxes before the cut fully migrated, the cut box truncated
            // at end, later boxes as before the migration.
            for (qsizetype i = 0; i < names.size(); ++i) {
                QFile file(fileOf(crashed.dir(), names[i]));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(i < cut ? after[i] : i > cut ? before[i] : after[i].left(end));
            }
            // Running the migration again on the crashed files must finish exactly as one clean
            // run did.
            crashed.open().migrateBelow213();
            ASSERT_EQ(snapshotOf(crashed), clean);
        }
    }
}

TEST_F(MigrationTest, WithoutAnOldCurrentActivityTheUsersOwnStays)
{
    {
        RawBoxes raw(harness.dir());
        raw["other"].remove("current_activity_key");
        // Only the per-user value exists, so there is no old value to copy over it.
        raw["other"].put("u1_current_activity_key", BoxValue::text("Rowing"));
    }
    LocalStore& store = harness.open();
    store.migrateBelow213();
    EXPECT_EQ(store.currentActivity(), "Rowing");
}

TEST_F(MigrationTest, WithoutAStoredUserNothingChangesAndItIsLogged)
{
    {
        RawBoxes raw(harness.dir());
        // Without the stored user there is no prefix to move entries under.
        raw["other"].remove("user_key");
    }
    // Taken before the open, so the comparison covers anything the open and the migration might
    // write.
    const Snapshot before = snapshot();
    QStringList lines;
    // Keeps only LocalStore lines; the sink is cleared right after because the lambda refers to
    // the local list.
    LogHub::setSink([&](const LogRecord& record) {
        if (record.loggerName == "LocalStore")
            lines << record.message;
    });
    harness.open().migrateBelow213();
    LogHub::setSink({});
    EXPECT_EQ(snapshot(), before);
    // The missing user is logged once, not once per entry.
    EXPECT_EQ(lines.filter("no signed-in user").size(), 1) << lines.join('\n').toStdString();
}

TEST_F(MigrationTest, AnUnreadableOldEntryStaysWhereItIsAndTheOthersMove)
{
    UploadDb badStatus = UploadDb::fromUpload(upload("up-bad"));
    badStatus.status = "Success"; // stored names are case-sensitive
    UploadDb badDate = UploadDb::fromUpload(upload("up-late"));
    badDate.uploadDateTime = "56379-05-29T07:46:40";
    // Unreadable uploads: a wrong-case status, a date string the store cannot read, and a text
    // value under an integer key; "old-8" adds a non-record assignment.
    const Entries unreadable{{"up-bad", BoxValue::record(badStatus)},
                             {"up-late", BoxValue::record(badDate)},
                             {BoxKey::integer(9), BoxValue::text("x")}};
    {
        RawBoxes raw(harness.dir());
        raw["uploads"].putAll(unreadable);
        raw["assignments"].put("old-8", BoxValue::integer(8));
    }
    LocalStore& store = harness.open();
    store.migrateBelow213();

    EXPECT_EQ(store.getUploads(), (QList<Upload>{upload("up-1", "S1", UploadStatus::success), upload("up-2")}));
    // The four readable assignments still migrate despite "old-8".
    EXPECT_EQ(store.getAssignments().size(), 4);
    const Snapshot after = snapshot();
    for (const auto& entry : unreadable)
        EXPECT_TRUE(after.uploads.contains(entry)) << entry.first.toString().toStdString();
    EXPECT_TRUE(after.assignments.contains(std::pair(BoxKey("old-8"), BoxValue::integer(8))));
}
