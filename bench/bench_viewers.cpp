// Document viewer benchmark: the pane on the real engine opens documents made here and the
// benchmark times, per document,
//   - open to first text on screen (the first text of the document in the page),
//   - for PDF: open to the first page drawn, and open to all of the text in the page,
//   - select-all and copy of the whole document (after the text is complete), and the length
//     of the text copied;
// and, for comparison, the engine's own PDF viewer on the same PDF (served from 127.0.0.1, as a
// PDF from the web is shown): open to loaded, and select-all and copy by the clicks and retries
// that viewer needs. Prints figures; asserts nothing.
//   QT_QPA_PLATFORM=xcb build/bin/bench_viewers [runs]   (under xvfb-run and scripts/with-audio)

#include "BenchPane.h"
#include "BenchStats.h"
#include "LocalListeners.h"
#include "TestDocuments.h"

#include "common/WaitFor.h"
#include "pane/PanePage.h"
#include "pane/PaneRead.h"
#include "pane/WebBrowserEx.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QWebEngineScript>
#include <cstdio>
#include <memory>

using namespace vd::pane;

namespace {

// Builds a twelve-word sentence whose words are picked by (i*7 + w*3) % 15, then capitalised and
// ended with " i." so that every sentence differs; for i = 1 the first word is words[7], "garden",
// and the second is words[10], "light".
QString sentence(int i) {
    static const char* words[] = {"reader",  "voice",  "morning", "river",   "quiet",
                                  "letters", "window", "garden",  "evening", "paper",
                                  "light",   "story",  "careful", "simple",  "north"};
    QString s;
    for (int w = 0; w < 12; ++w) {
        if (w)
            s += QLatin1Char(' ');
        s += QLatin1String(words[(i * 7 + w * 3) % 15]);
    }
    s[0] = s[0].toUpper();
    return s + QStringLiteral(" %1.").arg(i);
}

// A PDF of about `pages` pages of paragraphs, laid out and written by Qt (embedded fonts).
QByteArray textPdf(int pages, int* pageCount) {
    // The document is laid out from HTML with pages*12 paragraphs of five sentences each, so the
    // page count that comes out depends on Qt's layout and is measured afterwards.
    QTextDocument doc;
    QString html;
    int i = 0;
    for (int p = 0; p < pages * 12; ++p) {
        html += QStringLiteral("<p>");
        for (int s = 0; s < 5; ++s)
            html += sentence(i++) + QLatin1Char(' ');
        html += QStringLiteral("</p>");
    }
    doc.setHtml(html);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    doc.print(&writer);
    buffer.close();
    // Counts page objects in the written bytes: "/Type /Page" followed by any character but 's',
    // which leaves out the "/Pages" tree nodes.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    *pageCount = int(QString::fromLatin1(out).count(page));
    return out;
}

// A PDF of a few pages, each holding a large picture of noise (which does not compress), about
// 50 MB in all.
QByteArray hugePdf() {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 300 dpi, each picture drawn into a 2000 by 2000 device-unit rectangle covers about 6.7
    // inches square.
    writer.setResolution(300);
    QPainter painter(&writer);
    auto* random = QRandomGenerator::global();
    for (int p = 0; p < 12; ++p) {
        // The writer already starts on a page, so a new one is added only before every page after
        // the first.
        if (p)
            writer.newPage();
        QImage image(2048, 2048, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = random->generate() | 0xff000000u;
        }
        painter.drawText(QPointF(100, 100), QStringLiteral("Picture page %1").arg(p + 1));
        painter.drawImage(QRectF(100, 200, 2000, 2000), image);
    }
    painter.end();
    return out;
}

// Paragraphs of two consecutive sentences are added until the running estimate (each paragraph's
// length plus 60) reaches `bytes`, so the estimate can overshoot by one paragraph.
QByteArray bigDocx(int bytes) {
    QStringList paragraphs;
    qsizetype size = 0;
    for (int i = 0; size < bytes; ++i) {
        paragraphs << sentence(i) + QLatin1Char(' ') + sentence(i + 1);
        size += paragraphs.last().size() + 60;
    }
    return vdtest::makeDocx(QStringLiteral("A long letter"), paragraphs);
}

// Each chapter holds 200 paragraphs, and a whole chapter is added before the size is checked, so
// the HTML can overshoot `bytes` by up to one chapter; `i` moves by one per paragraph, so
// neighbouring paragraphs share a sentence.
QByteArray bigEpub(int bytes) {
    QList<QPair<QString, QString>> chapters;
    qsizetype size = 0;
    int i = 0;
    for (int c = 1; size < bytes; ++c) {
        QString body = QStringLiteral("<h1>Chapter %1</h1>").arg(c);
        for (int p = 0; p < 200; ++p)
            body += QStringLiteral("<p>%1 %2</p>").arg(sentence(i), sentence(i + 1)), ++i;
        size += body.size();
        chapters.append({QStringLiteral("Chapter %1").arg(c), body});
    }
    return vdtest::makeEpub(QStringLiteral("A long book"), chapters);
}

// Drives one shown pane through every measurement, and every run of every document reuses the same
// pane.
class Bench {
public:
    QVariant ask(const QString& script) {
        // The callback's results live in shared storage, so an answer that arrives after the 10 s
        // wait has given up still writes to live memory; in that case the caller gets an empty
        // QVariant.
        auto answer = std::make_shared<QVariant>();
        auto done = std::make_shared<bool>(false);
        pane_->Document()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                         [answer, done](const QVariant& v) {
                                             *answer = v;
                                             *done = true;
                                         });
        vd::waitUntil([&] { return *done; }, 10000);
        return *answer;
    }

