/*
 * Holds the slider's state without a window and turns its properties into thumb, rail and surface
 * positions in pixels. restore and save move the properties through a reader or writer, and the
 * helpers here convert and range-check each stored value before anything changes. The setters
 * validate and emit propertyChanged. runResizeRoutine sizes the surface, places the thumb and
 * computes the rail groove after any change that affects the layout. The mouse handlers drag the
 * thumb, and ValueFromThumb turns its position back into a value, ties to even, which setValue
 * applies and signals.
 */
#include "skin/SliderModel.h"

#include "common/ErrorText.h"
#include "common/Twips.h"

#include <QPixmap>

#include <cmath>
#include <limits>

namespace vd::skin {

// The runtime_error message is built by errorText from the description and number; both are also
// kept for number() and description().
PropertyError::PropertyError(int number, const QString& description)
    : std::runtime_error(errorText(description, number).toStdString()), number_(number),
      description_(description) {}

namespace {

// Ties to even: 2.5 gives 2, 3.5 gives 4, and -0.5 gives 0, because its floor -1 is odd.
double roundHalfEven(double x) {
    const double lo = std::floor(x);
    const double frac = x - lo;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(lo, 2.0) != 0.0))
        return lo + 1.0;
    return lo;
}

} // namespace

int nearestEven(double x) {
    // NaN has no nearest integer, so it gives 0.
    if (std::isnan(x))
        return 0;
    const double r = roundHalfEven(x);
    // Results beyond int's range are pinned to its ends rather than cast.
    if (r <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (r >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

namespace {

const QString kBackColor = QStringLiteral("BackColor");
const QString kEnabled = QStringLiteral("Enabled");
const QString kSliderIcon = QStringLiteral("SliderIcon");
const QString kOrientation = QStringLiteral("Orientation");
const QString kRailPicture = QStringLiteral("RailPicture");
const QString kRailStyle = QStringLiteral("RailStyle");
const QString kShowValueTip = QStringLiteral("ShowValueTip");
const QString kMin = QStringLiteral("Min");
const QString kMax = QStringLiteral("Max");
const QString kValue = QStringLiteral("Value");

bool fitsIn16Bits(qint64 v) {
    return v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max();
}

// A stored whole number. Fractions round to the nearest integer, ties to even.
qint64 storedInteger(const QVariant& v) {
    // Floating values are rounded, ties to even, so 2.5 is stored as 2.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        // Infinities, NaN and magnitudes above 9e15 are refused as overflow before the cast to
        // qint64.
        if (!std::isfinite(d) || std::fabs(d) > 9.0e15)
            throw PropertyError::overflow();
        return static_cast<qint64>(roundHalfEven(d));
    }
    bool ok = false;
    // Any other type must convert to a 64-bit integer, else it throws type mismatch.
    const qint64 n = v.toLongLong(&ok);
    if (!ok)
        throw PropertyError::typeMismatch();
    return n;
}

qint16 stored16(const QVariant& v) {
    const qint64 n = storedInteger(v);
    // Example: 40000 fits in 64 bits but not in 16, so it throws overflow.
    if (!fitsIn16Bits(n))
        throw PropertyError::overflow();
    return static_cast<qint16>(n);
}

int stored32(const QVariant& v) {
    const qint64 n = storedInteger(v);
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw PropertyError::overflow();
    return static_cast<int>(n);
}

// A 32-bit colour: accepted as signed or unsigned.
quint32 storedColour(const QVariant& v) {
    const qint64 n = storedInteger(v);
    // Accepts -2147483648 through 4294967295, so 0x8000000F stored as the signed -2147483633 keeps
    // the same bits.
    if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<quint32>::max())
        throw PropertyError::overflow();
    return static_cast<quint32>(n);
}

bool storedBool(const QVariant& v) {
    // Any type QVariant can convert to bool is accepted.
    if (!v.canConvert<bool>())
        throw PropertyError::typeMismatch();
    return v.toBool();
}

// A stored picture: an image, a pixmap, encoded image data, or the path of a compiled-in
// resource. Nothing (or an empty value) is no picture. Files outside the program's resources
// are not read from a store.
QImage storedPicture(const QVariant& v) {
    if (!v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::QImage:
        return v.value<QImage>();
    case QMetaType::QPixmap:
        return v.value<QPixmap>().toImage();
    case QMetaType::QByteArray: {
        const QByteArray data = v.toByteArray();
        if (data.isEmpty())
            return {};
        QImage image = QImage::fromData(data);
        if (image.isNull())
            throw PropertyError::invalidPicture();
        return image;
    }
    case QMetaType::QString: {
        const QString path = v.toString();
        if (path.isEmpty())
            return {};
        // Only resource paths are read; a path on the file system throws invalid picture.
        if (!path.startsWith(QLatin1String(":/")))
            throw PropertyError::invalidPicture();
        QImage image(path);
        if (image.isNull())
            throw PropertyError::invalidPicture();
        return image;
    }
    default:
        // A null value of any other type counts as no picture.
        if (v.isNull())
            return {};
        throw PropertyError::typeMismatch();
    }
}

} // namespace

SliderModel::SliderModel(QObject* parent) : QObject(parent) {}

// --- Lifecycle -------------------------------------------------------------------------------

void SliderModel::initNew(const QImage& designIcon) {
    // Resets the properties to their defaults; the back colour and the rail picture keep their
    // current values.
    enabled_ = true;
    orientation_ = Vertical;
    railStyle_ = 0;
    showValueTip_ = true;
    min_ = 0;
    max_ = 10;
    value_ = 0;
    range_ = 10;
    thumbPicture_ = designIcon;
    // Vertical by default, so the thumb goes to the bottom of the current surface height.
    PlaceThumbAtStart();
}

void SliderModel::restore(const PropertyStore& store) {
    restore([&store](const QString& key, const QVariant& def) { return store.read(key, def); });
}

void SliderModel::restore(const PropertyReader& read) {
    // Everything is read and checked first, so a refused value leaves the control as it was.
    const quint32 backColor = storedColour(read(kBackColor, SystemButtonFace));
    const bool enabled = storedBool(read(kEnabled, true));
    const int orientation = stored32(read(kOrientation, int(Vertical)));
    const int railStyle = stored32(read(kRailStyle, 0));
    const bool showValueTip = storedBool(read(kShowValueTip, true));
    const qint16 min = stored16(read(kMin, 0));
    const qint16 max = stored16(read(kMax, 10));
    const qint16 value = stored16(read(kValue, 0));
    const QImage sliderIcon = storedPicture(read(kSliderIcon, QImage()));
    const QImage railPicture = storedPicture(read(kRailPicture, QImage()));

    // Nothing has thrown by this point, so the assignments cannot be left half done.
    backColor_ = backColor;
    enabled_ = enabled;
    orientation_ = orientation;
    railStyle_ = railStyle;
    showValueTip_ = showValueTip;
    min_ = min;
    max_ = max;
    value_ = value;
    thumbPicture_ = sliderIcon;
    railPicture_ = railPicture;

    // Computed in int: min -32768 and max 32767 give 65535, which would not fit in 16 bits.
    range_ = int(max_) - int(min_);
    // Both coordinates are set here; the resize that follows corrects the one that does not
    // apply to the orientation.
    thumbLeft_ = horizontalPosition(value_);
    thumbTop_ = verticalPosition(value_);
}

void SliderModel::save(PropertyStore& store) const {
    save([&store](const QString& key, const QVariant& value, const QVariant& def) {
        store.write(key, value, def);
    });
}

void SliderModel::save(const PropertyWriter& write) const {
    // Each value is written with its default beside it.
    write(kBackColor, backColor_, SystemButtonFace);
    write(kEnabled, enabled_, true);
    write(kSliderIcon, thumbPicture_, QImage());
    write(kOrientation, orientation_, int(Vertical));
    write(kRailPicture, railPicture_, QImage());
    write(kRailStyle, railStyle_, 0);
    write(kShowValueTip, showValueTip_, true);
    write(kMin, int(min_), 0);
    write(kMax, int(max_), 10);
    write(kValue, int(value_), 0);
}

void SliderModel::setSizeTwips(int widthTwips, int heightTwips) {
    // The platform keeps controls on the pixel grid.
    widthPx_ = std::max(0, twipsToPixels(widthTwips));
    heightPx_ = std::max(0, twipsToPixels(heightTwips));
    // The routine may replace the size just set, for example to fit the thumb or the rail picture.
    runResizeRoutine();
}

// --- Properties ------------------------------------------------------------------------------

void SliderModel::setBackColor(quint32 colour) {
    backColor_ = colour;
    Redraw();
}

void SliderModel::setMax(int value) {
    // Max must stay strictly above min, so a value below -32768 fails here and throws 380 rather
    // than 6.
    if (!(min_ < value))
        throw PropertyError::invalidValue();
    if (!fitsIn16Bits(value))
        throw PropertyError::overflow();
    max_ = static_cast<qint16>(value);
    range_ = int(max_) - int(min_);
    emit propertyChanged(kMax);
}

void SliderModel::setMin(int value) {
    // Min must stay strictly below max, so a value above 32767 fails here and throws 380 rather
    // than 6.
    if (!(value < max_))
        throw PropertyError::invalidValue();
    if (!fitsIn16Bits(value))
        throw PropertyError::overflow();
    min_ = static_cast<qint16>(value);
    // Moves the value to the new minimum, raising the value events if it changes.
    setValue(value);
    range_ = int(max_) - int(min_);
    emit propertyChanged(kMin);
}

void SliderModel::setValue(int value) {
    if (value < min_ || value > max_)
        throw PropertyError::invalidValue();
    value_ = static_cast<qint16>(value);
    // lastValue_ holds the last value that raised events, so setting the same value again only
    // emits propertyChanged.
    if (value != lastValue_) {
        // During a drag, ValueFromThumb has already placed the thumb.
        if (!dragging_)
            moveThumbTo(value);
        Redraw();
        lastValue_ = static_cast<qint16>(value);
        emit ValueChanged();
        // Both signals fire when min equals max, which only restore can produce.
        if (value_ == max_)
            emit ArrivedLast();
        if (value_ == min_)
            emit ArrivedFirst();
    }
    emit propertyChanged(kValue);
}

void SliderModel::setOrientation(int orientation) {
    orientation_ = orientation;
    // For orientation 0 or 1 the resize routine then places the thumb for the current value; for
    // any other orientation neither call moves it.
    PlaceThumbAtStart();
    runResizeRoutine();
}

void SliderModel::setRailStyle(int style) {
    railStyle_ = style;
    runResizeRoutine();
}

void SliderModel::setSliderIcon(const QImage& picture) {
    thumbPicture_ = picture;
    runResizeRoutine();
}

void SliderModel::setRailPicture(const QImage& picture) {
    railPicture_ = picture;
    runResizeRoutine();
}

QPointF SliderModel::railPicturePosition() const {
    // The picture starts 2 pixels in along the travel and is centred across it: a 10-pixel rail on
    // a horizontal surface 16 pixels high sits at (2, 3).
    if (orientation_ == Horizontal)
        return {2.0, (heightPx_ - railHeight()) * 0.5};
    return {(widthPx_ - railWidth()) * 0.5, 2.0};
}

// --- Thumb placement ---------------------------------------------------------------------------

double SliderModel::travel() const {
    return orientation_ == Vertical ? travelUpDown() : travelAcross();
}

// A control whose stored range is empty has a single place for the thumb: the start.
double SliderModel::horizontalPosition(int v) const {
    if (range_ == 0)
        return 0;
    // Example: min 0, max 10, a 226-pixel surface and a 16-pixel thumb give a travel of 210, so
    // value 5 puts the left at 105.
    return (v - min_) * travelAcross() / range_;
}

double SliderModel::verticalPosition(int v) const {
    const double bottom = heightPx_ - thumbHeight();
    if (range_ == 0)
        return bottom;
    // Values grow upward: min sits at the bottom place and max at top 0.
    return bottom - (v - min_) * travelUpDown() / range_;
}

void SliderModel::moveThumbTo(int v) {
    // For an orientation other than 0 or 1 the thumb stays where it is.
    if (orientation_ == Horizontal)
        thumbLeft_ = horizontalPosition(v);
    else if (orientation_ == Vertical)
        thumbTop_ = verticalPosition(v);
}

void SliderModel::PlaceThumbAtStart() {
    if (orientation_ == Horizontal) {
        thumbLeft_ = 0;
        thumbTop_ = 0;
    } else if (orientation_ == Vertical) {
        thumbLeft_ = 0;
        thumbTop_ = heightPx_ - thumbHeight();
    }
}

int SliderModel::ValueFromThumb() {
    // Other orientations have no direction of travel, so they give 0 and leave the thumb alone.
    if (orientation_ != Horizontal && orientation_ != Vertical)
        return 0;
    const double t = travel();
    int v = min_;
    // With no travel or no range every thumb position stands for `min`.
    if (t != 0 && range_ != 0) {
        // Vertically the distance is measured up from the thumb's bottom place.
        const double along =
            orientation_ == Horizontal ? thumbLeft_ : heightPx_ - thumbHeight() - thumbTop_;
        // Multiplying before dividing keeps exact halves exact (10.5 of 210 pixels over a range
        // of 10 is 0.5), so the ties go to the even value as they should.
        v = nearestEven(along * range_ / t + min_);
    }
    // Snaps the thumb to the exact place of the rounded value.
    moveThumbTo(v);
    return v;
}

// --- Resize routine ----------------------------------------------------------------------------

void SliderModel::runResizeRoutine() {
    // The old size is kept so that sizeChanged fires only when this routine alters it.
    const int oldWidth = widthPx_;
    const int oldHeight = heightPx_;
    const int tw = thumbWidth();
    const int th = thumbHeight();
    const int rw = railWidth();
    const int rh = railHeight();
    const bool pictureRail = hasPictureRail();

    // 1. Size the control.
    if (orientation_ == Horizontal) {
        if (pictureRail) {
            // A picture rail fixes the length at the rail's width plus 2 pixels at each end, and
            // the thickness at the larger of rail and thumb.
            widthPx_ = rw + 4;
            heightPx_ = rh > th ? rh : th;
        } else {
            // Without a rail picture a zero width grows to the thumb's width, and the height
            // always follows the thumb.
            if (widthPx_ == 0)
                widthPx_ = tw;
            heightPx_ = th;
        }
    } else if (orientation_ == Vertical) {
        if (pictureRail) {
            widthPx_ = rw > tw ? rw : tw;
            heightPx_ = rh + 4;
        } else {
            if (heightPx_ == 0)
                heightPx_ = th;
            widthPx_ = tw;
        }
    }

    // 2. Place the thumb.
    if (orientation_ == Horizontal) {
        // A thumb thinner than the rail picture is centred on it: a rail 20 pixels high and a
        // thumb 16 high give a top of 2.
        thumbTop_ = pictureRail && rh > th ? (rh - th) * 0.5 : 0.0;
        thumbLeft_ = horizontalPosition(value_);
    } else if (orientation_ == Vertical) {
        thumbLeft_ = pictureRail && rw > tw ? (rw - tw) * 0.5 : 0.0;
        thumbTop_ = verticalPosition(value_);
    }

    // 3. The groove of a drawn rail: 4 pixels thick, from 2 pixels before the thumb's centre
    // at `min` to 2 pixels beyond its centre at `Max`.
    if (orientation_ == Horizontal) {
        // Example, horizontal with a 16 x 16 thumb on a 226-pixel surface: top 6, bottom 10, left
        // 6, right 6 + 226 - 16 + 4 = 220.
        railTop_ = nearestEven((th - 4) * 0.5);
        railBottom_ = railTop_ + 4;
        railLeft_ = nearestEven(tw * 0.5 - 2);
        railRight_ = nearestEven(double(railLeft_) + widthPx_ - tw + 4);
    } else if (orientation_ == Vertical) {
        railTop_ = nearestEven(th * 0.5 - 2);
        railBottom_ = nearestEven(double(railTop_) + heightPx_ - th + 4);
        railLeft_ = nearestEven((tw - 4) * 0.5);
        railRight_ = railLeft_ + 4;
    }

    // 4. Draw.
    Redraw();

    // The new size goes out in twips.
    if (widthPx_ != oldWidth || heightPx_ != oldHeight)
        emit sizeChanged(sizeTwips());
}

// --- Mouse -------------------------------------------------------------------------------------

bool SliderModel::onThumb(double x, double y) const {
    // The right and bottom edges are exclusive, so a 16-pixel thumb at left 0 covers x from 0 up
    // to but not including 16.
    return thumbLeft_ <= x && x < thumbLeft_ + thumbWidth() && thumbTop_ <= y &&
           y < thumbTop_ + thumbHeight();
}

void SliderModel::mouseDown(int button, short shift, double x, double y) {
    // A disabled control ignores presses.
    if (!enabled_)
        return;
    // Only a left press on the thumb starts a drag.
    if (button != SliderButton::Left || !onThumb(x, y))
        return;
    dragging_ = true;
    // The grab offset keeps the pressed point of the thumb under the pointer while it moves.
    grabX_ = static_cast<float>(x - thumbLeft_);
    grabY_ = static_cast<float>(y - thumbTop_);
    emit MouseDown(shift);
}

void SliderModel::mouseMove(int /*button*/, short /*shift*/, double x, double y) {
    if (!dragging_)
        return;
    // Keeps the thumb's edge within 0 to the travel.
    auto pinned = [](double p, double travel) {
        if (p < 0)
            return 0.0;
        if (p > travel)
            return travel;
        return p;
    };
    if (orientation_ == Horizontal)
        thumbLeft_ = pinned(x - grabX_, travelAcross());
    else if (orientation_ == Vertical)
        thumbTop_ = pinned(y - grabY_, travelUpDown());
    try {
        setValue(ValueFromThumb());
    } catch (const PropertyError&) {
        // Only an orientation outside 0 and 1 gives a value the range refuses; the drag then
        // leaves the value alone.
    }
}

void SliderModel::mouseUp(int button, short shift, double x, double y) {
    // Click needs a left release over the thumb, whether or not a drag started there.
    if (button == SliderButton::Left && onThumb(x, y))
        emit Click();
    if (dragging_) {
        // The handlers receive the shift by reference; what they write back is not used here.
        short s = shift;
        emit MouseUp(s);
    }
    // Every release ends a drag, including a release of another button.
    dragging_ = false;
}

} // namespace vd::skin
