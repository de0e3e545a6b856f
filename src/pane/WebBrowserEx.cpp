#include "pane/WebBrowserEx.h"

#include "common/DataDir.h"
#include "common/PropertyStore.h"
#include "common/Twips.h"
#include "pane/APIWin.h"
#include "pane/DocumentScheme.h"
#include "pane/Keystroke.h"
#include "pane/PanePage.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace vd::pane {

namespace {

// The stored properties, in the order they are written and read.
const char* const kPopupWindowAllowed = "PopupWindowAllowed";
const char* const kOpenHomePageAtStart = "OpenHomePageAtStart";
const char* const kAddressBarVisible = "AddressBarVisible";
const char* const kStatusBarVisible = "StatusBarVisible";
const char* const kMouseEventEnabled = "MouseEventEnabled";
const char* const kKeyboardEventEnabled = "KeyboardEventEnabled";

// How long a shown page may take to answer when a load starts before its render process is
// taken for stuck.
constexpr int kStuckPageMs = 2000;

// Design placement of the parts, in twips: left, top, width, height.
constexpr int kAddressDesign[4] = {240, 120, 3255, 300};
constexpr int kGoDesign[4] = {3600, 120, 975, 300};
constexpr int kBrowserDesign[4] = {240, 840, 3495, 2055};
constexpr int kGapTwips = 50;

QRect designRect(const int (&r)[4]) {
    return QRect(vd::twipsToPixels(r[0]), vd::twipsToPixels(r[1]), vd::twipsToPixels(r[2]),
                 vd::twipsToPixels(r[3]));
}

// Copies `source` to `target` through a temporary file beside the target, which replaces it
// only when the whole copy succeeded: a failed copy leaves an existing target as it was.
bool copyFileSafely(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0 || (n > 0 && out.write(buffer, n) != n)) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
    }
    return out.commit();
}

void readBool(const vd::PropertyStore& store, const char* key, bool& value) {
    const QVariant v = store.read(QLatin1String(key), true);
    if (v.canConvert<bool>())
        value = v.toBool();
}

} // namespace

WebBrowserEx::WebBrowserEx(QWidget* parent) : QWidget(parent) {
    profile_ = createPaneProfile(this, &handler_);

    cboURL = new QComboBox(this);
    cboURL->setObjectName(QStringLiteral("cboURL"));
    cboURL->setEditable(true);
    cboURL->setInsertPolicy(QComboBox::NoInsert);
    cboURL->setGeometry(designRect(kAddressDesign));

    cmdGo = new QPushButton(QStringLiteral("GO"), this);
    cmdGo->setObjectName(QStringLiteral("cmdGo"));
    cmdGo->setGeometry(designRect(kGoDesign));

    WB = new QWebEngineView(this);
    WB->setObjectName(QStringLiteral("WB"));
    page_ = new PanePage(profile_, handler_, this);
    WB->setPage(page_);
    WB->setGeometry(designRect(kBrowserDesign));

    findBar_ = new QLineEdit(this);
    findBar_->setObjectName(QStringLiteral("findBar"));
    findBar_->setPlaceholderText(QStringLiteral("Find in the document (Enter: next, Esc: close)"));
    findBar_->setClearButtonEnabled(true);
    findBar_->hide();

    PaneInputFilter::Host& inputHost = *this; // a private base: reachable here only
    input_ = std::make_unique<PaneInputFilter>(inputHost,
                                               PaneInputFilter::Parts{this, WB, cboURL, cmdGo});
    forwardInputEvents();

    resize(vd::twipsToPixels(kBrowserDesign[0] + kBrowserDesign[2] + 240),
           vd::twipsToPixels(kBrowserDesign[1] + kBrowserDesign[3] + 120));

    // The browser first: a focus request on the control lands in the browser.
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(WB);
    const QList<QWidget*> stops = tabStops();
    for (qsizetype i = 1; i < stops.size(); ++i)
        setTabOrder(stops[i - 1], stops[i]);

    connect(cmdGo, &QPushButton::clicked, this, [this] { goAction(); });
    connect(cboURL, &QComboBox::activated, this, [this](int) { goAction(); });
    // The combo box also takes an edited text that matches one of its entries for a choice of
    // that entry when its editor loses the focus: a read's focus request would then load the
    // document again under the read. The address box navigates on GO, Enter and a choice from
    // its list only.
    QObject::disconnect(cboURL->lineEdit(), &QLineEdit::editingFinished, cboURL, nullptr);
    // The combo box hands its keys to its line edit by a direct call, past the line edit's
    // filters: Enter is caught on both.
    cboURL->installEventFilter(this);
    cboURL->lineEdit()->installEventFilter(this);
    findBar_->installEventFilter(this);
    connect(findBar_, &QLineEdit::returnPressed, this,
            [this] { page_->findText(findBar_->text()); });

    connect(page_, &PanePage::navigationRequested, this, &WebBrowserEx::onNavigationRequested);
    connect(page_, &QWebEnginePage::loadingChanged, this, &WebBrowserEx::onLoadingChanged);
    connect(page_, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        const QString shown = page_->publicUrl(url).toString();
        // The address box follows the document shown, also where no new document was counted
        // as begun (a page that went back by itself while it loaded), but not over what the
        // user is typing.
        QLineEdit* edit = cboURL->lineEdit();
        if (cboURL->currentText() != shown && !(edit->hasFocus() && edit->isModified()))
            cboURL->setEditText(shown);
        emit NavigateComplete2(page_, shown);
    });
    connect(page_, &PanePage::frameNavigated, this,
            [this](const QUrl& url) { emit NavigateComplete2(page_, url.toString()); });
    connect(page_, &PanePage::frameCompleted, this,
            [this](const QUrl& url) { onDocumentComplete(false, url); });
    connect(page_, &QWebEnginePage::titleChanged, this,
            [this](const QString&) { emit TitleChange(LocationTitle()); });
    connect(profile_, &QWebEngineProfile::downloadRequested, this,
            &WebBrowserEx::onDownloadRequested);

    layoutParts();
}

