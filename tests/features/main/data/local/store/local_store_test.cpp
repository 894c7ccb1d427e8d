/*
 * Tests LocalStore through a harness that opens and closes it over one directory. A test can
 * therefore write, close, reopen and read back what the boxes kept on disk. The cases cover round
 * trips after reopening, defaults on empty storage, and the split between account data and
 * per-user entries, which follow whichever user is stored. They also cover list ordering and the
 * exceptions thrown before init or without a user. Finally, DamagedBoxes writes broken entries
 * straight into the box files between a close and an open; each one must be skipped with a single
 * warning and left where it was.
 */
#include "features/main/data/local/store/raw_boxes.h"
#include "features/main/data/local/store/sample_records.h"

#include "features/common/utils/text_form.h"
#include "features/main/data/local/models/user_db.h"
#include "support/damaged_boxes.h"
#include "support/local_store_harness.h"
#include "support/log_capture.h"
#include "support/record_printers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace Samples;

namespace
{

class LocalStoreTest : public ::testing::Test
{
protected:
    // The harness owns the store and its directory. It must be declared before `store`, because
    // members are initialized in declaration order and `store` binds to the reference that open()
    // returns.
    LocalStoreHarness harness;
    LocalStore& store = harness.open();
};

} // namespace

// Saves one value through every save method, closes, reopens from the same directory, and expects
// each getter to return what was written.
TEST_F(LocalStoreTest, EverythingWrittenIsBackAfterReopening)
{
    const QList<Athlete> athletes{athlete("a1", "Zoe", "Moss", {Tag{"t1", "Sprint"}, Tag{"t2", "U18"}}),
                                  athlete("a2", "adam", "Kerr")};
    const QList<Assignment> assignments{assignment("S1", "a1", utc(2026, 1, 2, 3, 4, 5)), assignment("S2", "a2")};
    const QList<Upload> uploads{upload("0f1e", "S1", UploadStatus::success), upload("9a9b", "S2", UploadStatus::error)};

    // signedIn writes the credentials, the user and the athlete list in one call.
    store.signedIn(annCredentials, ann, athletes);
    store.saveActivities({"Running", "Cycling", "Apnoea"});
    store.saveLastRefreshActivities(utc(2026, 5, 6, 7, 8, 9));
    store.saveCurrentActivity("Cycling");
    for (const Assignment& a : assignments)
        store.saveAssignment(a);
    for (const Upload& u : uploads)
        store.saveUpload(u);
    store.saveCurrentAutorunAction(AutorunAction::updateFirmware);
    store.saveFirmwareInfo(firmware);
    store.saveCustomLogoFileName("logo.png");
    store.saveNumDaysKeepUploads(3);
    store.saveShownCloudAssignments();
    store.saveShownOnboarding();
    AssignmentSyncState known;
    known.base = AssignmentSyncState::Base{"2026-01-02T03:04:05.000001Z"};
    known.pending = {{"S2", {4, "a2"}}};
    known.lastChange = 4;
    store.saveAssignmentSyncState(known);

    harness.close();
    LocalStore& reopened = harness.open();

    EXPECT_EQ(reopened.getUserCredentials(), annCredentials);
    EXPECT_EQ(reopened.getUser(), ann);
    // Athletes come back sorted by lower-cased name rather than in the saved order, so "adam kerr"
    // now comes before "zoe moss".
    EXPECT_EQ(reopened.getAthletes(), (QList<Athlete>{athletes[1], athletes[0]}));
    EXPECT_EQ(reopened.getActivities(), (QStringList{"Running", "Cycling", "Apnoea"}));
    EXPECT_EQ(reopened.lastRefreshActivities(), utc(2026, 5, 6, 7, 8, 9));
    // QDateTime equality compares instants, so the line above passes for a UTC value; this line
    // separately pins that the stored time is read back with the LocalTime spec.
    EXPECT_EQ(reopened.lastRefreshActivities().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(reopened.currentActivity(), "Cycling");
    EXPECT_EQ(reopened.getAssignments(), assignments);
    EXPECT_EQ(reopened.getUploads(), uploads);
    EXPECT_EQ(reopened.currentAutorunAction(), AutorunAction::updateFirmware);
    EXPECT_EQ(reopened.getFirmwareInfo(), firmware);
    EXPECT_EQ(reopened.getCustomLogoFileName(), "logo.png");
    EXPECT_EQ(reopened.numDaysKeepUploads(), 3);
    EXPECT_TRUE(reopened.shownCloudAssignments());
    EXPECT_TRUE(reopened.shownOnboarding());
    EXPECT_EQ(reopened.getAssignmentSyncState(), known);
}

TEST_F(LocalStoreTest, DefaultsWhenNothingIsStored)
{
    // Without a stored user the per-user getters throw, as PerUserOperationsFailWithoutAStoredUser
    // shows.
    store.saveUser(ann); // the per-user reads need a user
    // Each case renders its value as text, so one table can hold bools, ints, optionals and lists;
    // SCOPED_TRACE names the getter when a row fails.
    const struct {
        const char* name;
        std::function<QString()> read;
        QString expected;
    } cases[] = {
        {"numDaysKeepUploads", [&] { return TextForm::of(store.numDaysKeepUploads()); }, "14"},
        {"lastRefreshActivities", [&] { return store.lastRefreshActivities().toString(Qt::ISODate); },
         QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime).toString(Qt::ISODate)},
        {"currentAutorunAction", [&] { return toString(store.currentAutorunAction()); }, "AutorunAction.none"},
        {"shownCloudAssignments", [&] { return TextForm::of(store.shownCloudAssignments()); }, "false"},
        {"shownOnboarding", [&] { return TextForm::of(store.shownOnboarding()); }, "false"},
        {"migrated", [&] { return TextForm::of(store.migrated()); }, "false"},
        {"getUserCredentials", [&] { return TextForm::of(store.getUserCredentials()); }, "null"},
        {"currentActivity", [&] { return TextForm::of(store.currentActivity()); }, "null"},
        {"getFirmwareInfo", [&] { return TextForm::of(store.getFirmwareInfo()); }, "null"},
        {"getCustomLogoFileName", [&] { return TextForm::of(store.getCustomLogoFileName()); }, "null"},
        {"getAthletes", [&] { return TextForm::of(store.getAthletes()); }, "[]"},
        {"getActivities", [&] { return TextForm::of(store.getActivities()); }, "[]"},
        {"getAssignments", [&] { return TextForm::of(store.getAssignments()); }, "[]"},
        {"getUploads", [&] { return TextForm::of(store.getUploads()); }, "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(), c.expected);
    }
    // The ISO string of a LocalTime value carries no offset, so the row above cannot tell the time
    // spec apart; this line checks it directly.
    EXPECT_EQ(store.lastRefreshActivities().timeSpec(), Qt::LocalTime);
}

TEST_F(LocalStoreTest, PerUserDataFollowsTheSignedInUser)
{
    store.signedIn(annCredentials, ann, {});
    store.saveAssignment(assignment("S1", "a1"));
    store.saveUpload(upload("up-ann"));
    store.saveCurrentActivity("Running");
    store.saveCurrentAutorunAction(AutorunAction::syncThenErase);
    AssignmentSyncState annKnows;
    annKnows.lastChange = 7;
    store.saveAssignmentSyncState(annKnows);
    store.signedOut();

    // Bob signs in with Ann's credentials, which shows that only the stored user decides which
    // per-user entries are visible.
    store.signedIn(annCredentials, bob, {});
    EXPECT_EQ(store.getAssignmentSyncState(), std::nullopt);
    EXPECT_EQ(store.getAssignments(), QList<Assignment>{});
    EXPECT_EQ(store.getAssignment("S1"), std::nullopt);
    EXPECT_EQ(store.getUploads(), QList<Upload>{});
    EXPECT_EQ(store.currentActivity(), std::nullopt);
    EXPECT_EQ(store.currentAutorunAction(), AutorunAction::none);
    // Bob reuses sensor "S1" with a different athlete, so both users hold an entry under the same
    // sensor name.
    store.saveAssignment(assignment("S1", "b1"));
    store.saveUpload(upload("up-bob"));
    store.saveCurrentActivity("Rowing");
    store.signedOut();

    // After Bob's entries exist, Ann's come back unchanged, including her sync state and autorun
    // action.
    store.signedIn(annCredentials, ann, {});
    EXPECT_EQ(store.getAssignmentSyncState(), annKnows);
    EXPECT_EQ(store.getAssignments(), QList<Assignment>{assignment("S1", "a1")});
    EXPECT_EQ(store.getAssignment("S1"), assignment("S1", "a1"));
    EXPECT_EQ(store.getUploads(), QList<Upload>{upload("up-ann")});
    EXPECT_EQ(store.currentActivity(), "Running");
    EXPECT_EQ(store.currentAutorunAction(), AutorunAction::syncThenErase);

    // saveUser alone, with no signedOut in between, switches the per-user view to Bob's stored
    // entries.
    store.saveUser(bob);
    EXPECT_EQ(store.getAssignments(), QList<Assignment>{assignment("S1", "b1")});
    EXPECT_EQ(store.getUploads(), QList<Upload>{upload("up-bob")});
    EXPECT_EQ(store.currentActivity(), "Rowing");
}

TEST_F(LocalStoreTest, SignedOutDropsTheAccountAndKeepsEverythingElse)
{
    store.signedIn(annCredentials, ann, {athlete("a1", "Zoe", "Moss")});
    store.saveActivities({"Running"});
    store.saveLastRefreshActivities(utc(2026, 5, 6));
    store.saveCurrentActivity("Running");
    store.saveCurrentAutorunAction(AutorunAction::erase);
    store.saveAssignment(assignment("S1", "a1"));
    store.saveUpload(upload("up1"));
    store.saveFirmwareInfo(firmware);
    store.saveCustomLogoFileName("logo.png");
    store.saveNumDaysKeepUploads(30);
    store.saveShownOnboarding();

    // Signing out clears the user, credentials, athletes, activities and refresh time. Firmware
    // info, logo name, days to keep uploads and the onboarding flag survive.
    store.signedOut();

    EXPECT_EQ(store.getUser(), std::nullopt);
    EXPECT_EQ(store.getUserCredentials(), std::nullopt);
    EXPECT_EQ(store.getAthletes(), QList<Athlete>{});
    EXPECT_EQ(store.getActivities(), QStringList{});
    // With the refresh time cleared, the getter falls back to the same default that
    // DefaultsWhenNothingIsStored checks.
    EXPECT_EQ(store.lastRefreshActivities(), QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(store.getFirmwareInfo(), firmware);
    EXPECT_EQ(store.getCustomLogoFileName(), "logo.png");
    EXPECT_EQ(store.numDaysKeepUploads(), 30);
    EXPECT_TRUE(store.shownOnboarding());

    // Per-user entries are not deleted on sign-out; storing the same user again exposes them.
    store.saveUser(ann); // the per-user entries are still there
    EXPECT_EQ(store.currentActivity(), "Running");
    EXPECT_EQ(store.currentAutorunAction(), AutorunAction::erase);
    EXPECT_EQ(store.getAssignments(), QList<Assignment>{assignment("S1", "a1")});
    EXPECT_EQ(store.getUploads(), QList<Upload>{upload("up1")});
}

TEST_F(LocalStoreTest, AthletesAreSortedByLowerCasedNameAndActivitiesKeepTheirOrder)
{
    store.saveAthletes({athlete("a1", "zoe", "Moss"), athlete("a2", "Adam", "Kerr"), athlete("a3", "adam", "Bell"),
                        athlete("a4", "Émile", "Roy"), athlete("a5", "Bea", "")});
    const QList<Athlete> athletes = store.getAthletes();
    QStringList ids;
    for (const Athlete& a : athletes)
        ids << a.id;
    // "adam bell" < "adam kerr" < "bea " < "zoe moss" < "émile roy" (code units, not collation)
    EXPECT_EQ(ids, (QStringList{"a3", "a2", "a5", "a1", "a4"}));

    // saveAthletes replaces the whole list, so only the single new athlete remains.
    store.saveAthletes({athlete("a9", "Solo", "One")});
    EXPECT_EQ(store.getAthletes(), QList<Athlete>{athlete("a9", "Solo", "One")});

    store.saveActivities({"Swim", "Apnoea", "Bike"});
    // Activities are replaced too, and they keep the order they were given instead of being
    // sorted.
    store.saveActivities({"Run", "Row"});
    EXPECT_EQ(store.getActivities(), (QStringList{"Run", "Row"}));
}

TEST_F(LocalStoreTest, AssignmentsAndUploadsAreListedInKeyOrder)
{
    store.saveUser(ann);
    for (const char* sensor : {"b2", "B1", "a3", "A10"})
        store.saveAssignment(assignment(sensor, "x"));
    QStringList sensors;
    for (const Assignment& a : store.getAssignments())
        sensors << a.sensorName;
    // Keys compare by code unit, so upper case sorts before lower case. Digits are compared
    // character by character: "A10" comes before "B1" because 'A' < 'B', whatever the numbers.
    EXPECT_EQ(sensors, (QStringList{"A10", "B1", "a3", "b2"}));

    // Saving under an existing sensor name overwrites that entry rather than adding a second one.
    store.saveAssignment(assignment("B1", "y", utc(2026, 1, 1)));
    EXPECT_EQ(store.getAssignment("B1"), assignment("B1", "y", utc(2026, 1, 1)));
    store.deleteAssignment("B1");
    // Deleting a key that was never stored throws nothing; the count of 3 shows that only "B1"
    // went away.
    store.deleteAssignment("never-stored");
    EXPECT_EQ(store.getAssignment("B1"), std::nullopt);
    EXPECT_EQ(store.getAssignments().size(), 3);

    for (const char* id : {"c", "a", "b"})
        store.saveUpload(upload(id));
    // Saving an upload whose id already exists replaces the stored one.
    store.saveUpload(upload("a").withStatus(UploadStatus::cancelled));
    EXPECT_EQ(store.getUploads(),
              (QList<Upload>{upload("a").withStatus(UploadStatus::cancelled), upload("b"), upload("c")}));
    // The stored "a" is cancelled while the argument is in progress, so uploads are deleted by
    // identity, not by full equality.
    store.deleteUploads({upload("a"), upload("c")});
    EXPECT_EQ(store.getUploads(), QList<Upload>{upload("b")});
    store.deleteUpload(upload("b"));
    EXPECT_EQ(store.getUploads(), QList<Upload>{});
}

TEST_F(LocalStoreTest, AnUploadIsStoredWithoutItsAthleteAndWithoutFractionsOfASecond)
{
    store.saveUser(ann);
    const Upload shown = upload("u")
                             .withAthlete(athlete("a1", "Zoe", "Moss"))
                             .withUploadDateTime(utc(2026, 2, 3, 4, 5, 6).addMSecs(789));
    store.saveUpload(shown);
    // The read-back equals the plain sample, so the attached athlete was not kept and the 789 ms
    // were dropped from the upload time.
    EXPECT_EQ(store.getUploads(), QList<Upload>{upload("u")});
}

TEST_F(LocalStoreTest, PerUserOperationsFailWithoutAStoredUser)
{
    const struct {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"currentActivity", [&] { store.currentActivity(); }},
        {"saveCurrentActivity", [&] { store.saveCurrentActivity("Run"); }},
        {"getAssignments", [&] { store.getAssignments(); }},
        {"getAssignment", [&] { store.getAssignment("S1"); }},
        {"saveAssignment", [&] { store.saveAssignment(assignment("S1", "a1")); }},
        {"deleteAssignment", [&] { store.deleteAssignment("S1"); }},
        {"replaceAssignments", [&] { store.replaceAssignments({}); }},
        {"getUploads", [&] { store.getUploads(); }},
        {"saveUpload", [&] { store.saveUpload(upload("u")); }},
        {"deleteUpload", [&] { store.deleteUpload(upload("u")); }},
        {"deleteUploads", [&] { store.deleteUploads({upload("u")}); }},
        {"currentAutorunAction", [&] { store.currentAutorunAction(); }},
        {"saveCurrentAutorunAction", [&] { store.saveCurrentAutorunAction(AutorunAction::erase); }},
        {"getAssignmentSyncState", [&] { store.getAssignmentSyncState(); }},
        {"saveAssignmentSyncState", [&] { store.saveAssignmentSyncState({}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every per-user read and write throws std::runtime_error while no user is stored.
        EXPECT_THROW(c.call(), std::runtime_error);
    }
    // Nothing was written under some half-formed key.
    store.saveUser(ann);
    EXPECT_EQ(store.getAssignments(), QList<Assignment>{});
    EXPECT_EQ(store.getUploads(), QList<Upload>{});
}

// Builds the store directly instead of through harness.open(), so it is never initialized; both a
// read and a write then throw std::logic_error.
TEST(LocalStoreLifecycle, EveryOperationFailsBeforeInit)
{
    LocalStoreHarness harness;
    LocalStore store(harness.secureStore(), harness.files());
    EXPECT_THROW(store.getUser(), std::logic_error);
    EXPECT_THROW(store.saveNumDaysKeepUploads(1), std::logic_error);
}

TEST(LocalStoreStoredValues, WhatIsKnownOfTheCloudListInAShapeThisBuildCannotReadIsSkippedAndStays)
{
    // Collects damaged sync states together with the general damaged entries that belong to the
    // "assignment_sync" box.
    QList<DamagedBoxes::Entry> shapes = DamagedBoxes::syncStates(ann.id);
    for (const DamagedBoxes::Entry& entry : DamagedBoxes::entries(ann.id)) {
        if (entry.box == QLatin1String("assignment_sync"))
            shapes << entry;
    }
    // Each shape runs in a fresh harness, so no damage carries over from one case to the next.
    for (const DamagedBoxes::Entry& shape : shapes) {
        SCOPED_TRACE(shape.damage.toStdString());
        LocalStoreHarness harness;
        harness.open().signedIn(annCredentials, ann, {});
        harness.store().saveAssignment(assignment("S1", "a1"));
        harness.close();
        // The store is closed before the entry is overwritten on disk, so the next open reads the
        // damaged value.
        DamagedBoxes::write(harness.dir(), {shape});

        LogCapture logs;
        LocalStore& store = harness.open();
        EXPECT_EQ(store.getAssignmentSyncState(), std::nullopt); // the merge starts without a base
        EXPECT_EQ(store.getAssignments(), QList<Assignment>{assignment("S1", "a1")});
        // Exactly one log line names this box and the user's id.
        EXPECT_EQ(logs.lines(QStringLiteral("LocalStore")).filter("assignment_sync/" + ann.id).size(), 1);
        harness.close();
        {
            // Opens the box files directly, with the test adapters registered, to read the raw
            // value that the store skipped.
            BoxStore files(harness.dir());
            DamagedBoxes::registerAdapters(files.adapters());
            EXPECT_EQ(files.open(shape.box).get(shape.key), shape.value) << "the entry stays until a write";
        }
        // A state stored now replaces it.
        AssignmentSyncState state;
        state.lastChange = 1;
        // Saving a state overwrites the damaged entry, and the following read returns the new
        // state.
        harness.open().saveAssignmentSyncState(state);
        EXPECT_EQ(harness.open().getAssignmentSyncState(), state);
    }
}

TEST(LocalStoreStoredValues, AnUnreadableEntryIsSkippedWithOneWarningAndStaysInItsBox)
{
    LocalStoreHarness harness;
    const QList<Athlete> athletes{athlete("a1", "Zoe", "Moss"), athlete("a2", "Adam", "Kerr")};
    {
        LocalStore& store = harness.open();
        store.signedIn(annCredentials, ann, athletes);
        store.saveActivities({"Running", "Rowing"});
        store.saveAssignment(assignment("S1", "a1"));
        store.saveUpload(upload("up-1", "S1", UploadStatus::success));
        store.saveShownOnboarding();
        harness.close();
    }
    // The secure store holds the box encryption key as Base64url text. Decoding it lets damaged
    // entries be written into the encrypted credentials box, and the assert stops the test if
    // decoding fails.
    const auto key = QByteArray::fromBase64Encoding(harness.secureStore().encryptionKey().value_or("").toLatin1(),
                                                    QByteArray::Base64UrlEncoding);
    ASSERT_TRUE(key);
    const QList<DamagedBoxes::Entry> damaged = DamagedBoxes::entries(ann.id) << DamagedBoxes::credentials();
    DamagedBoxes::write(harness.dir(), damaged, key.decoded);

    LogCapture logs;
    LocalStore& store = harness.open();
    QList<Upload> streamed;
    // Keeps the last list emitted on uploadsStream, so the test can check what listeners see after
    // a save.
    QObject::connect(&store, &LocalStore::uploadsStream, [&](const QList<Upload>& uploads) { streamed = uploads; });
    // Two rounds show that a damaged entry is skipped on every read, not only the first, and that
    // a later read is not served from some other state.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The credentials entry is damaged and reads as absent, while the user, athletes and
        // activities still read normally.
        EXPECT_EQ(store.getUserCredentials(), std::nullopt);
        EXPECT_EQ(store.getUser(), ann);
        EXPECT_EQ(store.getAthletes(), (QList<Athlete>{athletes[1], athletes[0]}));
        EXPECT_EQ(store.getActivities(), (QStringList{"Running", "Rowing"}));
        EXPECT_EQ(store.getAssignments(), QList<Assignment>{assignment("S1", "a1")});
        EXPECT_EQ(store.getAssignment("S8"), std::nullopt);
        EXPECT_EQ(store.getUploads(), QList<Upload>{upload("up-1", "S1", UploadStatus::success)});
        EXPECT_EQ(store.currentActivity(), std::nullopt);
        EXPECT_EQ(store.currentAutorunAction(), AutorunAction::none);
        EXPECT_EQ(store.getFirmwareInfo(), std::nullopt);
        EXPECT_EQ(store.getCustomLogoFileName(), std::nullopt);
        EXPECT_EQ(store.numDaysKeepUploads(), 14);
        EXPECT_EQ(store.lastRefreshActivities(), QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime));
        EXPECT_FALSE(store.migrated());
        EXPECT_TRUE(store.shownOnboarding());
        EXPECT_EQ(store.getAssignmentSyncState(), std::nullopt);
    }
    store.saveUpload(upload("up-2"));
    // The emission runs through queued events, so they must be delivered before `streamed` holds
    // the new list.
    deliverNotices();
    // The emitted list is the stored "up-1" plus the new upload, so the damaged upload entries are
    // left out of the stream as well.
    EXPECT_EQ(streamed, (QList<Upload>{upload("up-1", "S1", UploadStatus::success), upload("up-2")}));
    const QStringList warnings = logs.lines(QStringLiteral("LocalStore")).filter(" WARNING ");
    // Warnings equal the number of damaged entries, even after two rounds of reads and a save, so
    // each entry warns once and not once per read.
    EXPECT_EQ(warnings.size(), damaged.size()) << "one warning per entry: " << warnings.join('\n').toStdString();
    EXPECT_EQ(warnings.filter("uploads/u1_up-status: Unknown UploadStatus key: archived").size(), 1);

    // Replacing the assignments writes new entries, but the damaged entries checked below stay on
    // disk.
    store.replaceAssignments({assignment("S2", "a2")});
    EXPECT_EQ(store.getAssignments(), QList<Assignment>{assignment("S2", "a2")});
    harness.close();
    BoxStore files(harness.dir());
    DamagedBoxes::registerAdapters(files.adapters());
    for (const DamagedBoxes::Entry& entry : damaged) {
        SCOPED_TRACE(entry.damage.toStdString());
        // Only the credentials box is encrypted, so only it is opened with the decoded key.
        EXPECT_EQ(files.open(entry.box, entry.box == "user_credentials" ? std::optional(key.decoded) : std::nullopt)
                      .get(entry.key),
                  entry.value)
            << "the entry stays for the version that wrote it";
    }
}
