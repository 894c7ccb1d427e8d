/*
 * Checks the domain records' text forms, equality, hashing, with-copies and derived members, plus
 * dispatch over the ActionStatus cases. Shared builders make an athlete, an upload and a fixed UTC
 * moment with milliseconds, so each check varies a single field. checkEquality runs table rows
 * through ==, a self-comparison and qHash. It demands equal hashes for equal values and different
 * ones for the chosen unequal pairs. Text forms print absent optionals as null and must never
 * reveal tokens.
 */
#include "support/record_printers.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace
{

// The 120 ms matter: text forms print them, as in 14:07:09.120Z, and a one-millisecond change must
// break equality.
const QDateTime kUtcMoment(QDate(2024, 3, 5), QTime(14, 7, 9, 120), Qt::UTC);

// Defaults to a single Sprint tag; pass {} for an athlete with none.
Athlete athlete(QList<Tag> tags = {{"t1", "Sprint"}})
{
    return Athlete{"a1", "ann@example.com", "Ann", "Lee", std::move(tags)};
}

Upload upload()
{
    // Status success and no athlete attached; withAthlete and withStatus derive the variants from
    // it.
    return Upload{"u1", "AB12", "a1", "u1.asi", kUtcMoment, UploadStatus::success, std::nullopt};
}

} // namespace

TEST(DomainRecords, TextForms)
{
    // Each row holds the rendered text and its exact expected form. UserCredentials prints only
    // confidential, even when empty.
    const struct {
        const char* name;
        QString text;
        QString expected;
    } cases[] = {
        {"tag", Tag{"t1", "Sprint"}.toString(), "Tag(id: t1, name: Sprint)"},
        {"athlete", athlete().toString(),
         "Athlete(id: a1, emailAddress: ann@example.com, firstName: Ann, lastName: Lee, tags: [Tag(id: t1, name: "
         "Sprint)])"},
        {"athlete without tags", athlete({}).toString(),
         "Athlete(id: a1, emailAddress: ann@example.com, firstName: Ann, lastName: Lee, tags: [])"},
        {"user", User{"42", "bob@example.com", "Bob", "Day"}.toString(),
         "User(id: 42, emailAddress: bob@example.com, firstName: Bob, lastName: Day)"},
        {"credentials", UserCredentials{"access-secret", "refresh-secret", "bob", kUtcMoment}.toString(),
         "UserCredentials(confidential)"},
        {"empty credentials", UserCredentials{}.toString(), "UserCredentials(confidential)"},
        {"firmware info", FirmwareInfo{"0.16.1", "fw.zip"}.toString(),
         "FirmwareInfo(version: 0.16.1, fileName: fw.zip)"},
        {"assignment without sync", Assignment{"AB12", "a1", std::nullopt}.toString(),
         "Assignment(sensorName: AB12, athleteId: a1, lastSyncDateTime: null)"},
        {"assignment with sync", Assignment{"AB12", "a1", kUtcMoment}.toString(),
         "Assignment(sensorName: AB12, athleteId: a1, lastSyncDateTime: 2024-03-05 14:07:09.120Z)"},
        {"upload", upload().toString(),
         "Upload(id: u1, sensorName: AB12, athleteId: a1, asiFileName: u1.asi, uploadDateTime: 2024-03-05 "
         "14:07:09.120Z, status: UploadStatus.success, athlete: null)"},
        {"upload with athlete", upload().withAthlete(athlete({})).toString(),
         "Upload(id: u1, sensorName: AB12, athleteId: a1, asiFileName: u1.asi, uploadDateTime: 2024-03-05 "
         "14:07:09.120Z, status: UploadStatus.success, athlete: Athlete(id: a1, emailAddress: ann@example.com, "
         "firstName: Ann, lastName: Lee, tags: []))"},
        {"empty legacy data", LegacyData::empty().toString(),
         "LegacyData(currentActivity: null, emailAddress: null, assignments: [])"},
        {"legacy data hides its token",
         LegacyData{"Run", "x@y.z", "refresh-secret", {{"S1", "a1", std::nullopt}}}.toString(),
         "LegacyData(currentActivity: Run, emailAddress: x@y.z, assignments: [Assignment(sensorName: S1, athleteId: "
         "a1, lastSyncDateTime: null)])"},
        {"upload status", toString(UploadStatus::cancelled), "UploadStatus.cancelled"},
        {"autorun action", toString(AutorunAction::syncThenErase), "AutorunAction.syncThenErase"},
    };
    // Besides the exact text, no form may contain the word secret, which covers the token values
    // given to credentials and legacy data.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
        EXPECT_FALSE(c.text.contains("secret"));
    }
}

