#include "app/Form1.h"

#include "app/AppLog.h"

#include "app/MainTextBox.h"
#include "app/MonitorWindow.h"
#include "app/SplashWindow.h"
#include "browser/FileBrowser.h"
#include "browser/FileListWidget.h"
#include "browser/FolderTreeWidget.h"
#include "browser/shell/ContextMenu.h"
#include "browser/shell/IconCache.h"
#include "browser/shell/ShellFolder.h"
#include "common/DataDir.h"
#include "common/ErrorText.h"
#include "common/MessageBoxes.h"
#include "common/PropertyStore.h"
#include "common/Twips.h"
#include "pane/PaneDocuments.h"
#include "pane/PaneRead.h"
#include "pane/SpokenWordHighlight.h"
#include "pane/WebBrowserEx.h"
#include "skin/PictureButton.h"
#include "skin/SkinArt.h"
#include "skin/SliderDesign.h"
#include "skin/SliderModel.h"
#include "skin/Splitter.h"
#include "skin/TwipsGeometry.h"
#include "skin/tavSlider.h"
#include "speech/Form2.h"
#include "speech/platform/SpVoice.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace vd::app {

using speech::platform::SpeechError;

namespace {
constexpr int kDesignWidthTwips = 12000;
constexpr int kDesignHeightTwips = 9000;
const QString kWelcome = QStringLiteral("Welcome to Varedida\r\n");

} // namespace

