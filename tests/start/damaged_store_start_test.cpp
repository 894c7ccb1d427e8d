/*
 * Runs the whole app three times over one box directory. The first run stores a sign-in, an
 * athlete, activities, an assignment, a cancelled upload and the onboarding flag, and captures the
 * box directory and the decoded encryption key. DamagedBoxes then writes unreadable entries for
 * this user. The second start must still reach Main and show the readable records in the sensors,
 * uploads and settings pages. Damaged entries must stay in the files unchanged, except the current
 * activity, which the sensors tab writes. Unreadable credentials then send the third start to
 * log-in while every other record stays.
 */
#include "features/common/data/local/secure_store.h"
#include "features/main/data/local/box/box_store.h"
#include "features/main/data/local/local_store.h"
#include "features/main/pages/sensors/sensors_cubit.h"
#include "features/main/pages/settings/settings_cubit.h"
#include "features/main/pages/uploads/uploads_cubit.h"
#include "services/generic/file_storage_service.h"
#include "support/damaged_boxes.h"
#include "support/qt_printers.h"
#include "support/record_printers.h"
#include "support/start_up_environment.h"
#include "support/wait_until.h"
#include "support/whole_app_start.h"

#include <gtest/gtest.h>

namespace
{

const User cora{QStringLiteral("acc-1"), QStringLiteral("coach@example.com"), QStringLiteral("Cora"),
                QStringLiteral("Coach")};
const Athlete ada{
    QStringLiteral("ath-1"), QStringLiteral("ada@x.io"), QStringLiteral("Ada"), QStringLiteral("Lovelace"), {}};
const Assignment onA1B2{QStringLiteral("A1B2"), ada.id, std::nullopt};
// Cancelled: neither retried nor deleted at the start, so the start leaves it as it is.
const Upload cancelled{QStringLiteral("up-1"),
                       QStringLiteral("A1B2"),
                       ada.id,
                       QStringLiteral("up-1.asi"),
                       QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC).toLocalTime(),
                       UploadStatus::cancelled,
                       std::nullopt};

// Each damaged entry as the box files hold it once the app is gone.
void expectStillStored(const QString& dir, const QList<DamagedBoxes::Entry>& entries, const QByteArray& key)
{
    // Opens the box files directly after the app has gone, with the DamagedBoxes adapters
    // registered so the damaged values can be read back as they were written.
    BoxStore files(dir);
    DamagedBoxes::registerAdapters(files.adapters());
    for (const DamagedBoxes::Entry& entry : entries) {
        SCOPED_TRACE(entry.damage.toStdString());
        // Only the user_credentials box is opened with the key. Every other box is opened without
        // one.
        const bool encrypted = entry.box == QLatin1String("user_credentials");
        EXPECT_EQ(files.open(entry.box, encrypted ? std::optional(key) : std::nullopt).get(entry.key), entry.value);
    }
}

} // namespace

TEST(DamagedStoreStart, TheAppStartsWithEveryReadableRecordAndLeavesTheDamagedEntriesInPlace)
{
    StartUpEnvironment environment;
    QString dir;
    QByteArray key;
    {
        WholeAppStart first; // a first run, which ends at the log-in screen
        LocalStore& store = first.get<LocalStore>();
        store.signedIn({QStringLiteral("access"), QStringLiteral("refresh"), cora.emailAddress,
                        QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC)},
                       cora, {ada});
        store.saveActivities({QStringLiteral("Running"), QStringLiteral("Rowing")});
        store.saveAssignment(onA1B2);
        store.saveUpload(cancelled);
        store.saveShownOnboarding();
        dir = first.get<FileStorageService>().appSupportDir();
        // The stored key is base64url text, decoded here to raw bytes. With no key stored,
        // value_or gives an empty text and so an empty key.
        key = QByteArray::fromBase64(first.get<SecureStore>().encryptionKey().value_or(QString()).toLatin1(),
                                     QByteArray::Base64UrlEncoding);
    }
    const QList<DamagedBoxes::Entry> damaged = DamagedBoxes::entries(cora.id);
    // Written after the first run's scope ends, so no running app holds the box files.
    DamagedBoxes::write(dir, damaged);
    {
        WholeAppStart second;
        ASSERT_EQ(second.routes(), QStringList{"Main"});
        auto* sensors = second.currentPage()->findChild<SensorsCubit*>();
        auto* uploads = second.currentPage()->findChild<UploadsCubit*>();
        auto* settings = second.currentPage()->findChild<SettingsCubit*>();
        ASSERT_TRUE(sensors && uploads && settings);
        // Uploads load asynchronously, so this waits before comparing.
        EXPECT_TRUE(waitUntil([&] { return !uploads->state().allUploads().isEmpty(); }));
        // The page shows the upload joined with its athlete, while the store (checked below) holds
        // the plain record.
        EXPECT_EQ(uploads->state().allUploads(), QList<Upload>{cancelled.withAthlete(ada)});
        ASSERT_EQ(sensors->state().assignedSensors.size(), 1);
        EXPECT_EQ(sensors->state().assignedSensors[0].athlete, ada);
        // The page states are checked against none and 14.
        EXPECT_EQ(sensors->state().currentAutorunAction, AutorunAction::none);
        EXPECT_EQ(settings->state().user, cora);
        EXPECT_EQ(settings->state().numDaysKeepUploads, 14);

        LocalStore& store = second.get<LocalStore>();
        EXPECT_EQ(store.getAthletes(), QList<Athlete>{ada});
        EXPECT_EQ(store.getActivities(), (QStringList{QStringLiteral("Running"), QStringLiteral("Rowing")}));
        EXPECT_EQ(store.getAssignments(), QList<Assignment>{onA1B2});
        EXPECT_EQ(store.getUploads(), QList<Upload>{cancelled});
    }
    // The sensors tab stores the first offered activity when it finds none, as on any start.
    QList<DamagedBoxes::Entry> left = damaged;
    // Adjusts the expectation: the damaged current-activity entry is replaced by "Running", the
    // first stored activity.
    for (DamagedBoxes::Entry& entry : left) {
        if (entry.key == BoxKey(cora.id + QStringLiteral("_current_activity_key")))
            entry.value = BoxValue::text(QStringLiteral("Running"));
    }
    expectStillStored(dir, left, key);

    // Credentials that cannot be read: the user signs in again, and everything else stays.
    DamagedBoxes::write(dir, {DamagedBoxes::credentials()}, key);
    {
        WholeAppStart third;
        EXPECT_EQ(third.routes(), QStringList{"LogIn"});
        EXPECT_EQ(third.get<LocalStore>().getUser(), cora);
        EXPECT_EQ(third.get<LocalStore>().getAssignments(), QList<Assignment>{onA1B2});
    }
    // << appends the credentials entry to the left-over list, so every damaged entry written so
    // far is checked.
    expectStillStored(dir, left << DamagedBoxes::credentials(), key);
}
