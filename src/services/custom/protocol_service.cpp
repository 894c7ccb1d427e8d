/*
 * Forwards each call to the owned UsbService and translates its results. Scanning changes and scan
 * lists are re-emitted as this object's signals, with each scan list mapped to ScanResult and no
 * signal strength. Sync events pass through a generator that converts each USB event to a
 * SyncResult as it arrives.
 */
#include "services/custom/protocol_service.h"

#include "services/custom/usb_service.h"

namespace
{

QCoro::AsyncGenerator<SyncResult> translated(QCoro::AsyncGenerator<UsbSyncResult> events)
{
    // Advances the USB generator one event at a time, so each translated event is yielded before
    // the next USB event is awaited.
    auto it = co_await events.begin();
    while (it != events.end()) {
        SyncResult event = ProtocolService::toSyncResult(*it); // named: see UsbService's events
        co_yield event;
        co_await ++it;
    }
}

} // namespace

ProtocolService::ProtocolService(std::unique_ptr<UsbService> usbService) : usbService_(std::move(usbService))
{
    connect(usbService_.get(), &UsbService::scanningChanged, this, &ProtocolService::scanningChanged);
    // The connection has this object as its context, so it ends when this object is destroyed.
    connect(usbService_.get(), &UsbService::scanResultsPublished, this,
            [this](const QList<UsbScanResult>& results) { emit scanResultsPublished(toScanResults(results)); });
}

ProtocolService::~ProtocolService() = default;

QCoro::Task<> ProtocolService::init()
{
    return usbService_->init();
}

QCoro::Task<> ProtocolService::startScan()
{
    return usbService_->startScan();
}

bool ProtocolService::isScanning() const
{
    return usbService_->isScanning();
}

QCoro::AsyncGenerator<SyncResult> ProtocolService::sync(const UsbDeviceDescription& device, const QString& filePath,
                                                        RecordingTracker track)
{
    return translated(usbService_->sync(device, filePath, std::move(track)));
}

void ProtocolService::beginQuitting()
{
    usbService_->beginQuitting();
}

bool ProtocolService::isQuitting() const
{
    return usbService_->isQuitting();
}

bool ProtocolService::isUpdatingFirmware() const
{
    return usbService_->isUpdatingFirmware();
}

QCoro::Task<bool> ProtocolService::erase(const UsbDeviceDescription& device)
{
    return usbService_->erase(device);
}

QCoro::Task<std::optional<QString>> ProtocolService::getFirmwareVersion(const UsbDeviceDescription& device)
{
    return usbService_->getFirmwareVersion(device);
}

QCoro::Task<UsbUpdateFirmwareResult> ProtocolService::updateFirmware(const UsbDeviceDescription& device,
                                                                     const QString& packagePath)
{
    return usbService_->updateFirmware(device, packagePath);
}

QList<ScanResult> ProtocolService::toScanResults(const QList<UsbScanResult>& results)
{
    QList<ScanResult> translated;
    translated.reserve(results.size());
    for (const UsbScanResult& result : results)
        translated << ScanResult{result.name, result.deviceDescription, std::nullopt};
    return translated;
}

SyncResult ProtocolService::toSyncResult(const UsbSyncResult& result)
{
    return map(
        result, [](const UsbSyncSuccess& success) -> SyncResult { return SyncSuccess{success.hasDataAvailable}; },
        [](const UsbSyncProgress&) -> SyncResult {
            // Every USB progress event becomes the same fixed 10 of 100, whatever it holds.
            return SyncProgress{10, 100};
        },
        [](const UsbSyncFailure& failure) -> SyncResult {
            // The message is always "Sync failure"; the USB failure's details pass through
            // unchanged.
            return SyncFailure{QStringLiteral("Sync failure"), failure.errorDetails};
        });
}
