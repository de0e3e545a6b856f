#pragma once

// The save dialog of speech to an audio file: which text (the document shown or the text last
// read aloud), the file and its type, and subtitles beside it.

#include "speech/platform/AudioFile.h"
#include "speech/platform/Subtitles.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace vd::speech {

class SaveSpeechDialog : public QDialog {
    Q_OBJECT
public:
    enum class Source { Document, TextBox };
    struct Choice {
        Source source = Source::Document;
        QString audioPath;
        platform::AudioFileFormat format = platform::AudioFileFormat::Mp3;
        std::optional<platform::SubtitleFormat> subtitles;
        QString subtitlePath; // beside the audio file, named after it
    };

    // `suggestedName`: the file name offered (without folder and type); `hasDocument` and
    // `hasText`: whether each source has text to offer.
    SaveSpeechDialog(const QString& suggestedName, bool hasDocument, bool hasText,
                     QWidget* parent = nullptr);

    Choice choice() const;
    // The subtitle file that goes with an audio file.
    static QString subtitlePathFor(const QString& audioPath, platform::SubtitleFormat format);

    void accept() override;

private:
    void browse();
    void typeChosen();
    void nameEdited();
    QString absolutePath() const;

    QRadioButton* document_;
    QRadioButton* textBox_;
    QLineEdit* file_;
    QComboBox* type_;
    QComboBox* subtitles_;
    QLabel* problem_;
    QString folder_; // where a name without a folder goes
};

} // namespace vd::speech
