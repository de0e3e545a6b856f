#include "app/Form1.h"

#include "app/AppLog.h"
#include "app/HelpCommand.h"
#include "app/KeyboardAccess.h"
#include "app/MainTextBox.h"
#include "app/MonitorWindow.h"
#include "app/OpenCommand.h"
#include "app/PaneReading.h"
#include "app/ReadingMenu.h"
#include "app/ReadingStatus.h"
#include "app/RememberedReading.h"
#include "app/SaveSpeechCommand.h"
#include "app/SessionBus.h"
#include "app/SplashWindow.h"
#include "app/VoicesCommand.h"
#include "browser/FileBrowser.h"
#include "browser/FileListWidget.h"
#include "browser/FolderTreeWidget.h"
#include "browser/shell/ContextMenu.h"
#include "browser/shell/IconCache.h"
#include "browser/shell/ShellFolder.h"
#include "common/MessageBoxes.h"
#include "common/PropertyStore.h"
#include "common/Twips.h"
#include "pane/SpokenWordHighlight.h"
#include "pane/WebBrowserEx.h"
#include "skin/PictureButton.h"
#include "skin/SliderDesign.h"
#include "skin/tavSlider.h"
#include "speech/Form2.h"
#include "speech/platform/SpVoice.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>

namespace vd::app {

using speech::platform::SpeechError;

namespace {
constexpr int kDesignWidthTwips = 12000;
constexpr int kDesignHeightTwips = 9000;

} // namespace

Form1::Form1(VoiceFactory createVoice, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), createVoice_(std::move(createVoice)),
      skin_(this) {
    qCDebug(lcApp) << "creating the main window";
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Varedida " VAREDIDA_VERSION));
    if (!createVoice_)
        createVoice_ = [] { return std::make_unique<speech::platform::SpVoice>(); };
    const QSize design(twipsToPixels(kDesignWidthTwips), twipsToPixels(kDesignHeightTwips));
    resize(design);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() -
             QPoint(design.width() / 2, design.height() / 2));
    reading_ = std::make_unique<speech::ReadingSources>(this);
    createControls();
}

Form1::~Form1() {
    browser::shell::setOpenInPaneHandler({});
    fileBrowser_.reset();
    if (playback_)
        playback_->releaseVoice();
    delete form2_.data();
    delete form3_.data();
    delete start_.data();
}

