/*
 * Tests the libusb-backed USB access layer against simulated devices on simulated buses. It covers
 * listing devices with their strings, opening a device by bus and address, and decoding its
 * configuration. It also covers claiming interfaces across two handles, bulk transfers and their
 * failures, and what calls do before a successful init or without an open device. Each fixture
 * test adds devices with addDevice before startUsb; the last test uses no fixture and checks
 * registration through an environment variable.
 */
#include "services/custom/usb_access/brant_usb.h"
#include "services/custom/usb_access/brant_usb_linux.h"
#include "services/custom/usb_access/libusb_binding.h"
#include "services/custom/usb_access/usb_access_error.h"

#include "support/sim_usb_fixture.h"
#include "support/usb_record_printers.h"

#include <QStringList>

namespace
{

constexpr quint16 sensorVendor = 0x1915;
constexpr quint16 sensorProduct = 0x5203;

// A device whose vendor and product ids both differ from the sensor's, with no serial string;
// listing shows it but never opens it.
SimUsbDeviceSetup otherVendorDevice()
{
    return {.busNumber = 1,
            .address = 3,
            .vendorId = 0x046D,
            .productId = 0xC52B,
            .manufacturer = QStringLiteral("Other"),
            .product = QStringLiteral("Receiver"),
            .serialNumber = std::nullopt};
}

// "bus/address vid:pid manufacturer|product|serial" of a listed device.
QString summary(const UsbDeviceDescription& d)
{
    // The vendor and product ids are padded to four lowercase hex digits, so vendor 0x046D prints
    // as "046d". A missing string prints as "-", which keeps a device that was never read apart
    // from one with an empty string.
    return QStringLiteral("%1/%2 %3:%4 %5|%6|%7")
        .arg(d.device.busNumber)
        .arg(d.device.identifier)
        .arg(d.device.vendorId, 4, 16, QLatin1Char('0'))
        .arg(d.device.productId, 4, 16, QLatin1Char('0'))
        .arg(d.manufacturer.value_or("-"), d.product.value_or("-"), d.serialNumber.value_or("-"));
}

// One listing scenario: the devices added, the expected summaries in sorted order, and how often
// each device, in the order added, should have been opened.
struct ListingCase {
    const char* name;
    QList<SimUsbDeviceSetup> devices;
    QStringList expected;     // summaries, sorted
    QList<int> expectedOpens; // per device
};
void PrintTo(const ListingCase& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace

class Listing : public SimUsbFixture, public ::testing::WithParamInterface<ListingCase>
{
};

TEST_P(Listing, ListsEveryDeviceAndReadsTheStringsOfSensorsOnly)
{
    // Devices are kept in the order added, so devices[i] lines up with expectedOpens[i].
    QList<SimSensor*> devices;
    for (const SimUsbDeviceSetup& setup : GetParam().devices)
        devices << &addDevice(setup);
    startUsb();

    // Every device is listed whatever its ids, but only those matching the given vendor and
    // product have their strings read; the rest show "-|-|-".
    const QList<UsbDeviceDescription> listed = BrantUsb::getDevicesWithDescription(sensorVendor, sensorProduct);

    QStringList summaries;
    for (const UsbDeviceDescription& d : listed) {
        summaries << summary(d);
        // The count is 1 for every listed device, including the one that is never opened.
        EXPECT_EQ(d.device.configurationCount, 1);
    }
    // Sorting makes the check independent of the order in which the layer enumerates devices.
    summaries.sort();
    EXPECT_EQ(summaries, GetParam().expected);
    for (qsizetype i = 0; i < devices.size(); ++i) {
        EXPECT_EQ(devices[i]->openCount(), GetParam().expectedOpens[i]) << "device " << i;
        // Handles are checked through eventually rather than at once, so each device must end up
        // with no open handle even if closing completes after the listing returns.
        EXPECT_TRUE(eventually([&] { return devices[i]->openHandleCount() == 0; })) << "device " << i;
    }
}

// A default SimUsbDeviceSetup is the sensor on bus 1 at address 7, as the "Sensor" case shows. In
// the last case both sensors sit at address 7, so only the bus number tells their summaries apart.
INSTANTIATE_TEST_SUITE_P(
    BrantUsb, Listing,
    ::testing::Values(
        ListingCase{"Sensor", {SimUsbDeviceSetup{}}, {"1/7 1915:5203 Nordic Semiconductor|Tavrick_A1B2|D2C4A1B2"}, {1}},
        ListingCase{"SensorWithoutProductString",
                    {SimUsbDeviceSetup{.product = std::nullopt}},
                    {"1/7 1915:5203 Nordic Semiconductor|-|D2C4A1B2"},
                    {1}},
        ListingCase{"OtherVendorIsNeverOpened",
                    {otherVendorDevice(), SimUsbDeviceSetup{}},
                    {"1/3 046d:c52b -|-|-", "1/7 1915:5203 Nordic Semiconductor|Tavrick_A1B2|D2C4A1B2"},
                    {0, 1}},
        ListingCase{"TwoSensorsOnTwoBusesWithTheSameAddress",
                    {SimUsbDeviceSetup{.busNumber = 1, .product = QStringLiteral("Tavrick_0001")},
                     SimUsbDeviceSetup{.busNumber = 2, .product = QStringLiteral("Tavrick_0002")}},
                    {"1/7 1915:5203 Nordic Semiconductor|Tavrick_0001|D2C4A1B2",
                     "2/7 1915:5203 Nordic Semiconductor|Tavrick_0002|D2C4A1B2"},
                    {1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

class BrantUsbDevice : public SimUsbFixture
{
};

// Both sensors share address 7 on different buses, so a match needs vendor, product, bus and
// address together.
TEST_F(BrantUsbDevice, OpensTheSensorOnTheGivenBusAndAddressOnly)
{
    SimSensor& first = addDevice({.busNumber = 1, .address = 7});
    SimSensor& second = addDevice({.busNumber = 2, .address = 7});
    startUsb();

    struct Case {
        const char* name;
        quint16 vendor, product;
        quint8 bus;
        QString address;
        bool opens;
        int firstOpens, secondOpens;
    };
    // The cases run in order against the same two devices, so the expected open counts add up.
    // "second bus" brings second to 1, "first bus" brings first to 1, and every failed case leaves
    // both at 1 because nothing was opened.
    const Case cases[] = {
        {"second bus", sensorVendor, sensorProduct, 2, "7", true, 0, 1},
        {"first bus", sensorVendor, sensorProduct, 1, "7", true, 1, 1},
        {"no device on that bus", sensorVendor, sensorProduct, 3, "7", false, 1, 1},
        {"other address", sensorVendor, sensorProduct, 1, "8", false, 1, 1},
        {"other product id", sensorVendor, 0x5204, 1, "7", false, 1, 1},
        {"other vendor id", 0x1916, sensorProduct, 1, "7", false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The address is passed as text and matched against the device identifier; closeDevice
        // follows every case, including failed opens.
        EXPECT_EQ(BrantUsb::openDeviceAlt(c.vendor, c.product, c.bus, c.address), c.opens);
        BrantUsb::closeDevice();
        EXPECT_EQ(first.openCount(), c.firstOpens);
        EXPECT_EQ(second.openCount(), c.secondOpens);
        EXPECT_TRUE(eventually([&] { return first.openHandleCount() + second.openHandleCount() == 0; }));
    }
}

TEST_F(BrantUsbDevice, DecodesEveryInterfaceAndEndpointOfTheFirstConfiguration)
{
    // Each inner list gives an interface's endpoint addresses: 0x02 decodes to endpoint 2 with
    // direction 0 (OUT), 0x81 to endpoint 1 with direction 128 (IN), and 0x8F to endpoint 15, IN.
    addDevice({.interfaces = {{0x02, 0x81, 0x83}, {0x8F}}});
    startUsb();
    ASSERT_TRUE(BrantUsb::openDeviceAlt(sensorVendor, sensorProduct, 1, "7"));

    const UsbConfiguration configuration = BrantUsb::getConfiguration(0);

    EXPECT_EQ(configuration.toString(),
              "{id: 1, index: 0, interfaces: [{id: 0, alternateSetting: 0, endpoints: [{endpointNumber: 2, "
              "direction: 0}, {endpointNumber: 1, direction: 128}, {endpointNumber: 3, direction: 128}]}, {id: 1, "
              "alternateSetting: 0, endpoints: [{endpointNumber: 15, direction: 128}]}]}");
    // The device has only one configuration, so index 1 fails with the libusb error name in the
    // message.
    EXPECT_THROW(
        {
            try {
                BrantUsb::getConfiguration(1);
            } catch (const UsbAccessError& e) {
                EXPECT_STREQ(e.what(), "getConfigDesc error: LIBUSB_ERROR_NOT_FOUND");
                // Rethrowing after the message check lets EXPECT_THROW still see the
                // UsbAccessError type.
                throw;
            }
        },
        UsbAccessError);
    BrantUsb::closeDevice();
}

TEST_F(BrantUsbDevice, AnInterfaceClaimedThroughOneHandleIsBusyForAnother)
{
    SimSensor& sensor = addDevice();
    startUsb();
    // A second access layer with its own libusb binding, giving a second handle to the same device
    // besides the one behind the static BrantUsb calls.
    BrantUsbLinux worker(LibusbBinding::load(QStringLiteral("libusb-1.0.so.0")));
    ASSERT_TRUE(worker.init());
    ASSERT_TRUE(worker.openDeviceAlt(sensorVendor, sensorProduct, 1, "7"));
    ASSERT_TRUE(BrantUsb::openDeviceAlt(sensorVendor, sensorProduct, 1, "7"));
    const UsbInterface interface = BrantUsb::getConfiguration(0).interfaces.first();

    EXPECT_TRUE(worker.claimInterface(interface));
    // While the worker holds the interface, the other handle can neither claim it nor release it.
    EXPECT_FALSE(BrantUsb::claimInterface(interface));
    EXPECT_FALSE(BrantUsb::releaseInterface(interface));
    EXPECT_TRUE(worker.releaseInterface(interface));
    // Once the worker releases it, the interface is free to the other handle.
    EXPECT_TRUE(BrantUsb::claimInterface(interface));
    EXPECT_TRUE(BrantUsb::releaseInterface(interface));

    worker.closeDevice();
    BrantUsb::closeDevice();
    // Both handles must close, so the device ends with none open.
    EXPECT_TRUE(eventually([&] { return sensor.openHandleCount() == 0; }));
}

TEST_F(BrantUsbDevice, BulkTransfersReturnWhatWasTransferredAndReportFailures)
{
    SimSensor& sensor = addDevice();
    startUsb();
    QStringList console;
    // The callback collects every line the layer writes, so error reports can be checked.
    auto layer = std::make_unique<BrantUsbLinux>(LibusbBinding::load(QStringLiteral("libusb-1.0.so.0")),
                                                 [&console](const QString& line) { console << line; });
    // The reference is taken before the move, because after registerInstance the unique_ptr no
    // longer owns the layer.
    BrantUsbLinux& usb = *layer;
    // After registration the static BrantUsb calls go through this layer; init is still needed
    // before any device call.
    BrantUsbPlatform::registerInstance(std::move(layer));
    ASSERT_TRUE(usb.init());
    ASSERT_TRUE(BrantUsb::openDeviceAlt(sensorVendor, sensorProduct, 1, "7"));
    const UsbInterface interface = BrantUsb::getConfiguration(0).interfaces.first();
    ASSERT_TRUE(BrantUsb::claimInterface(interface));
    // The default sensor's interface lists its OUT endpoint first and its IN endpoint second.
    const UsbEndpoint out = interface.endpoints[0];
    const UsbEndpoint in = interface.endpoints[1];

    // The erase answer is the one-byte ack: a 64-byte request ends short with exactly that byte.
    EXPECT_EQ(BrantUsb::bulkTransferOut(out, QByteArray(1, char(0x41))), 1);
    EXPECT_EQ(BrantUsb::bulkTransferIn(in, 64, 1000), QByteArray(1, char(0x0A)));

    // Nothing to answer: the read times out.
    try {
        // With nothing pending on the sensor, a 50 ms read fails with a timeout instead of
        // returning an empty array.
        BrantUsb::bulkTransferIn(in, 8, 50);
        ADD_FAILURE() << "no time-out";
    } catch (const UsbAccessError& e) {
        EXPECT_STREQ(e.what(), "bulkTransferIn error: LIBUSB_ERROR_TIMEOUT");
    }
    // The timed-out read must leave no IN request outstanding on the sensor.
    EXPECT_EQ(sensor.pendingInCount(), 0);

    sensor.setFaults({.failOut = true});
    // A failed send does not throw: it returns -1 and writes the libusb error to the console
    // callback.
    EXPECT_EQ(BrantUsb::bulkTransferOut(out, QByteArray(1, char(0x41))), -1);
    EXPECT_EQ(console, QStringList{"bulkTransferOut error: LIBUSB_ERROR_PIPE"});
    // The list still holds only the first 0x41, so the failed send never reached the sensor.
    EXPECT_EQ(sensor.commands(), QList<quint8>{0x41});

    EXPECT_TRUE(BrantUsb::releaseInterface(interface));
    BrantUsb::closeDevice();
    BrantUsb::closeDevice(); // nothing open: nothing happens
    EXPECT_TRUE(eventually([&] { return sensor.openHandleCount() == 0; }));
}

TEST_F(BrantUsbDevice, NothingIsCalledOnLibusbBeforeASuccessfulInit)
{
    SimSensor& sensor = addDevice();
    // Registers the layer without the init that startUsb performs, so libusb is never set up.
    BrantUsbLinux::registerWith();

    // Before init, listing returns an empty list and opening returns false, without touching the
    // device.
    EXPECT_TRUE(BrantUsb::getDevicesWithDescription(sensorVendor, sensorProduct).isEmpty());
    EXPECT_FALSE(BrantUsb::openDeviceAlt(sensorVendor, sensorProduct, 1, "7"));
    EXPECT_EQ(sensor.openCount(), 0);
}

TEST_F(BrantUsbDevice, DeviceOperationsWithoutAnOpenDeviceAreProgrammingErrors)
{
    addDevice();
    startUsb();
    // IN endpoint 1; without an open device every device operation throws logic_error, whatever
    // its arguments.
    const UsbEndpoint in{1, 0x80};
    EXPECT_THROW(BrantUsb::getConfiguration(0), std::logic_error);
    EXPECT_THROW(BrantUsb::claimInterface(UsbInterface{}), std::logic_error);
    EXPECT_THROW(BrantUsb::releaseInterface(UsbInterface{}), std::logic_error);
    EXPECT_THROW(BrantUsb::bulkTransferIn(in, 1, 10), std::logic_error);
    EXPECT_THROW(BrantUsb::bulkTransferOut(UsbEndpoint{1, 0}, QByteArray(1, 'x')), std::logic_error);
}

TEST(BrantUsbLinux, ALibraryThatCannotBeLoadedFailsTheRegistration)
{
    // The variable selects the libusb file to load; a name that cannot be loaded makes
    // registration throw.
    qputenv("TAVRICK_LIBUSB_FILE_NAME", "libusb-missing.so.9");
    EXPECT_THROW(BrantUsbLinux::registerWith(), UsbAccessError);
    // The variable is cleared before the next check, so it cannot affect later tests.
    qunsetenv("TAVRICK_LIBUSB_FILE_NAME");
    // The failed registration leaves no platform instance behind.
    EXPECT_THROW(BrantUsbPlatform::instance(), std::logic_error);
}
