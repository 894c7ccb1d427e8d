/*
 * Gives gtest one PrintTo overload per domain record, so a failing assertion prints a value
 * through the record's own text form instead of a byte dump. Structs go through their member
 * toString(), while UploadStatus, AutorunAction and ActionStatus go through a free toString().
 * Each overload converts the resulting QString to std::string and writes it to the stream gtest
 * hands in.
 */
#pragma once

// gtest printers for the domain records: failures show the records' own text forms, so no printer
// can bypass a masked one (credentials).
#include "features/main/models/action_status.h"
#include "features/main/models/assignment.h"
#include "features/main/models/assignment_sync_state.h"
#include "features/main/models/athlete.h"
#include "features/main/models/autorun_action.h"
#include "features/main/models/firmware_info.h"
#include "features/main/models/legacy_data.h"
#include "features/main/models/sensor.h"
#include "features/main/models/tag.h"
#include "features/main/models/upload.h"
#include "features/main/models/upload_status.h"
#include "features/main/models/user.h"
#include "features/main/models/user_credentials.h"

#include <ostream>

inline void PrintTo(const Tag& v, std::ostream* os)
{
    *os << v.toString().toStdString();
}
inline void PrintTo(const Athlete& v, std::ostream* os)
{
    *os << v.toString().toStdString();
}
inline void PrintTo(const User& v, std::ostream* os)
{
    *os << v.toString().toStdString();
}
// Uses toString like the rest, so whatever that form masks stays masked in test output.
inline void PrintTo(const UserCredentials& v, std::ostream* os)
{
    *os << v.toString().toStdString();
}
inline void PrintTo(const FirmwareInfo& v, std::ostream* os)
{
    *os << v.toString().toStdString();
}
inline void PrintTo(const AssignmentSyncState& v, std::ostream* os)
{
    *os << v.toString().toStdString();
}
inline void PrintTo(const Assignment& v, std::ostream* os)
{
    *os << v.toString().toStdString();
}
inline void PrintTo(const Upload& v, std::ostream* os)
{
    *os << v.toString().toStdString();
}
inline void PrintTo(const LegacyData& v, std::ostream* os)
{
    *os << v.toString().toStdString();
}
// Enums are taken by value and printed by the free toString function.
inline void PrintTo(UploadStatus v, std::ostream* os)
{
    *os << toString(v).toStdString();
}
inline void PrintTo(AutorunAction v, std::ostream* os)
{
    *os << toString(v).toStdString();
}
// ActionStatus is taken by reference yet, unlike the other structs, printed through the free
// toString.
inline void PrintTo(const ActionStatus& v, std::ostream* os)
{
    *os << toString(v).toStdString();
}
inline void PrintTo(const Sensor& v, std::ostream* os)
{
    *os << v.toString().toStdString();
}