void WebBrowserEx::forwardInputEvents() {
    // Signal to signal: handlers of the pane's events run within the filter's emit, so what
    // they set by reference (cancel, say) is there when the filter reads it back.
    using F = PaneInputFilter;
    const F* in = input_.get();
    connect(in, &F::UserControlMouseDown, this, &WebBrowserEx::UserControlMouseDown);
    connect(in, &F::UserControlMouseUp, this, &WebBrowserEx::UserControlMouseUp);
    connect(in, &F::UserControlMouseMove, this, &WebBrowserEx::UserControlMouseMove);
    connect(in, &F::WebBrowserMouseDown, this, &WebBrowserEx::WebBrowserMouseDown);
    connect(in, &F::WebBrowserMouseUp, this, &WebBrowserEx::WebBrowserMouseUp);
    connect(in, &F::WebBrowserMouseMove, this, &WebBrowserEx::WebBrowserMouseMove);
    connect(in, &F::WebBrowserMouseDownContextMenu, this,
            &WebBrowserEx::WebBrowserMouseDownContextMenu);
    connect(in, &F::WebBrowserMouseUpContextMenu, this,
            &WebBrowserEx::WebBrowserMouseUpContextMenu);
    connect(in, &F::WebBrowserDblClick, this, &WebBrowserEx::WebBrowserDblClick);
    connect(in, &F::AddressBarContextMenu, this, &WebBrowserEx::AddressBarContextMenu);
    connect(in, &F::WebBrowserKeyDown, this, &WebBrowserEx::WebBrowserKeyDown);
    connect(in, &F::WebBrowserKeyUp, this, &WebBrowserEx::WebBrowserKeyUp);
    connect(in, &F::GoButtonKeyUp, this, &WebBrowserEx::GoButtonKeyUp);
    connect(in, &F::AddressBarKeyUp, this, &WebBrowserEx::AddressBarKeyUp);
}

WebBrowserEx::~WebBrowserEx() {
    // Terminate: the listener first, then the browser, its page, and last the profile.
    input_->detachKeyboardListener();
    input_->detachMouseListener();
    if (QWidget* top = watchedTopParent())
        top->removeEventFilter(this);
    delete WB;
    WB = nullptr;
    delete page_;
    page_ = nullptr;
}

// --- property store -----------------------------------------------------------------------

