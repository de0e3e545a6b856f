#pragma once

// What the audio server plays, as its own tools report it: the streams of a process with their
// sample formats and sinks.

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <vector>

namespace vdtest {

// Runs pactl with the arguments; its standard output.
inline QString pactl(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A stream as the audio server sees it.
struct ServerStream {
    QString sampleSpec; // e.g. "s16le 1ch 22050Hz"
    QString sinkName;
};

// The streams the given process plays (this process by default), in the server's order.
inline std::vector<ServerStream> serverStreams(qint64 pid = QCoreApplication::applicationPid()) {
    QMap<QString, QString> sinkNames; // index -> name
    for (const QString& line :
         pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")})
             .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList cols = line.split(QLatin1Char('\t'));
        if (cols.size() > 1)
            sinkNames.insert(cols[0], cols[1]);
    }
    static const QRegularExpression blockStart(QStringLiteral("\\n(?=Sink Input #)"));
    static const QRegularExpression sinkRe(QStringLiteral("\\n\\s*Sink: (\\d+)"));
    static const QRegularExpression specRe(QStringLiteral("Sample Specification: ([^\\n]+)"));
    static const QRegularExpression pidRe(QStringLiteral("application.process.id = \"(\\d+)\""));
    std::vector<ServerStream> result;
    for (const QString& block :
         pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}).split(blockStart)) {
        const auto pidMatch = pidRe.match(block);
        if (!pidMatch.hasMatch() || pidMatch.captured(1) != QString::number(pid))
            continue;
        result.push_back({specRe.match(block).captured(1).trimmed(),
                          sinkNames.value(sinkRe.match(block).captured(1))});
    }
    return result;
}

} // namespace vdtest
