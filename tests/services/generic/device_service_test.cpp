/*
 * Tests DeviceInfo's text form, equality and hashing, and DeviceService. DeviceService builds a
 * DeviceInfo from the computer name, the OS release and the DMI files, plus an installation ID
 * from FireService. describeMachine is checked directly, with a temporary directory standing for
 * the DMI tables. readInfo is checked through an initialised FireService and through one that was
 * never initialised.
 */
#include "services/custom/firebase/fire_service.h"
#include "services/generic/device_service.h"
#include "support/fake_clock.h"
#include "support/file_contents.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Global like DeviceInfo, so gtest uses it to print mismatches.
void PrintTo(const DeviceInfo& info, std::ostream* os)
{
    *os << info.toString().toStdString();
}

namespace
{

TEST(DeviceInfo, TextFormListsTheFieldsInOrder)
{
    const DeviceInfo info{"cAbc", "Linux Studio", "Debian GNU/Linux 12 (bookworm)", "LENOVO", "20XW0055GE"};
    EXPECT_EQ(info.toString(), QStringLiteral("DeviceInfo(installationId: cAbc, recognizableName: Linux Studio, "
                                              "osVersion: Debian GNU/Linux 12 (bookworm), manufacturer: LENOVO, "
                                              "model: 20XW0055GE)"));
    DeviceInfo other = info;
    other.model = QStringLiteral("X");
    EXPECT_NE(info, other);
    // A copy must hash the same as the original, consistent with equality.
    EXPECT_EQ(qHash(info), qHash(DeviceInfo(info)));
}

TEST(DeviceService, DescribesTheMachineFromItsDmiTables)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> vendor, product;
        QString computerName, osRelease;
        DeviceInfo expected;
    };
    // Values are trimmed. A missing or blank DMI file gives "Unknown", a blank computer name gives
    // "Linux Computer", and a blank OS release gives "Unknown". describeMachine leaves the
    // installation ID empty.
    const QList<Case> cases = {
        {"all readable",
         QByteArray("Dell Inc.\n"),
         QByteArray("XPS 13 9310\n"),
         "Studio",
         "Debian GNU/Linux 12",
         {{}, "Linux Studio", "Debian GNU/Linux 12", "Dell Inc.", "XPS 13 9310"}},
        {"tables missing",
         std::nullopt,
         std::nullopt,
         "lab-pc",
         "Ubuntu 24.04",
         {{}, "Linux lab-pc", "Ubuntu 24.04", "Unknown", "Unknown"}},
        {"blank values",
         QByteArray("  \n"),
         QByteArray(""),
         "",
         "",
         {{}, "Linux Computer", "Unknown", "Unknown", "Unknown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dmi;
        // An absent optional leaves its file unwritten, as on a machine without that table.
        if (c.vendor)
            writeFile(dmi.filePath("sys_vendor"), *c.vendor);
        if (c.product)
            writeFile(dmi.filePath("product_name"), *c.product);
        EXPECT_EQ(DeviceService::describeMachine(c.computerName, c.osRelease, dmi.path()), c.expected);
    }
}

TEST(DeviceService, ReadInfoCarriesTheInstallationIdAndTheMachine)
{
    QTemporaryDir data, dmi;
    writeFile(dmi.filePath("sys_vendor"), "ACME\n");
    writeFile(dmi.filePath("product_name"), "Box 1\n");
    FakeClock clock;
    // Initialised on a temporary data directory so that readInfo can obtain an installation ID.
    FireService fire(clock, FireOptions{"p", "k", "1:2:desktop:3", "https://d.example/v1", "https://c.example/v1", ""},
                     data.path());
    runTask(fire.init());
    DeviceService service(fire, dmi.path());
    const DeviceInfo info = runTask(service.readInfo());
    EXPECT_EQ(info.installationId, runTask(fire.installationId()));
    // Only the prefix is checked, because the real computer name varies.
    EXPECT_TRUE(info.recognizableName.startsWith(QStringLiteral("Linux ")));
    EXPECT_EQ(info.manufacturer, QStringLiteral("ACME"));
    EXPECT_EQ(info.model, QStringLiteral("Box 1"));
}

TEST(DeviceService, ReadInfoFailsWhenTheInstallationIdFails)
{
    FakeClock clock;
    // Without init(), asking for the installation ID throws, and readInfo passes that
    // std::logic_error on.
    FireService fire(clock, FireOptions{"p", "k", "a", "https://d.example/v1", "https://c.example/v1", ""});
    DeviceService service(fire);
    EXPECT_THROW(runTask(service.readInfo()), std::logic_error) << "cloud project not initialised";
}

} // namespace