TEST(DomainRecords, ActionStatusTextForms)
{
    using namespace ActionStatusCase;
    // Every ActionStatus case appears. The only field that can be absent, numExpectedBytes, prints
    // as null.
    const std::pair<ActionStatus, const char*> cases[] = {
        {Idle{}, "ActionStatus.idle()"},
        {QueuedSync{}, "ActionStatus.queuedSync()"},
        {QueuedErase{}, "ActionStatus.queuedErase()"},
        {QueuedUpdate{}, "ActionStatus.queuedUpdate()"},
        {InProgressSync{10, 100}, "ActionStatus.inProgressSync(numReceivedBytes: 10, numExpectedBytes: 100)"},
        {InProgressSync{10, std::nullopt}, "ActionStatus.inProgressSync(numReceivedBytes: 10, numExpectedBytes: null)"},
        {InProgressErase{}, "ActionStatus.inProgressErase()"},
        {InProgressUpdate{}, "ActionStatus.inProgressUpdate()"},
        {SuccessSync{true}, "ActionStatus.successSync(hasDataAvailable: true)"},
        {SuccessSync{false}, "ActionStatus.successSync(hasDataAvailable: false)"},
        {SuccessErase{}, "ActionStatus.successErase()"},
        {SuccessUpdate{}, "ActionStatus.successUpdate()"},
        {FailureSync{}, "ActionStatus.failureSync()"},
        {FailureErase{}, "ActionStatus.failureErase()"},
        {FailureUpdate{}, "ActionStatus.failureUpdate()"},
    };
    for (const auto& [status, expected] : cases) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(toString(status), QString::fromLatin1(expected));
    }
}

TEST(DomainRecords, ActionStatusDispatchCallsTheHandlerOfTheCase)
{
    using namespace ActionStatusCase;
    // when takes one handler per case and returns what the matching handler returns.
    const auto describe = [](const ActionStatus& status) {
        return when(
            status, [](const Idle&) { return QString("idle"); }, [](const QueuedSync&) { return QString("qs"); },
            [](const QueuedErase&) { return QString("qe"); }, [](const QueuedUpdate&) { return QString("qu"); },
            [](const InProgressSync& s) { return QString("ps %1").arg(s.numReceivedBytes); },
            [](const InProgressErase&) { return QString("pe"); }, [](const InProgressUpdate&) { return QString("pu"); },
            [](const SuccessSync& s) { return QString("ss %1").arg(s.hasDataAvailable); },
            [](const SuccessErase&) { return QString("se"); }, [](const SuccessUpdate&) { return QString("su"); },
            [](const FailureSync&) { return QString("fs"); }, [](const FailureErase&) { return QString("fe"); },
            [](const FailureUpdate&) { return QString("fu"); });
    };
    EXPECT_EQ(describe(Idle{}), "idle");
    EXPECT_EQ(describe(InProgressSync{7, 9}), "ps 7");
    // arg on a bool formats it as a number, so true shows as 1.
    EXPECT_EQ(describe(SuccessSync{true}), "ss 1");
    EXPECT_EQ(describe(FailureUpdate{}), "fu");
}

// Each row: two values and whether they must be equal. Equal values must hash alike; the unequal
// pairs here are chosen so that a hash that ignored the differing field would collide.
template <typename T> struct EqualityCase {
    const char* name;
    T a;
    T b;
    bool equal;
};

template <typename T> void checkEquality(const std::vector<EqualityCase<T>>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Every value must also equal itself.
        EXPECT_EQ(c.a == c.a, true);
        // The inequality check on hashes holds only for these chosen pairs; in general, unequal
        // values may collide.
        if (c.equal)
            EXPECT_EQ(qHash(c.a), qHash(c.b));
        else
            EXPECT_NE(qHash(c.a), qHash(c.b));
    }
}

