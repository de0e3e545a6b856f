#include "app/RememberedReading.h"

#include "app/AppLog.h"
#include "app/Form1.h"
#include "common/MessageBoxes.h"
#include "pane/WebBrowserEx.h"
#include "speech/PlaybackController.h"
#include "speech/ReadingSources.h"
#include "speech/VoiceSettings.h"
#include "speech/platform/SpVoice.h"
#include "speech/platform/SpeechApi.h"

#include <QFileInfo>
#include <QUrl>
#include <QWebEnginePage>

namespace vd::app {

namespace {

// As much text as finds the place again.
constexpr int kAnchorLength = 60;
// How long the start waits for speech-dispatcher to list its voices when the remembered voice
// is not among the others.
constexpr int kVoicesWaitMs = 3000;

bool sameDocument(const QString& a, const QString& b) {
    return QUrl(a).adjusted(QUrl::RemoveFragment) == QUrl(b).adjusted(QUrl::RemoveFragment);
}

} // namespace

RememberedReading::RememberedReading(Form1& window, speech::RememberedSettings settings)
    : QObject(&window), window_(window), settings_(std::move(settings)) {
    connect(window_.playback(), &speech::PlaybackController::stateChanged, this,
            &RememberedReading::notePlace);
    // The question waits until the pane's own handling of the document is over.
    connect(
        window_.WB(), &pane::WebBrowserEx::DocumentComplete, this,
        [this](QWebEnginePage*, const QString& url) { offerToContinue(url); },
        Qt::QueuedConnection);
    connect(&window_, &Form1::ended, this, &RememberedReading::keep);
    restore();
}

void RememberedReading::restore() {
    const speech::RememberedSettings::Values v = settings_.load();
    if (!v.voice.isEmpty() && !window_.voiceEntries().contains(v.voice) &&
        speech::platform::waitForAllVoices(kVoicesWaitMs)) {
        // A speech-dispatcher voice: its voices are listed once the daemon has answered.
        window_.catchUpVoiceEntries();
    }
    if (const int voice = window_.voiceEntries().indexOf(v.voice); !v.voice.isEmpty() && voice >= 0)
        window_.selectVoiceEntry(voice);
    try {
        if (v.rate)
            window_.setRateValue(*v.rate);
        if (v.volume)
            window_.setVolumeValue(*v.volume);
    } catch (const speech::platform::SpeechError& e) {
        qCWarning(lcApp) << "a remembered rate or volume was refused:" << e.description();
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "a remembered rate or volume was refused:" << e.what();
    }
    // Only a document on this computer that is still there is shown again.
    const QUrl document(v.document);
    if (v.position > 0 && document.isLocalFile() && QFileInfo::exists(document.toLocalFile())) {
        pending_ = v;
        window_.setStartDocument(v.document);
    }
}

void RememberedReading::notePlace() {
    const speech::PlaybackController* playback = window_.playback();
    if (!playback || (playback->Speaking() && !playback->Paused()))
        return;
    const QString document = window_.WB()->LocationURL();
    const QString text = window_.mainText();
    const int place = speech::stoppedPlace(text, playback->spokenPosition());
    if (!QUrl(document).isLocalFile() || text.trimmed() == speech::kGreeting || place < 0) {
        stopped_ = {};
        return;
    }
    stopped_.document = document;
    stopped_.position = place;
    stopped_.anchor = text.mid(place, kAnchorLength);
}

void RememberedReading::keep() {
    // Saved only when the user chose to be remembered (save() asks the file). A reading under way
    // at the exit stops where it is.
    notePlace();
    speech::RememberedSettings::Values v = stopped_;
    v.voice = window_.voiceEntries().value(window_.shownVoiceEntry());
    v.rate = window_.rateValue();
    v.volume = window_.volumeValue();
    settings_.save(v);
}

void RememberedReading::offerToContinue(const QString& url) {
    if (pending_.document.isEmpty() || !sameDocument(url, pending_.document))
        return;
    const speech::RememberedSettings::Values place = pending_;
    pending_ = {};
    const QString title = window_.WB()->LocationTitle();
    if (!askYesNo(QStringLiteral("Varedida"),
                  tr("Continue reading \"%1\" where you stopped?")
                      .arg(title.isEmpty() ? QFileInfo(QUrl(url).toLocalFile()).fileName() : title),
                  &window_))
        return;
    window_.reading()->playWholeDocumentFrom([place](const QString& text) {
        return speech::continuePlace(text, place.position, place.anchor);
    });
}

} // namespace vd::app
