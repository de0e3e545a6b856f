/*
 * Builds and checks the dialog that asks where and how to save speech as an audio file. It asks
 * which text to save, an audio file path and type, and an optional subtitle format. The file box
 * and the type box keep each other in step: a typed or browsed name with a known audio ending
 * selects that type, and choosing a type rewrites the name's ending. accept() gives a name with no
 * known ending the chosen type's ending, then refuses empty names, folders, missing folders and
 * mismatched endings in a red label, and asks before replacing existing files. choice() reads the
 * widgets back into one Choice value.
 */
#include "speech/SaveSpeechDialog.h"

#include "common/MessageBoxes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace vd::speech {

using platform::AudioFileFormat;
using platform::SubtitleFormat;

namespace {

// A row of the subtitles box; a null format means no subtitle file is written.
struct SubtitleChoice {
    const char* label;
    std::optional<SubtitleFormat> format;
};

// The order here is the subtitles box's item order, and choice() indexes this table by the box's
// current index.
const SubtitleChoice kSubtitleChoices[] = {
    {QT_TRANSLATE_NOOP("SaveSpeechDialog", "None"), std::nullopt},
    {QT_TRANSLATE_NOOP("SaveSpeechDialog", "SRT, a line per sentence (.srt)"), SubtitleFormat::Srt},
    {QT_TRANSLATE_NOOP("SaveSpeechDialog", "LRC, a line per sentence (.lrc)"), SubtitleFormat::Lrc},
    {QT_TRANSLATE_NOOP("SaveSpeechDialog", "LRC with the time of every word (.lrc)"),
     SubtitleFormat::LrcWords},
};

// For a type named N with extension e this gives "N (*.e)", used both as the type box's item text
// and as the file dialog's filter.
QString filterOf(const platform::AudioFileType& t) {
    return QStringLiteral("%1 (*.%2)").arg(QLatin1String(t.name), QLatin1String(t.extension));
}

// Takes the first of the music, documents and home folders that is writable and exists as a
// folder, and falls back to the home path if none does.
QString defaultFolder() {
    for (auto location : {QStandardPaths::MusicLocation, QStandardPaths::DocumentsLocation,
                          QStandardPaths::HomeLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

// A file name made of a document's title: no folder separators or control characters.
QString safeName(QString name) {
    // Slashes, backslashes and control characters become spaces; simplified() then squeezes runs
    // of spaces.
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    name = name.simplified();
    // Leading dots go, so ".notes" becomes "notes" rather than a hidden file name.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    // The name is cut to 120 characters and trimmed again, since the cut can end on a space.
    return name.left(120).trimmed();
}

} // namespace

// Every widget is parented to the dialog or to a layout on it, so none is deleted by hand.
SaveSpeechDialog::SaveSpeechDialog(const QString& suggestedName, bool hasDocument, bool hasText,
                                   QWidget* parent)
    : QDialog(parent), folder_(defaultFolder()) {
    setObjectName(QStringLiteral("saveSpeechDialog"));
    setWindowTitle(tr("Save the Speech as an Audio File"));

    auto* sources = new QGroupBox(tr("Text to save"), this);
    document_ = new QRadioButton(tr("The &document shown in the pane"), sources);
    document_->setObjectName(QStringLiteral("documentSource"));
    textBox_ = new QRadioButton(tr("The te&xt last read aloud"), sources);
    textBox_->setObjectName(QStringLiteral("textBoxSource"));
    document_->setEnabled(hasDocument);
    // The document is selected when it has text, or when neither source has any; the text box is
    // selected only when there is text but no document.
    textBox_->setEnabled(hasText);
    (hasDocument || !hasText ? document_ : textBox_)->setChecked(true);
    auto* sourceLayout = new QVBoxLayout(sources);
    sourceLayout->addWidget(document_);
    sourceLayout->addWidget(textBox_);

    file_ = new QLineEdit(this);
    file_->setObjectName(QStringLiteral("fileEdit"));
    file_->setAccessibleName(tr("File"));
    // If the title leaves nothing after cleaning, "speech" is used; the name is placed in folder_
    // with an .mp3 ending.
    QString name = safeName(suggestedName);
    if (name.isEmpty())
        name = tr("speech");
    file_->setText(QDir(folder_).filePath(name + QStringLiteral(".mp3")));
    file_->setMinimumWidth(file_->fontMetrics().averageCharWidth() * 50);
    auto* browse = new QPushButton(tr("&Browse…"), this);
    browse->setObjectName(QStringLiteral("browseButton"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file_, 1);
    fileRow->addWidget(browse);

    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("typeBox"));
    // Each item stores its format as an int in its data; choice(), typeChosen() and browse() read
    // it back with currentData().
    for (const platform::AudioFileType& t : platform::audioFileTypes())
        type_->addItem(filterOf(t), int(t.format));
    subtitles_ = new QComboBox(this);
    subtitles_->setObjectName(QStringLiteral("subtitlesBox"));
    // Items are added in table order, so the box index equals the kSubtitleChoices index.
    for (const SubtitleChoice& c : kSubtitleChoices)
        subtitles_->addItem(tr(c.label));

    // Hidden until accept() finds a problem; it then shows the reason in dark red.
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("problemLabel"));
    problem_->setWordWrap(true);
    problem_->setStyleSheet(QStringLiteral("color: #a00000"));
    problem_->hide();

    auto* form = new QFormLayout;
    auto* fileLabel = new QLabel(tr("&File:"), this);
    fileLabel->setBuddy(file_);
    form->addRow(fileLabel, fileRow);
    form->addRow(tr("&Type:"), type_);
    form->addRow(tr("&Subtitles:"), subtitles_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &SaveSpeechDialog::browse);
    // activated fires only when the user picks a type, not on setCurrentIndex(), so nameEdited()
    // selecting a type does not rename the file.
    connect(type_, &QComboBox::activated, this, &SaveSpeechDialog::typeChosen);
    // textEdited fires only on typing, not on setText(), so typeChosen() and browse() rewriting
    // the name do not loop back here.
    connect(file_, &QLineEdit::textEdited, this, &SaveSpeechDialog::nameEdited);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sources);
    layout->addLayout(form);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
    file_->setFocus();
}

// completeBaseName() drops only the last suffix: "talk.v2.mp3" with SRT gives "talk.v2.srt" in the
// same folder; both LRC formats give ".lrc".
QString SaveSpeechDialog::subtitlePathFor(const QString& audioPath, SubtitleFormat format) {
    const QFileInfo info(audioPath);
    const QString suffix =
        format == SubtitleFormat::Srt ? QStringLiteral(".srt") : QStringLiteral(".lrc");
    return info.dir().filePath(info.completeBaseName() + suffix);
}

// Returns empty for a blank box; otherwise the path made absolute and cleaned.
QString SaveSpeechDialog::absolutePath() const {
    const QString typed = QDir::fromNativeSeparators(file_->text().trimmed());
    if (typed.isEmpty())
        return {};
    // "~/x.mp3" becomes x.mp3 in the home folder; other relative names resolve against folder_,
    // absolute ones stay, and cleanPath() removes ".." parts and doubled separators.
    const QString expanded =
        typed.startsWith(QLatin1String("~/")) ? QDir::home().filePath(typed.mid(2)) : typed;
    return QDir::cleanPath(QDir(folder_).absoluteFilePath(expanded));
}

SaveSpeechDialog::Choice SaveSpeechDialog::choice() const {
    Choice c;
    c.source = textBox_->isChecked() ? Source::TextBox : Source::Document;
    c.audioPath = absolutePath();
    c.format = AudioFileFormat(type_->currentData().toInt());
    // std::max guards the -1 index of a box with no current item, which would read before the
    // table.
    c.subtitles = kSubtitleChoices[std::max(0, subtitles_->currentIndex())].format;
    // subtitlePath stays empty when no subtitles are chosen; accept() relies on that when it looks
    // for existing files.
    if (c.subtitles)
        c.subtitlePath = subtitlePathFor(c.audioPath, *c.subtitles);
    return c;
}

void SaveSpeechDialog::typeChosen() {
    // The name follows the type chosen.
    const auto& type = platform::audioFileType(AudioFileFormat(type_->currentData().toInt()));
    const QString path = file_->text();
    const QFileInfo info(path);
    // When the name ends in a known audio ending, that ending and its dot are cut before the new
    // one is added: "talk.mp3" becomes "talk." plus the chosen extension, while "talk.txt" only
    // gains an ending, becoming "talk.txt." plus the extension.
    const QString base = platform::audioFileFormatFor(path)
                             ? path.left(path.size() - info.suffix().size() - 1)
                             : path;
    file_->setText(base + QLatin1Char('.') + QLatin1String(type.extension));
}

void SaveSpeechDialog::nameEdited() {
    // A name typed with a known ending chooses the type.
    if (const auto format = platform::audioFileFormatFor(file_->text()))
        type_->setCurrentIndex(type_->findData(int(*format)));
}

// The file dialog opens on the current path, with the filter of the type now chosen preselected.
void SaveSpeechDialog::browse() {
    QStringList filters;
    QString selected;
    for (const platform::AudioFileType& t : platform::audioFileTypes()) {
        filters << filterOf(t);
        if (int(t.format) == type_->currentData().toInt())
            selected = filters.last();
    }
    const QString chosen = QFileDialog::getSaveFileName(
        this, tr("Save the Speech as"), absolutePath(), filters.join(QStringLiteral(";;")),
        &selected, QFileDialog::DontUseNativeDialog);
    // An empty result means the dialog was cancelled, and the name stays as it was.
    if (chosen.isEmpty())
        return;
    file_->setText(QDir::toNativeSeparators(chosen));
    // Called by hand because setText() does not raise textEdited, so the type follows the browsed
    // name's ending.
    nameEdited();
}

void SaveSpeechDialog::accept() {
    // A name without a type's ending gets the chosen type's.
    const QString typed = absolutePath();
    // Folders and blank names get no ending here, so the checks below can report them;
    // choice().format is the type box's current type.
    if (!typed.isEmpty() && !QFileInfo(typed).isDir() && !platform::audioFileFormatFor(typed))
        file_->setText(file_->text().trimmed() + QLatin1Char('.') +
                       QLatin1String(platform::audioFileType(choice().format).extension));
    // Read after the ending may have been added, so the checks see the final path.
    const Choice c = choice();
    // Each problem leaves the dialog open, shows its reason and puts the cursor back in the file
    // box.
    auto problem = [this](const QString& text) {
        problem_->setText(text);
        problem_->show();
        file_->setFocus();
    };
    if (c.audioPath.isEmpty())
        return problem(tr("Give the file a name."));
    const QFileInfo info(c.audioPath);
    if (info.isDir())
        return problem(
            tr("%1 is a folder: give the file a name.").arg(QDir::toNativeSeparators(c.audioPath)));
    // Only the parent folder is checked; no folder is created.
    if (!info.dir().exists())
        return problem(
            tr("The folder %1 does not exist.").arg(QDir::toNativeSeparators(info.absolutePath())));
    // Stops a name such as one ending in .mp3 from being saved as another type chosen in the box.
    const auto named = platform::audioFileFormatFor(c.audioPath);
    if (*named != c.format)
        return problem(tr("The name ends in .%1, but the type chosen is %2.")
                           .arg(info.suffix(), type_->currentText()));
    QStringList existing;
    // Both the audio and the subtitle file are checked, and one question names every file that
    // would be replaced.
    for (const QString& p : {c.audioPath, c.subtitlePath})
        if (!p.isEmpty() && QFileInfo::exists(p))
            existing << QDir::toNativeSeparators(p);
    // Answering no keeps the dialog open with nothing changed.
    if (!existing.isEmpty() &&
        !askYesNo(windowTitle(),
                  tr("%1 already exists. Replace it?").arg(existing.join(tr(" and "))), this))
        return;
    QDialog::accept();
}

} // namespace vd::speech
