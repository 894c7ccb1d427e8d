/*
 * Tests the result types for sensor scans, syncs and firmware updates: their text forms, the
 * `when` and `map` helpers that run one handler per case, and their equality and qHash. Each value
 * is built from one case record and wrapped in its result type. The text form names the type, the
 * case and each field, and an absent optional field prints as null. Scan results are compared by
 * the identity of their device description, not only by its visible fields.
 */
#include "services/custom/scan_result.h"
#include "services/custom/sync_result.h"
#include "services/custom/usb_scan_result.h"
#include "services/custom/usb_sync_result.h"
#include "services/custom/usb_update_firmware_result.h"

#include "support/sensor_result_printers.h"

#include <gtest/gtest.h>

namespace
{

// Keeps the produced and the expected text together so that every case runs through one loop and a
// failure shows both strings.
struct TextCase {
    QString actual;
    QString expected;
};

} // namespace

TEST(SensorResults, TextFormsNameTheUnionAndCase)
{
    // The details hold newlines; the expected text inserts them unchanged, with no escaping.
    const QString details = QStringLiteral("UsbException: Checksums do not match.\n\n#0 frame");
    // `SyncFailure{}` leaves both optional fields absent, so both print as null.
    // `UsbUpdateFirmwareFailure` shows the reverse case: an absent message with present details.
    const std::vector<TextCase> cases{
        {toString(SyncResult(SyncProgress{10, 100})),
         "SyncResult.progress(numReceivedBytes: 10, numExpectedBytes: 100)"},
        {toString(SyncResult(SyncSuccess{true})), "SyncResult.success(hasDataAvailable: true)"},
        {toString(SyncResult(SyncSuccess{false})), "SyncResult.success(hasDataAvailable: false)"},
        {toString(SyncResult(SyncFailure{"Sync failure", details})),
         "SyncResult.failure(errorMsg: Sync failure, errorDetails: " + details + ")"},
        {toString(SyncResult(SyncFailure{})), "SyncResult.failure(errorMsg: null, errorDetails: null)"},
        {toString(UsbSyncResult(UsbSyncProgress{10, 100})),
         "UsbSyncResult.progress(numReceivedBytes: 10, numExpectedBytes: 100)"},
        {toString(UsbSyncResult(UsbSyncSuccess{true})), "UsbSyncResult.success(hasDataAvailable: true)"},
        {toString(UsbSyncResult(UsbSyncFailure{"Sync failure", std::nullopt})),
         "UsbSyncResult.failure(errorMsg: Sync failure, errorDetails: null)"},
        {toString(UsbUpdateFirmwareResult(UsbUpdateFirmwareSuccess{})), "UsbUpdateFirmwareResult.success()"},
        {toString(UsbUpdateFirmwareResult(UsbUpdateFirmwareFailure{std::nullopt, "Failed to run dfu. (1) (x)"})),
         "UsbUpdateFirmwareResult.failure(errorMsg: null, errorDetails: Failed to run dfu. (1) (x))"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(SensorResults, WhenCallsTheHandlerOfTheCaseWithItsFields)
{
    // The handlers are passed as success, then progress, then failure. Each receives the fields of
    // its case unpacked, not the case record.
    const auto describe = [](const SyncResult& result) {
        return when(
            result, [](bool hasData) { return QStringLiteral("success %1").arg(hasData); },
            [](int received, int expected) { return QStringLiteral("progress %1/%2").arg(received).arg(expected); },
            [](const std::optional<QString>& msg, const std::optional<QString>& details) {
                // `value_or("-")` makes an absent field visible. For example, `SyncFailure{"Sync
                // failure", nullopt}` gives "failure Sync failure -".
                return QStringLiteral("failure %1 %2").arg(msg.value_or("-"), details.value_or("-"));
            });
    };
    EXPECT_EQ(describe(SyncProgress{10, 100}), "progress 10/100");
    // The bool goes through `arg` as a number, so true is expected to read "1".
    EXPECT_EQ(describe(SyncSuccess{true}), "success 1");
    EXPECT_EQ(describe(SyncFailure{"Sync failure", std::nullopt}), "failure Sync failure -");
}

TEST(SensorResults, MapPassesTheCaseRecord)
{
    // Unlike `when`, `map` hands each handler the whole case record. The return values tell which
    // branch ran: the progress branch returns `numExpectedBytes`, so it gives 100, not 10.
    const auto caseIndex = [](const UsbSyncResult& result) {
        return map(
            result, [](const UsbSyncSuccess& r) { return r.hasDataAvailable ? 1 : 2; },
            [](const UsbSyncProgress& r) { return r.numExpectedBytes; },
            [](const UsbSyncFailure& r) { return r.errorDetails ? 3 : 4; });
    };
    EXPECT_EQ(caseIndex(UsbSyncSuccess{true}), 1);
    EXPECT_EQ(caseIndex(UsbSyncSuccess{false}), 2);
    EXPECT_EQ(caseIndex(UsbSyncProgress{10, 100}), 100);
    // The details "d" are present, so the failure branch returns 3.
    EXPECT_EQ(caseIndex(UsbSyncFailure{"Sync failure", "d"}), 3);
}

TEST(SensorResults, EqualityAndHashFollowCaseAndFields)
{
    // Equality and hash need the same case and equal values in every field.
    EXPECT_EQ(SyncResult(SyncFailure{"m", "d"}), SyncResult(SyncFailure{"m", "d"}));
    EXPECT_EQ(qHash(SyncResult(SyncFailure{"m", "d"})), qHash(SyncResult(SyncFailure{"m", "d"})));
    EXPECT_NE(SyncResult(SyncFailure{"m", "d"}), SyncResult(SyncFailure{"m", std::nullopt}));
    // A present empty message and an absent message must hash apart, so the hash keeps "present"
    // apart from "empty".
    EXPECT_NE(qHash(SyncResult(SyncFailure{"", std::nullopt})), qHash(SyncResult(SyncFailure{})));
    // The two cases differ only in which record they hold, each with default fields, so the hash
    // has to include the case itself.
    EXPECT_NE(qHash(SyncResult(SyncSuccess{false})), qHash(SyncResult(SyncProgress{})));
    EXPECT_EQ(qHash(UsbSyncResult(UsbSyncProgress{10, 100})), qHash(UsbSyncResult(UsbSyncProgress{10, 100})));
    EXPECT_NE(UsbUpdateFirmwareResult(UsbUpdateFirmwareSuccess{}), UsbUpdateFirmwareResult(UsbUpdateFirmwareFailure{}));
    EXPECT_NE(qHash(UsbUpdateFirmwareResult(UsbUpdateFirmwareSuccess{})),
              qHash(UsbUpdateFirmwareResult(UsbUpdateFirmwareFailure{})));
}

TEST(SensorResults, ScanResultsShowTheirDescriptionAndCompareItByIdentity)
{
    // In the text form 0x1915 prints as 6421 and 0x5203 as 20995. The last `UsbDevice` field, 2,
    // does not appear in the text at all.
    const UsbDeviceDescription description{UsbDevice{"7", 0x1915, 0x5203, 1, 2}, "Maker", "Tavrick_A1B2", std::nullopt};
    // Copies all four visible fields of `description` into a new description, yet the test expects
    // results built from it to differ from results built from `description`.
    const UsbDeviceDescription sameFieldsOtherListing = {description.device, description.manufacturer,
                                                         description.product, description.serialNumber};
    const QString descriptionText =
        "{device: {identifier: 7, vendorId: 6421, productId: 20995, configurationCount: 1}, manufacturer: Maker, "
        "product: Tavrick_A1B2, serialNumber: null}";

    EXPECT_EQ(ScanResult({"Tavrick_A1B2", description, std::nullopt}).toString(),
              "ScanResult(name: Tavrick_A1B2, device: " + descriptionText + ", rssi: null)");
    EXPECT_EQ(UsbScanResult({"Tavrick_A1B2", description}).toString(),
              "UsbScanResult(name: Tavrick_A1B2, deviceDescription: " + descriptionText + ")");

    const ScanResult result{"Tavrick_A1B2", description, std::nullopt};
    // Two results built from the same `description` object are equal and hash alike.
    EXPECT_EQ(result, (ScanResult{"Tavrick_A1B2", description, std::nullopt}));
    EXPECT_EQ(qHash(result), qHash(ScanResult{"Tavrick_A1B2", description, std::nullopt}));
    EXPECT_NE(result, (ScanResult{"Tavrick_A1B2", sameFieldsOtherListing, std::nullopt}));
    // A present signal strength of -40 is not equal to an absent one.
    EXPECT_NE(result, (ScanResult{"Tavrick_A1B2", description, -40}));
    EXPECT_NE((UsbScanResult{"Tavrick_A1B2", description}), (UsbScanResult{"Tavrick_A1B2", sameFieldsOtherListing}));
}
