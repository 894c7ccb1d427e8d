#pragma once

#include <QString>

// Where an upload stands; the order is the order of the cases.
enum class UploadStatus { inProgress, success, error, cancelled };

// "UploadStatus.inProgress" and so on.
QString toString(UploadStatus status);