Form1::Form1(VoiceFactory createVoice, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), createVoice_(std::move(createVoice)) {
    qCDebug(lcApp) << "creating the main window";
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Varedida 3.0"));
    if (!createVoice_)
        createVoice_ = [] { return std::make_unique<speech::platform::SpVoice>(); };
    const QSize design(twipsToPixels(kDesignWidthTwips), twipsToPixels(kDesignHeightTwips));
    resize(design);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() -
             QPoint(design.width() / 2, design.height() / 2));
    reading_ = std::make_unique<speech::ReadingSources>(this);
    // The background for the size the window takes when shown maximised, drawn on another
    // thread while the window loads, so that the first paint does not wait for it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        background_ = std::async(std::launch::async, skin::skinBackgroundImage,
                                 screen->availableGeometry().size(), devicePixelRatioF(),
                                 palette().color(QPalette::Button));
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
    mainTxtBox_->setText(kWelcome);

    struct ButtonDesign {
        skin::PictureButton** slot;
        const char* name;
        const char* tip;
        int left, top; // twips
        const char* hoverHolder;
        const char* normalHolder;
    };
    // In the order the surface handler puts lit buttons back.
    const ButtonDesign designs[] = {
        {&openbtn_, "openbtn", "open a text file", 840, 720, "openbtn1", "openbtn2"},
        {&btn1_, "btn1", "exit", 10560, 720, "btn12", "btn11"},
        {&btn2_, "btn2", "play the whole material", 5760, 960, "btn22", "btn21"},
        {&btn3_, "btn3", "play the selection", 4080, 840, "btn32", "btn31"},
        {&resetbtn_, "resetbtn", "reset", 7560, 840, "resetbtn2", "resetbtn1"},
        {&option1_, "option1", "options", 2520, 720, "option12", "option11"},
        {&yo_, "yo", "help", 9120, 720, "yo2", "yo1"},
        {&min_, "min", "minimize the window", 11280, 1080, "min2", "min1"},
        {&man_, "man", "the man's voice", 0, 8040, "man2", "man1"},
        {&woman_, "woman", "the woman's voice", 11520, 8040, "woman2", "woman1"},
        {&pausebtn_, "pausebtn", "pause", 5640, 8040, "pausebtn2", "pausebtn1"},
        {&stopbtn_, "stopbtn", "stop", 6720, 8040, "stopbtn2", "stopbtn1"},
        {&speakbtn_, "speakbtn", "play", 4560, 8040, "speakbtn2", "speakbtn1"},
        {&yin_, "yin", "hide/show the monitor", 120, 1200, "yin2", "yin1"},
    };
    // The pictures are drawn for the screen's pixel density.
    const qreal ratio = devicePixelRatioF();
    const auto holder = [this](const char* name, const QPixmap& picture) {
        auto* h = new QLabel(this);
        h->setObjectName(QString::fromLatin1(name));
        h->setPixmap(picture);
        h->hide();
        return h;
    };
    for (const ButtonDesign& s : designs) {
        auto* b = new skin::PictureButton(QString::fromLatin1(s.name), this);
        const QString name = QString::fromLatin1(s.name);
        QLabel* normal = holder(s.normalHolder, skin::skinButtonPicture(name, false, ratio));
        QLabel* hover = holder(s.hoverHolder, skin::skinButtonPicture(name, true, ratio));
        b->setPicture(normal->pixmap());
        b->setToolTip(QString::fromLatin1(s.tip));
        b->moveTwips(s.left, s.top);
        hover_.add(b, hover, normal);
        connect(b, &skin::PictureButton::mouseMoved, this, [this, b] { hover_.buttonMoved(b); });
        *s.slot = b;
    }
    connect(speakbtn_, &skin::PictureButton::clicked, this, &Form1::speakbtn_Click);
    connect(pausebtn_, &skin::PictureButton::clicked, this, &Form1::pausebtn_Click);
    connect(stopbtn_, &skin::PictureButton::clicked, this, &Form1::stopbtn_Click);
    connect(resetbtn_, &skin::PictureButton::clicked, this, &Form1::resetbtn_Click);
    connect(option1_, &skin::PictureButton::clicked, this, &Form1::option1_Click);
    connect(openbtn_, &skin::PictureButton::clicked, this, &Form1::openbtn_Click);
    connect(btn2_, &skin::PictureButton::clicked, this, &Form1::btn2_Click);
    connect(btn3_, &skin::PictureButton::clicked, this, &Form1::btn3_Click);
    connect(yo_, &skin::PictureButton::clicked, this, &Form1::yo_Click);
    connect(btn1_, &skin::PictureButton::clicked, this, &Form1::btn1_Click);
    connect(min_, &skin::PictureButton::clicked, this, &Form1::min_Click);
    connect(yin_, &skin::PictureButton::clicked, this, &Form1::yin_Click);
    connect(man_, &skin::PictureButton::clicked, this, &Form1::man_Click);
    connect(woman_, &skin::PictureButton::clicked, this, &Form1::woman_Click);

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
    // The spoken word in the document: the skin's amber, edged in a deeper amber that shows on
    // white and dark pages and over a selection.
    spokenWord_ = std::make_unique<pane::SpokenWordHighlight>(wb_);
    spokenWord_->setColours(QColor(0xf2, 0xa9, 0x3b, 110), QColor(0xd9, 0x7a, 0x00));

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

    rateSldr_ = skin::createRateSlider(this).release();
    rateSldr_->setToolTip(QStringLiteral("modify the voice rate"));
    volumeSldr_ = skin::createVolumeSlider(this).release();
    volumeSldr_->setToolTip(QStringLiteral("modify the voice volume"));
    connect(rateSldr_, &skin::tavSlider::ValueChanged, this, [this] {
        if (voiceSettings_)
            voiceSettings_->rateChanged();
    });
    connect(volumeSldr_, &skin::tavSlider::ValueChanged, this, [this] {
        if (voiceSettings_)
            voiceSettings_->volumeChanged();
    });

    // The splitter bars between the tree and the list and between the list and the pane.
    splitbar1_ = new skin::splitbar(this);
    splitbar1_->setObjectName(QStringLiteral("splitbar1"));
    skin::setTwipsGeometry(splitbar1_, QRectF(2160, 3120, 135, 3135));
    splitbar2_ = new skin::splitbar(this);
    splitbar2_->setObjectName(QStringLiteral("splitbar2"));
    skin::setTwipsGeometry(splitbar2_, QRectF(7320, 3720, 135, 3015));

    // The controls that keep their spots on the background, in the order they are placed.
    layout_.setSliders(rateSldr_, volumeSldr_);
    for (skin::PictureButton* b : {openbtn_, pausebtn_, resetbtn_, stopbtn_, yin_, speakbtn_, min_,
                                   btn1_, btn2_, btn3_, option1_, yo_, man_, woman_})
        layout_.addButton(b);
    // Moves over the bare window put lit buttons back.
    setMouseTracking(true);
    createKeyboardAccess();
    createReadingMenu();
}

