#pragma once

#include <stdexcept>
#include <string>

// The erase that follows a verified download failed after the recording was already in place in
// its file. what() is the text of the erase's own error.
class EraseAfterSyncError final : public std::runtime_error
{
public:
    explicit EraseAfterSyncError(const std::string& causeText) : std::runtime_error(causeText) {}
};
