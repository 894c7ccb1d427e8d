#pragma once

#include "features/main/data/local/box/box_adapter.h"
#include "features/main/models/upload.h"

// Stored form of Upload (box "uploads"): the date as a date text, the status by its stored name.
// The attached athlete is not stored.
struct UploadDb {
    QString id;
    QString sensorName;
    QString athleteId;
    QString asiFileName;
    QString uploadDateTime; // a date text
    QString status;         // an UploadStatus name

    static UploadDb fromUpload(const Upload& upload);
    // Throws DbFormatError for a bad date text or an unknown status name.
    Upload map() const;

    bool operator==(const UploadDb&) const = default;
    QString toString() const;
};

size_t qHash(const UploadDb& record, size_t seed = 0);

class UploadDbAdapter final : public BoxAdapter<UploadDb>
{
public:
    static constexpr int id = 6;
    UploadDbAdapter() : BoxAdapter(id) {}
    UploadDb readRecord(BoxReader& reader) const override;
    void writeRecord(BoxWriter& writer, const UploadDb& record) const override;
};
