#pragma once

// Compile-time switches that pick the platform variant of several services.
// Only the desktop variant exists; the other branches are not built.
namespace BuildFlags
{

inline constexpr bool isDesktop = true;
inline constexpr bool isMobile = false;
inline constexpr bool useUsb = isDesktop;
inline constexpr bool useBle = !useUsb;
inline constexpr bool useManualUpdate = true;
inline constexpr bool useCrashlytics = true;
inline constexpr bool useSentry = false;

} // namespace BuildFlags
