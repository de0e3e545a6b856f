#include "app/OpenCommand.h"

#include "app/AppLog.h"
#include "pane/DocumentScheme.h"
#include "pane/WebBrowserEx.h"
#include "speech/SpeechErrorBox.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

namespace vd::app {

using speech::platform::SpeechError;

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

QString tr(const char* text) {
    return QCoreApplication::translate("vd::app::Form1", text);
}
} // namespace

QFileDialog* OpenCommand::dialog() {
    // Made at its first use rather than with the window, which it would only slow.
    if (!dialog_) {
        dialog_ = new QFileDialog(window_);
        dialog_->setObjectName(QStringLiteral("ComDlg"));
        dialog_->setOption(QFileDialog::DontUseNativeDialog);
        dialog_->setAcceptMode(QFileDialog::AcceptOpen);
        dialog_->setFileMode(QFileDialog::ExistingFile);
    }
    return dialog_;
}

QString OpenCommand::sampleFolder() {
    try {
        speech::platform::SpObjectTokenCategory category;
        category.SetId(QLatin1String(speech::platform::kSpeechSettingsCategory), false);
        const QString sdkPath = category.GetDataKey(0)->GetStringValue(QStringLiteral("SDKPath"));
        // The stored path ends with a separator.
        return sdkPath + QStringLiteral("samples/common");
    } catch (const SpeechError& e) {
        qCDebug(lcApp) << "no folder of sample documents:" << e.description();
        return QString();
    }
}

SpeechError OpenCommand::missingFile(const QString& path) {
    // A pipe or a device exists, but is no document.
    const QString special = pane::DocumentSchemeHandler::specialFileDescription(path);
    if (!special.isEmpty())
        return SpeechError(
            speech::platform::errors::kFileNotFound,
            tr("The file %1 cannot be opened: it is %2, not a document").arg(path, special));
    return SpeechError(speech::platform::errors::kFileNotFound,
                       tr("The file %1 does not exist").arg(path));
}

void OpenCommand::report(const SpeechError& e) const {
    speech::showSpeechError(kOpenErrorTitle, e, window_);
}

void OpenCommand::run() {
    try {
        QFileDialog* open = dialog();
        open->setWindowTitle(QStringLiteral("Open a Text File"));
        const QString dir = sampleFolder();
        if (!dir.isEmpty())
            open->setDirectory(dir);
        const QStringList filters = nameFilters(kOpenFilter);
        open->setNameFilters(filters);
        open->selectNameFilter(filters.value(1));
        if (open->exec() != QDialog::Accepted)
            return; // cancelled: silent
        const QStringList chosen = open->selectedFiles();
        const QString file = chosen.isEmpty() ? QString() : chosen.first();
        if (file.isEmpty())
            return;
        if (!QFileInfo(file).isFile())
            throw missingFile(file);
        pane_->Navigate(QUrl::fromLocalFile(file).toString());
    } catch (const SpeechError& e) {
        report(e);
    }
}

void OpenCommand::setStartDocument(const QString& pathOrUrl) {
    const QUrl asUrl(pathOrUrl);
    const QString path = asUrl.isLocalFile() ? asUrl.toLocalFile() : pathOrUrl;
    if (!QFileInfo(path).isFile()) {
        // After the window shows, like any message of the running program.
        QTimer::singleShot(0, window_, [this, path] { report(missingFile(path)); });
        return;
    }
    const QString url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString();
    if (pane_->activated()) {
        pane_->Navigate(url);
        return;
    }
    // The pane's first activation shows the document instead of going home.
    pane::WebBrowserEx* pane = pane_;
    QObject::connect(
        pane_, &pane::WebBrowserEx::IntializeBeforeGoHome, window_,
        [pane, url](bool& cancel) {
            cancel = true;
            QTimer::singleShot(0, pane, [pane, url] { pane->Navigate(url); });
        },
        Qt::SingleShotConnection);
}

} // namespace vd::app