void Form1::createControls() {
    mainTxtBox_ = new MainTextBox(this);
    mainTxtBox_->hide();
    mainTxtBox_->setText(speech::kGreeting + QStringLiteral("\r\n"));

    buttons_ = skin_.createButtons();
    const MainButtons& b = buttons_;
    connect(b.play, &skin::PictureButton::clicked, this, &Form1::speakbtn_Click);
    connect(b.pause, &skin::PictureButton::clicked, this, &Form1::pausebtn_Click);
    connect(b.stop, &skin::PictureButton::clicked, this, &Form1::stopbtn_Click);
    connect(b.reset, &skin::PictureButton::clicked, this, &Form1::resetbtn_Click);
    connect(b.options, &skin::PictureButton::clicked, this, &Form1::option1_Click);
    connect(b.open, &skin::PictureButton::clicked, this, &Form1::openbtn_Click);
    connect(b.playWhole, &skin::PictureButton::clicked, this, &Form1::btn2_Click);
    connect(b.playSelection, &skin::PictureButton::clicked, this, &Form1::btn3_Click);
    connect(b.help, &skin::PictureButton::clicked, this, &Form1::yo_Click);
    connect(b.exit, &skin::PictureButton::clicked, this, &Form1::btn1_Click);
    connect(b.minimise, &skin::PictureButton::clicked, this, &Form1::min_Click);
    connect(b.monitor, &skin::PictureButton::clicked, this, &Form1::yin_Click);
    connect(b.man, &skin::PictureButton::clicked, this, &Form1::man_Click);
    connect(b.woman, &skin::PictureButton::clicked, this, &Form1::woman_Click);

    // The voice list mirrors the installed voices; only the program changes its selection.
    voiceCB_ = new QComboBox(this);
    voiceCB_->setObjectName(QStringLiteral("VoiceCB"));
    voiceCB_->hide();
    voiceCB_->setEnabled(false);

    // The document pane; the window's stored design values keep pop-up windows off.
    wb_ = new pane::WebBrowserEx(this);
    wb_->setObjectName(QStringLiteral("WB"));
    PropertyStore paneStore;
    paneStore.write(QStringLiteral("PopupWindowAllowed"), false, true);
    wb_->ReadProperties(paneStore, true);
    open_ = std::make_unique<OpenCommand>(wb_, this);
    help_ = new HelpCommand(this);
    save_ = std::make_unique<SaveSpeechCommand>(wb_, reading_.get(), this);
    follower_ = std::make_unique<PaneFollower>(wb_);

    // The folder tree and the file list; the file browser fills them at load. A file opened
    // from the list or from an item's menu goes to the pane.
    treeView1_ = new browser::FolderTreeWidget(this);
    treeView1_->setObjectName(QStringLiteral("TreeView1"));
    listView1_ = new browser::FileListWidget(this);
    listView1_->setObjectName(QStringLiteral("ListView1"));
    const auto openInPane = [this](const QByteArray& path) {
        if (!commandsBlocked())
            wb_->Navigate(browser::shell::fileUrl(path).toString());
    };
    fileBrowser_ = std::make_unique<browser::FileBrowser>(treeView1_, listView1_, openInPane);
    browser::shell::setOpenInPaneHandler(openInPane);

    rateSldr_ = skin::createRateSlider(this);
    volumeSldr_ = skin::createVolumeSlider(this);
    connect(rateSldr_, &skin::tavSlider::ValueChanged, this, [this] {
        if (voiceSettings_)
            voiceSettings_->rateChanged();
    });
    connect(volumeSldr_, &skin::tavSlider::ValueChanged, this, [this] {
        if (voiceSettings_)
            voiceSettings_->volumeChanged();
    });

    // The splitter bars between the tree and the list and between the list and the pane.
    skin_.createBars();
    skin_.keepOnSpots(b, rateSldr_, volumeSldr_);
    // Moves over the bare window put lit buttons back.
    setMouseTracking(true);
    tabs_ = installKeyboardAccess(
        this, {b, rateSldr_, volumeSldr_, treeView1_, listView1_, wb_}, [this] { saveSpeech(); },
        [this] { readArticle(); });
    new VoicesCommand(*this, {b.man, b.woman});
    // A right click in the document: a small menu of reading commands (and the link's).
    new ReadingMenu(wb_, this,
                    {[this] { btn3_Click(); }, [this] { readArticle(); }, [this] { saveSpeech(); },
                     [this] { return commandsBlocked(); }, [this] { return unloaded_; }});
}

pane::SpokenWordHighlight* Form1::spokenWordHighlight() const {
    return follower_->highlight();
}

browser::cLVHeaderSortIcons& Form1::HdrIcons() const {
    return fileBrowser_->HdrIcons();
}

skin::PictureButton* Form1::button(const QString& name) const {
    return findChild<skin::PictureButton*>(name);
}

MonitorWindow* Form1::Form3() {
    if (!form3_) {
        form3_ = new MonitorWindow();
        form3_->setAttribute(Qt::WA_DeleteOnClose);
        form3_->makeTopmost();
        connect(form3_, &MonitorWindow::textDropped, this, &Form1::monitorTextDropped);
        connect(form3_, &MonitorWindow::doubleClicked, this, &Form1::monitorDoubleClicked);
    }
    return form3_;
}

speech::Form2* Form1::Form2() {
    if (!form2_ || form2_->isClosed())
        form2_ = new speech::Form2(voice_.get(), playback_.get(), this);
    return form2_;
}

QFileDialog* Form1::ComDlg() {
    return open_->dialog();
}

QString Form1::GetDirectory() {
    return OpenCommand::sampleFolder();
}

void Form1::openbtn_Click() {
    if (!commandsBlocked())
        open_->run();
}

void Form1::setStartDocument(const QString& pathOrUrl) {
    open_->setStartDocument(pathOrUrl);
}

void Form1::openHandedDocument(const QString& pathOrUrl) {
    if (!commandsBlocked())
        setStartDocument(pathOrUrl);
    monitorDoubleClicked();
}

void Form1::btn2_Click() {
    reading_->playWholeDocument();
}

void Form1::btn3_Click() {
    reading_->playSelection();
}

