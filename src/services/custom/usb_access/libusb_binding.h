#pragma once

#include <QString>

#include <memory>

#include <sys/types.h>

struct libusb_device;
struct libusb_device_handle;
struct libusb_device_descriptor;
struct libusb_config_descriptor;

// The libusb library loaded at run time, with the functions the access layer calls. Every call
// uses libusb's default context, which libusb counts: it lives from the first init until as many
// exits. One binding per thread that uses the layer; dlopen keeps one copy of the library in the
// process.
class LibusbBinding final
{
public:
    // Loads the library by file name and resolves its functions; throws UsbAccessError with the
    // loader's message when the library or a function is missing.
    static std::shared_ptr<LibusbBinding> load(const QString& fileName);
    ~LibusbBinding();
    LibusbBinding(const LibusbBinding&) = delete;
    LibusbBinding& operator=(const LibusbBinding&) = delete;

    int init();
    void exit();
    ssize_t getDeviceList(libusb_device*** list);
    void freeDeviceList(libusb_device** list, int unrefDevices);
    quint8 getBusNumber(libusb_device* device);
    quint8 getDeviceAddress(libusb_device* device);
    int getDeviceDescriptor(libusb_device* device, libusb_device_descriptor* descriptor);
    int open(libusb_device* device, libusb_device_handle** handle);
    void close(libusb_device_handle* handle);
    int setAutoDetachKernelDriver(libusb_device_handle* handle, int enable);
    int getStringDescriptorAscii(libusb_device_handle* handle, quint8 index, unsigned char* data, int length);
    libusb_device* getDevice(libusb_device_handle* handle);
    int getConfigDescriptor(libusb_device* device, quint8 index, libusb_config_descriptor** config);
    void freeConfigDescriptor(libusb_config_descriptor* config);
    int claimInterface(libusb_device_handle* handle, int interfaceNumber);
    int releaseInterface(libusb_device_handle* handle, int interfaceNumber);
    int bulkTransfer(libusb_device_handle* handle, quint8 endpoint, unsigned char* data, int length, int* transferred,
                     unsigned int timeoutMs);
    // libusb's name of an error code, e.g. "LIBUSB_ERROR_TIMEOUT".
    QString describeError(int code);

private:
    struct Functions;
    explicit LibusbBinding(std::unique_ptr<Functions> functions);
    std::unique_ptr<Functions> f_;
};
