#pragma once

// The pane's input filter: the listeners' reports kept to the pane's own windows, as its events.

#include <QObject>
#include <QString>
#include <memory>

class QComboBox;
class QWidget;

namespace vd::pane {

class CKeyboardHook;
class CMouseHook;

// Owns the pane's keyboard and mouse listeners and filters what they report: a key counts when
// the focus is in the pane, a mouse input when it lands inside the pane, in the pane's own top
// window. Its signals carry the pane's events (the pane passes them on as its own); they are
// synchronous, and by-reference parameters are read back after the handlers ran.
class PaneInputFilter : public QObject {
    Q_OBJECT
public:
    // What a context-menu event reports: whether the pane's status text is a link (it then
    // becomes the clicked link), that text, and the document's selected text.
    struct ContextMenuState {
        bool onLink = false;
        QString url;
        QString selectedText;
    };

    // What the filter asks the pane at the moment of an input.
    class Host {
    public:
        virtual ~Host() = default;
        // The window the browser draws in, looked up when not known yet; null when none.
        virtual QWidget* browserWindow() = 0;
        // The top window the pane is bound to; null when none. Input elsewhere is not the pane's.
        virtual QWidget* boundTopWindow() const = 0;
        virtual ContextMenuState contextMenuState() = 0;
    };

    // The pane's widgets the filter tells apart.
    struct Parts {
        QWidget* pane = nullptr;         // the pane itself: its focus, place and size
        QWidget* browser = nullptr;      // the browser view
        QComboBox* addressBox = nullptr; // the address box
        QWidget* goButton = nullptr;     // the GO button
    };

    PaneInputFilter(Host& host, const Parts& parts);
    ~PaneInputFilter() override;

    // Makes a new listener (replacing the one there is), or drops it.
    void attachKeyboardListener();
    void detachKeyboardListener();
    void attachMouseListener();
    void detachMouseListener();
    CKeyboardHook* keyboardListener() const { return keyboard_.get(); }
    CMouseHook* mouseListener() const { return mouse_.get(); }

signals:
    void UserControlMouseUp(QWidget* Control, QWidget* hwnd, short& Button, short& Shift, float& X,
                            float& Y, bool& cancel);
    void UserControlMouseMove(QWidget* Control, QWidget* hwnd, short& Button, short& Shift,
                              float& X, float& Y, bool& cancel);
    void UserControlMouseDown(QWidget* Control, QWidget* hwnd, short& Button, short& Shift,
                              float& X, float& Y, bool& cancel);
    void WebBrowserDblClick(bool& cancel);
    void WebBrowserMouseUp(short& Button, short& Shift, float& X, float& Y, bool& cancel);
    void WebBrowserMouseMove(short& Button, short& Shift, float& X, float& Y, bool& cancel);
    void WebBrowserMouseDown(short& Button, short& Shift, float& X, float& Y, bool& cancel);
    void WebBrowserMouseDownContextMenu(bool IsMouseOnLink, const QString& URL,
                                        const QString& SelText, bool& cancel);
    void WebBrowserMouseUpContextMenu(bool IsMouseOnLink, const QString& URL,
                                      const QString& SelText, bool& cancel);
    void WebBrowserKeyDown(short& KeyCode, short& Shift);
    void WebBrowserKeyUp(short& KeyCode, short& Shift);
    void GoButtonKeyUp(short& KeyCode, short& Shift);
    void AddressBarContextMenu(bool& cancel);
    void AddressBarKeyUp(short& KeyCode, short& Shift);

private:
    struct MouseHit {
        bool inside = false;
        float x = 0, y = 0;         // twips from the pane's top-left corner
        QWidget* control = nullptr; // the constituent under the input, or none
    };

    bool paneHasFocus() const;
    QWidget* focusedConstituentHandle() const;
    QWidget* addressEdit() const;
    void keyDown(short& KeyCode, short& Shift);
    void keyUp(short& KeyCode, short& Shift);
    MouseHit hitTest(QWidget* w, float X, float Y);
    void mouseDown(QWidget* hwnd, short& Button, short& Shift, float& X, float& Y, bool& cancel);
    void mouseUp(QWidget* hwnd, short& Button, short& Shift, float& X, float& Y, bool& cancel);
    void mouseButtonEvent(bool down, QWidget* hwnd, short& Button, short& Shift, float X, float Y,
                          bool& cancel);
    void mouseMove(QWidget* hwnd, short& Button, short& Shift, float& X, float& Y, bool& cancel);
    void dblClick(QWidget* hwnd, bool& cancel);

    Host& host_;
    const Parts parts_;
    std::unique_ptr<CKeyboardHook> keyboard_;
    std::unique_ptr<CMouseHook> mouse_;
};

} // namespace vd::pane