void WebBrowserEx::ReadProperties(const vd::PropertyStore& store, bool userMode) {
    readBool(store, kPopupWindowAllowed, popupWindowAllowed_);
    readBool(store, kOpenHomePageAtStart, openHomePageAtStart_);
    readBool(store, kAddressBarVisible, addressBarVisible_);
    readBool(store, kStatusBarVisible, statusBarVisible_);
    readBool(store, kMouseEventEnabled, mouseEventEnabled_);
    readBool(store, kKeyboardEventEnabled, keyboardEventEnabled_);
    bookkeeping_.clearPending();
    if (!userMode)
        return;
    runMode_ = true;
    bindTopParent();
}

void WebBrowserEx::WriteProperties(vd::PropertyStore& store) const {
    store.write(QLatin1String(kPopupWindowAllowed), popupWindowAllowed_, true);
    store.write(QLatin1String(kOpenHomePageAtStart), openHomePageAtStart_, true);
    store.write(QLatin1String(kAddressBarVisible), addressBarVisible_, true);
    store.write(QLatin1String(kStatusBarVisible), statusBarVisible_, true);
    store.write(QLatin1String(kMouseEventEnabled), mouseEventEnabled_, true);
    store.write(QLatin1String(kKeyboardEventEnabled), keyboardEventEnabled_, true);
    changed_.clear();
}

void WebBrowserEx::markChanged(const QString& name) {
    if (!changed_.contains(name))
        changed_.append(name);
}

// --- properties ---------------------------------------------------------------------------

QList<QWidget*> WebBrowserEx::tabStops() const {
    return {WB, cboURL, cmdGo};
}

QWidget* WebBrowserEx::TopParent() {
    if (!topParent_) {
        // Found here, it is not watched: the filter went with the window that was.
        topParent_ = findTopParent();
        topParentWatched_ = false;
    }
    return topParent_;
}

QWidget* WebBrowserEx::findTopParent() const {
    QWidget* w = parentWidget();
    while (w && !w->isWindow())
        w = w->parentWidget();
    return w;
}

QWidget* WebBrowserEx::watchedTopParent() const {
    return topParentWatched_ ? topParent_.data() : nullptr;
}

void WebBrowserEx::setPopupWindowAllowed(bool value) {
    popupWindowAllowed_ = value;
    markChanged(QLatin1String(kPopupWindowAllowed));
}

void WebBrowserEx::setOpenHomePageAtStart(bool value) {
    openHomePageAtStart_ = value;
    markChanged(QLatin1String(kOpenHomePageAtStart));
}

void WebBrowserEx::setAddressBarVisible(bool value) {
    addressBarVisible_ = value;
    cmdGo->setVisible(value);
    cboURL->setVisible(value);
    layoutParts();
    markChanged(QLatin1String(kAddressBarVisible));
}

void WebBrowserEx::setStatusBarVisible(bool value) {
    statusBarVisible_ = value;
    layoutParts();
    markChanged(QLatin1String(kStatusBarVisible));
}

void WebBrowserEx::setKeyboardEventEnabled(bool value) {
    keyboardEventEnabled_ = value;
    markChanged(QLatin1String(kKeyboardEventEnabled));
    if (!runMode_)
        return;
    if (value) {
        if (!input_->keyboardListener())
            input_->attachKeyboardListener();
    } else {
        input_->detachKeyboardListener();
    }
}

QWebEnginePage* WebBrowserEx::Document() const {
    return page_;
}

QString WebBrowserEx::LocationName() const {
    const QString title = LocationTitle();
    if (!title.isEmpty())
        return title;
    return LocationURL();
}

QString WebBrowserEx::LocationTitle() const {
    if (!page_)
        return {};
    const QString title = page_->title();
    // Without a title of its own the engine reports the page's URL; report the document's.
    if (title == page_->url().toString() || title == page_->url().toDisplayString())
        return page_->publicUrl().toString();
    return title;
}

QString WebBrowserEx::LocationURL() const {
    if (!page_)
        return {};
    const QUrl url = page_->publicUrl();
    return url.isEmpty() ? QString() : url.toString();
}

QWidget* WebBrowserEx::hWndBrowser() {
    if (!mhWndBrowser)
        handleSearch();
    return mhWndBrowser;
}

QWidget* WebBrowserEx::hWndAddressBar() const {
    return cboURL;
}
QWidget* WebBrowserEx::hWndGoButton() const {
    return cmdGo;
}

QUrl WebBrowserEx::urlFromText(const QString& text, const QString& workingDirectory) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // A local path only when such a file exists (relative to the folder, or absolute); anything
    // else is a web address, with or without its scheme.
    return QUrl::fromUserInput(trimmed, workingDirectory);
}

