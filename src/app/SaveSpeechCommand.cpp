/*
 * Saves the speech of a chosen text to an audio file without blocking the window. run() shows the
 * save dialog and passes its choice to saveAs(), which picks the text, stops the reading, starts a
 * SpeechToFile and shows a progress dialog connected to it. The SpeechToFile stays in file_ until
 * the next save replaces it. progress_ follows the dialog, which deletes itself when closed. No
 * new save starts while running() is true.
 */
#include "app/SaveSpeechCommand.h"

#include "common/MessageBoxes.h"
#include "pane/WebBrowserEx.h"
#include "speech/ReadingSources.h"
#include "speech/SpeechErrorBox.h"
#include "speech/platform/SpeechApi.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>

namespace vd::app {

namespace {
// Uses the main window's translation context, so these strings are translated together with the
// window's own.
QString tr(const char* text) {
    return QCoreApplication::translate("vd::app::Form1", text);
}
} // namespace

void SaveSpeechCommand::run(const Speech& with) {
    if (running())
        return;
    // The dialog gets two facts: whether the pane shows a document with text, and whether the text
    // box holds any text. It uses them to decide which sources it offers.
    const bool hasDocument = pane_->activated() && !pane_->showsNoText();
    speech::SaveSpeechDialog dialog(pane_->LocationName(), hasDocument, !with.mainText.isEmpty(),
                                    window_);
    if (dialog.exec() == QDialog::Accepted)
        saveAs(dialog.choice(), with);
}

bool SaveSpeechCommand::saveAs(const speech::SaveSpeechDialog::Choice& choice, const Speech& with) {
    // Without a voice nothing can be spoken, and a second save while one runs is refused.
    if (!with.voice || running())
        return false;
    const QString saveError = tr("Save Error");
    using Source = speech::SaveSpeechDialog::Source;
    // The text play would speak, with the flags it would speak it with.
    namespace sp = speech::platform;
    // Starts from play's flags with the async and purge-before-speak flags removed; every other
    // flag carries over unchanged.
    int flags = with.speakFlags & ~(sp::SVSFlagsAsync | sp::SVSFPurgeBeforeSpeak);
    QString text;
    if (choice.source == Source::Document) {
        const std::optional<QString> copied = reading_->copyWholeDocument();
        // An empty optional means the copy was cancelled or already reported, so no further
        // message is shown.
        if (!copied)
            return false; // cancelled, or the user has been told why
        text = *copied;
        flags &= ~sp::SVSFIsFilename; // the document's text is never a file name
    } else {
        text = with.mainText;
    }
    // A text made only of whitespace counts as no text.
    if (text.trimmed().isEmpty()) {
        showMessage(saveError, tr("There is no text to save as speech."), window_);
        return false;
    }
    // The voice's synthesis serves one text at a time: the reading stops for the save.
    if (with.stopReading)
        with.stopReading();

    sp::SpeechFileTarget target{choice.audioPath, choice.format, {}};
    // The subtitle list starts empty and gets one entry only when subtitles were chosen.
    if (choice.subtitles)
        target.subtitles.push_back({choice.subtitlePath, choice.subtitles});
    file_ = std::make_unique<sp::SpeechToFile>();
    try {
        file_->start(*with.voice, text, flags, target);
    } catch (const sp::SpeechError& e) {
        speech::showSpeechError(saveError, e, window_);
        return false;
    }
    const QString name = QFileInfo(choice.audioPath).fileName();
    // The range is 0 to 1000, so the value set below is per mille of the work done.
    auto* progress = new QProgressDialog(tr("Saving the speech to %1…").arg(name), tr("Cancel"), 0,
                                         1000, window_);
    progress->setObjectName(QStringLiteral("saveProgress"));
    progress->setWindowTitle(tr("Save the Speech"));
    progress->setWindowModality(Qt::WindowModal);
    // With auto-close and auto-reset off, reaching the maximum leaves the dialog open; only the
    // finished handler closes it.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    // The dialog appears only when the save takes longer than half a second.
    progress->setMinimumDuration(500);
    // The dialog deletes itself when closed, and progress_ then reads null; this is why the
    // finished handler checks it first.
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress_ = progress;
    using S = sp::SpeechToFile;
    QObject::connect(progress, &QProgressDialog::canceled, file_.get(), &S::cancel);
    QObject::connect(file_.get(), &S::progress, progress, [progress](qint64 done, qint64 total) {
        // A total of 0 gives 0 and avoids dividing by zero. For example, done 3 of total 4 gives
        // 3000 / 4 = 750.
        progress->setValue(total > 0 ? int(done * 1000 / total) : 0);
    });
    S* file = file_.get();
    // The handler captures the object that ran this save, not file_, so the error string comes
    // from the save that finished even if file_ changes later. With window_ as the context, the
    // handler is dropped along with the window.
    QObject::connect(file, &S::finished, window_, [this, file, saveError](S::Outcome outcome) {
        if (progress_)
            progress_->close();
        // A cancelled or finished save shows nothing; only a failure gets a message.
        if (outcome == S::Outcome::Failed)
            showMessage(saveError, file->errorString(), window_);
    });
    return true;
}

} // namespace vd::app