    void blank() {
        pane_->Navigate(QStringLiteral("about:blank"));
        // Waiting for both the URL and the end of Busy means each run opens its document from an
        // empty page and not while the previous document is still loading.
        vd::waitUntil([&] { return pane_->LocationURL() == QStringLiteral("about:blank"); }, 10000);
        vd::waitUntil([&] { return !pane_->Busy(); }, 10000);
    }

    // Polls two scripts together until both have answered true; the time from `clock`'s start
    // at which each first did, or -1.
    std::pair<double, double> untilEach(const QElapsedTimer& clock, const QString& first,
                                        const QString& second, int timeoutMs = 60000) {
        double times[2] = {-1, -1};
        // Both checks go into one array literal, such as "[A, true]", so that a single round trip
        // answers them together.
        const QString script = QStringLiteral("[%1, %2]").arg(first, second);
        // The timeout is measured on `clock`, which started before the navigation, so it counts
        // from the open and not from this call.
        while (clock.elapsed() < timeoutMs && (times[0] < 0 || times[1] < 0)) {
            const QVariantList answers = ask(script).toList();
            // Each time is taken after the answer arrives, so it includes the script's round trip
            // plus up to one 20 ms pause; a missing answer reads as false.
            const double now = clock.nsecsElapsed() / 1e6;
            for (int i = 0; i < 2; ++i)
                if (times[i] < 0 && answers.value(i).toBool())
                    times[i] = now;
            // This pause runs a local event loop, so the page keeps loading and painting while the
            // poll waits.
            QEventLoop pause;
            QTimer::singleShot(20, &pause, &QEventLoop::quit);
            pause.exec();
        }
        return {times[0], times[1]};
    }

    // qobject_cast gives nullptr when the pane's document is not a PanePage.
    PanePage* page() const { return qobject_cast<PanePage*>(pane_->Document()); }

    // `copied` keeps only the last run's clipboard length, and the clipboard is cleared before
    // each copy so that the length comes from this run.
    void viewer(const char* label, const QString& path, int runs) {
        std::vector<double> firstText, drawn, complete, copy;
        qsizetype copied = 0;
        for (int r = 0; r < runs; ++r) {
            blank();
            QElapsedTimer clock;
            clock.start();
            pane_->Navigate(path);
            // Both asked at each poll: a PDF's first page is drawn before its text is laid over it.
            const bool pdf = path.endsWith(QLatin1String(".pdf"));
            // The first script looks for the PDF text layer's first span or the viewer's document
            // element holding non-blank text. For other formats the second script is "true", so
            // its time is simply the first poll and is then dropped.
            const auto [text, picture] =
                untilEach(clock,
                          QStringLiteral("(function(){ var s = document.querySelector("
                                         "'.textLayer span, .viewer-document');"
                                         " return !!(s && s.textContent.trim()); })()"),
                          pdf ? QStringLiteral("!!document.querySelector('.pdf-page[data-drawn]')")
                              : QStringLiteral("true"));
            // A run that shows no text within 60 s is recorded as -1.
            firstText.push_back(text);
            if (pdf)
                drawn.push_back(picture);
            vd::waitUntil(
                [&] {
                    return page()->viewerTextComplete() ||
                           page()->viewerState() == PanePage::ViewerState::Failed;
                },
                120000);
            // This time marks the end of the wait, whether the text completed, the viewer failed,
            // or 120 s passed.
            complete.push_back(clock.nsecsElapsed() / 1e6);
            QApplication::clipboard()->clear();
            QElapsedTimer copyClock;
            copyClock.start();
            const PaneRead result = readPaneText(*pane_, PaneCopy::WholeDocument, {}, 60000);
            copy.push_back(copyClock.nsecsElapsed() / 1e6);
            copied = QApplication::clipboard()->text().size();
            // A read that did not copy is reported with its enum value as an integer.
            if (result != PaneRead::Copied)
                std::printf("  run %d: the read gave %d\n", r, int(result));
        }
        // Empty series are skipped, so the "first page drawn" line appears only for PDFs.
        const auto print = [&](const char* what, const std::vector<double>& v) {
            if (v.empty())
                return;
            const Stats s = stats(v);
            std::printf("  %-34s median %8.0f ms  (min %.0f, max %.0f)\n", what, s.median, s.min,
                        s.max);
        };
        std::printf("%s\n", label);
        print("open -> first text on screen", firstText);
        print("open -> first page drawn", drawn);
        print("open -> all text in the page", complete);
        print("select-all + copy", copy);
        // The count is QString length, that is UTF-16 units.
        std::printf("  %-34s %lld characters\n", "copied", static_cast<long long>(copied));
        std::fflush(stdout);
    }

