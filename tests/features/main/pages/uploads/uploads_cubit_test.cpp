/*
 * Tests UploadsCubit and two helpers the uploads tab uses, formatFileSize and
 * UploadsCubit::properAsiFileName. The builders athlete() and upload() make records from short
 * ids, with a derived e-mail, the sensor SENSOR1 and the file name id plus .asi. The fixture
 * stores athletes a1 and a2, and tests save uploads into the store. They check that the cubit's
 * two sections follow every change, that sheet requests act on the status stored now, and that
 * recordings are read and copied only inside the documents directory.
 */
#include "features/main/pages/uploads/uploads_cubit.h"

#include "features/common/ui/custom/utils/formatters.h"
#include "features/main/data/local/local_store.h"
#include "features/main/pages/main/main_route.h"
#include "services/generic/file_storage_service.h"
#include "support/file_contents.h"
#include "support/full_disk.h"
#include "support/record_printers.h"
#include "support/run_task.h"
#include "support/screen_services.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace
{

// One fixed local time shared by all uploads; it appears in the expected file names as six date
// digits, then the time with dashes.
const QDateTime march5 = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));

Athlete athlete(const char* id, const char* first, const char* last)
{
    // The e-mail is built from the id, so equal arguments give equal athletes.
    return {QString::fromUtf8(id),
            QStringLiteral("%1@example.com").arg(QString::fromUtf8(id)),
            QString::fromUtf8(first),
            QString::fromUtf8(last),
            {}};
}

// Every upload uses sensor SENSOR1 and the file name id.asi, and is successful unless told
// otherwise.
Upload upload(const char* id, const char* athleteId, QDateTime at, UploadStatus status = UploadStatus::success)
{
    return {QString::fromUtf8(id),
            QStringLiteral("SENSOR1"),
            QString::fromUtf8(athleteId),
            QString::fromUtf8(id) + QStringLiteral(".asi"),
            std::move(at),
            status,
            std::nullopt};
}

// Keeps the list order, so tests check sorting as well as membership.
QStringList ids(const QList<Upload>& uploads)
{
    QStringList list;
    for (const Upload& u : uploads)
        list << u.id;
    return list;
}

TEST(UploadSizes, KilobytesUpToTheLimitThenMegabytes)
{
    // Values are kilobytes. Up to 102.4 the text stays in KB at full precision; from 102.5 it is
    // divided by 1024, so 102.5 gives 0.1 MB and 1536 gives 1.5 MB. A whole number of megabytes
    // such as 2048 prints without a decimal, unlike 100.0 KB.
    const QList<std::pair<double, const char*>> cases = {
        {1000.0 / 1024, "0.9765625 KB"},
        {100, "100.0 KB"},
        {0, "0.0 KB"},
        {102.4, "102.4 KB"},
        {102.5, "0.1 MB"},
        {1536, "1.5 MB"},
        {2048, "2 MB"},
        {10 * 1024 + 512, "10.5 MB"},
    };
    for (const auto& [kilobytes, text] : cases) {
        SCOPED_TRACE(kilobytes);
        EXPECT_EQ(formatFileSize(kilobytes), QString::fromUtf8(text));
    }
}