QUrl WebBrowserEx::homePageUrl() {
    return QUrl::fromLocalFile(vd::dataDir() + QStringLiteral("pane/home.html"));
}

QUrl WebBrowserEx::searchPageUrl() {
    return QUrl::fromLocalFile(vd::dataDir() + QStringLiteral("pane/search.html"));
}

bool WebBrowserEx::documentLoading() const {
    return page_->loading();
}

bool WebBrowserEx::pageAnswers(int timeoutMs, const std::function<bool()>& giveUp) {
    return page_->answers(timeoutMs, giveUp);
}

void WebBrowserEx::setSaveFileChooser(std::function<QString(const QString&)> chooser) {
    saveFileChooser_ = std::move(chooser);
}

// --- methods ------------------------------------------------------------------------------

void WebBrowserEx::browserNavigate(const QUrl& url, const QVariant& postData,
                                   const QVariant& headers) {
    if (!url.isValid() || url.isEmpty())
        return;
    if (postData.isNull() && headers.isNull()) {
        loadMindingAStuckPage([this, url] { page_->loadDocument(url); });
        return;
    }
    QWebEngineHttpRequest request(url, postData.isNull() ? QWebEngineHttpRequest::Get
                                                         : QWebEngineHttpRequest::Post);
    if (!postData.isNull())
        request.setPostData(postData.toByteArray());
    const QStringList lines =
        headers.toString().split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            request.setHeader(line.left(colon).trimmed().toLatin1(),
                              line.mid(colon + 1).trimmed().toLatin1());
    }
    loadMindingAStuckPage([this, request] { page_->loadRequest(request); });
}

void WebBrowserEx::loadMindingAStuckPage(const std::function<void()>& load) {
    // A page stuck in a script holds its render process, and the engine's next load waits on
    // it for good. The shown page is asked for a trivial answer as the load starts; when none
    // has come by the time limit and the page is still in the same process, that process is
    // ended and the load starts again in a fresh one.
    const quint64 serial = ++loadSerial_;
    const qint64 pid = page_->renderProcessPid();
    auto answered = std::make_shared<bool>(false);
    page_->probe(answered);
    load();
    QTimer::singleShot(kStuckPageMs, this, [this, serial, pid, answered, load] {
        if (*answered || serial != loadSerial_ || pid <= 0 || page_->renderProcessPid() != pid)
            return;
        // The ended process's load reports no document.
        replacingRenderer_ = true;
        const bool ended = page_->replaceRenderer([this, serial, load] {
            replacingRenderer_ = false;
            if (serial == loadSerial_)
                load();
        });
        if (!ended)
            replacingRenderer_ = false;
    });
}

void WebBrowserEx::Navigate(const QString& URL, const QVariant&, const QVariant&,
                            const QVariant& PostData, const QVariant& Headers) {
    bookkeeping_.clearPending();
    browserNavigate(urlFromText(URL), PostData, Headers);
}

void WebBrowserEx::Navigate2(const QVariant& URL, const QVariant&, const QVariant&,
                             const QVariant& PostData, const QVariant& Headers) {
    bookkeeping_.clearPending();
    const QUrl url = URL.canConvert<QUrl>() && URL.typeId() == QMetaType::QUrl
                         ? URL.toUrl()
                         : urlFromText(URL.toString());
    browserNavigate(url, PostData, Headers);
}

void WebBrowserEx::GoHome() {
    bookkeeping_.clearPending();
    browserNavigate(homePageUrl());
}

void WebBrowserEx::GoSearch() {
    browserNavigate(searchPageUrl());
}
void WebBrowserEx::GoBack() {
    page_->triggerAction(QWebEnginePage::Back);
}
void WebBrowserEx::GoForward() {
    page_->triggerAction(QWebEnginePage::Forward);
}
void WebBrowserEx::StopNavigation() {
    page_->triggerAction(QWebEnginePage::Stop);
}

void WebBrowserEx::Refresh() {
    bookkeeping_.clearPending();
    page_->triggerAction(QWebEnginePage::Reload);
}

void WebBrowserEx::Refresh2(const QVariant& Level) {
    bookkeeping_.clearPending();
    // Level 3 is the complete refresh, which bypasses the cache.
    page_->triggerAction(Level.toInt() == 3 ? QWebEnginePage::ReloadAndBypassCache
                                            : QWebEnginePage::Reload);
}