QFileDialog* Form1::ComDlg() {
    // Made at its first use rather than with the window, which it would only slow; it keeps its
    // settings (folder, filter) from one use to the next.
    if (!comDlg_) {
        comDlg_ = new QFileDialog(this);
        comDlg_->setObjectName(QStringLiteral("ComDlg"));
        comDlg_->setOption(QFileDialog::DontUseNativeDialog);
        comDlg_->setAcceptMode(QFileDialog::AcceptOpen);
        comDlg_->setFileMode(QFileDialog::ExistingFile);
    }
    return comDlg_;
}

void Form1::createReadingMenu() {
    // The pane's status text is the link under the mouse, as the engine reports it.
    connect(wb_->Document(), &QWebEnginePage::linkHovered, this,
            [this](const QString& url) { wb_->setStatusText(url); });
    connect(wb_, &pane::WebBrowserEx::UserControlMouseDown, this,
            [this](QWidget*, QWidget*, short&, short&, float& x, float& y, bool&) {
                lastPanePress_ = QPointF(x / kTwipsPerPixel, y / kTwipsPerPixel);
            });
    connect(wb_, &pane::WebBrowserEx::WebBrowserMouseDownContextMenu, this,
            &Form1::showReadingMenu);
}

void Form1::showReadingMenu(bool isMouseOnLink, const QString&, const QString& selected,
                            bool& cancel) {
    // Shift and the right button give the engine's own menu (for forms, images, and the like).
    if (unloaded_ || (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier))
        return;
    cancel = true;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("readingMenu"));
    menu->setAccessibleName(QStringLiteral("Reading"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPoint inPane = lastPanePress_.toPoint();
    if (!selected.trimmed().isEmpty())
        connect(menu->addAction(QStringLiteral("Read the selection aloud")), &QAction::triggered,
                this, &Form1::btn3_Click);
    connect(menu->addAction(QStringLiteral("Read from here")), &QAction::triggered, this,
            [this, inPane] { readFromHere(inPane); });
    QAction* save = menu->addAction(QStringLiteral("Save the speech as an audio file…"));
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, &Form1::saveSpeech);
    if (isMouseOnLink) {
        menu->addSeparator();
        connect(menu->addAction(QStringLiteral("Copy link")), &QAction::triggered, wb_,
                &pane::WebBrowserEx::CopyLink);
        connect(menu->addAction(QStringLiteral("Open link")), &QAction::triggered, wb_,
                &pane::WebBrowserEx::Navigate2ClickedLink);
    }
    menu->popup(wb_->mapToGlobal(inPane));
}

void Form1::readFromHere(const QPoint& inPane) {
    if (commandsBlocked())
        return;
    // The text from the word under the pointer to the end becomes the selection, which is then
    // read as any selection is: copied into the text box and spoken.
    QWidget* view = wb_->Webbrowser();
    if (wb_->selectFromPoint(view->mapFrom(wb_, inPane)))
        btn3_Click();
}

