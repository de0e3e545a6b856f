#include "speech/PlaybackController.h"

#include "speech/SpeechErrorBox.h"
#include "speech/SpeechLog.h"

#include "common/ErrorText.h"
#include "common/MessageBoxes.h"

#include <QScopeGuard>

namespace vd::speech {

using platform::SpeechError;

namespace {
const QString kSpeakErrorTitle = QStringLiteral("Speak Error");
const QString kHighlightErrorTitle =
    QStringLiteral("Failed to high light words. This may be caused by too many charaters in the "
                   "main text box.");

void showError(const QString& title, const SpeechError& e) {
    showSpeechError(title, e);
}

// Errors that do not come from the speech platform are reported the same way, with a
// generic number.
constexpr long kUnexpectedError = 5; // invalid procedure call or argument
} // namespace

platform::ISpeechVoice& requireVoice(platform::ISpeechVoice* voice) {
    if (!voice)
        throw SpeechError(platform::errors::kNoVoice, QStringLiteral("No voice"));
    return *voice;
}

PlaybackController::PlaybackController(platform::ISpeechVoice* voice, PlaybackView* view,
                                       QObject* parent)
    : QObject(parent), voice_(voice), view_(view) {
    if (voice) {
        connect(voice, &platform::ISpeechVoice::StartStream, this,
                &PlaybackController::onStartStream);
        connect(voice, &platform::ISpeechVoice::Word, this, &PlaybackController::onWord);
        connect(voice, &platform::ISpeechVoice::EndStream, this, &PlaybackController::onEndStream);
        connect(voice, &platform::ISpeechVoice::StreamError, this,
                &PlaybackController::onStreamError);
    }
}

void PlaybackController::releaseVoice() {
    if (voice_)
        disconnect(voice_, nullptr, this, nullptr);
    voice_ = nullptr;
}

void PlaybackController::UpdatePlaybackState(bool speaking, bool paused) {
    view_->setSpeakEnabled(true);
    view_->setPauseStopEnabled(speaking);
    view_->setMonitorActive(speaking);
    const bool changed = speaking != speaking_ || paused != paused_;
    speaking_ = speaking;
    paused_ = paused;
    if (changed)
        emit stateChanged();
}

bool PlaybackController::canSpeakFrom(const QString& text) const {
    return (speakFlags_ & platform::SVSFlagsAsync) && !(speakFlags_ & platform::SVSFIsFilename) &&
           !view_->textBoxHoldsFileName() &&
           !((speakFlags_ & platform::SVSFIsXML) && text.contains(QLatin1Char('<')));
}

void PlaybackController::speakOn(int offset) {
    const QString text = view_->mainText();
    if (offset < 0 || offset >= text.size())
        return;
    if (!speaking_) {
        speakFrom(offset);
        return;
    }
    try {
        platform::ISpeechVoice& voice = requireVoice(voice_);
        qCDebug(lcSpeech) << "speak on:" << text.size() - offset << "characters from" << offset;
        ++speakCalls_;
        const auto done = qScopeGuard([this] { --speakCalls_; });
        voice.SetTextLanguage(view_->mainTextLanguage());
        const int before = lastStream_;
        lastStream_ = voice.Speak(text.mid(offset), speakFlags_ & ~platform::SVSFPurgeBeforeSpeak);
        streamOffsets_.insert(lastStream_, offset);
        followed_.insert(before);
    } catch (const SpeechError& e) {
        showError(kSpeakErrorTitle, e);
    }
}

void PlaybackController::speakFrom(int offset) {
    const QString text = view_->mainText();
    if (text.isEmpty() || offset < 0 || offset >= text.size())
        return;
    try {
        platform::ISpeechVoice& voice = requireVoice(voice_);
        if (!(paused_ && speaking_)) {
            qCDebug(lcSpeech) << "speak" << text.size() - offset << "characters from" << offset
                              << "flags" << speakFlags_;
            ++speakCalls_;
            const auto done = qScopeGuard([this] { --speakCalls_; });
            voice.SetTextLanguage(view_->mainTextLanguage());
            if (speakFlags_ & platform::SVSFPurgeBeforeSpeak)
                followed_.clear();
            lastStream_ = voice.Speak(offset > 0 ? text.mid(offset) : text, speakFlags_);
            // An asynchronous Speak's events come later and are moved by the offset; those of a
            // synchronous one ran inside it (speech goes mid-text only when canSpeakFrom()).
            if (offset > 0)
                streamOffsets_.insert(lastStream_, offset);
            position_ = offset;
        }
        if (paused_)
            voice.Resume();
        // A synchronous Speak returns after its stream, whose events already ran: the state
        // follows whether the voice still has speech to play.
        const bool async = speakFlags_ & platform::SVSFlagsAsync;
        UpdatePlaybackState(async || voice.IsBusy(), false);
    } catch (const SpeechError& e) {
        showError(kSpeakErrorTitle, e);
        UpdatePlaybackState(false, paused_);
    } catch (const std::exception& e) {
        showMessage(kSpeakErrorTitle,
                    errorText(QString::fromLocal8Bit(e.what()), kUnexpectedError));
        UpdatePlaybackState(false, paused_);
    }
}

void PlaybackController::pause() {
    // Pause and Resume failures are reported like speak failures; the state then stays.
    try {
        platform::ISpeechVoice& voice = requireVoice(voice_);
        if (pauseToggle_ == 1) {
            pauseToggle_ = 0;
            voice.Pause();
            UpdatePlaybackState(speaking_, true);
        } else {
            pauseToggle_ = 1;
            voice.Resume();
            UpdatePlaybackState(speaking_, false);
        }
    } catch (const SpeechError& e) {
        showError(kSpeakErrorTitle, e);
    }
}

void PlaybackController::stop() {
    qCDebug(lcSpeech) << "stop";
    try {
        platform::ISpeechVoice& voice = requireVoice(voice_);
        voice.Speak(QString(), platform::SVSFPurgeBeforeSpeak);
        streamOffsets_.clear();
        followed_.clear();
        if (paused_)
            voice.Resume();
        UpdatePlaybackState(false, false);
        view_->speechEnded(0);
    } catch (const SpeechError& e) {
        showError(kSpeakErrorTitle, e);
    }
}

void PlaybackController::HighlightRange(int start, int length) {
    if (!view_->textBoxHoldsFileName())
        selectSpokenRange(start, length);
}

void PlaybackController::selectSpokenRange(int start, int length) {
    try {
        if (start < 0 || length < 0)
            throw SpeechError(platform::errors::kInvalidArgument,
                              QStringLiteral("Invalid property value"));
        // The text can change while its speech goes on (a reset, a drop without purge): words
        // beyond the text now held are not highlighted, and a word running past its end is cut
        // there. Reporting each such word would raise a box per word while the voice speaks.
        const int size = static_cast<int>(view_->mainText().size());
        if (start > size)
            return;
        view_->setMainTextSelection(start, std::min(length, size - start));
    } catch (const SpeechError& e) {
        showError(kHighlightErrorTitle, e);
    }
}

void PlaybackController::onStartStream(int, qint64) {
    view_->setMonitorActive(true);
    UpdatePlaybackState(true, paused_);
}

void PlaybackController::onWord(int streamNumber, qint64, int characterPosition, int length) {
    // The words of a file read by name are not the text box's.
    if (view_->textBoxHoldsFileName())
        return;
    if (characterPosition >= 0) {
        characterPosition += streamOffsets_.value(streamNumber);
        position_ = characterPosition;
    }
    selectSpokenRange(characterPosition, length);
    if (characterPosition >= 0 && length >= 0)
        view_->wordSpoken(streamNumber, characterPosition, length);
}

void PlaybackController::onStreamError(int stream, long number, const QString& description) {
    qCWarning(lcSpeech) << "stream" << stream << "ended with an error:" << description << number;
    // The stream's EndStream follows; the state goes back to idle before the box shows, so
    // that the window does not claim to be speaking while the user reads it.
    UpdatePlaybackState(false, paused_);
    showMessage(kSpeakErrorTitle, errorText(description, number));
}

void PlaybackController::onEndStream(int streamNumber, qint64) {
    streamOffsets_.remove(streamNumber);
    // The speech goes on in the stream queued after this one.
    if (followed_.remove(streamNumber))
        return;
    view_->speechEnded(streamNumber);
    view_->setMonitorActive(false);
    HighlightRange(0, static_cast<int>(view_->mainText().size()));
    UpdatePlaybackState(false, paused_);
}

} // namespace vd::speech
