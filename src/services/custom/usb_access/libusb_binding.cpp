/*
 * Loads libusb with dlopen, resolves each function it needs by name into a table, and exposes them
 * as member calls. Calls that take a context pass null, libusb's default context. load returns a
 * binding only with every pointer set, else it throws UsbAccessError and unloads the library, so
 * no pointer is checked again later.
 */
#include "services/custom/usb_access/libusb_binding.h"

#include "services/custom/usb_access/usb_access_error.h"

#include <libusb-1.0/libusb.h>

#include <dlfcn.h>

// Each pointer is typed from the libusb header with decltype, so every call through it is checked
// against the header's signature.
struct LibusbBinding::Functions {
    // After a successful load this handle is never passed to dlclose.
    void* library = nullptr;
    decltype(&libusb_init) init = nullptr;
    decltype(&libusb_exit) exit = nullptr;
    decltype(&libusb_get_device_list) getDeviceList = nullptr;
    decltype(&libusb_free_device_list) freeDeviceList = nullptr;
    decltype(&libusb_get_bus_number) getBusNumber = nullptr;
    decltype(&libusb_get_device_address) getDeviceAddress = nullptr;
    decltype(&libusb_get_device_descriptor) getDeviceDescriptor = nullptr;
    decltype(&libusb_open) open = nullptr;
    decltype(&libusb_close) close = nullptr;
    decltype(&libusb_set_auto_detach_kernel_driver) setAutoDetachKernelDriver = nullptr;
    decltype(&libusb_get_string_descriptor_ascii) getStringDescriptorAscii = nullptr;
    decltype(&libusb_get_device) getDevice = nullptr;
    decltype(&libusb_get_config_descriptor) getConfigDescriptor = nullptr;
    decltype(&libusb_free_config_descriptor) freeConfigDescriptor = nullptr;
    decltype(&libusb_claim_interface) claimInterface = nullptr;
    decltype(&libusb_release_interface) releaseInterface = nullptr;
    decltype(&libusb_bulk_transfer) bulkTransfer = nullptr;
    decltype(&libusb_error_name) errorName = nullptr;
};

namespace
{

template <typename F> void resolve(void* library, const char* name, F& target)
{
    // Clears any earlier error first, so the dlerror below reports this lookup only.
    dlerror();
    void* symbol = dlsym(library, name);
    if (!symbol) {
        const char* error = dlerror();
        // The message is dlerror's text, or the symbol name when dlerror has none.
        throw UsbAccessError(QString::fromUtf8(error ? error : name));
    }
    target = reinterpret_cast<F>(symbol);
}

} // namespace

std::shared_ptr<LibusbBinding> LibusbBinding::load(const QString& fileName)
{
    auto f = std::make_unique<Functions>();
    // RTLD_NOW resolves the library's own references at load, so a broken library fails here
    // rather than mid-call; RTLD_LOCAL keeps its symbols out of later lookups by other libraries.
    f->library = dlopen(fileName.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!f->library)
        throw UsbAccessError(QString::fromUtf8(dlerror()));
    // All eighteen functions must resolve; the first missing one stops the load.
    try {
        resolve(f->library, "libusb_init", f->init);
        resolve(f->library, "libusb_exit", f->exit);
        resolve(f->library, "libusb_get_device_list", f->getDeviceList);
        resolve(f->library, "libusb_free_device_list", f->freeDeviceList);
        resolve(f->library, "libusb_get_bus_number", f->getBusNumber);
        resolve(f->library, "libusb_get_device_address", f->getDeviceAddress);
        resolve(f->library, "libusb_get_device_descriptor", f->getDeviceDescriptor);
        resolve(f->library, "libusb_open", f->open);
        resolve(f->library, "libusb_close", f->close);
        resolve(f->library, "libusb_set_auto_detach_kernel_driver", f->setAutoDetachKernelDriver);
        resolve(f->library, "libusb_get_string_descriptor_ascii", f->getStringDescriptorAscii);
        resolve(f->library, "libusb_get_device", f->getDevice);
        resolve(f->library, "libusb_get_config_descriptor", f->getConfigDescriptor);
        resolve(f->library, "libusb_free_config_descriptor", f->freeConfigDescriptor);
        resolve(f->library, "libusb_claim_interface", f->claimInterface);
        resolve(f->library, "libusb_release_interface", f->releaseInterface);
        resolve(f->library, "libusb_bulk_transfer", f->bulkTransfer);
        resolve(f->library, "libusb_error_name", f->errorName);
    } catch (...) {
        // The library is unloaded before the error is passed on, so a failed load leaves no
        // reference behind.
        dlclose(f->library);
        throw;
    }
    return std::shared_ptr<LibusbBinding>(new LibusbBinding(std::move(f)));
}

