// Big documents and "play the whole material": a 10 MB text file, the first part of a 100 MB one
// (too large to show whole, opened through its link), a 200,000-word web page and a 300-page PDF
// are opened in the real main window and played; every stage is timed separately (select-all,
// copy, reading the clipboard, filling the text box, Speak to the first audio), the window's
// longest pause in answering meanwhile, and the memory (PSS) of the program with all its browser
// processes at load, while reading and after stop. Prints figures; asserts nothing.
//
// The PDFs are also played one second after they open, while the viewer still makes the text of
// their later pages, as are any PDF files given (real manuals), for which the click → first audio
// is the figure.
//
//   usage (under a virtual display and scripts/with-audio): bench_bigdoc [runs] [file.pdf ...]

#include "BenchStats.h"
#include "BenchWindow.h"
#include "TestDocuments.h"

#include "app/Form1.h"
#include "app/ProcessMemory.h"
#include "common/WaitFor.h"
#include "pane/PanePage.h"
#include "pane/WebBrowserEx.h"
#include "skin/SkinAccessibility.h"
#include "speech/platform/SpVoice.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

namespace {

QElapsedTimer clock_;
double now() {
    return clock_.nsecsElapsed() / 1e6;
}

// The moments of one play of the whole document, in milliseconds from the click.
struct Marks {
    double click = -1, selected = -1, copied = -1, readStart = -1, readEnd = -1, fillStart = -1,
           fillEnd = -1, speak = -1, firstAudio = -1, textComplete = -1;
    void reset() { *this = {}; }
};
Marks marks;

class BenchVoice : public vd::speech::platform::SpVoice {
public:
    BenchVoice() {
        connect(this, &SpVoice::FirstAudioAccepted, this, [] {
            if (marks.firstAudio < 0)
                marks.firstAudio = now();
        });
    }
    int Speak(const QString& text, int flags) override {
        if (!text.isEmpty() && marks.speak < 0)
            marks.speak = now();
        return SpVoice::Speak(text, flags);
    }
};

class BenchForm : public vd::app::Form1 {
public:
    BenchForm()
        : Form1(
              [] { return std::unique_ptr<vd::speech::platform::ISpeechVoice>(new BenchVoice); }) {}
    QString clipboardText() const override {
        marks.readStart = now();
        QString text = Form1::clipboardText();
        marks.readEnd = now();
        return text;
    }
    void setMainText(const QString& text) override {
        marks.fillStart = now();
        Form1::setMainText(text);
        marks.fillEnd = now();
    }
};

// PSS in MB of this process and of every process under it (the browser engine's).
struct Pss {
    double self = 0, engine = 0;
    double total() const { return self + engine; }
};
Pss pssOfTree() {
    std::map<int, int> parentOf;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parentOf[pid] = fields[1].toInt();
    }
    const int self = int(QCoreApplication::applicationPid());
    Pss pss;
    for (const auto& [pid, parent] : parentOf) {
        bool ours = false;
        for (int p = pid; p > 1; p = parentOf.count(p) ? parentOf[p] : 0)
            if (p == self) {
                ours = true;
                break;
            }
        if (!ours)
            continue;
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& l : rollup.readAll().split('\n'))
            if (l.startsWith("Pss:"))
                (pid == self ? pss.self : pss.engine) +=
                    l.mid(4).trimmed().split(' ').first().toDouble() / 1024;
    }
    return pss;
}

