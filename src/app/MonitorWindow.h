#pragma once

// The small always-on-top monitor window that shows whether speech plays and speaks text dropped on
// it.

#include <QLabel>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QMimeData;

namespace vd::app {

// The small topmost monitor window: its picture tells whether speech is playing; it can be
// dragged with any mouse button, a double-click (or Enter or Space while it has the focus) brings
// the main window back, and text dropped on it is spoken at once.
class MonitorWindow : public QWidget {
    Q_OBJECT
public:
    explicit MonitorWindow(QWidget* parent = nullptr);

    // Shows the active picture (yin2) or the idle picture (yin1).
    void setActive(bool active);
    bool isActivePicture() const { return active_; }
    QPixmap idlePicture() const;
    QPixmap activePicture() const;
    QPixmap shownPicture() const;

    // Keeps the window above all others (also after hide and show).
    void makeTopmost();

    // Whether the dropped data counts as text: plain text that is not just a list of files.
    static bool offersPlainText(const QMimeData* data);

signals:
    void doubleClicked();
    // A drop of plain text, already accepted with the copy effect.
    void textDropped(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QLabel* yin1_;
    QLabel* yin2_;
    QLabel* view_;
    bool active_ = false;
    bool pressed_ = false;
    bool moving_ = false;
    bool manualMove_ = false;
    QPoint grabOffset_;
};

// The monitor's pictures, drawn at the given size in pixels.
QPixmap monitorIdlePicture(int size);
QPixmap monitorActivePicture(int size);

} // namespace vd::app
