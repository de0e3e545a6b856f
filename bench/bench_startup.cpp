// Start-up: from starting the program to its main window painted on screen, with the moment each
// part of the load ends (the program's own log lines, stamped with the boot clock). Beside it, the
// same measure for a bare window holding only the browser engine's view on an empty page, which
// this program started as a child of itself. Prints figures; asserts nothing.
//
//   usage (under a virtual display and scripts/with-audio): bench_startup [runs]

#include "BenchLog.h"
#include "BenchStats.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWidget>
#include <cstdio>
#include <map>

namespace {

Q_LOGGING_CATEGORY(lcBench, "varedida.bench", QtWarningMsg)

// The comparison: a window with the engine's view on an empty page, logging its first paint the
// way the main window does.
class EngineWindow : public QWidget {
public:
    EngineWindow() {
        auto* layout = new QVBoxLayout(this);
        auto* view = new QWebEngineView(this);
        layout->addWidget(view);
        view->setUrl(QUrl(QStringLiteral("about:blank")));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::white);
        if (!painted_) {
            painted_ = true;
            qCDebug(lcBench) << "the main window is painted";
        }
    }

private:
    bool painted_ = false;
};

// Each log line of `program` with its time in milliseconds from the start, in order, up to the
// first paint of its window (none if it never painted).
std::vector<TimedLine> run(const QString& program, const QStringList& args) {
    const auto painted = [](const QByteArray& line) {
        return line == "the main window is painted";
    };
    std::vector<TimedLine> lines = timedLog(
        program, args, QStringLiteral("varedida.app.debug=true\nvaredida.bench.debug=true"),
        painted, 20000);
    if (lines.empty() || !painted(lines.back().message))
        lines.clear();
    return lines;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && QByteArray(argv[1]) == "--engine-window") {
        QApplication app(argc, argv);
        EngineWindow window;
        window.showMaximized();
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const QString dir = QCoreApplication::applicationDirPath();
    // Each line of the program's log, in the order first seen, with its times over the runs.
    std::vector<QByteArray> order;
    std::map<QByteArray, std::vector<double>> ours;
    std::vector<double> engine;
    for (int i = 0; i < runs; ++i) {
        for (const auto& [line, ms] : run(dir + QStringLiteral("/varedida"), {})) {
            if (!ours.count(line))
                order.push_back(line);
            ours[line].push_back(ms);
        }
        const auto bare =
            run(QCoreApplication::applicationFilePath(), {QStringLiteral("--engine-window")});
        if (!bare.empty())
            engine.push_back(bare.back().ms);
    }
    std::printf("%d runs each; milliseconds from the start of the process (median, min–max)\n\n",
                runs);
    std::printf("| moment | varedida | the engine's view alone |\n|---|---|---|\n");
    for (const QByteArray& line : order) {
        const Stats s = stats(ours[line]);
        std::printf("| %s | %.0f (%.0f–%.0f)", line.constData(), s.median, s.min, s.max);
        if (line == "the main window is painted" && !engine.empty()) {
            const Stats e = stats(engine);
            std::printf(" | %.0f (%.0f–%.0f) |\n", e.median, e.min, e.max);
        } else {
            std::printf(" | |\n");
        }
    }
    return 0;
}