TEST(UploadFileNames, InitialsOfTheAthleteThenTheLocalTime)
{
    struct Case {
        const char* name;
        QList<Athlete> athletes;
        const char* expected;
    };
    // Takes three letters of the first name, then three of the last, upper-cased with accents
    // dropped, so Zoë Ångström gives ZOEANG; shorter names are kept whole. Slash, colon, a leading
    // dot and a control character each become an underscore. An athlete missing from the list
    // leaves only the time.
    const QList<Case> cases = {
        {"long names", {athlete("a1", "Anna", "Lindqvist")}, "ANNLIN_240305_14-07-09.asi"},
        {"short names", {athlete("a1", "Al", "Li")}, "ALLI_240305_14-07-09.asi"},
        {"accents removed", {athlete("a1", "Élodie", "Ek")}, "ELOEK_240305_14-07-09.asi"},
        {"accents inside", {athlete("a1", "Zoë", "Ångström")}, "ZOEANG_240305_14-07-09.asi"},
        {"athlete no longer stored", {athlete("other", "Anna", "Lindqvist")}, "240305_14-07-09.asi"},
        {"separators made safe", {athlete("a1", "A/b", "C:d")}, "A_BC_D_240305_14-07-09.asi"},
        {"no hidden file", {athlete("a1", ".Jo", "Ng")}, "_JONG_240305_14-07-09.asi"},
        {"control characters", {athlete("a1", "Jo\n", "Ng")}, "JO_NG_240305_14-07-09.asi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extension is passed without its dot.
        EXPECT_EQ(UploadsCubit::properAsiFileName(upload("u1", "a1", march5), c.athletes, QStringLiteral("asi")),
                  QString::fromUtf8(c.expected));
    }
}

// The requests of the upload sheet.
enum class Request { tryAgain, cancel, delete_ };

// Sends one sheet request. Only try again returns a task, which runTask waits for; cancel and
// delete act at once.
void request(UploadsCubit& cubit, Request request, const Upload& upload)
{
    switch (request) {
    case Request::tryAgain:
        runTask(cubit.tryAgainRequested(upload));
        break;
    case Request::cancel:
        cubit.cancelUploadRequested(upload);
        break;
    case Request::delete_:
        cubit.deleteUploadRequested(upload);
        break;
    }
}

class UploadsCubitTest : public testing::Test
{
protected:
    UploadsCubitTest()
    {
        services.store().saveAthletes({athlete("a1", "Anna", "Lindqvist"), athlete("a2", "Bo", "Berg")});
    }
    void save(const Upload& u) { services.store().saveUpload(u); }

    ScreenServices services;
};

TEST_F(UploadsCubitTest, ListsUploadsOfKnownAthletesLatestFirstInTwoSections)
{
    save(upload("old", "a1", march5.addDays(-2)));
    // gone names an athlete that is not stored, so it is left out of every list.
    save(upload("gone", "removed-athlete", march5));
    save(upload("new", "a2", march5, UploadStatus::error));
    save(upload("mid", "a1", march5.addDays(-1), UploadStatus::inProgress));
    UploadsCubit cubit(uploadsServices(*services.registry));

    // Latest first: new, then mid a day earlier, then old two days earlier.
    EXPECT_EQ(ids(cubit.state().allUploads()), (QStringList{"new", "mid", "old"}));
    EXPECT_EQ(ids(cubit.state().successfulUploads()), QStringList{"old"});
    EXPECT_EQ(ids(cubit.state().inProgressErrorOrCancelledUploads()), (QStringList{"new", "mid"}));
    // Each listed upload carries its stored athlete.
    EXPECT_EQ(cubit.state().allUploads()[0].athlete, athlete("a2", "Bo", "Berg"));

    // Every change of the uploads box is followed.
    save(upload("mid", "a1", march5.addDays(1), UploadStatus::success));
    // The store change reaches the cubit asynchronously, so this waits for mid, now a day later
    // and successful, to lead the list.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return cubit.state().allUploads().size() == 3 && cubit.state().allUploads()[0].id == QLatin1String("mid");
    }));
    EXPECT_EQ(ids(cubit.state().successfulUploads()), (QStringList{"mid", "old"}));
    EXPECT_EQ(ids(cubit.state().inProgressErrorOrCancelledUploads()), QStringList{"new"});
}

TEST_F(UploadsCubitTest, CancelStoresTheStatusAndDeleteKeepsTheRecording)
{
    const Upload u = upload("u1", "a1", march5, UploadStatus::inProgress);
    save(u);
    const QString recording = services.files().appDocumentsFile(u.asiFileName);
    writeFile(recording, "recording");
    UploadsCubit cubit(uploadsServices(*services.registry));

    cubit.cancelUploadRequested(cubit.state().allUploads()[0]);
    EXPECT_EQ(services.store().getUploads(), QList<Upload>{u.withStatus(UploadStatus::cancelled)})
        << "stored without the attached athlete";
    // The store is written at once; the cubit state follows later.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cubit.state().inProgressErrorOrCancelledUploads().value(0).status == UploadStatus::cancelled; }));

    cubit.deleteUploadRequested(cubit.state().allUploads()[0]);
    EXPECT_TRUE(services.store().getUploads().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cubit.state().allUploads().isEmpty(); }));
    EXPECT_TRUE(QFile::exists(recording));
}