LibusbBinding::LibusbBinding(std::unique_ptr<Functions> functions) : f_(std::move(functions)) {}

// The library stays loaded: a thread may still run inside it while another's binding goes.
LibusbBinding::~LibusbBinding() = default;

int LibusbBinding::init()
{
    // Null selects the default context; 0 on success, a negative libusb error code otherwise.
    return f_->init(nullptr);
}
void LibusbBinding::exit()
{
    // BrantUsbDesktop calls this only after its own init succeeded.
    f_->exit(nullptr);
}
ssize_t LibusbBinding::getDeviceList(libusb_device*** list)
{
    // The device count, or a negative libusb error code on failure.
    return f_->getDeviceList(nullptr, list);
}
void LibusbBinding::freeDeviceList(libusb_device** list, int unrefDevices)
{
    f_->freeDeviceList(list, unrefDevices);
}
quint8 LibusbBinding::getBusNumber(libusb_device* device)
{
    return f_->getBusNumber(device);
}
quint8 LibusbBinding::getDeviceAddress(libusb_device* device)
{
    return f_->getDeviceAddress(device);
}

int LibusbBinding::getDeviceDescriptor(libusb_device* device, libusb_device_descriptor* descriptor)
{
    return f_->getDeviceDescriptor(device, descriptor);
}

int LibusbBinding::open(libusb_device* device, libusb_device_handle** handle)
{
    return f_->open(device, handle);
}
void LibusbBinding::close(libusb_device_handle* handle)
{
    f_->close(handle);
}

int LibusbBinding::setAutoDetachKernelDriver(libusb_device_handle* handle, int enable)
{
    // 1 lets libusb detach a kernel driver when an interface is claimed and reattach it on
    // release.
    return f_->setAutoDetachKernelDriver(handle, enable);
}

int LibusbBinding::getStringDescriptorAscii(libusb_device_handle* handle, quint8 index, unsigned char* data, int length)
{
    // Writes at most length bytes into data; returns the byte count or a negative error code.
    return f_->getStringDescriptorAscii(handle, index, data, length);
}

libusb_device* LibusbBinding::getDevice(libusb_device_handle* handle)
{
    return f_->getDevice(handle);
}

int LibusbBinding::getConfigDescriptor(libusb_device* device, quint8 index, libusb_config_descriptor** config)
{
    // On success config must later be given to freeConfigDescriptor.
    return f_->getConfigDescriptor(device, index, config);
}

void LibusbBinding::freeConfigDescriptor(libusb_config_descriptor* config)
{
    f_->freeConfigDescriptor(config);
}

int LibusbBinding::claimInterface(libusb_device_handle* handle, int interfaceNumber)
{
    return f_->claimInterface(handle, interfaceNumber);
}

int LibusbBinding::releaseInterface(libusb_device_handle* handle, int interfaceNumber)
{
    return f_->releaseInterface(handle, interfaceNumber);
}

int LibusbBinding::bulkTransfer(libusb_device_handle* handle, quint8 endpoint, unsigned char* data, int length,
                                int* transferred, unsigned int timeoutMs)
{
    // transferred is set even when the call fails, e.g. after a time-out; a timeoutMs of 0 means
    // libusb waits without limit.
    return f_->bulkTransfer(handle, endpoint, data, length, transferred, timeoutMs);
}

QString LibusbBinding::describeError(int code)
{
    // libusb_error_name gives the code's symbolic name as a static string, e.g.
    // "LIBUSB_ERROR_TIMEOUT".
    return QString::fromUtf8(f_->errorName(code));
}
