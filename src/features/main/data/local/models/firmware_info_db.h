/*
 * Declares FirmwareInfoDb, a two-text record copied field by field to and from FirmwareInfo,
 * together with its hash and its adapter under type id 7.
 */
#pragma once

#include "features/main/data/local/box/box_adapter.h"
#include "features/main/models/firmware_info.h"

// Stored form of FirmwareInfo (box "other", key "firmwareInfo_key").
struct FirmwareInfoDb {
    QString version;
    QString fileName;

    static FirmwareInfoDb fromFirmwareInfo(const FirmwareInfo& info) { return {info.version, info.fileName}; }
    FirmwareInfo map() const { return {version, fileName}; }

    bool operator==(const FirmwareInfoDb&) const = default;
    QString toString() const;
};

// The seed defaults to 0; the hash covers both fields, which matches operator==.
size_t qHash(const FirmwareInfoDb& record, size_t seed = 0);

class FirmwareInfoDbAdapter final : public BoxAdapter<FirmwareInfoDb>
{
public:
    static constexpr int id = 7;
    FirmwareInfoDbAdapter() : BoxAdapter(id) {}
    FirmwareInfoDb readRecord(BoxReader& reader) const override;
    void writeRecord(BoxWriter& writer, const FirmwareInfoDb& record) const override;
};