void WebBrowserEx::Copy() {
    QApplication::clipboard()->clear();
    page_->triggerAction(QWebEnginePage::Copy);
}

void WebBrowserEx::Cut() {
    QApplication::clipboard()->clear();
    page_->triggerAction(QWebEnginePage::Cut);
}

void WebBrowserEx::Paste() {
    page_->triggerAction(QWebEnginePage::Paste);
}
void WebBrowserEx::SelectAll() {
    page_->triggerAction(QWebEnginePage::SelectAll);
}
void WebBrowserEx::FindFiles() {
    showFindBar();
}

void WebBrowserEx::FindText() {
    QWidget* browser = hWndBrowser();
    if (!browser)
        browser = WB;
    sendKeystrokeAndWait(
        browser, Qt::Key_F, Qt::ControlModifier, [this] { return findBar_->isVisible(); }, 2000);
}

void WebBrowserEx::showFindBar() {
    findBar_->show();
    layoutParts();
    findBar_->raise();
    findBar_->setFocus(Qt::ShortcutFocusReason);
    findBar_->selectAll();
}

void WebBrowserEx::Save() {
    const QString location = LocationURL();
    if (location.isEmpty())
        return;
    const QUrl url = page_->publicUrl();
    QString suggested = url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName()
                                          : LocationTitle() + QStringLiteral(".html");
    suggested = QDir::home().filePath(suggested);
    const QString path =
        saveFileChooser_ ? saveFileChooser_(suggested)
                         : QFileDialog::getSaveFileName(this, QStringLiteral("Save As"), suggested);
    if (path.isEmpty())
        return;
    if (url.isLocalFile()) {
        // The document as it is on disk (an XML file as its markup, a PDF as the PDF).
        if (QFileInfo(path).absoluteFilePath() == QFileInfo(url.toLocalFile()).absoluteFilePath())
            return;
        copyFileSafely(url.toLocalFile(), path);
        return;
    }
    page_->save(path, QWebEngineDownloadRequest::SingleHtmlSaveFormat);
}

// --- layout -------------------------------------------------------------------------------

void WebBrowserEx::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

void WebBrowserEx::layoutParts() {
    WB->raise();
    if (addressBarVisible_) {
        const int widthTw = vd::pixelsToTwips(width());
        const int heightTw = vd::pixelsToTwips(height());
        const int goLeftTw = widthTw - vd::pixelsToTwips(cmdGo->width());
        cmdGo->move(vd::twipsToPixels(goLeftTw), 0);
        cboURL->setGeometry(0, 0, std::max(0, vd::twipsToPixels(goLeftTw - kGapTwips)),
                            cboURL->height());
        const int browserTopTw = vd::pixelsToTwips(cboURL->height()) + kGapTwips;
        WB->setGeometry(0, vd::twipsToPixels(browserTopTw), width(),
                        std::max(0, vd::twipsToPixels(heightTw - browserTopTw)));
    }
    if (findBar_->isVisible()) {
        const QRect area = WB->geometry();
        const int h = findBar_->sizeHint().height();
        findBar_->setGeometry(area.left(), area.bottom() + 1 - h, area.width(), h);
        findBar_->raise();
    }
}

// --- address box and GO -------------------------------------------------------------------

void WebBrowserEx::goAction() {
    const QString text = cboURL->currentText();
    if (text.isEmpty())
        return;
    browserNavigate(urlFromText(text));
}

// --- events of the browser ----------------------------------------------------------------

void WebBrowserEx::onNavigationRequested(const QUrl& url, int type, bool isMainFrame,
                                         bool& cancel) {
    currentNavigationTopLevel_ = isMainFrame;
    currentNavigationType_ = type;
    bookkeeping_.beforeNavigate(isMainFrame, url.toString(), QString(), cancel);
}

void WebBrowserEx::onLoadingChanged(const QWebEngineLoadingInfo& info) {
    if (replacingRenderer_)
        return;
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus: {
        busy_ = true;
        // The engine does not ask before some loads (about:blank); they are reported here.
        const QUrl url = page_->publicUrl(info.url());
        if (url != page_->takeLastAskedMainUrl()) {
            currentNavigationTopLevel_ = true;
            currentNavigationType_ = QWebEnginePage::NavigationTypeTyped;
            bool cancel = false;
            bookkeeping_.beforeNavigate(true, url.toString(), QString(), cancel);
            if (cancel)
                page_->triggerAction(QWebEnginePage::Stop);
        }
        break;
    }
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // A failed load shows the engine's error page, which completes like a document.
        busy_ = false;
        onDocumentComplete(true, page_->publicUrl(info.url()));
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        // Cancelled, stopped, or turned into a download: no document completed.
        busy_ = false;
        break;
    }
}

