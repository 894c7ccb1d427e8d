/*
 * Each construction takes the next number from one process-wide atomic counter.
 */
#include "services/custom/usb_access/usb_identity.h"

#include <atomic>

namespace
{
std::atomic<quint64> nextIdentity{1};
}

UsbIdentity::UsbIdentity() : value_(nextIdentity.fetch_add(1, std::memory_order_relaxed)) {}
