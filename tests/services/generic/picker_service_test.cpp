/*
 * Tests how PickerService routes a pick and maps the answer to a PickResult. Image or video from
 * gallery or camera goes to the image picker. From the file system, it goes to the open dialog
 * with an images or videos filter. Zip and csv always use the dialog with an extension filter,
 * whatever the source. Image or video with no source asks nobody and yields Cancelled. A chosen
 * file yields Success. No choice yields Cancelled. ImagePickerError codes for denied photo or
 * camera access yield the matching permission failure, and any other error yields Failure with its
 * text and a WARNING log line. The file also pins PickResult's text forms, equality and hashing,
 * and the desktop image picker.
 */
#include "services/generic/image_picker.h"
#include "services/generic/picker_service.h"
#include "support/fake_file_dialogs.h"
#include "support/log_capture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

// googletest uses this overload to print PickResult values in failure messages, as their toString
// text.
void PrintTo(const PickResult& result, std::ostream* os)
{
    *os << toString(result).toStdString();
}

namespace
{

using namespace PickResults;
using Filter = FileDialogs::OpenFilter;
using Source = PickerImageVideoSource;

// Records each call as "image " or "video " plus the source's text form, then returns what answer
// yields. A test can make answer throw to simulate a picker error.
struct FakeImagePicker final : ImagePicker {
    QCoro::Task<std::optional<Picked>> pickImage(PickerImageVideoSource source) override
    {
        calls << QStringLiteral("image ") + toString(source);
        co_return answer();
    }
    QCoro::Task<std::optional<Picked>> pickVideo(PickerImageVideoSource source) override
    {
        calls << QStringLiteral("video ") + toString(source);
        co_return answer();
    }
    // By default nothing is chosen.
    std::function<std::optional<Picked>()> answer = [] { return std::optional<Picked>(); };
    QStringList calls;
};

// One gibibyte is 1073741824 bytes, so 5 * gib is 5368709120 and needs 64-bit arithmetic, hence
// the LL.
constexpr qint64 gib = 1024LL * 1024 * 1024;

// Holds the expected calls to each collaborator. When both lists are empty, neither collaborator
// may be consulted and the result must be Cancelled.
struct Route {
    const char* name;
    PickerFileType type;
    std::optional<Source> source;
    QStringList imagePickerCalls;
    QList<FakeFileDialogs::OpenRequest> dialogRequests;
};

class PickerRouting : public ::testing::TestWithParam<Route>
{
};

TEST_P(PickerRouting, ChoosesThePickerAndFilter)
{
    const Route& route = GetParam();
    auto dialogs = std::make_shared<FakeFileDialogs>();
    auto owned = std::make_unique<FakeImagePicker>();
    FakeImagePicker* images = owned.get();
    PickerService service(std::move(owned), dialogs);
    // The two collaborators answer with different paths, so the Success path shows which one was
    // used.
    images->answer = [] { return std::optional<ImagePicker::Picked>({"/pics/a.png", 10}); };
    dialogs->openAnswer = [] { return std::optional<FileDialogs::ChosenFile>({"/files/a", 10}); };

    const PickResult result = runTask(service.pick(route.type, route.source));
    EXPECT_EQ(images->calls, route.imagePickerCalls);
    EXPECT_EQ(dialogs->openRequests, route.dialogRequests);
    if (route.imagePickerCalls.isEmpty() && route.dialogRequests.isEmpty())
        EXPECT_EQ(result, PickResult(Cancelled{}));
    else
        EXPECT_EQ(result, PickResult(Success{route.imagePickerCalls.isEmpty() ? "/files/a" : "/pics/a.png"}));
}

// The route's name becomes the test name suffix.
INSTANTIATE_TEST_SUITE_P(
    PickerService, PickerRouting,
    ::testing::Values(
        Route{"ImageFromGallery", PickerFileType::image, Source::gallery, {"image PickerImageVideoSource.gallery"}, {}},
        Route{"ImageFromCamera", PickerFileType::image, Source::camera, {"image PickerImageVideoSource.camera"}, {}},
        Route{"VideoFromGallery", PickerFileType::video, Source::gallery, {"video PickerImageVideoSource.gallery"}, {}},
        Route{"VideoFromCamera", PickerFileType::video, Source::camera, {"video PickerImageVideoSource.camera"}, {}},
        Route{"ImageFromFileSystem", PickerFileType::image, Source::fileSystem, {}, {{Filter::images, ""}}},
        Route{"VideoFromFileSystem", PickerFileType::video, Source::fileSystem, {}, {{Filter::videos, ""}}},
        Route{"Zip", PickerFileType::zip, std::nullopt, {}, {{Filter::extension, "zip"}}},
        Route{"ZipIgnoresASource", PickerFileType::zip, Source::gallery, {}, {{Filter::extension, "zip"}}},
        Route{"Csv", PickerFileType::csv, std::nullopt, {}, {{Filter::extension, "csv"}}},
        Route{"CsvIgnoresASource", PickerFileType::csv, Source::camera, {}, {{Filter::extension, "csv"}}},
        Route{"ImageWithoutSourceShowsNothing", PickerFileType::image, std::nullopt, {}, {}},
        Route{"VideoWithoutSourceShowsNothing", PickerFileType::video, std::nullopt, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// answer serves both the image picker and the dialog, expected is the mapped result, and
// expectedLog holds the PickerService lines that must be logged.
struct Outcome {
    const char* name;
    std::function<std::optional<ImagePicker::Picked>()> answer;
    PickResult expected;
    QStringList expectedLog;
};

class PickerOutcomes : public ::testing::TestWithParam<Outcome>
{
};

// Through the image picker; the dialog branch gets the same errors thrown from the dialog.
TEST_P(PickerOutcomes, MapsAnswersAndErrorsToResults)
{
    const Outcome& outcome = GetParam();
    // Each outcome runs twice: zip goes through the dialog, and an image from the gallery goes
    // through the image picker.
    for (const bool viaDialog : {false, true}) {
        SCOPED_TRACE(viaDialog ? "file dialog" : "image picker");
        LogCapture logs;
        auto dialogs = std::make_shared<FakeFileDialogs>();
        auto owned = std::make_unique<FakeImagePicker>();
        owned->answer = outcome.answer;
        // The dialog answer is built from the same outcome function, so a throw from
        // outcome.answer reaches the service from the dialog exactly as it would from the picker.
        dialogs->openAnswer = [&]() -> std::optional<FileDialogs::ChosenFile> {
            const auto picked = outcome.answer();
            if (!picked)
                return std::nullopt;
            return FileDialogs::ChosenFile{picked->path, picked->sizeInBytes};
        };
        PickerService service(std::move(owned), dialogs);
        const PickResult result =
            runTask(service.pick(viaDialog ? PickerFileType::zip : PickerFileType::image, Source::gallery));
        EXPECT_EQ(result, outcome.expected);
        EXPECT_EQ(logs.lines(QStringLiteral("PickerService")), outcome.expectedLog);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PickerService, PickerOutcomes,
    ::testing::Values(
        Outcome{"Chosen",
                [] {
                    return std::optional<ImagePicker::Picked>({"/p/logo.png", 2048});
                },
                Success{"/p/logo.png"},
                {}},
        Outcome{"FiveGibibytesIsNotTooLarge",
                [] {
                    // 5 GiB, the value traced at gib, still counts as Success rather than
                    // TooLargeFile.
                    return std::optional<ImagePicker::Picked>({"/p/big.zip", 5 * gib});
                },
                Success{"/p/big.zip"},
                {}},
        Outcome{"NothingChosen", [] { return std::optional<ImagePicker::Picked>(); }, Cancelled{}, {}},
        Outcome{"PhotoAccessDenied",
                []() -> std::optional<ImagePicker::Picked> {
                    // The photo_access_denied code maps to the gallery permission failure, and the
                    // error is still logged as a warning.
                    throw ImagePickerError("photo_access_denied", "The user did not allow photo access.");
                },
                GalleryPermissionDeniedFailure{},
                {"PickerService WARNING ImagePickerError(photo_access_denied, The user did not allow photo access.)"}},
        Outcome{"CameraAccessDenied",
                []() -> std::optional<ImagePicker::Picked> { throw ImagePickerError("camera_access_denied", "no"); },
                CameraPermissionDeniedFailure{},
                {"PickerService WARNING ImagePickerError(camera_access_denied, no)"}},
        Outcome{"OtherPickerError",
                []() -> std::optional<ImagePicker::Picked> { throw ImagePickerError("camera_unavailable", "none"); },
                Failure{"ImagePickerError(camera_unavailable, none)"},
                {"PickerService WARNING ImagePickerError(camera_unavailable, none)"}},
        Outcome{"AnyOtherError",
                []() -> std::optional<ImagePicker::Picked> { throw std::runtime_error("disk on fire"); },
                Failure{"disk on fire"},
                {"PickerService WARNING disk on fire"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PickResult, TextForms)
{
    // TooLargeFile prints its size with a decimal part, as 12.0 and 0.5 show.
    const QList<std::pair<PickResult, QString>> cases = {
        {Success{"/tmp/a.csv"}, "PickResult.success(file: File: '/tmp/a.csv')"},
        {GalleryPermissionDeniedFailure{}, "PickResult.galleryPermissionDeniedFailure()"},
        {CameraPermissionDeniedFailure{}, "PickResult.cameraPermissionDeniedFailure()"},
        {TooLargeFile{12.0}, "PickResult.tooLargeFile(fileSizeInMB: 12.0)"},
        {TooLargeFile{0.5}, "PickResult.tooLargeFile(fileSizeInMB: 0.5)"},
        {Cancelled{}, "PickResult.cancelled()"},
        {Failure{"boom"}, "PickResult.failure(errorDetails: boom)"},
    };
    for (const auto& [result, text] : cases)
        EXPECT_EQ(toString(result), text);
    EXPECT_EQ(toString(PickerFileType::csv), QStringLiteral("PickerFileType.csv"));
    EXPECT_EQ(toString(Source::fileSystem), QStringLiteral("PickerImageVideoSource.fileSystem"));
}

TEST(PickResult, EqualityAndHashFollowCaseAndFields)
{
    EXPECT_EQ(PickResult(Success{"/a"}), PickResult(Success{"/a"}));
    EXPECT_NE(PickResult(Success{"/a"}), PickResult(Success{"/b"}));
    EXPECT_NE(PickResult(Cancelled{}), PickResult(GalleryPermissionDeniedFailure{}));
    EXPECT_EQ(qHash(PickResult(Failure{"x"})), qHash(PickResult(Failure{"x"})));
    // Both cases have no fields, so these differing hashes show the case itself feeds the hash.
    EXPECT_NE(qHash(PickResult(Cancelled{})), qHash(PickResult(GalleryPermissionDeniedFailure{})));
}

// On the desktop, gallery picks open the file dialog with the images or videos filter. A camera
// pick throws camera_unavailable without opening a dialog, so the request count stays at 2.
TEST(DesktopImagePicker, GalleryIsTheFilteredFileDialogAndTheCameraFails)
{
    auto dialogs = std::make_shared<FakeFileDialogs>();
    dialogs->openAnswer = [] { return std::optional<FileDialogs::ChosenFile>({"/p/team.jpg", 77}); };
    DesktopImagePicker picker(dialogs);
    const auto image = runTask(picker.pickImage(Source::gallery));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->path, QStringLiteral("/p/team.jpg"));
    EXPECT_EQ(image->sizeInBytes, 77);
    // The video result is ignored; only the recorded dialog request is checked.
    runTask(picker.pickVideo(Source::gallery));
    EXPECT_EQ(dialogs->openRequests, (QList<FakeFileDialogs::OpenRequest>{{Filter::images, ""}, {Filter::videos, ""}}));
    try {
        runTask(picker.pickImage(Source::camera));
        FAIL() << "the camera must fail";
    } catch (const ImagePickerError& e) {
        EXPECT_EQ(e.code(), QStringLiteral("camera_unavailable"));
    }
    EXPECT_EQ(dialogs->openRequests.size(), 2);
}

} // namespace