void Form1::readArticle() {
    reading_->playArticle();
}

SaveSpeechCommand::Speech Form1::speechToSave() {
    return {voice_.get(), playback_ ? playback_->SpeakFlags() : 0, mainText(),
            [this] { stopbtn_Click(); }};
}

void Form1::saveSpeech() {
    if (!commandsBlocked())
        save_->run(speechToSave());
}

bool Form1::saveSpeechAs(const speech::SaveSpeechDialog::Choice& choice) {
    return !commandsBlocked() && save_->saveAs(choice, speechToSave());
}

speech::ReadingView::Result
Form1::copyFromDocument(Copy what, const std::function<bool()>& cancelled,
                        const std::function<void(const QString&)>& early) {
    // The unload closes the reading sources, which cancels a read under way.
    return copyFromPane(*wb_, *follower_, what, cancelled, early);
}

void Form1::speak() {
    if (playback_ && !unloaded_)
        playback_->speak();
}

bool Form1::canSpeakInParts(const QString& text) const {
    return playback_ && !unloaded_ && playback_->canSpeakFrom(text);
}

void Form1::speakOn(int offset) {
    if (playback_ && !unloaded_)
        playback_->speakOn(offset);
}

int Form1::spokenPosition() const {
    return playback_ ? playback_->spokenPosition() : 0;
}

bool Form1::speechPaused() const {
    return playback_ && playback_->Speaking() && playback_->Paused();
}

void Form1::stopSpeech() {
    if (playback_ && !unloaded_)
        playback_->stop();
}

void Form1::reloadDocument() {
    wb_->Refresh();
}

QString Form1::clipboardText() const {
    return QGuiApplication::clipboard()->text();
}

bool Form1::commandsBlocked() const {
    return reading_->busy() || unloaded_;
}

void Form1::yo_Click() {
    help_->run();
}

void Form1::min_Click() {
    setWindowState(Qt::WindowMinimized);
    show();
}

void Form1::btn1_Click() {
    close();
}

void Form1::yin_Click() {
    if (monitorShown_ != 0) {
        Form3()->hide();
        monitorShown_ = 0;
    } else {
        monitorShown_ = 1;
        Form3()->show();
        form3_->makeTopmost();
    }
}

void Form1::option1_Click() {
    if (commandsBlocked())
        return;
    Form2()->show();
    form2_->raise();
    form2_->activateWindow();
}

bool Form1::load() {
    qCDebug(lcApp) << "load";
    // The splash window covers the load.
    start_ = new SplashWindow();
    start_->setAttribute(Qt::WA_DeleteOnClose);
    start_->show();
    // The browser, the pane and the bars take their shares of the window.
    skin_.registerBand(treeView1_, listView1_, wb_);
    // The hourglass shows while the file browser fills.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The icon cache is ready before the browser asks it for icons.
    browser::shell::FileIconInit(true);
    // The window has no icon of its own.
    setWindowIcon(QIcon());
    // The folder tree opens from the Desktop.
    fileBrowser_->OpenFileBrowser();
    qCDebug(lcApp) << "load: the file browser is open";
    QGuiApplication::restoreOverrideCursor();
    // The monitor window exists, topmost and hidden, and counts as shown.
    Form3()->makeTopmost();
    monitorShown_ = 1;

    // From the voice on, any failure ends the program through the initialisation error.
    try {
        voice_ = createVoice_();
        if (!voice_)
            throw SpeechError(speech::platform::errors::kNoVoice,
                              tr("The voice could not be created"));
        playback_ = std::make_unique<speech::PlaybackController>(voice_.get(), this);
        playback_->setPauseToggle(0);
        new ReadingStatus(this, buttons_.play, buttons_.pause, playback_.get());
        voiceSettings_ =
            std::make_unique<speech::VoiceSettings>(voice_.get(), playback_.get(), this);
        connect(voice_.get(), &speech::platform::ISpeechVoice::VoiceChange, this,
                &Form1::onVoiceChange);
        qCDebug(lcApp) << "load: the voice is created";
        // The voice list, its first entry selected (the first voice).
        voiceSettings_->fillVoiceList();
        // The sliders take the voice's rate and volume; a value outside a slider's range
        // is refused and ends the start-up.
        voiceSettings_->takeVoiceValues();
        // The controls' places as fractions of the window's design size.
        skin_.captureSpots();
        qCDebug(lcApp) << "load: the voice list and the sliders are filled";
        // The options dialog, hidden: its initialisation sets the flags, the output and
        // the format.
        Form2();
        qCDebug(lcApp) << "load: the options dialog is initialised";
        // The clipboard's text at start-up: a selection equal to it is not spoken.
        reading_->setClipboardBaseline(QGuiApplication::clipboard()->text());
        // Not speaking, not paused.
        playback_->UpdatePlaybackState(false, false);
        // The splash window goes once the window is ready.
        if (start_)
            start_->close();
        // The pane starts on an empty page (its first activation sends it home).
        wb_->Navigate(QStringLiteral("about:blank"));
    } catch (const SpeechError& e) {
        initialisationError(e.description());
        return false;
    } catch (const skin::PropertyError& e) {
        initialisationError(e.description());
        return false;
    } catch (const std::exception& e) {
        initialisationError(QString::fromLocal8Bit(e.what()));
        return false;
    }

    // The monitor, topmost again, is shown.
    Form3()->makeTopmost();
    Form3()->show();
    publishOnSessionBus(*this);
    new RememberedReading(*this, speech::RememberedSettings());
    loaded_ = true;
    qCDebug(lcApp) << "load: done";
    return true;
}