void WebBrowserEx::onDocumentComplete(bool topLevel, const QUrl& url) {
    if (runMode_ && !mhWndBrowser)
        handleSearch();
    bookkeeping_.documentComplete(topLevel, url.toString());
}

void WebBrowserEx::handleSearch() {
    if (QWidget* browser = APIWin::FindBrowserWindow(this)) {
        if (browser != mhWndBrowser) {
            mhWndBrowser = browser;
            browser->installEventFilter(this);
        }
    }
}

void WebBrowserEx::onDownloadRequested(QWebEngineDownloadRequest* download) {
    if (download->page() != page_)
        return;
    if (download->isSavePageDownload())
        return; // the pane's own Save
    // A document the engine cannot show: a page of ours says so, in place of a download.
    const QUrl url = page_->publicUrl(download->url());
    const QString mimeType = download->mimeType();
    download->cancel();
    page_->loadUrl(handler_->unshownUrlFor(url, mimeType));
}

void WebBrowserEx::setAddressText(const QString& url) {
    cboURL->setEditText(url);
}

void WebBrowserEx::raiseNewDocumentStart(const QString& url, bool isTargetedToFrame,
                                         const QString& targetFrameName, bool& cancel) {
    emit NewDocumentStart(page_, url, isTargetedToFrame, targetFrameName, cancel);
}

void WebBrowserEx::raiseBeforeNavigate2(const QString& url, bool& cancel) {
    QVariant flags(currentNavigationType_);
    QVariant targetFrameName{QString()};
    QVariant postData;
    QVariant headers;
    emit BeforeNavigate2(page_, url, flags, targetFrameName, postData, headers, cancel);
}

void WebBrowserEx::raiseDocumentComplete(const QString& url) {
    emit DocumentComplete(page_, url);
}

void WebBrowserEx::addToAddressList(const QString& url) {
    // Inserting the first entry would make it the current one and replace the typed text.
    const QString text = cboURL->currentText();
    APIWin::AddUniqueItem(cboURL, url, 0);
    if (cboURL->currentText() != text)
        cboURL->setEditText(text);
}

void WebBrowserEx::raiseNewDocumentComplete(const QString& url, bool isTargetedToFrame,
                                            const QString& targetFrameName) {
    emit NewDocumentComplete(page_, url, isTargetedToFrame, targetFrameName);
}

// --- containing window and first activation ---------------------------------------------

void WebBrowserEx::bindTopParent() {
    QWidget* watched = watchedTopParent();
    topParent_ = findTopParent();
    if (topParent_ != watched) {
        if (watched)
            watched->removeEventFilter(this);
        if (topParent_)
            topParent_->installEventFilter(this);
    }
    topParentWatched_ = topParent_ != nullptr;
}

void WebBrowserEx::onFirstActivation() {
    if (activated_)
        return;
    activated_ = true;
    bool cancel = false;
    emit IntializeBeforeGoHome(cancel);
    if (!cancel)
        GoHome();
    if (keyboardEventEnabled_)
        input_->attachKeyboardListener();
    if (mouseEventEnabled_)
        input_->attachMouseListener();
}

bool WebBrowserEx::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange && runMode_)
        bindTopParent();
    return QWidget::event(event);
}

bool WebBrowserEx::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedTopParent() && event->type() == QEvent::WindowActivate) {
        if (!activated_)
            onFirstActivation();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((watched == cboURL || watched == cboURL->lineEdit()) &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        // Enter in the address box navigates; the box never gets the key.
        goAction();
        return true;
    }
    if (watched == findBar_ && key->key() == Qt::Key_Escape) {
        findBar_->hide();
        page_->findText(QString());
        WB->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (watched == mhWndBrowser && key->key() == Qt::Key_F &&
        (key->modifiers() & Qt::ControlModifier)) {
        showFindBar();
        return true;
    }
    return false;
}

} // namespace vd::pane
