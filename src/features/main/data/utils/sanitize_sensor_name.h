#pragma once

#include <QString>

// The name under which a sensor is shown, assigned and keyed, from the product string it reports:
// trimmed, the first "Tavrick_" removed, only ASCII letters and digits kept, upper-cased.
// " Tavrick_ab-12 " -> "AB12".
QString sanitizeSensorName(const QString& productName);
