#pragma once

#include <QString>

#include <array>

// Levels of the waiting list of a KXQueue, highest first.
enum class KXPriority { superHigh, high, middle, low, superLow };

inline constexpr std::array<KXPriority, 5> allKXPriorities{KXPriority::superHigh, KXPriority::high, KXPriority::middle,
                                                           KXPriority::low, KXPriority::superLow};

// "KXPriority.middle"
QString toString(KXPriority priority);