void Form1::woman_Click() {
    if (!commandsBlocked() && voiceSettings_)
        voiceSettings_->chooseWoman();
}

void Form1::man_Click() {
    if (!commandsBlocked() && voiceSettings_)
        voiceSettings_->chooseMan();
}

void Form1::onVoiceChange(int, qint64, const speech::platform::ObjectTokenPtr& token) {
    if (voiceSettings_)
        voiceSettings_->onVoiceChange(token);
}

void Form1::resetbtn_Click() {
    if (!commandsBlocked() && voiceSettings_)
        voiceSettings_->reset();
}

void Form1::setVoiceEntries(const QStringList& descriptions) {
    voiceCB_->clear();
    voiceCB_->addItems(descriptions);
}

QStringList Form1::voiceEntries() const {
    QStringList entries;
    for (int i = 0; i < voiceCB_->count(); ++i)
        entries << voiceCB_->itemText(i);
    return entries;
}

void Form1::showVoiceEntry(int index) {
    voiceCB_->setCurrentIndex(index);
}

int Form1::shownVoiceEntry() const {
    return voiceCB_->currentIndex();
}

int Form1::rateValue() const {
    return rateSldr_->Value();
}

void Form1::setRateValue(int value) {
    rateSldr_->setValue(value);
}

int Form1::volumeValue() const {
    return volumeSldr_->Value();
}

void Form1::setVolumeValue(int value) {
    volumeSldr_->setValue(value);
}

void Form1::voiceChosen(const QString& description) {
    // The voice buttons say which voice speaks, for those who cannot see the skin.
    const QString now = tr("Speaking with %1").arg(description);
    buttons_.man->setAccessibleDescription(now);
    buttons_.woman->setAccessibleDescription(now);
}

void Form1::setMainText(const QString& text) {
    streamsBeforeText_ = playback_ ? playback_->lastStream() : 0;
    mainTxtBox_->setText(text);
    follower_->textSet(text, mainTxtBox_->changes(), streamsBeforeText_);
}

void Form1::extendMainText(const QString& text) {
    // The speech of the text the box held goes on: its words are this text's too.
    mainTxtBox_->setText(text);
    follower_->textSet(text, mainTxtBox_->changes(), streamsBeforeText_);
}

void Form1::wordSpoken(int stream, int start, int length) {
    follower_->word(stream, start, length, mainTxtBox_->changes());
}

void Form1::speechEnded(int stream) {
    follower_->ended(stream);
}

void Form1::initialisationError(const QString& description) {
    qCWarning(lcApp) << "initialisation failed:" << description;
    const QString crlf = QStringLiteral("\r\n");
    showMessage(QStringLiteral("DUVOve"), QStringLiteral("Error in initialization: ") + crlf +
                                              crlf + description + crlf + crlf +
                                              QStringLiteral("Shutting down."));
    releaseVoice();
    if (start_)
        start_->close();
    closeOtherWindows();
}