void Form1::createKeyboardAccess() {
    // Tab goes along the top row, through the browser and the pane, then along the bottom row.
    QWidget* order[] = {yin_,      openbtn_,  option1_,   btn3_,       btn2_, resetbtn_, yo_,
                        btn1_,     min_,      treeView1_, listView1_,  wb_,   man_,      rateSldr_,
                        speakbtn_, pausebtn_, stopbtn_,   volumeSldr_, woman_};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // A shortcut for every command, on keys that typing in a text field or a page's form does
    // not use. Each control's accessible description names its keys.
    struct Key {
        QKeySequence keys;
        QWidget* control;
        const char* what; // for sliders: what the key does
        std::function<void()> run;
    };
    const auto press = [](skin::PictureButton* b) { return [b] { b->click(); }; };
    const auto nudge = [](skin::tavSlider* slider, int by) {
        return [slider, by] { slider->stepTo(slider->Value() + by); };
    };
    const Key keys[] = {
        {Qt::CTRL | Qt::Key_O, openbtn_, nullptr, press(openbtn_)},
        {Qt::Key_F5, btn2_, nullptr, press(btn2_)},
        {Qt::SHIFT | Qt::Key_F5, btn3_, nullptr, press(btn3_)},
        {Qt::Key_F6, speakbtn_, nullptr, press(speakbtn_)},
        {Qt::Key_F7, pausebtn_, nullptr, press(pausebtn_)},
        {Qt::Key_F8, stopbtn_, nullptr, press(stopbtn_)},
        {Qt::CTRL | Qt::Key_Comma, option1_, nullptr, press(option1_)},
        {Qt::Key_F1, yo_, nullptr, press(yo_)},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_R, resetbtn_, nullptr, press(resetbtn_)},
        {Qt::CTRL | Qt::Key_M, min_, nullptr, press(min_)},
        {Qt::CTRL | Qt::Key_Q, btn1_, nullptr, press(btn1_)},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_M, yin_, nullptr, press(yin_)},
        {Qt::CTRL | Qt::Key_BracketLeft, rateSldr_, "slower", nudge(rateSldr_, -1)},
        {Qt::CTRL | Qt::Key_BracketRight, rateSldr_, "faster", nudge(rateSldr_, 1)},
        {Qt::Key_F9, volumeSldr_, "softer", nudge(volumeSldr_, -5)},
        {Qt::Key_F10, volumeSldr_, "louder", nudge(volumeSldr_, 5)},
    };
    QHash<QWidget*, QStringList> named;
    for (const Key& k : keys) {
        auto* s = new QShortcut(k.keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, k.run);
        const QString text = k.keys.toString(QKeySequence::NativeText);
        named[k.control] << (k.what ? text + QLatin1Char(' ') + QLatin1String(k.what) : text);
    }
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        it.key()->setAccessibleDescription(QStringLiteral("Shortcut: ") +
                                           it.value().join(QStringLiteral(", ")));
    // Saving the speech has no button: its keys are named in the reading menu.
    auto* save = new QShortcut(QKeySequence::Save, this);
    save->setContext(Qt::WindowShortcut);
    connect(save, &QShortcut::activated, this, &Form1::saveSpeech);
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

