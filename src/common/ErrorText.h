#pragma once

// The text an error box shows for a description and an error number.

#include <QString>

namespace vd {

// The text shown in error boxes: the description, ":", then the number in decimal.
inline QString errorText(const QString& description, long number) {
    return description + QLatin1Char(':') + QString::number(number);
}

} // namespace vd
