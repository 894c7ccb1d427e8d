/*
 * Gives the location a readable field-by-field text form for logs through the shared text builder.
 */
#include "services/custom/usb_device_location.h"

#include "features/common/utils/text_form.h"

QString UsbDeviceLocation::toString() const
{
    return TextForm::Builder(QStringLiteral("UsbDeviceLocation"))
        .field("vendorId", vendorId)
        .field("productId", productId)
        .field("busNumber", busNumber)
        .field("identifier", identifier)
        .str();
}