QString Form1::GetDirectory() {
    try {
        speech::platform::SpObjectTokenCategory category;
        category.SetId(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech"), false);
        const QString sdkPath = category.GetDataKey(0)->GetStringValue(QStringLiteral("SDKPath"));
        // The stored path ends with a separator.
        return sdkPath + QStringLiteral("samples/common");
    } catch (const SpeechError&) {
        return QString();
    }
}

namespace {
// The open dialog's filter list: pairs of description and patterns. Word documents open as
// DOCX (the pane has no viewer for the older .doc); PowerPoint documents open to the page that
// says they cannot be shown, and the filter says so.
const QString kOpenFilter = QStringLiteral(
    "All Files (*.*)|*.*|Text, XML Files (*.txt;*.xml)|*.txt;*.xml|HTML File(*.htm)|*.htm|"
    "All Word Document(*.docx)|*.docx|"
    "All Powerpoint Document, cannot be shown (*.ppt)|*.ppt|PDF File(*.pdf)|*.pdf|"
    "E-book (*.epub)|*.epub|Markdown (*.md;*.markdown)|*.md;*.markdown|"
    "RTF Document (*.rtf)|*.rtf");

// Turns the pairs into the file dialog's name filters. "*.*" stands for every file, including
// files without an extension; a three-letter extension also takes its longer forms (".htm"
// finds ".html", ".doc" finds ".docx"), as such patterns always have.
QStringList nameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const int paren = description.indexOf(QLatin1Char('('));
        if (paren >= 0)
            description.truncate(paren);
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (p == QStringLiteral("*.*")) {
                patterns << QStringLiteral("*");
                continue;
            }
            patterns << p;
            const int dot = p.lastIndexOf(QLatin1Char('.'));
            if (dot >= 0 && p.size() - dot - 1 == 3 && p.left(dot) == QStringLiteral("*"))
                patterns << p + QLatin1Char('*');
        }
        result << description.trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                      QLatin1Char(')');
    }
    return result;
}
} // namespace

namespace {
// The title of the box that says a document could not be opened.
const QString kOpenErrorTitle = QStringLiteral("kk Error");
} // namespace

SpeechError Form1::missingFile(const QString& path) const {
    // A pipe or a device exists, but is no document.
    const QString special = pane::DocumentSchemeHandler::specialFileDescription(path);
    if (!special.isEmpty())
        return SpeechError(
            speech::platform::errors::kFileNotFound,
            tr("The file %1 cannot be opened: it is %2, not a document").arg(path, special));
    return SpeechError(speech::platform::errors::kFileNotFound,
                       tr("The file %1 does not exist").arg(path));
}

void Form1::openbtn_Click() {
    if (commandsBlocked())
        return;
    try {
        QFileDialog* dialog = ComDlg();
        dialog->setWindowTitle(QStringLiteral("Open a Text File"));
        const QString dir = GetDirectory();
        if (!dir.isEmpty())
            dialog->setDirectory(dir);
        const QStringList filters = nameFilters(kOpenFilter);
        dialog->setNameFilters(filters);
        dialog->selectNameFilter(filters.value(1));
        if (dialog->exec() != QDialog::Accepted)
            return; // cancelled: silent
        const QStringList chosen = dialog->selectedFiles();
        const QString file = chosen.isEmpty() ? QString() : chosen.first();
        if (file.isEmpty())
            return;
        if (!QFileInfo(file).isFile())
            throw missingFile(file);
        wb_->Navigate(QUrl::fromLocalFile(file).toString());
    } catch (const SpeechError& e) {
        showMessage(kOpenErrorTitle, errorText(e.description(), e.number()), this);
    }
}

void Form1::setStartDocument(const QString& pathOrUrl) {
    const QUrl asUrl(pathOrUrl);
    const QString path = asUrl.isLocalFile() ? asUrl.toLocalFile() : pathOrUrl;
    if (!QFileInfo(path).isFile()) {
        // After the window shows, like any message of the running program.
        QTimer::singleShot(0, this, [this, path] {
            const SpeechError e = missingFile(path);
            showMessage(kOpenErrorTitle, errorText(e.description(), e.number()), this);
        });
        return;
    }
    const QString url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString();
    if (wb_->activated()) {
        wb_->Navigate(url);
        return;
    }
    // The pane's first activation shows the document instead of going home.
    connect(
        wb_, &pane::WebBrowserEx::IntializeBeforeGoHome, this,
        [this, url](bool& cancel) {
            cancel = true;
            QTimer::singleShot(0, this, [this, url] { wb_->Navigate(url); });
        },
        Qt::SingleShotConnection);
}

void Form1::btn2_Click() {
    reading_->playWholeDocument();
}

void Form1::btn3_Click() {
    reading_->playSelection();
}

