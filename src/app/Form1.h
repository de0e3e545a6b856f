#pragma once

// The main window: the switchboard between its controls, the commands, the speech and the pane.

#include "app/KeyboardAccess.h"
#include "app/MainSkin.h"
#include "app/SaveSpeechCommand.h"
#include "speech/PlaybackController.h"
#include "speech/ReadingSources.h"
#include "speech/SaveSpeechDialog.h"
#include "speech/VoiceSettings.h"
#include "speech/platform/SpeechApi.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QFileDialog;

namespace vd::skin {
class PictureButton;
class splitbar;
class tavSlider;
} // namespace vd::skin
namespace vd::speech {
class Form2;
}
namespace vd::pane {
class SpokenWordHighlight;
class WebBrowserEx;
} // namespace vd::pane
namespace vd::browser {
class cLVHeaderSortIcons;
class FileBrowser;
class FileListWidget;
class FolderTreeWidget;
} // namespace vd::browser

namespace vd::app {

class HelpCommand;
class MainTextBox;
class MonitorWindow;
class OpenCommand;
class PaneFollower;
class SplashWindow;

using VoiceFactory = std::function<std::unique_ptr<speech::platform::ISpeechVoice>()>;

// The main window: a borderless, maximised, skinned window without a taskbar entry. Creating
// it and calling load() builds the program; closing it runs the unload sequence.
class Form1 : public QWidget,
              public speech::PlaybackView,
              public speech::VoiceSettingsView,
              public speech::ReadingView {
    Q_OBJECT
public:
    // `createVoice` makes the program's voice; the default makes the speech platform's voice.
    explicit Form1(VoiceFactory createVoice = {}, QWidget* parent = nullptr);
    ~Form1() override;

    // The load sequence. Returns false after the initialisation error, when the program must
    // end at once (the error box has been shown and the voice released).
    bool load();
    // A document given on the command line: shown in the pane at start-up in place of the home
    // page (a path or a file: URL). One that does not exist is reported, and the pane goes home.
    void setStartDocument(const QString& pathOrUrl);
    // A document a later launch of the program handed over: shown as a start document is,
    // unless a command is under way, and the window comes to the front.
    void openHandedDocument(const QString& pathOrUrl);
    bool isLoaded() const { return loaded_; }

    // Commands.
    void speakbtn_Click();
    void pausebtn_Click();
    void stopbtn_Click();
    // The speak command from an offset in the text box (moving by sentences, continuing where
    // a reading stopped).
    void speakFrom(int offset) override;

    // The monitor window, created (hidden, topmost) if it does not exist.
    MonitorWindow* Form3();
    bool hasForm3() const { return !form3_.isNull(); }
    short MonitorShown() const { return monitorShown_; }

    // The options dialog, created hidden (with its initialisation) if it does not exist.
    speech::Form2* Form2();
    bool hasForm2() const { return !form2_.isNull(); }
    // The options command: shows the options dialog modeless.
    void option1_Click();
    // Help: the program's manual, by the desktop's viewer or in a window of the program.
    void yo_Click();
    HelpCommand* help() const { return help_; }
    // Minimise, exit, and the monitor toggle.
    void min_Click();
    void btn1_Click();
    void yin_Click();
    // The folder of sample documents from the speech settings ("SDKPath" + samples/common), or
    // the empty string when the setting is missing.
    QString GetDirectory();
    // Open a document: the open dialog, then the pane shows the chosen file.
    void openbtn_Click();
    // Reading sources: the whole document shown in the pane, or its selection, through the
    // clipboard, then the speak command.
    void btn2_Click();
    void btn3_Click();
    // Read the article: a web page's main text, without its navigation and footer, read and
    // followed like a selection.
    void readArticle();
    // Save the speech: the save dialog, then the speech of the chosen text goes into the
    // chosen file in the background, with a progress dialog that can cancel it.
    void saveSpeech();
    // The same without the dialog: false when nothing was started (the user was told why).
    bool saveSpeechAs(const speech::SaveSpeechDialog::Choice& choice);
    // The speech being saved (or last saved); null before the first.
    speech::platform::SpeechToFile* speechFile() const { return save_->file(); }

    // The document pane and the open dialog (kept for the window's life).
    pane::WebBrowserEx* WB() const { return wb_; }
    // The file browser: the folder tree, the file list and the list's header arrows.
    browser::FolderTreeWidget* TreeView1() const { return treeView1_; }
    browser::FileListWidget* ListView1() const { return listView1_; }
    browser::cLVHeaderSortIcons& HdrIcons() const;
    browser::FileBrowser* fileBrowser() const { return fileBrowser_.get(); }
    QFileDialog* ComDlg();

    // Program state.
    speech::platform::ISpeechVoice* Voice() const { return voice_.get(); }
    speech::PlaybackController* playback() const { return playback_.get(); }
    MainTextBox* MainTxtBox() const { return mainTxtBox_; }
    // The spoken word's highlight in the pane's document.
    pane::SpokenWordHighlight* spokenWordHighlight() const;
    QString ClipboardBaseline() const { return reading_->clipboardBaseline(); }
    speech::ReadingSources* reading() const { return reading_.get(); }
    skin::PictureButton* button(const QString& name) const;
    // While a read waits on the pane, or after the unload, commands other than stop and exit
    // do nothing.
    bool commandsBlocked() const;

    // Voice, rate and volume.
    QComboBox* VoiceCB() const { return voiceCB_; }
    skin::tavSlider* RateSldr() const { return rateSldr_; }
    skin::tavSlider* VolumeSldr() const { return volumeSldr_; }
    skin::splitbar* splitbar1() const { return skin_.bar1(); }
    skin::splitbar* splitbar2() const { return skin_.bar2(); }
    // The controls' places as fractions of the design window, captured at load (all 0 before).
    const QList<float>& LayoutRatios() const { return skin_.spotRatios(); }
    // Selects a voice-list entry as the program does; runs the list's selection handler.
    void selectVoiceEntry(int index) { voiceSettings_->selectVoiceEntry(index); }
    void catchUpVoiceEntries() { voiceSettings_->catchUpVoiceList(); }
    void man_Click();
    void woman_Click();
    void resetbtn_Click();
    void onVoiceChange(int streamNumber, qint64 streamPosition,
                       const speech::platform::ObjectTokenPtr& token);

    // The monitor's handlers: a drop of text, a double-click.
    void monitorTextDropped(const QString& text);
    void monitorDoubleClicked();

    // PlaybackView
    QString mainText() const override;
    QString mainTextLanguage() const override;
    void setMainTextSelection(int start, int length) override;
    void setSpeakEnabled(bool enabled) override;
    void setPauseStopEnabled(bool enabled) override;
    void setMonitorActive(bool active) override;
    bool textBoxHoldsFileName() override;
    void wordSpoken(int stream, int start, int length) override;
    void speechEnded(int stream) override;

    // VoiceSettingsView
    void setVoiceEntries(const QStringList& descriptions) override;
    QStringList voiceEntries() const override;
    void showVoiceEntry(int index) override;
    int shownVoiceEntry() const override;
    int rateValue() const override;
    void setRateValue(int value) override;
    int volumeValue() const override;
    void setVolumeValue(int value) override;
    void setMainText(const QString& text) override;
    speech::Form2* optionsDialog() override { return Form2(); }
    void voiceChosen(const QString& description) override;

    // ReadingView
    Result copyFromDocument(Copy what, const std::function<bool()>& cancelled,
                            const std::function<void(const QString&)>& early) override;
    QString clipboardText() const override;
    void extendMainText(const QString& text) override;
    // The reading's own speak command, which a read under way does not block (the button's
    // is).
    void speak() override;
    bool canSpeakInParts(const QString& text) const override;
    void speakOn(int offset) override;
    int spokenPosition() const override;
    bool speechPaused() const override;
    void stopSpeech() override;
    void reloadDocument() override;

signals:
    // The unload sequence has run: the program ends.
    void ended();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void createControls();
    void unload();
    // What a save of the speech speaks with.
    SaveSpeechCommand::Speech speechToSave();
    void initialisationError(const QString& description);
    void releaseVoice();
    // Destroys the options dialog and the monitor window.
    void closeOtherWindows();

    VoiceFactory createVoice_;
    std::unique_ptr<speech::platform::ISpeechVoice> voice_;
    std::unique_ptr<speech::PlaybackController> playback_;
    std::unique_ptr<speech::VoiceSettings> voiceSettings_;
    std::unique_ptr<speech::ReadingSources> reading_;
    MainTextBox* mainTxtBox_ = nullptr;
    MainButtons buttons_{};
    QComboBox* voiceCB_ = nullptr;
    skin::tavSlider* rateSldr_ = nullptr;
    skin::tavSlider* volumeSldr_ = nullptr;
    pane::WebBrowserEx* wb_ = nullptr;
    // Which speech the pane's spoken-word highlight follows.
    std::unique_ptr<PaneFollower> follower_;
    // The last stream queued before the text box last took a text (see setMainText()).
    int streamsBeforeText_ = 0;
    browser::FolderTreeWidget* treeView1_ = nullptr;
    browser::FileListWidget* listView1_ = nullptr;
    std::unique_ptr<browser::FileBrowser> fileBrowser_;
    std::unique_ptr<OpenCommand> open_;
    HelpCommand* help_ = nullptr;
    std::unique_ptr<SaveSpeechCommand> save_;
    QPointer<SplashWindow> start_;
    QPointer<MonitorWindow> form3_;
    QPointer<speech::Form2> form2_;
    short monitorShown_ = 0;
    MainSkin skin_;
    TabRing tabs_;
    bool loaded_ = false;
    bool unloaded_ = false;
};

} // namespace vd::app
