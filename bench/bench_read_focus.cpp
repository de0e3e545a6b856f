// "Play the whole material" pressed with F5 from wherever the keyboard focus is: the address
// box (the path typed there and Enter pressed), the file list, the document pane. For each
// kind of document: F5 once the document is shown, and F5 pressed at once after Enter (the read
// then waits for the document). Prints the time from the key to the first audio accepted by the
// sound server; asserts nothing.
//
//   usage (under a virtual display and scripts/with-audio): bench_read_focus [runs]

#include "BenchStats.h"
#include "BenchWindow.h"
#include "TestDocuments.h"

#include "app/Form1.h"
#include "browser/FileListWidget.h"
#include "common/WaitFor.h"
#include "pane/WebBrowserEx.h"
#include "skin/SkinAccessibility.h"
#include "speech/platform/SpVoice.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <QWebEnginePage>
#include <cstdio>
#include <memory>

namespace {

// Milliseconds in now() count from the clock_.start() call in main, and firstAudio holds the now()
// reading of the first audio accepted after the latest reset, with -1 meaning none has arrived
// yet.
QElapsedTimer clock_;
double firstAudio = -1;

double now() {
    return clock_.nsecsElapsed() / 1e6;
}

// Form1 builds its voices through the factory lambda passed to it, so every voice it speaks with
// is this subclass; the firstAudio < 0 check keeps only the first FirstAudioAccepted after each
// reset.
class BenchVoice : public vd::speech::platform::SpVoice {
public:
    BenchVoice() {
        connect(this, &SpVoice::FirstAudioAccepted, this, [] {
            if (firstAudio < 0)
                firstAudio = now();
        });
    }
};

// Returns the full path of the written file, which the runs then type into the address box or pass
// to Navigate.
QString write(QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QApplication app(argc, argv);
    vd::skin::installSkinAccessibility(); // as the program's main does
    QApplication::setQuitOnLastWindowClosed(false);
    // A missing argument gives 5 runs, and an argument of zero, a negative number or a non-number
    // is raised to 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    clock_.start();

    QTemporaryDir dir;
    QStringList paragraphs;
    for (int i = 1; i <= 40; ++i)
        paragraphs
            << QStringLiteral("Paragraph %1 of the document goes on for a few words.").arg(i);
    QList<QStringList> pages;
    // The PDF gets 40 pages, each holding the first 20 of the 40 paragraphs.
    for (int p = 0; p < 40; ++p)
        pages << paragraphs.mid(0, 20);
    const struct {
        const char* what;
        QString path;
    } documents[] = {
        {"HTML page", write(dir, QStringLiteral("page.html"),
                            ("<html><body><p>" + paragraphs.join(QStringLiteral("</p><p>")) +
                             "</p></body></html>")
                                .toUtf8())},
        {"40-page PDF", write(dir, QStringLiteral("book.pdf"), vdtest::makePdf(pages))},
        {"DOCX", write(dir, QStringLiteral("report.docx"),
                       vdtest::makeDocx(QStringLiteral("Report"), paragraphs))},
        {"Markdown", write(dir, QStringLiteral("notes.md"),
                           ("# Notes\n\n" + paragraphs.join(QStringLiteral("\n\n"))).toUtf8())},
    };

    vd::app::Form1 form(
        [] { return std::unique_ptr<vd::speech::platform::ISpeechVoice>(new BenchVoice); });
    if (!showLoaded(form))
        return 1;
    QWebEnginePage* page = form.WB()->Document();
    QLineEdit* address = form.WB()->AddressBox()->lineEdit();

    enum class Focus { AddressBox, FileList, Pane };
    const struct {
        Focus focus;
        bool atOnce; // F5 right after the document was asked for
        const char* what;
    } paths[] = {
        {Focus::AddressBox, false, "address box (typed, Enter), shown"},
        {Focus::AddressBox, true, "address box (typed, Enter), F5 at once"},
        {Focus::FileList, false, "file list, shown"},
        {Focus::Pane, false, "pane, shown"},
    };

    std::printf("| document | focus, when F5 | F5 → first audio, median (min–max) |\n"
                "|---|---|---|\n");
    for (const auto& d : documents) {
        for (const auto& p : paths) {
            std::vector<double> samples;
            for (int run = 0; run < runs; ++run) {
                // Each run starts by stopping any reading and loading about:blank, so the
                // loadFinished caught below belongs to this run's document.
                form.stopbtn_Click();
                form.WB()->Navigate(QStringLiteral("about:blank"));
                vd::waitUntil([&] { return !form.WB()->documentLoading(); }, 30000);
                bool loaded = false;
                // Connected before navigating so a fast load cannot finish unseen; it is
                // disconnected before F5 so later loads do not touch this run's flag.
                const auto c = QObject::connect(page, &QWebEnginePage::loadFinished,
                                                [&](bool) { loaded = true; });
                switch (p.focus) {
                case Focus::AddressBox:
                    address->setFocus(Qt::MouseFocusReason);
                    address->setText(d.path);
                    // The key goes to the window, and the address box has focus, so Enter reaches
                    // it as a typed path would.
                    QTest::keyClick(form.windowHandle(), Qt::Key_Return);
                    break;
                case Focus::FileList:
                    form.WB()->Navigate(d.path);
                    form.ListView1()->setFocus(Qt::MouseFocusReason);
                    break;
                case Focus::Pane:
                    form.WB()->Navigate(d.path);
                    break;
                }
                // With atOnce the wait is skipped, so F5 lands while the document is still loading
                // and the measured time includes the load.
                if (!p.atOnce) {
                    vd::waitUntil([&] { return loaded && !form.WB()->documentLoading(); }, 60000);
                    // The pane takes focus only once its document is shown; for the file list,
                    // focus was set right after Navigate.
                    if (p.focus == Focus::Pane)
                        form.WB()->setFocus(Qt::MouseFocusReason);
                    // The predicate is never true, so this only lets 1.5 s of events run, giving a
                    // viewer time to produce its text before F5.
                    vd::waitUntil([] { return false; }, 1500); // a viewer makes its text
                }
                QObject::disconnect(c);
                // Reset just before the key so audio from an earlier run or from the load cannot
                // count as this press's first audio.
                firstAudio = -1;
                const double pressed = now();
                QTest::keyClick(form.windowHandle(), Qt::Key_F5);
                // After 60 s with no audio the run adds no sample; if every run ends that way the
                // row prints "no sound".
                vd::waitUntil([] { return firstAudio >= 0; }, 60000);
                if (firstAudio >= 0)
                    samples.push_back(firstAudio - pressed);
            }
            if (samples.empty()) {
                std::printf("| %s | %s | no sound |\n", d.what, p.what);
                continue;
            }
            const Stats s = stats(samples);
            std::printf("| %s | %s | %.0f ms (%.0f–%.0f) |\n", d.what, p.what, s.median, s.min,
                        s.max);
            // Flushed so each row appears as soon as its runs finish, even when stdout is piped.
            std::fflush(stdout);
        }
    }
    // Stops any reading still going after the last row before the program exits.
    form.stopbtn_Click();
    return 0;
}