TEST(DomainRecords, ActionStatusEqualityAndHash)
{
    using namespace ActionStatusCase;
    // An absent numExpectedBytes differs from 0. Cases with the same fields, such as SuccessSync
    // and FailureSync, stay apart by kind.
    checkEquality<ActionStatus>({
        {"same empty case", Idle{}, Idle{}, true},
        {"different empty cases", QueuedSync{}, QueuedErase{}, false},
        {"progress equal", InProgressSync{10, 100}, InProgressSync{10, 100}, true},
        {"both expected absent", InProgressSync{10, std::nullopt}, InProgressSync{10, std::nullopt}, true},
        {"received differs", InProgressSync{10, 100}, InProgressSync{11, 100}, false},
        {"expected absent vs present", InProgressSync{0, std::nullopt}, InProgressSync{0, 0}, false},
        {"success flag differs", SuccessSync{true}, SuccessSync{false}, false},
        {"success vs failure", SuccessSync{false}, FailureSync{}, false},
    });
}

TEST(DomainRecords, RecordEqualityAndHash)
{
    const Assignment assignment{"AB12", "a1", std::nullopt};
    checkEquality<Assignment>({
        {"same fields", assignment, Assignment{"AB12", "a1", std::nullopt}, true},
        {"different last sync", assignment.withLastSyncDateTime(kUtcMoment),
         assignment.withLastSyncDateTime(kUtcMoment.addSecs(1)), false},
        {"last sync absent vs present", assignment, assignment.withLastSyncDateTime(kUtcMoment), false},
        {"athlete differs", assignment, assignment.withAthleteId("a2"), false},
    });
    // Tags compare as an ordered list, and tag names compare case-sensitively.
    checkEquality<Athlete>({
        {"same tags", athlete(), athlete(), true},
        {"tag order matters", athlete({{"1", "x"}, {"2", "y"}}), athlete({{"2", "y"}, {"1", "x"}}), false},
        {"tag name differs", athlete({{"1", "x"}}), athlete({{"1", "X"}}), false},
    });
    // Uploads one millisecond apart in upload time must be unequal.
    checkEquality<Upload>({
        {"same", upload(), upload(), true},
        {"status differs", upload(), upload().withStatus(UploadStatus::error), false},
        {"athlete attached", upload(), upload().withAthlete(athlete()), false},
        {"time differs by a millisecond", upload(), upload().withUploadDateTime(kUtcMoment.addMSecs(1)), false},
    });
    checkEquality<UserCredentials>({
        {"same", UserCredentials{"a", "r", "e", kUtcMoment}, UserCredentials{"a", "r", "e", kUtcMoment}, true},
        {"access token differs", UserCredentials{"a", "r", "e", kUtcMoment}, UserCredentials{"b", "r", "e", kUtcMoment},
         false},
    });
    // empty() equals a default LegacyData. The refresh token counts for equality even though the
    // text form omits it.
    checkEquality<LegacyData>({
        {"empty", LegacyData::empty(), LegacyData{}, true},
        {"refresh token counts for equality", LegacyData{}, LegacyData{std::nullopt, std::nullopt, "r", {}}, false},
    });
    // Different kinds with the same field values do not share a hash.
    EXPECT_NE(qHash(User{"1", "e", "f", "l"}), qHash(Athlete{"1", "e", "f", "l", {}}));
    // Tag and FirmwareInfo both hold two texts, so equal hashes here would mean the kind is left
    // out of the hash.
    EXPECT_NE(qHash(Tag{"x", "y"}), qHash(FirmwareInfo{"x", "y"}));
}

