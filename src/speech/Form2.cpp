/*
 * Builds the speech options dialog at fixed design positions in twips, then sets the voice and
 * playback back to their defaults. Each control's handler applies its change at once: a flag box's
 * state change rewrites the playback's speak flags, and choosing an output sets it on the voice
 * and then reapplies the chosen format. The program's own selections call these same handlers
 * explicitly, because a list's activated signal fires only for the user. Speech errors are shown
 * in message boxes and do not propagate out of the dialog. Every way of closing it ends in
 * destroyDialog, which marks it closed, hides it and schedules its deletion.
 */
#include "speech/Form2.h"

#include "common/MessageBoxes.h"
#include "common/Twips.h"
#include "speech/PlaybackController.h"
#include "speech/RememberedSettings.h"
#include "speech/SpeechErrorBox.h"
#include "speech/SpeechLog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace vd::speech {

using platform::SpeechError;

namespace {
// The single, disabled entry shown in the output list when no outputs can be listed.
const QString kNoOutput = QStringLiteral("No audio ouput object available");

// Each of the four values is converted to pixels separately.
QRect twipsRect(int left, int top, int width, int height) {
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                 twipsToPixels(height));
}

void reportError(const QString& title, const SpeechError& e) {
    showSpeechError(title, e);
}
} // namespace

const QStringList& Form2::formatNames() {
    // The platform names its format types; the list shows them in type order.
    static const QStringList names = [] {
        QStringList list;
        for (int type = platform::SAFTFirstPcm; type <= platform::SAFTLastPcm; ++type)
            list << platform::SpAudioFormat::nameOf(type);
        return list;
    }();
    return names;
}

Form2::Form2(platform::ISpeechVoice* voice, PlaybackController* playback, QWidget* parent)
    : QDialog(parent), voice_(voice), playback_(playback) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("option"));
    setModal(false);
    const QSize size(twipsToPixels(5700), twipsToPixels(6105));
    setFixedSize(size);
    // Centres on the primary screen's free area when there is a screen: with a 380x407 dialog and
    // a centre of (960,540), the top-left corner lands at (770,337).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
    createControls();
    initialise();
}