void Form1::saveSpeech() {
    if (commandsBlocked() || (speechFile_ && speechFile_->isRunning()))
        return;
    const bool hasDocument = wb_->activated() && !wb_->showsNoText();
    speech::SaveSpeechDialog dialog(wb_->LocationName(), hasDocument, !mainText().isEmpty(), this);
    if (dialog.exec() == QDialog::Accepted)
        saveSpeechAs(dialog.choice());
}

bool Form1::saveSpeechAs(const speech::SaveSpeechDialog::Choice& choice) {
    if (commandsBlocked() || !voice_ || (speechFile_ && speechFile_->isRunning()))
        return false;
    const QString saveError = tr("Save Error");
    using Source = speech::SaveSpeechDialog::Source;
    // The text play would speak, with the flags it would speak it with.
    namespace sp = speech::platform;
    int flags = playback_->SpeakFlags() & ~(sp::SVSFlagsAsync | sp::SVSFPurgeBeforeSpeak);
    QString text;
    if (choice.source == Source::Document) {
        const std::optional<QString> copied = reading_->copyWholeDocument();
        if (!copied)
            return false; // cancelled, or the user has been told why
        text = *copied;
        flags &= ~sp::SVSFIsFilename; // the document's text is never a file name
    } else {
        text = mainText();
    }
    if (text.trimmed().isEmpty()) {
        showMessage(saveError, tr("There is no text to save as speech."), this);
        return false;
    }
    // The voice's synthesis serves one text at a time: the reading stops for the save.
    stopbtn_Click();

    speech::platform::SpeechFileTarget target{choice.audioPath, choice.format, {}};
    if (choice.subtitles)
        target.subtitles.push_back({choice.subtitlePath, choice.subtitles});
    speechFile_ = std::make_unique<speech::platform::SpeechToFile>();
    try {
        speechFile_->start(*voice_, text, flags, target);
    } catch (const SpeechError& e) {
        showMessage(saveError, errorText(e.description(), e.number()), this);
        return false;
    }
    const QString name = QFileInfo(choice.audioPath).fileName();
    auto* progress =
        new QProgressDialog(tr("Saving the speech to %1…").arg(name), tr("Cancel"), 0, 1000, this);
    progress->setObjectName(QStringLiteral("saveProgress"));
    progress->setWindowTitle(tr("Save the Speech"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(500);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    saveProgress_ = progress;
    using S = speech::platform::SpeechToFile;
    connect(progress, &QProgressDialog::canceled, speechFile_.get(), &S::cancel);
    connect(speechFile_.get(), &S::progress, progress, [progress](qint64 done, qint64 total) {
        progress->setValue(total > 0 ? int(done * 1000 / total) : 0);
    });
    connect(speechFile_.get(), &S::finished, this, [this, saveError](S::Outcome outcome) {
        if (saveProgress_)
            saveProgress_->close();
        if (outcome == S::Outcome::Failed)
            showMessage(saveError, speechFile_->errorString(), this);
    });
    return true;
}

speech::ReadingView::Result Form1::copyFromDocument(Copy what,
                                                    const std::function<bool()>& cancelled) {
    // A picture, or the page saying a file cannot be shown, is never read aloud (a document
    // still loading is waited for by the read).
    if (!wb_->documentLoading() && wb_->showsNoText())
        return Result::NoText;
    // The unload closes the reading sources, which cancels a read under way.
    const pane::PaneRead read = pane::readPaneText(
        *wb_,
        what == Copy::WholeDocument ? pane::PaneCopy::WholeDocument : pane::PaneCopy::Selection,
        cancelled);
    // The pane's text is spoken next: its words can be followed in the document.
    if (read == pane::PaneRead::Copied && !wb_->showsNoText())
        spokenWord_->captureCopy();
    // A viewer that failed to open its document while the read waited for it, or found that
    // it has no text.
    if (read != pane::PaneRead::Cancelled && wb_->showsNoText())
        return Result::NoText;
    switch (read) {
    case pane::PaneRead::Copied:
        return Result::Copied;
    case pane::PaneRead::NoSelection:
        return Result::NoSelection;
    case pane::PaneRead::NotCopied:
        return Result::NotCopied;
    case pane::PaneRead::NotReady:
        return Result::NotReady;
    case pane::PaneRead::NoAnswer:
        return Result::NoAnswer;
    case pane::PaneRead::Stopped:
        return Result::Stopped;
    case pane::PaneRead::Cancelled:
        break;
    }
    return Result::Cancelled;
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
    // The manual is looked up in the program's data folder, never in the current directory.
    // A missing manual gives no message.
    const QString manual = dataDir() + QStringLiteral("Varedida Help.html");
    if (QFileInfo::exists(manual))
        QDesktopServices::openUrl(QUrl::fromLocalFile(manual));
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
    // 1. The splash window covers the load.
    start_ = new SplashWindow();
    start_->setAttribute(Qt::WA_DeleteOnClose);
    start_->show();
    // 2. The resize registry, bound to this window. 3. The browser, the pane and the bars
    // take their shares of the window.
    resize_.setrequiedform(this);
    resize_.Register(treeView1_, 1, 18, 17, 70);
    resize_.Register(listView1_, 19, 18, 18, 70);
    resize_.Register(wb_, 38, 18, 61, 70);
    resize_.Register(splitbar1_, 18, 18, 0, 70);
    resize_.Register(splitbar2_, 37, 18, 0, 70);
    // 4. The splitter bars and the controls on each side.
    splitbar1_->of_regrister(treeView1_, QStringLiteral("Left"));
    splitbar1_->of_regrister(listView1_, QStringLiteral("Right"));
    splitbar2_->of_regrister(listView1_, QStringLiteral("left"));
    splitbar2_->of_regrister(wb_, QStringLiteral("Right"));
    // 5. Hourglass.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // 6. The icon cache is ready before the browser asks it for icons.
    browser::shell::FileIconInit(true);
    // 7. No window icon.
    setWindowIcon(QIcon());
    // 8. The file browser: the folder tree from the Desktop.
    fileBrowser_->OpenFileBrowser();
    qCDebug(lcApp) << "load: the file browser is open";
    // 9. Default pointer again.
    QGuiApplication::restoreOverrideCursor();
    // 10. The monitor window exists, topmost and hidden.
    Form3()->makeTopmost();
    // 11.
    monitorShown_ = 1;

    // 12-20: any failure ends the program through the initialisation error.
    try {
        voice_ = createVoice_();
        if (!voice_)
            throw SpeechError(speech::platform::errors::kNoVoice,
                              tr("The voice could not be created"));
        playback_ = std::make_unique<speech::PlaybackController>(voice_.get(), this);
        playback_->setPauseToggle(0);
        voiceSettings_ =
            std::make_unique<speech::VoiceSettings>(voice_.get(), playback_.get(), this);
        connect(voice_.get(), &speech::platform::ISpeechVoice::VoiceChange, this,
                &Form1::onVoiceChange);
        qCDebug(lcApp) << "load: the voice is created";
        // 13. The voice list, its first entry selected (the first voice).
        voiceSettings_->fillVoiceList();
        // 14. The sliders take the voice's rate and volume; a value outside a slider's range
        // is refused and ends the start-up.
        voiceSettings_->takeVoiceValues();
        // 15. The controls' places as fractions of the window's design size.
        layout_.capture(this);
        qCDebug(lcApp) << "load: the voice list and the sliders are filled";
        // 16. The options dialog, hidden: its initialisation sets the flags, the output and
        // the format.
        Form2();
        qCDebug(lcApp) << "load: the options dialog is initialised";
        // 17. The clipboard's text at start-up.
        reading_->setClipboardBaseline(QGuiApplication::clipboard()->text());
        // 18. Not speaking, not paused.
        playback_->UpdatePlaybackState(false, false);
        // 19.
        if (start_)
            start_->close();
        // 20. The pane starts on an empty page.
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

    // 21. The monitor, topmost again, is shown.
    Form3()->makeTopmost();
    Form3()->show();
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

void Form1::setMainText(const QString& text) {
    mainTxtBox_->setText(text);
    // Followed in the document when the text is the pane's copy just taken.
    spokenWord_->start(text);
    spokenFromPane_ = spokenWord_->active() ? mainTxtBox_->changes() : 0;
    streamsBefore_ = playback_ ? playback_->lastStream() : 0;
}

void Form1::wordSpoken(int stream, int start, int length) {
    // A word of speech queued before (purged, still ending) is not this text's.
    if (stream <= streamsBefore_)
        return;
    // Only while the text box still holds the pane's text (a drop on the monitor, a reset or
    // a read of something else replaces it).
    if (spokenFromPane_ && spokenFromPane_ == mainTxtBox_->changes())
        spokenWord_->word(start, length);
    else if (spokenWord_->active())
        spokenWord_->stop();
}

void Form1::speechEnded(int stream) {
    if (stream == 0 || stream > streamsBefore_)
        spokenWord_->stop();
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
        } catch (const SpeechError&) {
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
    // 1. Hourglass. 2. Hide the main window.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    hide();
    // 3. The file browser closes: every node's data is freed.
    fileBrowser_->CloseFileBrowser();
    // 4. Default pointer again.
    QGuiApplication::restoreOverrideCursor();
    // 5. The pane's keyboard listener goes before the window is torn down.
    wb_->setKeyboardEventEnabled(false);
    // 6. Release the voice.
    releaseVoice();
    // 7. The other windows go.
    closeOtherWindows();
    emit ended();
}

void Form1::closeEvent(QCloseEvent* event) {
    unload();
    event->accept();
}

void Form1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // 1. The background, stretched over the whole window, goes into the retained image at the
    // next paint: a window resized before it is shown (to its design size, then to the screen)
    // draws it once, at the size it shows.
    retained_ = QPixmap();
    update();
    // 2. The registry places the browser, the bars and the pane.
    resize_.resize();
    // 3. The sliders and the buttons back on their spots.
    layout_.apply(this);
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
    hover_.surfaceMoved();
    QWidget::mouseMoveEvent(event);
}

void Form1::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    if (retained_.isNull() || retained_.devicePixelRatio() != ratio) {
        QImage image;
        if (background_.valid()) {
            image = background_.get(); // drawn during the load; used if the size came true
            if (image.size() != size() * ratio || image.devicePixelRatio() != ratio)
                image = QImage();
        }
        if (image.isNull())
            image = skin::skinBackgroundImage(size(), ratio, palette().color(QPalette::Button));
        retained_ = QPixmap::fromImage(std::move(image));
    }
    QPainter p(this);
    p.drawPixmap(0, 0, retained_);
    if (!painted_) {
        painted_ = true;
        qCDebug(lcApp) << "the main window is painted";
    }
}

void Form1::speakbtn_Click() {
    if (playback_ && !commandsBlocked())
        playback_->speak();
}

void Form1::pausebtn_Click() {
    if (playback_ && !commandsBlocked())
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

void Form1::setMainTextSelection(int start, int length) {
    mainTxtBox_->setSelection(start, length);
}

void Form1::setSpeakEnabled(bool enabled) {
    speakbtn_->setEnabled(enabled);
}

void Form1::setPauseStopEnabled(bool enabled) {
    pausebtn_->setEnabled(enabled);
    stopbtn_->setEnabled(enabled);
}

void Form1::setMonitorActive(bool active) {
    Form3()->setActive(active);
}

bool Form1::filenameFlagChecked() {
    return Form2()->chkSpFlagIsFilename->isChecked();
}

} // namespace vd::app
