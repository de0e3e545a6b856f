#pragma once

// The open command: the open dialog (its filter, its folder from the speech settings), the
// document given at start-up, and the box that says a document to open is not there. It is
// given the pane the document goes to and the window its boxes belong to; the window decides
// when the command may run.

#include "speech/platform/SpeechApi.h"

#include <QPointer>
#include <QString>

class QFileDialog;
class QWidget;

namespace vd::pane {
class WebBrowserEx;
}

namespace vd::app {

class OpenCommand {
public:
    OpenCommand(pane::WebBrowserEx* pane, QWidget* window) : pane_(pane), window_(window) {}

    // The open dialog, made at its first use; it keeps its folder and filter between uses.
    QFileDialog* dialog();
    // The folder of sample documents from the speech settings ("SDKPath" + samples/common), or
    // the empty string when the setting is missing.
    static QString sampleFolder();
    // The dialog, then the pane shows the chosen file; a file that is not there is reported.
    void run();
    // A document given on the command line: shown in the pane at start-up in place of the
    // home page (a path or a file: URL). One that does not exist is reported, and the pane goes
    // home.
    void setStartDocument(const QString& pathOrUrl);

private:
    // The error of a document to open that is not there (or is no document).
    static speech::platform::SpeechError missingFile(const QString& path);
    void report(const speech::platform::SpeechError& e) const;

    pane::WebBrowserEx* pane_;
    QWidget* window_;
    QPointer<QFileDialog> dialog_;
};

} // namespace vd::app
