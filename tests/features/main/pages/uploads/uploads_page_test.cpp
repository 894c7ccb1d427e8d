/*
 * Shows UploadsPage and UploadSheet in the Screens fixture window and checks what the user and the
 * keyboard see. Uploads are saved to the store without an athlete and reach the page
 * asynchronously, so tests poll with QTest::qWaitFor until the expected cards or buttons appear.
 * The sheet tests build UploadSheet directly over a 1000-byte recording. They check the actions it
 * offers for each status, its size line, and that its last action stays fully visible at several
 * window sizes.
 */
#include "app/app_navigator.h"
#include "app/app_routes.h"
#include "app/app_theme_data.h"
#include "app/navigator_view.h"
#include "features/common/data/local/app_info_store.h"
#include "features/common/ui/generic/generic_modal_progress_hud.h"
#include "features/common/ui/generic/generic_plain_checkbox.h"
#include "features/common/ui/generic/generic_plain_radio.h"
#include "features/common/ui/generic/overlay_route.h"
#include "features/main/data/local/local_store.h"
#include "features/main/pages/assign_athlete/assign_athlete_args.h"
#include "features/main/pages/assign_athlete/assign_athlete_cubit.h"
#include "features/main/pages/assign_athlete/assign_athlete_page.h"
#include "features/main/pages/assign_athlete/assign_athlete_route.h"
#include "features/main/pages/dev/dev_cubit.h"
#include "features/main/pages/dev/dev_page.h"
#include "features/main/pages/dev/dev_route.h"
#include "features/main/pages/main/main_route.h"
#include "features/main/pages/settings/settings_args.h"
#include "features/main/pages/settings/settings_cubit.h"
#include "features/main/pages/settings/settings_page.h"
#include "features/main/pages/settings/settings_route.h"
#include "features/main/pages/uploads/upload_sheet.h"
#include "features/main/pages/uploads/uploads_cubit.h"
#include "features/main/pages/uploads/uploads_page.h"
#include "services/generic/file_storage_service.h"
#include "support/file_contents.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/screen_services.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "support/screen_window.h"
#include <gtest/gtest.h>

using namespace ScreenFixtures;

namespace
{

TEST_F(Screens, UploadsTabShowsInProgressOnlyWhenThereIsSome)
{
    UploadsCubit cubit(uploadsServices(*services.registry));
    show(new UploadsPage(&cubit));
    EXPECT_TRUE(visibleTexts().contains("Your latest uploads"));
    EXPECT_TRUE(visibleTexts().contains("Uploaded"));
    // While no upload is stored, the In progress heading is not shown.
    EXPECT_FALSE(visibleTexts().contains("In progress"));
    ASSERT_NE(button(QStringLiteral("View your athletes' performance in the Tavrick web app")), nullptr);

    // Saved without an athlete, yet each card shows Anna Lindqvist, so the page takes the name
    // from the stored athletes.
    services.store().saveUpload(upload("u1", UploadStatus::error).withAthlete(std::nullopt));
    services.store().saveUpload(upload("u2", UploadStatus::success).withAthlete(std::nullopt));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return visibleTexts().count("Anna Lindqvist") == 2 && button(QStringLiteral("Try again")) != nullptr; }));
    EXPECT_TRUE(visibleTexts().contains("In progress"));
    expectEveryControlNamed();
}

TEST_F(Screens, UploadsTabIsWalkedInScreenOrderAfterItsCardsChange)
{
    UploadsCubit cubit(uploadsServices(*services.registry));
    show(new UploadsPage(&cubit));
    // The uploaded card exists first; the failed one arrives later but shows above it.
    services.store().saveUpload(upload("u2", UploadStatus::success).withSensorName("S2").withAthlete(std::nullopt));
    services.store().saveUpload(upload("u1", UploadStatus::error).withSensorName("S1").withAthlete(std::nullopt));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button(QStringLiteral("Try again")) != nullptr; }));
    // Keyboard order follows the screen: the failed card's buttons, then the link between the two
    // sections, then the uploaded card.
    EXPECT_EQ(tabOrderFrom(button(QStringLiteral("Try again"))),
              (QStringList{"Try again", "More for S1", "View your athletes' performance in the Tavrick web app",
                           "More for S2"}));
}