QByteArray randomSentences(qint64 bytes) {
    static const char* const words[] = {"the",   "reader",  "voice",  "morning", "river",
                                        "quiet", "letters", "window", "garden",  "evening",
                                        "paper", "light",   "story",  "over",    "and"};
    QRandomGenerator random(11);
    QByteArray text;
    text.reserve(bytes + 200);
    while (text.size() < bytes) {
        const int length = random.bounded(6, 17);
        for (int i = 0; i < length; ++i) {
            QByteArray word = words[random.bounded(int(std::size(words)))];
            if (i == 0)
                word[0] = char(QChar::toUpper(uint(word[0])));
            text += word;
            text += i + 1 == length ? ".\n" : " ";
        }
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    vd::app::returnLargeBuffersWhenFreed(); // as the program's main does
    QApplication app(argc, argv);
    vd::skin::installSkinAccessibility(); // as the program's main does
    QApplication::setQuitOnLastWindowClosed(false);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    clock_.start();

    QTemporaryDir dir;
    struct Document {
        QString what;
        QString file;
        bool soon = false;      // played one second after it opens
        bool firstPart = false; // too large to show: its first part, as the user would open it
    };
    std::vector<Document> documents;
    {
        QFile f(dir.filePath(QStringLiteral("big.txt")));
        f.open(QIODevice::WriteOnly);
        f.write(randomSentences(10 << 20));
        documents.push_back({"10 MB text", f.fileName()});
    }
    {
        QFile f(dir.filePath(QStringLiteral("huge.txt")));
        f.open(QIODevice::WriteOnly);
        f.write(randomSentences(qint64(100) << 20));
        documents.push_back({"100 MB text (its first part)", f.fileName(), false, true});
    }
    {
        QByteArray html = "<html><head><meta charset='utf-8'><title>Long</title></head><body>";
        const QByteArray sentences = randomSentences(1300000);
        for (const QByteArray& line : sentences.split('\n'))
            html += "<p>" + line + "</p>\n";
        html += "</body></html>";
        QFile f(dir.filePath(QStringLiteral("long.html")));
        f.open(QIODevice::WriteOnly);
        f.write(html);
        documents.push_back({"200,000-word web page", f.fileName()});
    }
    {
        QList<QStringList> pages;
        const QList<QByteArray> lines = randomSentences(300 * 40 * 60).split('\n');
        for (int p = 0; p < 300; ++p) {
            QStringList page;
            for (int l = 0; l < 40; ++l)
                page << QString::fromLatin1(lines.value(p * 40 + l).left(80));
            pages << page;
        }
        QFile f(dir.filePath(QStringLiteral("book.pdf")));
        f.open(QIODevice::WriteOnly);
        f.write(vdtest::makePdf(pages));
        documents.push_back({"300-page PDF", f.fileName()});
        documents.push_back({"300-page PDF, played 1 s after it opens", f.fileName(), true});
    }
    for (int a = 2; a < argc; ++a)
        documents.push_back({QStringLiteral("%1, played 1 s after it opens")
                                 .arg(QFileInfo(QString::fromLocal8Bit(argv[a])).fileName()),
                             QString::fromLocal8Bit(argv[a]), true});

    BenchForm form;
    if (!showLoaded(form))
        return 1;
    // The floor: the program and the engine's processes with no document but the home page.
    const Pss idle = pssOfTree();
    std::printf("PSS with no document open: %.0f MB (this process %.0f, the engine's %.0f)\n\n",
                idle.total(), idle.self, idle.engine);

    // The window's longest pause in answering: the largest gap between ticks of a 5 ms timer.
    double lastTick = now(), longestPause = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestPause = std::max(longestPause, now() - lastTick);
        lastTick = now();
    });
    ticker.start(5);

    auto* page = form.WB()->Document();
    QObject::connect(page, &QWebEnginePage::selectionChanged, [] {
        if (marks.click >= 0 && marks.selected < 0)
            marks.selected = now();
    });
    if (auto* panePage = qobject_cast<vd::pane::PanePage*>(page))
        QObject::connect(panePage, &vd::pane::PanePage::viewerSelectionChanged, [](bool) {
            if (marks.click >= 0 && marks.selected < 0)
                marks.selected = now();
        });
    // When a viewer's whole text is made: what a read of the whole document waited for before
    // it spoke a first part while the rest was made.
    if (auto* panePage = qobject_cast<vd::pane::PanePage*>(page))
        QObject::connect(panePage, &vd::pane::PanePage::viewerChanged, [panePage] {
            if (marks.click >= 0 && marks.textComplete < 0 && panePage->viewerTextComplete())
                marks.textComplete = now();
        });
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [] {
        if (marks.click >= 0 && marks.copied < 0)
            marks.copied = now();
    });

    std::printf("| document | select-all | copy | read the clipboard | fill the text box | Speak → "
                "first audio | click → first audio | longest pause | PSS loaded / reading / "
                "stopped | reading: this process + the engine's |\n"
                "|---|---|---|---|---|---|---|---|---|---|\n");
    QStringList floorLines, soonLines;
    for (const Document& d : documents) {
        for (int run = 0; run < runs; ++run) {
            const QString url = QUrl::fromLocalFile(d.file).toString();
            bool loaded = false;
            const auto c =
                QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
            form.WB()->Navigate(url);
            vd::waitUntil([&] { return loaded; }, 120000);
            if (d.firstPart) {
                // The page saying the text is too large to show: its link to the first part.
                loaded = false;
                page->runJavaScript(QStringLiteral("document.querySelector('a').click()"),
                                    QWebEngineScript::ApplicationWorld);
                vd::waitUntil([&] { return loaded; }, 120000);
            }
            QObject::disconnect(c);
            // A viewer turns its document into text in the background first (played soon: a
            // second after it opened, whatever it has made by then).
            auto* panePage = qobject_cast<vd::pane::PanePage*>(page);
            if (panePage && panePage->viewerState() != vd::pane::PanePage::ViewerState::None &&
                !d.soon)
                vd::waitUntil([&] { return panePage->viewerTextComplete(); }, 300000);
            vd::waitUntil([] { return false; }, 1000); // let the page settle
            const bool textMade = panePage && panePage->viewerTextComplete();
            const Pss pssLoaded = pssOfTree();

            marks.reset();
            longestPause = 0;
            lastTick = now();
            marks.click = now();
            form.btn2_Click();
            vd::waitUntil([] { return marks.firstAudio >= 0; }, 120000);
            const double pause = longestPause;
            vd::waitUntil([] { return false; }, 2000); // reading
            const Pss pssReading = pssOfTree();
            form.stopbtn_Click();
            vd::waitUntil([] { return false; }, 1000);
            const Pss pssStopped = pssOfTree();

            auto span = [](double a, double b) { return a >= 0 && b >= 0 ? b - a : -1.0; };
            std::printf("| %s%s | %.0f ms | %.0f ms | %.0f ms | %.0f ms | %.0f ms | **%.0f ms** | "
                        "%.0f ms | %.0f / %.0f / %.0f MB | %.0f + %.0f MB |\n",
                        qPrintable(d.what),
                        d.soon && textMade ? " (its text was made already)" : "",
                        span(marks.click, marks.selected),
                        span(std::max(marks.click, marks.selected), marks.copied),
                        span(marks.readStart, marks.readEnd), span(marks.fillStart, marks.fillEnd),
                        span(marks.speak, marks.firstAudio), span(marks.click, marks.firstAudio),
                        pause, pssLoaded.total(), pssReading.total(), pssStopped.total(),
                        pssReading.self, pssReading.engine);
            if (d.soon && !textMade)
                soonLines.push_back(QStringLiteral("| %1 | **%2 ms** | %3 ms |")
                                        .arg(d.what)
                                        .arg(span(marks.click, marks.firstAudio), 0, 'f', 0)
                                        .arg(span(marks.click, marks.textComplete), 0, 'f', 0));
            std::fflush(stdout);
        }
        // The engine alone, in the page: its select-all with the layout after it, and the
        // selection's text. Nothing of this program's is on that path; it is the floor.
        if (!d.file.endsWith(QLatin1String(".pdf"))) {
            auto answer = std::make_shared<std::optional<QVariant>>();
            page->runJavaScript(
                QStringLiteral("getSelection().removeAllRanges(); document.body.offsetHeight;"
                               " var t0 = performance.now(); document.execCommand('selectAll');"
                               " document.body.offsetHeight; var t1 = performance.now();"
                               " var n = getSelection().toString().length;"
                               " [t1 - t0, performance.now() - t1]"),
                QWebEngineScript::ApplicationWorld, [answer](const QVariant& v) { *answer = v; });
            vd::waitUntil([&] { return answer->has_value(); }, 60000);
            const QVariantList floor = answer->value_or(QVariant()).toList();
            if (floor.size() == 2)
                floorLines.push_back(QStringLiteral("| %1 | %2 ms | %3 ms |")
                                         .arg(d.what)
                                         .arg(floor[0].toDouble(), 0, 'f', 0)
                                         .arg(floor[1].toDouble(), 0, 'f', 0));
        }
    }
    std::printf("\nThe engine alone, timed in the page:\n\n| document | select-all and the "
                "layout | the selection's text |\n|---|---|---|\n");
    for (const QString& line : floorLines)
        std::printf("%s\n", qPrintable(line));
    std::printf("\nPlayed 1 s after it opens, while the viewer still made its text:\n\n| "
                "document | click → first audio | click → all its text made |\n|---|---|---|\n");
    for (const QString& line : soonLines)
        std::printf("%s\n", qPrintable(line));
    return 0;
}
