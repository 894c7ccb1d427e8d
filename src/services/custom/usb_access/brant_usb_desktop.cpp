/*
 * Implements the USB access layer over a LibusbBinding, whose calls all use libusb's default
 * context. Listing and opening take a fresh device list through DeviceList and give it back before
 * returning. openDeviceAlt keeps one handle in handle_, and the configuration, claim and transfer
 * calls reach it through openHandle, which throws when none is open. init must succeed before
 * listing or opening does anything, and the destructor closes the handle before ending the
 * context. Failures come back as false from listing and opening, as exceptions from configuration
 * and bulk reads, and as a console line with -1 from bulk writes.
 */
#include "services/custom/usb_access/brant_usb_desktop.h"

#include "services/custom/usb_access/libusb_binding.h"
#include "services/custom/usb_access/usb_access_error.h"

#include <libusb-1.0/libusb.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace
{

// Bulk writes take no time-out argument, so they use this fixed one; reads get theirs from the
// caller.
constexpr int bulkOutTimeoutMs = 3000;
// Size of the buffer for one string descriptor, and the limit libusb is given for the ASCII copy.
constexpr int stringBufferLength = 256;

void writeToStderr(const QString& line)
{
    // The default console writer: one line per message on stderr, in the local 8-bit encoding.
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

// Gives the device list back to libusb on every path, unreferencing the devices.
class DeviceList final
{
public:
    // count_ stays negative when libusb fails to list, which both ok() and the destructor check.
    DeviceList(LibusbBinding& libusb) : libusb_(libusb) { count_ = libusb_.getDeviceList(&devices_); }
    ~DeviceList()
    {
        if (count_ >= 0)
            libusb_.freeDeviceList(devices_, 1);
    }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;

    bool ok() const { return count_ >= 0; }
    libusb_device* const* begin() const { return devices_; }
    // Callers check ok() before iterating, since the range only has meaning for a listed count.
    libusb_device* const* end() const { return devices_ + count_; }

private:
    LibusbBinding& libusb_;
    libusb_device** devices_ = nullptr;
    ssize_t count_ = -1;
};

} // namespace

BrantUsbDesktop::BrantUsbDesktop(std::shared_ptr<LibusbBinding> libusb, ConsoleWriter console)
    : libusb_(std::move(libusb)), console_(console ? std::move(console) : ConsoleWriter(writeToStderr))
{
}

// The default context ends with the last layer that initialised it; the next init then finds
// the devices attached by then afresh.
BrantUsbDesktop::~BrantUsbDesktop()
{
    // The handle is closed before the context ends, since the handle belongs to that context.
    closeDevice();
    if (initialised_)
        libusb_->exit();
}

bool BrantUsbDesktop::init()
{
    // A second call after success does nothing, and a failed init can be tried again.
    if (!initialised_)
        initialised_ = libusb_->init() == 0;
    return initialised_;
}

QList<UsbDeviceDescription> BrantUsbDesktop::getDevicesWithDescription(quint16 openVendorId, quint16 openProductId)
{
    QList<UsbDeviceDescription> descriptions;
    // Without a context nothing is called on libusb and the listing is empty.
    if (!initialised_)
        return descriptions;
    const DeviceList list(*libusb_);
    if (!list.ok())
        return descriptions;
    for (libusb_device* device : list) {
        UsbDeviceDescription description;
        // The address becomes the identifier in decimal, e.g. address 7 gives "7", the same form
        // openDeviceAlt compares.
        description.device.identifier = QString::number(libusb_->getDeviceAddress(device));
        description.device.busNumber = libusb_->getBusNumber(device);
        libusb_device_descriptor descriptor{};
        const bool descriptorRead = libusb_->getDeviceDescriptor(device, &descriptor) == 0;
        // A device whose descriptor cannot be read is still listed, with only its bus and address
        // filled in here.
        if (descriptorRead) {
            description.device.vendorId = descriptor.idVendor;
            description.device.productId = descriptor.idProduct;
            description.device.configurationCount = descriptor.bNumConfigurations;
        }
        // Only the sensors are opened: opening every device of every vendor can take long.
        if (descriptorRead && descriptor.idVendor == openVendorId && descriptor.idProduct == openProductId) {
            libusb_device_handle* handle = nullptr;
            // A matching device that fails to open is listed without strings.
            if (libusb_->open(device, &handle) == 0) {
                description.manufacturer = stringDescriptor(handle, descriptor.iManufacturer);
                description.product = stringDescriptor(handle, descriptor.iProduct);
                description.serialNumber = stringDescriptor(handle, descriptor.iSerialNumber);
                // This handle only reads the strings and is closed at once; it never becomes
                // handle_.
                libusb_->close(handle);
            }
        }
        // Each device is appended once, in libusb's order, whether or not it matched the ids.
        descriptions.append(description);
    }
    return descriptions;
}

// Reads one string descriptor as ASCII; nothing when libusb fails, reports no bytes, or the text
// is empty before its first zero byte.
std::optional<QString> BrantUsbDesktop::stringDescriptor(libusb_device_handle* handle, quint8 index)
{
    unsigned char buffer[stringBufferLength] = {};
    const int result = libusb_->getStringDescriptorAscii(handle, index, buffer, stringBufferLength);
    if (result <= 0)
        return std::nullopt;
    // Stops at the first zero byte within the reported count, e.g. a result of 10 with a zero at
    // offset 4 gives four characters; the min keeps the search inside the buffer.
    const auto* end = static_cast<const unsigned char*>(std::memchr(buffer, 0, std::min(result, stringBufferLength)));
    const qsizetype length = end ? end - buffer : std::min(result, stringBufferLength);
    if (length == 0)
        return std::nullopt;
    return QString::fromUtf8(reinterpret_cast<const char*>(buffer), length);
}

// Walks a fresh device list for the first device matching all four values; bus and address are
// read as they are now, not from an earlier listing.
bool BrantUsbDesktop::openDeviceAlt(quint16 vendorId, quint16 productId, quint8 busNumber, const QString& identifier)
{
    if (!initialised_)
        return false;
    const DeviceList list(*libusb_);
    if (!list.ok())
        return false;
    for (libusb_device* device : list) {
        libusb_device_descriptor descriptor{};
        // Devices whose descriptor cannot be read are skipped, not a reason to stop.
        if (libusb_->getDeviceDescriptor(device, &descriptor) != 0)
            continue;
        if (descriptor.idVendor != vendorId || descriptor.idProduct != productId)
            continue;
        // identifier is compared with the decimal address, e.g. "7" matches address 7 but "07"
        // does not.
        if (libusb_->getBusNumber(device) != busNumber ||
            QString::number(libusb_->getDeviceAddress(device)) != identifier)
            continue;
        libusb_device_handle* handle = nullptr;
        // A failed open of the match ends the search with false and leaves any handle already open
        // in place.
        if (libusb_->open(device, &handle) != 0)
            return false;
        // A kernel driver bound to the interface would make the claim fail.
        libusb_->setAutoDetachKernelDriver(handle, 1);
        // The old device is closed only once the new one is open.
        closeDevice();
        handle_ = handle;
        return true;
    }
    return false;
}

libusb_device_handle* BrantUsbDesktop::openHandle(const char* operation) const
{
    // A missing handle becomes std::logic_error naming the operation, e.g. "claimInterface: no
    // open device".
    if (!handle_)
        throw std::logic_error(std::string(operation) + ": no open device");
    return handle_;
}

UsbConfiguration BrantUsbDesktop::getConfiguration(quint8 index)
{
    libusb_device_handle* handle = openHandle("getConfiguration");
    libusb_config_descriptor* config = nullptr;
    // Reads the open device's descriptor by configuration index, not by configuration value.
    const int result = libusb_->getConfigDescriptor(libusb_->getDevice(handle), index, &config);
    if (result != 0)
        throw UsbAccessError(QStringLiteral("getConfigDesc error: ") + libusb_->describeError(result));
    // Frees the descriptor on every exit, including when building the result throws.
    const std::unique_ptr<libusb_config_descriptor, std::function<void(libusb_config_descriptor*)>> guard(
        config, [this](libusb_config_descriptor* c) { libusb_->freeConfigDescriptor(c); });

    // id is the value that selects the configuration; index is the string-descriptor index of its
    // name.
    UsbConfiguration configuration{.id = config->bConfigurationValue, .index = config->iConfiguration};
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface& interface = config->interface[i];
        // Each alternate setting becomes its own UsbInterface, so an interface with two settings
        // appears twice with the same id.
        for (int a = 0; a < interface.num_altsetting; ++a) {
            const libusb_interface_descriptor& setting = interface.altsetting[a];
            UsbInterface decoded{.id = setting.bInterfaceNumber, .alternateSetting = setting.bAlternateSetting};
            for (int e = 0; e < setting.bNumEndpoints; ++e) {
                // The low four bits give the endpoint number and bit 7 the direction, e.g. 0x81
                // gives number 1 with direction 0x80 (in), 0x02 gives number 2 with direction 0
                // (out).
                const quint8 address = setting.endpoint[e].bEndpointAddress;
                decoded.endpoints.append(
                    UsbEndpoint{.endpointNumber = quint8(address & 0x0F), .direction = quint8(address & 0x80)});
            }
            configuration.interfaces.append(decoded);
        }
    }
    return configuration;
}

