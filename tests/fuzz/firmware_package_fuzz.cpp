// Firmware packages the app keeps or the developer tools load: the check that a file is a
// package the firmware tool can take. It answers for any bytes and throws nothing.
// Input: the file's bytes.
#include "features/main/data/utils/is_firmware_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    isFirmwarePackage(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
