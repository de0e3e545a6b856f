#pragma once

// The help command: the manual from the program's data folder, shown by the viewer the desktop
// registers for its type, or in a window of the program when there is none (or when that
// viewer is this program, which would only start itself again).

#include <QObject>
#include <QPointer>
#include <QString>

class QWebEngineView;

namespace vd::app {

// The desktop entry of this program, as the desktop names it.
inline constexpr char kDesktopEntry[] = "org.varedida.Varedida.desktop";

// Whether a handler the desktop names (a desktop entry) is this program.
bool isThisProgram(const QString& desktopEntry);

class HelpCommand : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~HelpCommand() override;

    // The manual path, in the data folder (never the current directory).
    static QString manualPath();
    // Asks the desktop for the viewer of the manual's type (xdg-mime), then shows the manual.
    // A missing manual gives no message.
    void run();
    // The program's own window of the manual, once it was needed.
    QWebEngineView* window() const;

signals:
    // The manual went to the desktop's viewer (true) or to the program's window (false).
    void shown(bool byTheDesktop);

private:
    void show(const QString& handler);

    QPointer<QWebEngineView> window_;
};

} // namespace vd::app