    // The PDF is served over local HTTP as application/pdf, so the engine opens it in its own
    // viewer.
    void engineViewer(const char* label, const QByteArray& pdf, int runs) {
        vdtest::LocalHttpServer server;
        server.serve(QStringLiteral("/doc.pdf"), pdf, "application/pdf");
        std::vector<double> loaded, copy;
        qsizetype copied = 0;
        for (int r = 0; r < runs; ++r) {
            blank();
            QElapsedTimer clock;
            clock.start();
            bool done = false;
            // The connection is made before Navigate so that a quick finish is not missed, and it
            // is dropped after each run so that a later signal cannot reach this run's `done`; the
            // success flag is ignored.
            auto c = QObject::connect(pane_->Document(), &QWebEnginePage::loadFinished,
                                      [&](bool) { done = true; });
            pane_->Navigate(server.url(QStringLiteral("/doc.pdf")));
            vd::waitUntil([&] { return done; }, 60000);
            QObject::disconnect(c);
            loaded.push_back(clock.nsecsElapsed() / 1e6);
            QApplication::clipboard()->clear();
            QElapsedTimer copyClock;
            copyClock.start();
            copyPaneText(*pane_, PaneCopy::WholeDocument, 60000);
            copy.push_back(copyClock.nsecsElapsed() / 1e6);
            copied = QApplication::clipboard()->text().size();
        }
        // `runs` is at least one, so both series are non-empty here.
        const Stats l = stats(loaded), c = stats(copy);
        std::printf("%s\n", label);
        std::printf("  %-34s median %8.0f ms  (min %.0f, max %.0f)\n", "open -> loaded", l.median,
                    l.min, l.max);
        std::printf("  %-34s median %8.0f ms  (min %.0f, max %.0f)\n",
                    "select-all + copy (click, retry)", c.median, c.min, c.max);
        std::printf("  %-34s %lld characters\n", "copied", static_cast<long long>(copied));
        std::fflush(stdout);
    }

private:
    BenchPane shown_;
    WebBrowserEx* pane_ = shown_.pane;
};

// The QFile is closed by its destructor when the function returns, so the data is on disk before
// the path is used; the file goes away when `dir` is destroyed at the end of main.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& data) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

} // namespace

int main(int argc, char** argv) {
    // GPU use is turned off only when the caller has set no engine flags, so an explicit setting
    // wins; this must happen before QApplication starts.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QApplication app(argc, argv);
    // A non-numeric argument gives 0 from atoi and therefore one run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;

    int pages = 0;
    const QByteArray pdf = textPdf(300, &pages);
    const QByteArray docx = bigDocx(1 << 20);
    // The size budgets are 1 MiB for the DOCX and 2 MiB for the EPUB, checked against the
    // estimates above.
    const QByteArray epub = bigEpub(2 << 20);
    const QByteArray huge = hugePdf();
    std::printf("documents: PDF %d pages (%.1f MB), DOCX %.1f MB, EPUB %.1f MB, picture PDF "
                "%.1f MB; %d runs each\n\n",
                pages, pdf.size() / 1048576.0, docx.size() / 1048576.0, epub.size() / 1048576.0,
                huge.size() / 1048576.0, runs);

    Bench bench;
    bench.viewer("PDF, our viewer (pdf.js)", write(dir, QStringLiteral("long.pdf"), pdf), runs);
    bench.engineViewer("PDF, the engine's own viewer", pdf, runs);
    bench.viewer("DOCX (mammoth)", write(dir, QStringLiteral("long.docx"), docx), runs);
    bench.viewer("EPUB (epub.js)", write(dir, QStringLiteral("long.epub"), epub), runs);
    bench.viewer("PDF of large pictures, our viewer", write(dir, QStringLiteral("huge.pdf"), huge),
                 runs);
    return 0;
}
