#pragma once

// A program started with some of its debug log on, each line stamped by Qt's "%{time boot}" and
// read back as it comes, with its time from the start of the program.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <ctime>
#include <functional>
#include <vector>

struct TimedLine {
    QByteArray message; // the line without its stamp
    double ms;          // from just before the program was started
};

// The clock behind "%{time boot}": Qt's elapsed-timer reference, the monotonic clock.
inline double logClockSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Starts `program` with the logging `rules` on and gathers its stamped lines until one for which
// `last` is true (then the final line returned) or until no output comes for `quietMs`; then
// ends the program.
inline std::vector<TimedLine> timedLog(const QString& program, const QStringList& args,
                                       const QString& rules,
                                       const std::function<bool(const QByteArray&)>& last,
                                       int quietMs) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{time boot} %{message}"));
    p.setProcessEnvironment(env);
    p.setReadChannel(QProcess::StandardError);
    const double started = logClockSeconds();
    p.start(program, args);
    std::vector<TimedLine> lines;
    QByteArray pending;
    bool done = false;
    while (!done && p.waitForReadyRead(quietMs)) {
        pending += p.readAll();
        while (!done && pending.contains('\n')) {
            const qsizetype end = pending.indexOf('\n');
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            const qsizetype space = line.indexOf(' ');
            bool ok = false;
            const double at = line.left(space).toDouble(&ok);
            if (!ok)
                continue; // a line of the program's own, unstamped
            lines.push_back({line.mid(space + 1), (at - started) * 1000});
            done = last(lines.back().message);
        }
    }
    p.kill();
    p.waitForFinished();
    return lines;
}