TEST_F(Screens, UploadSheetOffersWhatTheStatusAllowsAndTheFileSize)
{
    struct Case {
        UploadStatus status;
        QStringList rows;
    };
    // Only the actions allowed for each status are offered, compared in the order findChildren
    // returns the buttons.
    const QList<Case> cases = {
        {UploadStatus::inProgress, {"Cancel", "Download .asi file"}},
        {UploadStatus::success, {"Download .asi file"}},
        {UploadStatus::error, {"Try again", "Cancel", "Download .asi file"}},
        {UploadStatus::cancelled, {"Try again", "Delete", "Download .asi file"}},
    };
    UploadsCubit cubit(uploadsServices(*services.registry));
    const QString recording = services.files().appDocumentsFile(QStringLiteral("u1.asi"));
    // 1000 bytes is 1000/1024 KB, shown as 0.9765625 KB.
    writeFile(recording, QByteArray(1000, 'x'));
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.status).toStdString());
        auto* sheet = show(new UploadSheet(upload("u1", c.status), cubit, recording));
        QStringList rows;
        for (auto* b : sheet->findChildren<QAbstractButton*>())
            rows << b->accessibleName();
        EXPECT_EQ(rows, c.rows);
        // The size is read after the sheet is shown, so wait for it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->fileSizeInKilobytes().has_value(); }));
        EXPECT_TRUE(visibleTexts().contains("File size: 0.9765625 KB"));
        EXPECT_TRUE(visibleTexts().contains("Sensor: SENSOR1"));
        // Deleted before the next case, so the lookups only find the new sheet.
        delete sheet;
    }
}

// The size line appears after the sheet is shown; the sheet grows with it, so its last action
// stays whole in view.
TEST_F(Screens, UploadSheetShowsItsActionWholeOnceTheSizeLineAppears)
{
    UploadsCubit cubit(uploadsServices(*services.registry));
    const QString recording = services.files().appDocumentsFile(QStringLiteral("u1.asi"));
    writeFile(recording, QByteArray(1000, 'x'));
    window.show();
    // Three window sizes, each with a fresh sheet.
    for (const QSize& size : {QSize(750, 600), QSize(800, 600), QSize(1280, 1000)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        window.resize(size);
        auto* sheet = new UploadSheet(upload("u1", UploadStatus::success), cubit, recording);
        // QPointer becomes null if the route is deleted elsewhere.
        QPointer<OverlayRoute> route = OverlayRoute::showSheet(&window, sheet);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->fileSizeInKilobytes().has_value(); }));
        QAbstractButton* download = button(QStringLiteral("Download .asi file"));
        ASSERT_NE(download, nullptr);
        // Drawn at its full height and all of it in view.
        const auto whole = [&] {
            return download->height() >= download->sizeHint().height() &&
                   download->visibleRegion() == QRegion(download->rect());
        };
        // The failure output gives the visible height against the hinted height.
        EXPECT_TRUE(QTest::qWaitFor(whole)) << "shown " << download->visibleRegion().boundingRect().height() << " of "
                                            << download->sizeHint().height() << " pixels high";
        route->close();
        // Runs pending deferred deletions, so nothing from this size's sheet is left when the next
        // size looks up its button.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Screens, MoreOnAnUploadWhoseStoredFileNameIsNotPlainShowsItsSheetWithoutASize)
{
    UploadsCubit cubit(uploadsServices(*services.registry));
    show(new UploadsPage(&cubit));
    // A stored name that climbs out of the documents directory.
    const Upload damaged = upload("u1", UploadStatus::error).withAsiFileName(QStringLiteral("../u1.asi"));

    // moreRequested still queues one sheet for it.
    cubit.moreRequested(damaged);
    ASSERT_EQ(services.navigatorHost.sheets.size(), 1u);
    // Builds the queued sheet and shows it.
    auto* sheet = show(static_cast<UploadSheet*>(services.navigatorHost.sheets[0]()));
    // Lets any pending size lookup run before checking that no size was found.
    QApplication::processEvents();
    EXPECT_EQ(sheet->fileSizeInKilobytes(), std::nullopt);
    // The error status still offers Try again.
    EXPECT_NE(button(QStringLiteral("Try again")), nullptr);
}

} // namespace
