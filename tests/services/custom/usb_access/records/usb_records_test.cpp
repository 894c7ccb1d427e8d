/*
 * Tests the USB record types: their text forms, their equality and hashing, how an endpoint
 * address is built, and the text of UsbException. Equality here holds only between a record and
 * its copies; a record built again from identical fields compares unequal, though its text form
 * matches.
 */
#include "services/custom/usb_access/usb_configuration.h"
#include "services/custom/usb_access/usb_device_description.h"
#include "services/custom/usb_exception.h"

#include "support/usb_record_printers.h"

#include <gtest/gtest.h>

namespace
{

UsbDeviceDescription sensorDescription()
{
    // The bus number is set but is not part of the device's text form. Vendor 0x1915 and product
    // 0x5203 print in decimal as 6421 and 20995.
    return UsbDeviceDescription{
        .device = {.identifier = "7", .vendorId = 0x1915, .productId = 0x5203, .configurationCount = 1, .busNumber = 3},
        .manufacturer = "Maker",
        .product = "Tavrick_A1B2",
        .serialNumber = std::nullopt,
    };
}

// Two interfaces, one with an OUT and an IN endpoint both numbered 1, and one without endpoints,
// so the text must show direction and an empty list.
UsbConfiguration twoInterfaceConfiguration()
{
    return UsbConfiguration{
        .id = 1,
        .index = 4,
        .interfaces =
            {
                UsbInterface{.id = 0, .alternateSetting = 0, .endpoints = {UsbEndpoint{1, 0}, UsbEndpoint{1, 0x80}}},
                UsbInterface{.id = 1, .alternateSetting = 1, .endpoints = {}},
            },
    };
}

} // namespace

TEST(UsbRecords, TextFormsWriteEveryFieldInOrderAndAbsentStringsAsNull)
{
    struct Case {
        const char* name;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {"endpoint", UsbEndpoint{2, 0}.toString(), "{endpointNumber: 2, direction: 0}"},
        {"interface without endpoints", UsbInterface{.id = 3, .alternateSetting = 1, .endpoints = {}}.toString(),
         "{id: 3, alternateSetting: 1, endpoints: []}"},
        {"configuration", twoInterfaceConfiguration().toString(),
         "{id: 1, index: 4, interfaces: [{id: 0, alternateSetting: 0, endpoints: [{endpointNumber: 1, direction: 0}, "
         "{endpointNumber: 1, direction: 128}]}, {id: 1, alternateSetting: 1, endpoints: []}]}"},
        {"device", sensorDescription().device.toString(),
         "{identifier: 7, vendorId: 6421, productId: 20995, configurationCount: 1}"},
        {"description", sensorDescription().toString(),
         "{device: {identifier: 7, vendorId: 6421, productId: 20995, configurationCount: 1}, manufacturer: Maker, "
         "product: Tavrick_A1B2, serialNumber: null}"},
        {"description of an unreadable device", UsbDeviceDescription{.device = {.identifier = "12"}}.toString(),
         "{device: {identifier: 12, vendorId: 0, productId: 0, configurationCount: 0}, manufacturer: null, "
         "product: null, serialNumber: null}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(UsbRecords, ARecordEqualsItsCopiesButNotARecordMadeAgainWithTheSameFields)
{
    const UsbDeviceDescription first = sensorDescription();
    const UsbDeviceDescription copy = first;
    const UsbDeviceDescription again = sensorDescription();
    EXPECT_EQ(first, copy);
    // Copies also hash alike, which keeps hashed containers consistent with this equality.
    EXPECT_EQ(qHash(first), qHash(copy));
    // A record rebuilt from the same fields is unequal yet prints the same text.
    EXPECT_NE(first, again);
    EXPECT_EQ(first.toString(), again.toString());

    const UsbConfiguration configuration = twoInterfaceConfiguration();
    EXPECT_EQ(configuration, UsbConfiguration(configuration));
    EXPECT_NE(configuration, twoInterfaceConfiguration());
    // The identity rule also holds for endpoints and devices built twice from equal values.
    EXPECT_NE(UsbEndpoint(1, 0x80), UsbEndpoint(1, 0x80));
    EXPECT_NE(UsbDevice{.identifier = "7"}, UsbDevice{.identifier = "7"});
}

TEST(UsbRecords, EndpointAddressJoinsNumberAndDirection)
{
    struct Case {
        UsbEndpoint endpoint;
        quint8 address;
    };
    // The address joins the number with the direction bit: 1 with 0x80 gives 0x81, 15 with 0x80
    // gives 0x8F, 2 with 0 stays 0x02.
    const Case cases[] = {{{1, 0x80}, 0x81}, {{2, 0}, 0x02}, {{15, 0x80}, 0x8F}, {{0, 0}, 0x00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint.toString().toStdString());
        EXPECT_EQ(c.endpoint.address(), c.address);
    }
}

TEST(UsbException, TextFormPrefixesTheMessage)
{
    const UsbException error("Checksums do not match.");
    EXPECT_EQ(error.message(), "Checksums do not match.");
    // Both toString and what() prefix the message with "UsbException: ", while message() returns
    // it bare.
    EXPECT_EQ(error.toString(), "UsbException: Checksums do not match.");
    EXPECT_STREQ(error.what(), "UsbException: Checksums do not match.");
}