void Form1::closeOtherWindows() {
    if (form2_)
        form2_->close();
    if (form3_)
        form3_->close();
}

void Form1::releaseVoice() {
    const bool speakRunning = playback_ && playback_->inSpeakCall();
    if (playback_)
        playback_->releaseVoice();
    if (voiceSettings_)
        voiceSettings_->releaseVoice();
    if (speakRunning && voice_) {
        // A synchronous Speak still runs on the voice (the window was closed while it waits):
        // end its speech, which lets the call return, and let the voice go once control is
        // back in the event loop, after that call.
        try {
            voice_->Speak(QString(), speech::platform::SVSFPurgeBeforeSpeak);
        } catch (const SpeechError& e) {
            qCWarning(lcApp) << "the speech under way could not be ended:" << e.description();
        }
        voice_.release()->deleteLater();
        return;
    }
    voice_.reset();
}

void Form1::unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    qCDebug(lcApp) << "unload";
    reading_->close();
    // The window goes from the screen at once, with the hourglass while the browser closes.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    hide();
    // The file browser closes: every node's data is freed.
    fileBrowser_->CloseFileBrowser();
    QGuiApplication::restoreOverrideCursor();
    // The pane's keyboard listener goes before the window is torn down.
    wb_->setKeyboardEventEnabled(false);
    // The voice goes (after a synchronous speech under way has ended).
    releaseVoice();
    // The options dialog and the monitor go.
    closeOtherWindows();
    emit ended();
}

void Form1::closeEvent(QCloseEvent* event) {
    unload();
    event->accept();
}

void Form1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    skin_.resized();
}

void Form1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Where no window manager maximises the window (a bare X server, some tiling set-ups),
    // it takes the screen's available area itself, so that the skin fills the screen.
    if (!(windowState() & Qt::WindowMaximized) || !screen())
        return;
    const QRect available = screen()->availableGeometry();
    if (geometry() != available) {
        // Placing the window drops its maximised state: it is maximised all the same.
        setGeometry(available);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void Form1::mouseMoveEvent(QMouseEvent* event) {
    skin_.surfaceMoved();
    QWidget::mouseMoveEvent(event);
}

bool Form1::focusNextPrevChild(bool next) {
    return tabs_.move(next) || QWidget::focusNextPrevChild(next);
}

void Form1::paintEvent(QPaintEvent*) {
    skin_.paint();
}

void Form1::speakbtn_Click() {
    if (playback_ && !commandsBlocked())
        playback_->speak();
}

void Form1::speakFrom(int offset) {
    if (playback_ && !commandsBlocked())
        playback_->speakFrom(offset);
}

void Form1::pausebtn_Click() {
    // A read that speaks a long document's first part while it waits for the rest is paused
    // like any speech.
    if (playback_ && (!commandsBlocked() || (reading_->speakingFirstPart() && !unloaded_)))
        playback_->pause();
}

void Form1::stopbtn_Click() {
    // A stop during a read cancels the read too: the document is not spoken afterwards.
    reading_->cancel();
    if (playback_ && !unloaded_)
        playback_->stop();
}

void Form1::monitorTextDropped(const QString& text) {
    if (commandsBlocked())
        return;
    mainTxtBox_->setText(text);
    // Show and raise the main window without changing its state.
    setVisible(true);
    raise();
    Form3()->setActive(true);
    speakbtn_Click();
    if (playback_)
        playback_->setPauseToggle(1);
}

void Form1::monitorDoubleClicked() {
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    show();
    raise();
    activateWindow();
}

QString Form1::mainText() const {
    return mainTxtBox_->text();
}

QString Form1::mainTextLanguage() const {
    return follower_->languageFor(mainTxtBox_->changes());
}

void Form1::setMainTextSelection(int start, int length) {
    mainTxtBox_->setSelection(start, length);
}

void Form1::setSpeakEnabled(bool enabled) {
    buttons_.play->setEnabled(enabled);
}

void Form1::setPauseStopEnabled(bool enabled) {
    buttons_.pause->setEnabled(enabled);
    buttons_.stop->setEnabled(enabled);
}

void Form1::setMonitorActive(bool active) {
    Form3()->setActive(active);
}

bool Form1::textBoxHoldsFileName() {
    return Form2()->chkSpFlagIsFilename->isChecked();
}

} // namespace vd::app