TEST_F(UploadsCubitTest, TheSheetActsOnTheUploadAsStoredNowNotOnTheCopyItShows)
{
    struct Case {
        const char* name;
        UploadStatus shown;
        UploadStatus stored;
        Request request;
        std::optional<UploadStatus> expected; // none: the record is gone
        QStringList messages;
        bool fullDisk = false;
    };
    using enum UploadStatus;
    using enum Request;
    const QString generic = QStringLiteral("error: Something unexpected happened. Please try again.");
    // The outcome follows the stored status, not the shown one. A cancel on an upload that already
    // succeeded changes nothing, and a delete of one that is in progress again keeps it.
    const QList<Case> cases = {
        {"cancel after the upload finished", inProgress, success, cancel, success, {}},
        {"cancel while it is sent", inProgress, inProgress, cancel, cancelled, {}},
        {"try again once it is uploaded", error, success, tryAgain, success, {}},
        {"try again while it is sent", cancelled, inProgress, tryAgain, inProgress, {}},
        // These services cannot upload: one that is sent fails again, with the generic message.
        {"try again after a failure", cancelled, error, tryAgain, error, {generic}},
        {"delete once it is tried again", cancelled, inProgress, delete_, inProgress, {}},
        {"delete a cancelled upload", cancelled, cancelled, delete_, std::nullopt, {}},
        // A store that cannot be written: the generic message, and the app goes on.
        {"cancel on a full disk", error, error, cancel, error, {generic}, true},
        {"delete on a full disk", cancelled, cancelled, delete_, cancelled, {generic}, true},
    };
    // One cubit serves every case; each case saves, acts and then empties the store.
    UploadsCubit cubit(uploadsServices(*services.registry));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Upload stored = upload("u1", "a1", march5, c.stored);
        save(stored);
        services.messengerHost.requests.clear();
        const Upload shown = stored.withStatus(c.shown);

        // Writes fail only between emplace and reset, so the checks and the cleanup below can
        // write.
        std::optional<FullDisk> full;
        if (c.fullDisk)
            full.emplace();
        request(cubit, c.request, shown);
        full.reset();

        const QList<Upload> now = services.store().getUploads();
        // An empty store maps to no status.
        EXPECT_EQ(now.isEmpty() ? std::nullopt : std::optional(now[0].status), c.expected);
        EXPECT_EQ(services.messages(), c.messages);
        services.store().deleteUploads(now);
    }
}

TEST_F(UploadsCubitTest, AStoredFileNameThatIsNotPlainNeverLeavesTheDocumentsDirectory)
{
    // A stored file name that climbs out of the documents directory.
    const Upload damaged = upload("u1", "a1", march5).withAsiFileName(QStringLiteral("../u1.asi"));
    save(damaged);
    UploadsCubit cubit(uploadsServices(*services.registry));

    // recordingPath gives no path for it, so sharing opens no save dialog, and the error details
    // name the stored file name.
    EXPECT_EQ(cubit.recordingPath(damaged), std::nullopt);
    runTask(cubit.shareAsiFileRequested(damaged));
    EXPECT_TRUE(services.dialogs->saveRequests.isEmpty());
    EXPECT_EQ(services.messages(), QStringList{"error: Something unexpected happened. Please try again."});
    ASSERT_EQ(services.messengerHost.requests.size(), 1u);
    EXPECT_TRUE(services.messengerHost.requests[0].details.value_or("").contains("../u1.asi"));
}

TEST_F(UploadsCubitTest, SavesACopyOfTheRecordingUnderItsReadableName)
{
    const Upload u = upload("u1", "a1", march5);
    save(u);
    writeFile(services.files().appDocumentsFile(u.asiFileName), "recorded bytes");
    const QString target = services.home.filePath(QStringLiteral("copy.asi"));
    services.dialogs->saveAnswer = target;
    UploadsCubit cubit(uploadsServices(*services.registry));

    runTask(cubit.shareAsiFileRequested(cubit.state().allUploads()[0]));
    // The save dialog suggests the readable name from the athlete's initials and the time, not the
    // stored u1.asi, and the copy holds the same bytes.
    EXPECT_EQ(services.dialogs->saveRequests, QStringList{"ANNLIN_240305_14-07-09.asi"});
    EXPECT_EQ(readFile(target), QByteArray("recorded bytes"));
}

TEST_F(UploadsCubitTest, MoreShowsTheSheetOfThatUpload)
{
    save(upload("u1", "a1", march5));
    QStringList sheetsFor;
    UploadsCubit::Services withSheets = uploadsServices(*services.registry);
    // Replaces the sheet builder so it records which upload it was asked for; the builder it
    // returns makes no widget.
    withSheets.sheet = [&](const Upload& u, UploadsCubit&) {
        sheetsFor << u.id;
        return WidgetBuilder([] { return nullptr; });
    };
    UploadsCubit cubit(std::move(withSheets));

    cubit.moreRequested(cubit.state().allUploads()[0]);
    EXPECT_EQ(sheetsFor, QStringList{"u1"});
    // The navigator host still records one sheet for the request.
    EXPECT_EQ(services.navigatorHost.sheets.size(), 1u);
}

} // namespace