TEST(DomainRecords, CopiesReplaceOnlyTheChosenField)
{
    // Starts from an upload with an athlete, so withAthlete(nullopt) has something to clear; each
    // round trip must restore the original.
    const Upload original = upload().withAthlete(athlete());
    EXPECT_EQ(original.withStatus(UploadStatus::error).status, UploadStatus::error);
    EXPECT_EQ(original.withStatus(UploadStatus::error).withStatus(UploadStatus::success), original);
    EXPECT_EQ(original.withAthlete(std::nullopt).athlete, std::nullopt);
    EXPECT_EQ(original.withAthlete(std::nullopt).withAthlete(athlete()), original);

    const Assignment withSync{"AB12", "a1", kUtcMoment};
    // withAthleteId keeps the last sync time.
    EXPECT_EQ(withSync.withAthleteId("a2").lastSyncDateTime, kUtcMoment);
    EXPECT_EQ(withSync.withLastSyncDateTime(std::nullopt), (Assignment{"AB12", "a1", std::nullopt}));
}

TEST(DomainRecords, DerivedMembers)
{
    EXPECT_EQ(athlete().name(), "Ann Lee");
    // name joins the first and last name with a space even when the last name is empty, giving Ann
    // followed by a trailing space.
    EXPECT_EQ((Athlete{"1", "e", "Ann", "", {}}).name(), "Ann ");
    EXPECT_EQ((User{"1", "e", "Bob", "Day"}).name(), "Bob Day");

    // Each action has a key and a display label that differ, e.g. syncThenErase keys as syncErase.
    const std::tuple<AutorunAction, const char*, const char*> labels[] = {
        {AutorunAction::none, "none", "None"},
        {AutorunAction::syncThenErase, "syncErase", "Sync then erase"},
        {AutorunAction::erase, "erase", "Erase sensor data"},
        {AutorunAction::updateFirmware, "updateFirmware", "Update firmware"},
    };
    for (const auto& [action, key, text] : labels) {
        SCOPED_TRACE(key);
        EXPECT_EQ(labelKey(action), key);
        EXPECT_EQ(label(action), text);
    }
}

TEST(DomainRecords, SensorTextFormEqualityAndCopies)
{
    UsbDeviceDescription device;
    device.device.identifier = "7";
    device.product = "Tavrick_AB12";
    // No rssi, an in-progress sync status, and no athlete or last sync time.
    const Sensor sensor{"AB12",     device,       std::nullopt, "0.16.1", ActionStatusCase::InProgressSync{10, 100},
                        kUtcMoment, std::nullopt, std::nullopt};
    // The device part uses the description's own toString, so only the surrounding format is fixed
    // here.
    EXPECT_EQ(sensor.toString(),
              "Sensor(name: AB12, device: " + device.toString() +
                  ", rssi: null, firmwareVersion: 0.16.1, actionStatus: ActionStatus.inProgressSync(numReceivedBytes: "
                  "10, numExpectedBytes: 100), newlyConnectedDateTime: 2024-03-05 14:07:09.120Z, athlete: null, "
                  "lastSyncDateTime: null)");
    // Without an athlete the sensor is unassigned; with no rssi it counts as not far away and as
    // close enough.
    EXPECT_FALSE(sensor.isAssigned());
    EXPECT_TRUE(sensor.withAthlete(athlete()).isAssigned());
    EXPECT_FALSE(sensor.isFarAway());
    EXPECT_TRUE(sensor.isCloseEnough());

    // A copy of the description is the same device; a separately built equal-looking one is not.
    UsbDeviceDescription lookalike;
    // Only identifier and product are set, matching device field for field.
    lookalike.device.identifier = "7";
    lookalike.product = "Tavrick_AB12";
    checkEquality<Sensor>({
        {"copied device", sensor, sensor.withDevice(device), true},
        {"distinct description objects", sensor, sensor.withDevice(lookalike), false},
        {"status differs", sensor, sensor.withActionStatus(ActionStatusCase::Idle{}), false},
        {"firmware version set to absent", sensor, sensor.withFirmwareVersion(std::nullopt), false},
    });
    // withFirmwareVersion can set the version to absent, not only replace it.
    EXPECT_EQ(sensor.withFirmwareVersion(std::nullopt).firmwareVersion, std::nullopt);
    // Setting and then clearing the last sync time returns the original sensor.
    EXPECT_EQ(sensor.withLastSyncDateTime(kUtcMoment).withLastSyncDateTime(std::nullopt), sensor);
}