bool BrantUsbDesktop::claimInterface(const UsbInterface& interface)
{
    // Only the interface number is used; no alternate setting is selected here.
    return libusb_->claimInterface(openHandle("claimInterface"), interface.id) == 0;
}

bool BrantUsbDesktop::releaseInterface(const UsbInterface& interface)
{
    return libusb_->releaseInterface(openHandle("releaseInterface"), interface.id) == 0;
}

int BrantUsbDesktop::bulkTransferIn(const UsbEndpoint& endpoint, char* data, int length, int timeoutMs)
{
    libusb_device_handle* handle = openHandle("bulkTransferIn");
    // Checked after the handle, so a missing device is reported first; the unsigned conversion
    // below needs timeoutMs non-negative.
    if (length < 0 || timeoutMs < 0)
        throw std::invalid_argument("bulkTransferIn: negative length or time-out");
    int transferred = 0;
    const int result = libusb_->bulkTransfer(handle, endpoint.address(), reinterpret_cast<unsigned char*>(data), length,
                                             &transferred, unsigned(timeoutMs));
    // Only a time-out carries the count transferred so far; any other failure carries none.
    if (result != 0)
        throw UsbAccessError(QStringLiteral("bulkTransferIn error: ") + libusb_->describeError(result),
                             result == LIBUSB_ERROR_TIMEOUT ? std::optional<int>(transferred) : std::nullopt);
    return transferred;
}

int BrantUsbDesktop::bulkTransferOut(const UsbEndpoint& endpoint, const QByteArray& data)
{
    libusb_device_handle* handle = openHandle("bulkTransferOut");
    // The detached copy gives libusb a private buffer, leaving the caller's QByteArray untouched.
    QByteArray buffer(data); // libusb may write into the buffer it is given
    buffer.detach();
    int transferred = 0;
    const int result =
        libusb_->bulkTransfer(handle, endpoint.address(), reinterpret_cast<unsigned char*>(buffer.data()),
                              int(buffer.size()), &transferred, bulkOutTimeoutMs);
    // Failures are not thrown: the reason goes to the console and -1 is returned, so callers must
    // check the count.
    if (result != 0) {
        console_(QStringLiteral("bulkTransferOut error: ") + libusb_->describeError(result));
        return -1;
    }
    return transferred;
}

void BrantUsbDesktop::closeDevice()
{
    // With no open device this does nothing, so the destructor and openDeviceAlt call it
    // unconditionally.
    if (!handle_)
        return;
    libusb_->close(handle_);
    // Cleared so later device operations throw through openHandle instead of using a closed
    // handle.
    handle_ = nullptr;
}
