/*
 * One action opens a Voices window built fresh from the voices the main window's voice lists at
 * that moment. The action sits on the window and in each voice button's context menu. Samples
 * requested in the Voices window play on a separate SpVoice made on first use. A choice drops that
 * voice and selects the entry through the main window. groups_ keeps the grouping the window was
 * built from, and playSample searches it for a language's native name.
 */
#include "app/VoicesCommand.h"

#include "app/Form1.h"
#include "skin/PictureButton.h"
#include "speech/SpeechErrorBox.h"
#include "speech/VoicesWindow.h"
#include "speech/platform/SpVoice.h"

#include <QAction>

namespace vd::app {

using speech::platform::SpeechError;

VoicesCommand::VoicesCommand(Form1& window, const QList<skin::PictureButton*>& voiceButtons)
    : QObject(&window), main_(window) {
    auto* action = new QAction(tr("Voices…"), this);
    action->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_V);
    // WindowShortcut makes the shortcut work wherever the focus is inside the main window.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, &VoicesCommand::run);
    window.addAction(action);
    for (skin::PictureButton* button : voiceButtons) {
        button->addAction(action);
        // ActionsContextMenu makes a right-click on each voice button show this action as its
        // menu.
        button->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
}

VoicesCommand::~VoicesCommand() {
    // The Voices window deletes itself on close, and the QPointer then reads null; deleting null
    // does nothing.
    delete window_.data();
}

speech::VoicesWindow* VoicesCommand::window() const {
    return window_;
}

void VoicesCommand::run() {
    speech::platform::ISpeechVoice* voice = main_.Voice();
    // Nothing opens without a voice, or while the main window blocks commands.
    if (!voice || main_.commandsBlocked())
        return;
    try {
        main_.catchUpVoiceEntries();
        const speech::platform::ObjectTokens voices = voice->GetVoices();
        // Any window from an earlier run is deleted before groups_ is rebuilt for the new one.
        delete window_.data();
        groups_ = speech::groupVoices(voices);
        window_ = new speech::VoicesWindow(groups_, &main_);
        window_->setAttribute(Qt::WA_DeleteOnClose);
        window_->showVoice(main_.shownVoiceEntry());
        connect(window_, &speech::VoicesWindow::sampleRequested, this, &VoicesCommand::playSample);
        connect(window_, &speech::VoicesWindow::chosen, this, &VoicesCommand::choose);
        window_->show();
        window_->raise();
        window_->activateWindow();
    } catch (const SpeechError& e) {
        speech::showSpeechError(QStringLiteral("Voice Error"), e);
    }
}

void VoicesCommand::playSample(int index) {
    try {
        if (!sample_)
            sample_ = std::make_unique<speech::platform::SpVoice>();
        // The index is looked up in the sample voice's own list of voices.
        const auto token = sample_->GetVoices().Item(index);
        sample_->SetVoice(token);
        // The language's own name, in the voice of that language.
        QString text = token->GetDescription(0);
        // The description is replaced by the native name of the group holding the entry with this
        // index, when that group has one.
        for (const speech::LanguageGroup& group : groups_)
            for (const speech::VoiceEntry& entry : group.voices)
                if (entry.index == index && !group.nativeName.isEmpty())
                    text = group.nativeName;
        // Async with purge: a new sample cuts off one that is still speaking.
        sample_->Speak(text,
                       speech::platform::SVSFlagsAsync | speech::platform::SVSFPurgeBeforeSpeak);
    } catch (const SpeechError& e) {
        speech::showSpeechError(QStringLiteral("Voice Error"), e);
    }
}

void VoicesCommand::choose(int index) {
    // The sample voice is dropped at each choice; the next sample creates a new one.
    if (sample_)
        sample_.reset();
    // While commands are blocked, the choice is not applied to the main window.
    if (!main_.commandsBlocked())
        main_.selectVoiceEntry(index);
}

} // namespace vd::app
