#pragma once

#include <QString>

namespace vd {

// The text shown in error boxes: the description, ":", then the number in decimal.
inline QString errorText(const QString& description, long number) {
    return description + QLatin1Char(':') + QString::number(number);
}

} // namespace vd