void Form2::createControls() {
    Frame1 = new QGroupBox(QStringLiteral("Type"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(720, 0, 4455, 3255));

    // A design row of the Type group: the member pointer to fill, the object name, the caption and
    // the geometry in twips relative to the group box, with the height fixed at 255.
    struct BoxDesign {
        QCheckBox** slot;
        const char* name;
        const char* caption;
        int left, top, width;
    };
    const BoxDesign boxes[] = {
        {&chkSpFlagIsXML, "chkSpFlagIsXML", "XML", 480, 720, 855},
        {&chkSpFlagAync, "chkSpFlagAync", "Async", 2640, 720, 1575},
        {&chkSpFlagPersistXML, "chkSpFlagPersistXML", "PersistXML", 480, 1440, 1215},
        {&chkSpFlagPurgeBeforeSpeak, "chkSpFlagPurgeBeforeSpeak", "Purge First", 2640, 1440, 1695},
        {&chkSpFlagIsFilename, "chkSpFlagIsFilename", "Recognize Filename", 480, 2280, 1815},
        {&chkSpFlagNLPSpeakPunc, "chkSpFlagNLPSpeakPunc", "NLP ", 2640, 2280, 1575},
    };
    for (const BoxDesign& b : boxes) {
        auto* box = new QCheckBox(QString::fromLatin1(b.caption), Frame1);
        box->setObjectName(QString::fromLatin1(b.name));
        QRect r = twipsRect(b.left, b.top, b.width, 255);
        // Room for the box's own indicator where the font is wider than the design's.
        r.setWidth(std::max(r.width(), box->sizeHint().width()));
        box->setGeometry(r);
        // stateChanged fires for the program's setChecked too, but only when the state actually
        // changes, so showFlags drives boxClicked as well.
        connect(box, &QCheckBox::stateChanged, this,
                [this, box](int state) { boxClicked(box, state); });
        *b.slot = box;
    }

    QFont labelFont(QStringLiteral("MS Sans Serif"));
    labelFont.setPointSizeF(8.25);
    labelFont.setBold(true);
    Label1 = new QLabel(QStringLiteral("Audio Output"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(labelFont);
    Label1->setWordWrap(true);
    Label1->setGeometry(twipsRect(240, 3600, 615, 375));
    Label5 = new QLabel(QStringLiteral("Format"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setFont(labelFont);
    Label5->setGeometry(twipsRect(240, 4200, 615, 255));

    AudioOutputCB = new QComboBox(this);
    AudioOutputCB->setObjectName(QStringLiteral("AudioOutputCB"));
    AudioOutputCB->setGeometry(twipsRect(1440, 3600, 3300, 315));
    Label1->setBuddy(AudioOutputCB);
    FormatCB = new QComboBox(this);
    FormatCB->setObjectName(QStringLiteral("FormatCB"));
    FormatCB->setGeometry(twipsRect(1440, 4200, 3300, 315));
    Label5->setBuddy(FormatCB);
    // The labels may use the room up to their lists where the font is wider than the design's.
    for (QLabel* label : {Label1, Label5}) {
        QRect r = label->geometry();
        // Both lists start at the same left edge, so each label is stretched to end 4 pixels
        // before it.
        r.setRight(AudioOutputCB->geometry().left() - 4);
        label->setGeometry(r);
    }
    // The user's choice in a list runs its handler; the program's selections call it directly.
    connect(AudioOutputCB, &QComboBox::activated, this, [this](int) { outputSelected(); });
    connect(FormatCB, &QComboBox::activated, this, [this](int) { formatSelected(); });

    // Kept at once, as every choice of this dialog is.
    chkRemember = new QCheckBox(tr("Remember voice, rate, volume and where I stopped"), this);
    chkRemember->setObjectName(QStringLiteral("chkRemember"));
    // The stored choice is shown before the toggled handler is connected, so this initial state is
    // not written back.
    chkRemember->setChecked(RememberedSettings().remember());
    {
        QRect r = twipsRect(240, 4560, 5220, 255);
        r.setHeight(std::max(r.height(), chkRemember->sizeHint().height()));
        chkRemember->setGeometry(r);
    }
    connect(chkRemember, &QCheckBox::toggled, this, [this](bool on) {
        // When the settings cannot be written, a warning is shown, but the box keeps the state the
        // user gave it.
        if (!RememberedSettings().setRemember(on))
            showWarning(QStringLiteral("Varedida"),
                        tr("The choice could not be kept: the settings file cannot be written."),
                        this);
    });

    // The voice's own setting, kept by the voice while the program runs.
    chkLanguageVoices = new QCheckBox(tr("Read each language in its own voice"), this);
    chkLanguageVoices->setObjectName(QStringLiteral("chkLanguageVoices"));
    // With no voice, the box shows checked and cannot be changed; it is also set before its
    // handler is connected.
    chkLanguageVoices->setChecked(voice_ ? voice_->LanguageVoices() : true);
    chkLanguageVoices->setEnabled(voice_ != nullptr);
    {
        QRect r = twipsRect(240, 4860, 5220, 255);
        r.setHeight(std::max(r.height(), chkLanguageVoices->sizeHint().height()));
        chkLanguageVoices->setGeometry(r);
    }
    connect(chkLanguageVoices, &QCheckBox::toggled, this, [this](bool on) {
        if (voice_)
            voice_->SetLanguageVoices(on);
    });

    lblVoiceOutput = new QLabel(this);
    lblVoiceOutput->setObjectName(QStringLiteral("lblVoiceOutput"));
    lblVoiceOutput->setWordWrap(true);
    // Design space from 5760 to 6300 twips, below the buttons; only the taller dialog size in
    // updateVoiceOutputNote makes it visible.
    lblVoiceOutput->setGeometry(twipsRect(240, 5760, 5220, 540));
    lblVoiceOutput->hide();

    ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setGeometry(twipsRect(600, 5220, 1215, 495));
    // As the default button, OK is pressed by Enter.
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("CANCEL"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setGeometry(twipsRect(3600, 5220, 1215, 495));
    // Both close and destroy the dialog; nothing is undone.
    connect(ok, &QPushButton::clicked, this, &Form2::destroyDialog);
    connect(cancel, &QPushButton::clicked, this, &Form2::destroyDialog);
}

void Form2::updateVoiceOutputNote() {
    platform::ObjectTokenPtr current;
    try {
        // A voice that cannot be read counts as no voice, so the note is hidden.
        current = voice_ ? voice_->Voice() : nullptr;
    } catch (const SpeechError&) {
        current = nullptr;
    }
    const bool itself =
        current && current->GetAttribute(QStringLiteral("PlaysItself")) == QLatin1String("Yes");
    const QString note =
        itself ? tr("The voice \"%1\" is played by speech-dispatcher: its sound does not go "
                    "through the audio output chosen here, and it cannot be saved to a file.")
                     .arg(current->GetDescription(0))
               : QString();
    lblVoiceOutput->setText(note);
    lblVoiceOutput->setVisible(itself);
    // The dialog keeps its size, and grows under its buttons while the note shows.
    setFixedSize(twipsToPixels(5700), twipsToPixels(itself ? 6450 : 6105));
    // Heard with the output list, where it matters.
    AudioOutputCB->setAccessibleDescription(note);
}

void Form2::showEvent(QShowEvent* event) {
    // Refreshed on every showing, so a voice changed while the dialog was hidden is reflected.
    updateVoiceOutputNote();
    QDialog::showEvent(event);
}

void Form2::destroyDialog() {
    // Set first, so isClosed() is already true while the deletion is pending. deleteLater waits
    // for the event loop, so the dialog outlives the clicked signal that called this.
    closed_ = true;
    hide();
    deleteLater();
}

void Form2::closeEvent(QCloseEvent* event) {
    event->accept();
    // A window close is accepted and then handled like OK and CANCEL.
    destroyDialog();
}

void Form2::reject() {
    // Escape closes the dialog like CANCEL.
    destroyDialog();
}

void Form2::AddFormatEntry(const QString& name, int value) {
    FormatCB->addItem(name, value);
}

void Form2::FillFormatList() {
    const QStringList& names = formatNames();
    for (int p = 0; p < names.size(); ++p)
        AddFormatEntry(names[p], platform::SAFTFirstPcm + p);
}

void Form2::initialise() {
    FillFormatList();
    // The default format is found by its name. findText gives -1 when no entry matches, which
    // leaves the list with no selection.
    selectFormatByText(platform::SpAudioFormat::nameOf(platform::SAFT22kHz16BitMono));

    int count = 0;
    platform::ObjectTokens outputs;
    try {
        outputs = voice_ ? voice_->GetAudioOutputs() : platform::ObjectTokens();
        count = outputs.Count();
    } catch (const SpeechError& e) {
        // A failed listing is logged and treated as no outputs at all.
        qCWarning(lcSpeech) << "the audio outputs could not be listed:" << e.description();
        count = 0;
    }
    if (count <= 0) {
        AudioOutputCB->addItem(kNoOutput);
        AudioOutputCB->setEnabled(false);
    } else {
        for (const auto& token : outputs)
            AudioOutputCB->addItem(token->GetDescription(0));
    }
    // The format was chosen first, so the formatSelected that runs after this output is set reads
    // a selected entry.
    selectAudioOutput(0);

    if (playback_)
        playback_->setSpeakFlags(kDefaultSpeakFlags);
    // Only boxes whose state changes raise stateChanged, and each of those rewrites the flags
    // through boxClicked.
    showFlags(kDefaultSpeakFlags);
}

void Form2::selectAudioOutput(int index) {
    AudioOutputCB->setCurrentIndex(index);
    outputSelected();
}

void Form2::selectFormat(int index) {
    FormatCB->setCurrentIndex(index);
    formatSelected();
}

void Form2::selectFormatByText(const QString& text) {
    selectFormat(FormatCB->findText(text));
}

void Form2::setBox(QCheckBox* box, bool checked) {
    box->setChecked(checked);
}

namespace {
// Each flag box and the speak flag it stands for.
struct FlagBox {
    // Pointer to the dialog member holding the box, so this one table serves both showFlags and
    // boxClicked.
    QCheckBox* Form2::*box;
    int flag;
};
constexpr FlagBox kFlagBoxes[] = {
    {&Form2::chkSpFlagAync, platform::SVSFlagsAsync},
    {&Form2::chkSpFlagPurgeBeforeSpeak, platform::SVSFPurgeBeforeSpeak},
    {&Form2::chkSpFlagIsXML, platform::SVSFIsXML},
    {&Form2::chkSpFlagIsFilename, platform::SVSFIsFilename},
    {&Form2::chkSpFlagNLPSpeakPunc, platform::SVSFNLPSpeakPunc},
    {&Form2::chkSpFlagPersistXML, platform::SVSFPersistXML},
};
} // namespace

void Form2::showFlags(int flags) {
    for (const FlagBox& f : kFlagBoxes)
        setBox(this->*f.box, (flags & f.flag) != 0);
}

void Form2::boxClicked(QCheckBox* box, int state) {
    if (!playback_)
        return;
    // A checked or partly checked box counts as 1, and only a cleared box counts as 0.
    const int v = state == Qt::Unchecked ? 0 : 1;
    int flags = playback_->SpeakFlags();
    for (const FlagBox& f : kFlagBoxes) {
        if (this->*f.box != box)
            continue;
        flags = ApplyFlagBit(v, flags, f.flag);
        // Exactly one of the two markup bits is set.
        if (f.flag == platform::SVSFIsXML)
            flags = ApplyFlagBit(v == 0, flags, platform::SVSFIsNotXML);
    }
    playback_->setSpeakFlags(flags);
}

void Form2::outputSelected() {
    try {
        // Any SpeechError raised during this sequence is reported, and the format is then not
        // reapplied.
        platform::ISpeechVoice& voice = requireVoice(voice_);
        const platform::ObjectTokens outputs = voice.GetAudioOutputs();
        // The placeholder entry stands for no output at all: say so, not that entry 0 of an
        // empty list is out of range. The voice keeps the system's default output, which
        // plays as soon as the sound server runs.
        if (outputs.Count() == 0)
            throw SpeechError(platform::errors::kAudioDevice,
                              QStringLiteral("No audio output is available: the sound server is "
                                             "not running or has no output device. Speech will "
                                             "play once one is available"));
        // The list position indexes a fresh output list, so it depends on the voice listing its
        // outputs in the same order as initialise() did.
        voice.SetAudioOutput(outputs.Item(AudioOutputCB->currentIndex()));
    } catch (const SpeechError& e) {
        reportError(QStringLiteral("kk Error"), e);
        return;
    }
    // Reached only when the output was set, because the chosen format goes with the output stream.
    formatSelected();
}

void Form2::formatSelected() {
    try {
        platform::ISpeechVoice& voice = requireVoice(voice_);
        voice.SetAllowAudioOutputFormatChangesOnNextSet(false);
        // The current stream is fetched, its type changed to the selected entry's data and the
        // stream set back on the voice; a failure at any step is reported and nothing else is
        // changed.
        platform::SpAudioStreamPtr stream = voice.AudioOutputStream();
        stream->Format().SetType(FormatCB->currentData().toInt());
        voice.SetAudioOutputStream(stream);
    } catch (const SpeechError& e) {
        reportError(QStringLiteral("Set format error:"), e);
    }
}

} // namespace vd::speech
