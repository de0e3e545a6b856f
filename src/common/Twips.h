#pragma once

// Twips, the skin's design unit, and their conversion to pixels.

namespace vd {

// The skin's logical unit: 15 twips per logical pixel.
constexpr int kTwipsPerPixel = 15;

constexpr int twipsToPixels(double twips) {
    return static_cast<int>(twips / kTwipsPerPixel + (twips >= 0 ? 0.5 : -0.5));
}
constexpr int pixelsToTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

} // namespace vd
