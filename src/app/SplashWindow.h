#pragma once

// The splash window shown while the main window loads.

#include <QPixmap>
#include <QWidget>

namespace vd::app {

// The splash window shown while the main window loads: borderless, centred, no taskbar
// entry, one picture on the system window colour. It has no behaviour of its own.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap image_; // retained image the window repaints from
};

} // namespace vd::app
