#include "app/PlayerCommands.h"

#include "speech/PlaybackController.h"
#include "speech/Sentences.h"

namespace vd::app {

PlayerCommands::Status PlayerCommands::status() const {
    return statusOf(window_.playback());
}

PlayerCommands::Status PlayerCommands::statusOf(const speech::PlaybackController* playback) {
    if (!playback || !playback->Speaking())
        return Status::Stopped;
    return playback->Paused() ? Status::Paused : Status::Playing;
}

void PlayerCommands::play() {
    switch (status()) {
    case Status::Playing:
        return;
    case Status::Paused:
        // The pause button resumes when its toggle is 0; it then stands at 1, so that the
        // button pauses next, as after any resume by the button.
        window_.playback()->setPauseToggle(0);
        window_.pause();
        return;
    case Status::Stopped:
        window_.speak();
        return;
    }
}

void PlayerCommands::pause() {
    if (status() != Status::Playing)
        return;
    // The pause button pauses when its toggle is 1; with the toggle at 0 its press would
    // resume speech that is not paused, and pause only at the next press.
    window_.playback()->setPauseToggle(1);
    window_.pause();
}

void PlayerCommands::playPause() {
    if (status() == Status::Playing)
        pause();
    else
        play();
}

void PlayerCommands::stop() {
    window_.stop();
}

bool PlayerCommands::canMove() const {
    return status() != Status::Stopped && window_.playback()->canSpeakFrom();
}

void PlayerCommands::next() {
    if (canMove())
        moveTo(speech::nextSentenceStart(window_.text(), window_.playback()->spokenPosition()));
}

void PlayerCommands::previous() {
    if (canMove())
        moveTo(speech::previousSentenceStart(window_.text(), window_.playback()->spokenPosition()));
}

void PlayerCommands::moveTo(int offset) {
    if (offset < 0)
        return;
    window_.stop();
    window_.speakFrom(offset);
}

QString PlayerCommands::statusName(Status status) {
    switch (status) {
    case Status::Playing:
        return QStringLiteral("Playing");
    case Status::Paused:
        return QStringLiteral("Paused");
    case Status::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

} // namespace vd::app
