#include "skin/SkinColours.h"

namespace vd::skin {

QColor storedColour(quint32 c, const QPalette& palette) {
    if (c & 0x80000000u) {
        // A system colour, by its index.
        switch (c & 0xFF) {
        case 0x05: // window
            return palette.color(QPalette::Base);
        case 0x08: // window text
            return palette.color(QPalette::Text);
        case 0x10: // button shadow
            return palette.color(QPalette::Dark);
        case 0x12: // button text
            return palette.color(QPalette::ButtonText);
        case 0x14: // button highlight
            return palette.color(QPalette::Light);
        case 0x15: // dark shadow
            return palette.color(QPalette::Shadow);
        case 0x16: // light
            return palette.color(QPalette::Midlight);
        default: // button face and the rest
            return palette.color(QPalette::Button);
        }
    }
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace vd::skin
