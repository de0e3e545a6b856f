#pragma once

// The document pane: a browser under an address box, with its stored properties and its events.

#include "pane/DocumentQueries.h"
#include "pane/NavigationBookkeeping.h"
#include "pane/PaneInputFilter.h"

#include <QDir>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace vd {
class PropertyStore;
}

namespace vd::pane {

class CKeyboardHook;
class CMouseHook;
class DocumentSchemeHandler;
class PanePage;

// The document pane: a browser (`WB`, a QWebEngineView) under an address box (`cboURL`) and a
// "GO" button (`cmdGo`). It keeps six stored properties, lays its parts out in twips, tells the
// navigation that begins a new document apart from the frame and redirect navigations that
// follow it, and raises 27 events for its host. Events are synchronous (connect directly);
// by-reference parameters are read back after the handlers ran.
//
// "Documents" in the events are the page (QWebEnginePage) that shows them; the engine does not
// expose frame objects, so a frame's events carry the same page. Window handles are widgets.
class WebBrowserEx : public QWidget,
                     private NavigationBookkeeping::Events,
                     private PaneInputFilter::Host {
    Q_OBJECT
public:
    explicit WebBrowserEx(QWidget* parent = nullptr);
    ~WebBrowserEx() override;

    // The property store: read (load) and write (save), six Boolean keys, default True.
    // `userMode` is true when the control runs in the program (the pane's run mode).
    void ReadProperties(const vd::PropertyStore& store, bool userMode = true);
    void WriteProperties(vd::PropertyStore& store) const;
    // Names of the properties set since the last WriteProperties ("marked changed").
    QStringList changedProperties() const { return changed_; }

    // --- properties ---
    QWidget* TopParent();
    QString TargetFrameName() const { return bookkeeping_.targetFrameName(); }
    bool PopupWindowAllowed() const { return popupWindowAllowed_; }
    void setPopupWindowAllowed(bool value);
    QPushButton* GoButton() const { return cmdGo; }
    QComboBox* AddressBox() const { return cboURL; }
    QString ClickedURL() const { return clickedUrl_; }
    bool AddressBarVisible() const { return addressBarVisible_; }
    void setAddressBarVisible(bool value);
    bool StatusBarVisible() const { return statusBarVisible_; }
    void setStatusBarVisible(bool value);
    bool KeyboardEventEnabled() const { return keyboardEventEnabled_; }
    void setKeyboardEventEnabled(bool value);
    void EnsureResize() { layoutParts(); }
    QString StatusText() const { return statusText_; }
    // The host supplies it (the link under the mouse, say); nothing in the pane writes it.
    void setStatusText(const QString& text) { statusText_ = text; }
    // True when the status text's first three letters occur in "ftp;file;htt;www" (letter
    // case counts); ClickedURL then becomes the status text.
    bool IsURLClicked();
    // Puts the status text on the clipboard when IsURLClicked.
    void CopyLink();
    // Navigates to ClickedURL.
    void Navigate2ClickedLink();
    // The text selected in the document.
    QString SelText() const;
    // True when the document has a selection: the page's, or a viewer's own selection of the
    // whole document (which the engine does not know of, so SelText() does not hold it).
    bool hasSelection() const;
    // True when the document shown has no text to read: a picture, the page that says a file
    // cannot be shown, a viewer that could not open its document, or a document of pictures
    // only (known once its viewer has read all of it).
    bool showsNoText() const;
    // Selects from the start of the word at `viewPos` (a point of the browser view) to the end
    // of the document; false when there is no text there or the page does not answer in time.
    bool selectFromPoint(const QPoint& viewPos, int timeoutMs = 3000);
    // Queries over the shown page's documents and frames (see DocumentQueries): snapshots
    // kept until refreshed.
    const QList<PaneDocument>& Documents() { return queries().Documents(); }
    const QList<PaneFrame>& Frames() { return queries().Frames(); }
    void RefreshDocuments() { queries().RefreshDocuments(); }
    void RefreshFrames() { queries().RefreshFrames(); }
    std::optional<PaneDocument> DocumentX(const QVariant& index) {
        return queries().DocumentX(index);
    }
    std::optional<PaneFrame> Frame(const QVariant& index) { return queries().Frame(index); }
    QList<PaneLink> Links(bool GetUniqueLinks = false) { return queries().Links(GetUniqueLinks); }
    QList<PaneImage> Images(bool GetUniqueImages = false) {
        return queries().Images(GetUniqueImages);
    }
    int GetDistinctLinks(QStringList& colLink, QStringList& colLinkText) {
        return queries().GetDistinctLinks(colLink, colLinkText);
    }
    bool MouseEventEnabled() const { return mouseEventEnabled_; }
    // The mouse listener is attached at the first activation while this is true.
    void setMouseEventEnabled(bool value);
    QWebEngineView* Webbrowser() const { return WB; }
    // The pane's controls in the order Tab goes through them: the page, the address box, GO.
    QList<QWidget*> tabStops() const;
    QWebEnginePage* Document() const;
    bool Busy() const { return busy_; }
    // True from a load asked for until it finishes: the document shown is about to change.
    bool documentLoading() const;
    void GoBack();
    void GoForward();
    void GoHome();
    void GoSearch();
    QString LocationName() const;
    QString LocationTitle() const;
    QString LocationURL() const;
    // `flags` and `TargetFrameName` are accepted and not used by this engine; `PostData` (bytes)
    // makes the request a POST; `Headers` is text of "Name: value" lines.
    void Navigate(const QString& URL, const QVariant& flags = {},
                  const QVariant& TargetFrameName = {}, const QVariant& PostData = {},
                  const QVariant& Headers = {});
    void Navigate2(const QVariant& URL, const QVariant& flags = {},
                   const QVariant& TargetFrameName = {}, const QVariant& PostData = {},
                   const QVariant& Headers = {});
    void StopNavigation();
    void Refresh();
    void Refresh2(const QVariant& Level = {});
    void Copy();
    void Cut();
    void Paste();
    void SelectAll();
    // Shows the pane's find bar.
    void FindFiles();
    // Gives the browser the focus and sends it Ctrl+F, which opens the find bar.
    void FindText();
    // Asks where to save the shown document and saves it there (a local file is copied as it
    // is; other documents are saved as the engine saves pages).
    void Save();
    bool OpenHomePageAtStart() const { return openHomePageAtStart_; }
    void setOpenHomePageAtStart(bool value);
    QWidget* hwnd() { return this; }
    QWidget* hWndBrowser();
    QWidget* hWndAddressBar() const;
    QWidget* hWndGoButton() const;

    // The URL of an address as the user or the program gives it: a full path, a file URL, a web
    // address with or without its scheme, "about:blank". Text without a scheme is a local path
    // only when that file exists (relative to `workingDirectory`, or absolute).
    static QUrl urlFromText(const QString& text,
                            const QString& workingDirectory = QDir::currentPath());

    // The pane's home page and search page (shipped in the program's data folder).
    static QUrl homePageUrl();
    static QUrl searchPageUrl();

    // True when the page's renderer runs scripts again within `timeoutMs`: a trivial script of
    // the pane's own (in the script world the page cannot see) answers. False for a page stuck
    // in an endless loop. Lets events run while it waits; stops waiting early, with false, once
    // `giveUp` holds.
    bool pageAnswers(int timeoutMs, const std::function<bool()>& giveUp = {});

    // Replaces the save dialog (tests): returns the chosen path, empty for none.
    void setSaveFileChooser(std::function<QString(const QString& suggestedPath)> chooser);

    // State for the host and tests.
    QString pendingUrl() const { return bookkeeping_.pendingUrl(); }
    QString documentUrl() const { return bookkeeping_.documentUrl(); }
    bool runMode() const { return runMode_; }
    bool activated() const { return activated_; }
    CKeyboardHook* keyboardListener() const { return input_->keyboardListener(); }
    CMouseHook* mouseListener() const { return input_->mouseListener(); }
    QLineEdit* findBar() const { return findBar_; }

signals:
    void IntializeBeforeGoHome(bool& cancel);
    void StatusTextChange(const QString& Text);
    void TitleChange(const QString& Text);
    void NewDocumentStart(QWebEnginePage* WebDoc, const QString& URL, bool IsTargetedToFrame,
                          const QString& TargetFrameName, bool& cancel);
    void NewDocumentComplete(QWebEnginePage* WebDoc, const QString& URL, bool IsTargetedToFrame,
                             const QString& TargetFrameName);
    void BeforeNavigate2(QWebEnginePage* WebDoc, const QString& URL, QVariant& flags,
                         QVariant& TargetFrameName, QVariant& PostData, QVariant& Headers,
                         bool& cancel);
    void NavigateComplete2(QWebEnginePage* WebDoc, const QString& URL);
    void DocumentComplete(QWebEnginePage* WebDoc, const QString& URL);
    void BeforeNewWindow2(const QString& URL, QObject*& NewBrowser, bool& cancel);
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
    void GoButtonKeyDown(short& KeyCode, short& Shift);
    void GoButtonKeyUp(short& KeyCode, short& Shift);
    void AddressBarContextMenu(bool& cancel);
    void AddressBarKeyDown(short& KeyCode, short& Shift);
    void AddressBarKeyUp(short& KeyCode, short& Shift);
    void StatusBarKeyDown(short& KeyCode, short& Shift);
    void StatusBarKeyUp(short& KeyCode, short& Shift);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // NavigationBookkeeping::Events
    void setAddressText(const QString& url) override;
    void raiseNewDocumentStart(const QString& url, bool isTargetedToFrame,
                               const QString& targetFrameName, bool& cancel) override;
    void raiseBeforeNavigate2(const QString& url, bool& cancel) override;
    void raiseDocumentComplete(const QString& url) override;
    void addToAddressList(const QString& url) override;
    void raiseNewDocumentComplete(const QString& url, bool isTargetedToFrame,
                                  const QString& targetFrameName) override;

    void layoutParts();
    void markChanged(const QString& name);
    void goAction();
    void browserNavigate(const QUrl& url, const QVariant& postData = {},
                         const QVariant& headers = {});
    // Runs `load`, and runs it again in a fresh render process when the shown page is stuck.
    void loadMindingAStuckPage(const std::function<void()>& load);
    void onNavigationRequested(const QUrl& url, int type, bool isMainFrame, bool& cancel);
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void onDocumentComplete(bool topLevel, const QUrl& url);
    void onDownloadRequested(QWebEngineDownloadRequest* download);
    void handleSearch();
    // Finds the top window again and moves the event filter to it when it changed.
    void bindTopParent();
    QWidget* findTopParent() const;
    // The top window while the pane's event filter is on it; null otherwise.
    QWidget* watchedTopParent() const;
    void onFirstActivation();
    DocumentQueries& queries();

    // PaneInputFilter::Host
    QWidget* browserWindow() override { return hWndBrowser(); }
    QWidget* boundTopWindow() const override { return watchedTopParent(); }
    PaneInputFilter::ContextMenuState contextMenuState() override;
    void forwardInputEvents();

    void showFindBar();

    // Constituents.
    QComboBox* cboURL = nullptr;
    QPushButton* cmdGo = nullptr;
    QWebEngineView* WB = nullptr;
    QLineEdit* findBar_ = nullptr;

    QWebEngineProfile* profile_ = nullptr;
    DocumentSchemeHandler* handler_ = nullptr;
    PanePage* page_ = nullptr;
    NavigationBookkeeping bookkeeping_{*this};

    // Stored properties.
    bool popupWindowAllowed_ = true;
    bool openHomePageAtStart_ = true;
    bool addressBarVisible_ = true;
    bool statusBarVisible_ = true;
    bool mouseEventEnabled_ = true;
    bool keyboardEventEnabled_ = true;
    mutable QStringList changed_; // cleared when the store is written

    // Run-time state.
    QString statusText_;
    QString clickedUrl_;
    QPointer<QWidget> mhWndBrowser;
    // The top window: TopParent's answer, kept; found again when the pane changes parents in
    // the program. The event filter that sees its first activation is on it while
    // topParentWatched_ holds.
    QPointer<QWidget> topParent_;
    bool topParentWatched_ = false;
    bool runMode_ = false;
    bool activated_ = false;
    bool busy_ = false;
    std::unique_ptr<PaneInputFilter> input_;   // the listeners and what they report
    std::unique_ptr<DocumentQueries> queries_; // made at the first query

    // The navigation being reported: its engine values for BeforeNavigate2.
    bool currentNavigationTopLevel_ = true;
    int currentNavigationType_ = 0;
    std::function<QString(const QString&)> saveFileChooser_;
    quint64 loadSerial_ = 0;         // counts the loads the pane started
    bool replacingRenderer_ = false; // a stuck page's render process is being ended
};

} // namespace vd::pane
