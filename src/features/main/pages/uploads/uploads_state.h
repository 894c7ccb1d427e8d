#pragma once

#include "features/main/models/upload.h"

#include <QList>
#include <QString>

// What the uploads tab shows: the uploads with a known athlete attached, newest first, and the
// two sections drawn from them (both in the same order). Equality and the text form cover
// `allUploads` only; the sections follow from it.
class UploadsState final
{
public:
    explicit UploadsState(QList<Upload> allUploads = {});

    const QList<Upload>& allUploads() const { return allUploads_; }
    const QList<Upload>& successfulUploads() const { return successfulUploads_; }
    const QList<Upload>& inProgressErrorOrCancelledUploads() const { return otherUploads_; }

    bool operator==(const UploadsState& other) const { return allUploads_ == other.allUploads_; }
    QString toString() const;

private:
    QList<Upload> allUploads_;
    QList<Upload> successfulUploads_;
    QList<Upload> otherUploads_;
};
