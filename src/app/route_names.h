#pragma once

// The names of the routes the navigator accepts.
namespace RouteNames
{
inline constexpr const char* logIn = "LogIn";
inline constexpr const char* onboarding = "Onboarding";
inline constexpr const char* migrated = "Migrated";
inline constexpr const char* main = "Main";
inline constexpr const char* assignAthlete = "AssignAthlete";
inline constexpr const char* settings = "Settings";
inline constexpr const char* dev = "Dev";
} // namespace RouteNames
