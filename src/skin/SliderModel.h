#pragma once

// The slider's logic without a window, the error its property setters throw, its event bits.

#include "common/InputBits.h"
#include "common/PropertyStore.h"
#include "common/Twips.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

namespace vd::skin {

// A property value the control refuses: carries the error number and its description, as the
// container's error boxes show them.
class PropertyError : public std::runtime_error {
public:
    PropertyError(int number, const QString& description);

    int number() const { return number_; }
    QString description() const { return description_; }

    static PropertyError invalidValue() { return {380, QStringLiteral("Invalid property value")}; }
    static PropertyError overflow() { return {6, QStringLiteral("Overflow")}; }
    static PropertyError typeMismatch() { return {13, QStringLiteral("Type mismatch")}; }
    static PropertyError invalidPicture() { return {481, QStringLiteral("Invalid picture")}; }

private:
    int number_;
    QString description_;
};

// Mouse buttons and shift state as the control's events carry them (bit sets).
namespace SliderButton {
constexpr int Left = ButtonBit::Left;
constexpr int Right = ButtonBit::Right;
constexpr int Middle = ButtonBit::Middle;
} // namespace SliderButton
namespace SliderShift = ShiftBit;

// The logic of the slider control, without a window: properties, thumb placement, value
// changes, dragging, sizing, and the property store. The widget around it paints what the
// model describes and forwards mouse events in pixels.
//
// Coordinates inside the control are pixels. The control's outer size, as its container sees
// it, is kept in twips on the pixel grid (15 twips per pixel).
class SliderModel : public QObject {
    Q_OBJECT
public:
    enum OrientationValue { Horizontal = 0, Vertical = 1 };
    static constexpr int PictureRail = 99;
    // The system button-face colour (a system-colour index with the high bit set).
    static constexpr quint32 SystemButtonFace = 0x8000000F;

    using PropertyReader = std::function<QVariant(const QString& key, const QVariant& def)>;
    using PropertyWriter =
        std::function<void(const QString& key, const QVariant& value, const QVariant& def)>;

    explicit SliderModel(QObject* parent = nullptr);

    // --- Lifecycle ---------------------------------------------------------------------------
    // A new control: the design thumb icon and every property at its default.
    void initNew(const QImage& designIcon);
    // Restores the stored properties in the control's order, as they are, without the setters'
    // checks and without events. Throws PropertyError (and changes nothing) for a value that is
    // not a number, does not fit in 16 bits, or a picture that cannot be read.
    void restore(const PropertyStore& store);
    void restore(const PropertyReader& read);
    // Saves every property in the control's order with its default.
    void save(PropertyStore& store) const;
    void save(const PropertyWriter& write) const;
    // The container gives the control a new outer size; the resize routine then runs and may
    // change it again (see sizeTwips()).
    void setSizeTwips(int widthTwips, int heightTwips);
    // The control is shown: it redraws.
    void show() { emit redrawRequested(); }

    // --- Properties ---------------------------------------------------------------------------
    // setMax, setMin and setValue throw PropertyError (380, or 6 for a value that does not fit
    // in 16 bits) and leave the control unchanged when they refuse a value.
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    quint32 BackColor() const { return backColor_; }
    void setBackColor(quint32 colour);
    int Max() const { return max_; }
    void setMax(int value);
    int min() const { return min_; }
    void setMin(int value);
    int Value() const { return value_; }
    void setValue(int value);
    int Orientation() const { return orientation_; }
    void setOrientation(int orientation);
    int RailStyle() const { return railStyle_; }
    void setRailStyle(int style);
    QImage SliderIcon() const { return thumbPicture_; }
    void setSliderIcon(const QImage& picture);
    QImage RailPicture() const { return railPicture_; }
    void setRailPicture(const QImage& picture);
    bool ShowValueTip() const { return showValueTip_; }
    void setShowValueTip(bool show) { showValueTip_ = show; }

    // --- State the widget draws from and tests look at ----------------------------------------
    QSize sizeTwips() const { return {pixelsToTwips(widthPx_), pixelsToTwips(heightPx_)}; }
    int surfaceWidth() const { return widthPx_; }
    int surfaceHeight() const { return heightPx_; }
    double thumbLeft() const { return thumbLeft_; }
    double thumbTop() const { return thumbTop_; }
    int thumbWidth() const { return thumbPicture_.width(); }
    int thumbHeight() const { return thumbPicture_.height(); }
    int railWidth() const { return railPicture_.width(); }
    int railHeight() const { return railPicture_.height(); }
    bool hasPictureRail() const { return railStyle_ == PictureRail && !railPicture_.isNull(); }
    int Range() const { return range_; }
    bool Dragging() const { return dragging_; }
    float GrabX() const { return grabX_; }
    float GrabY() const { return grabY_; }
    int LastValue() const { return lastValue_; }
    // Left, top, right and bottom of a drawn rail (right and bottom exclusive).
    int railRectLeft() const { return railLeft_; }
    int railRectTop() const { return railTop_; }
    int railRectRight() const { return railRight_; }
    int railRectBottom() const { return railBottom_; }
    // Where the rail picture is painted, in pixels.
    QPointF railPicturePosition() const;

    // --- Mouse on the control's surface (pixels) ----------------------------------------------
    void mouseDown(int button, short shift, double x, double y);
    void mouseMove(int button, short shift, double x, double y);
    void mouseUp(int button, short shift, double x, double y);

    // --- Routines -----------------------------------------------------------------------------
    void PlaceThumbAtStart();
    // Reads the value under the thumb, snaps the thumb to it and returns it.
    int ValueFromThumb();
    void Redraw() { emit redrawRequested(); }

signals:
    // The control's events, raised synchronously in the order the value change and mouse
    // handling give them.
    void Click();
    void ArrivedFirst();
    void ArrivedLast();
    void ValueChanged();
    // Read back after the handlers have run (by reference).
    void MouseDown(short& shift);
    void MouseUp(short& shift);

    // Tells the container that the property stored under `key` changed.
    void propertyChanged(const QString& key);
    // The whole surface must be drawn again (clear, rail, thumb) into the retained image.
    void redrawRequested();
    // The resize routine gave the control another outer size.
    void sizeChanged(QSize twips);

private:
    void runResizeRoutine();
    // How far the thumb can move: across (horizontal) or up and down (vertical), and the one
    // that applies to the orientation.
    double travelAcross() const { return widthPx_ - thumbWidth(); }
    double travelUpDown() const { return heightPx_ - thumbHeight(); }
    double travel() const;
    // Thumb left (horizontal) or top (vertical) for value v.
    double horizontalPosition(int v) const;
    double verticalPosition(int v) const;
    void moveThumbTo(int v);
    bool onThumb(double x, double y) const;

    bool enabled_ = true;
    quint32 backColor_ = SystemButtonFace;
    qint16 max_ = 10;
    qint16 min_ = 0;
    qint16 value_ = 0;
    int orientation_ = Vertical;
    int railStyle_ = 0;
    bool showValueTip_ = true;
    QImage thumbPicture_;
    QImage railPicture_;

    int range_ = 10;
    bool dragging_ = false;
    float grabX_ = 0;
    float grabY_ = 0;
    qint16 lastValue_ = 0;
    int railLeft_ = 0;
    int railTop_ = 0;
    int railRight_ = 0;
    int railBottom_ = 0;

    double thumbLeft_ = 0;
    double thumbTop_ = 0;
    int widthPx_ = 0;
    int heightPx_ = 0;
};

// The integer nearest to x, ties going to the even integer.
int nearestEven(double x);

} // namespace vd::skin
