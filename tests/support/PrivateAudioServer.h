#pragma once

// A sound server of a test's own: a PulseAudio daemon with null sinks in a private runtime
// folder, which the test starts, stops and starts again to see how the program copes with a
// server that goes away or comes late. The program finds it through PULSE_SERVER, which the
// test sets before anything in the process connects (see runInChildProcess).

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace vdtest {

class PrivateAudioServer {
public:
    // `sinks`: names of the null sinks, described as "<name> output".
    explicit PrivateAudioServer(QStringList sinks = {QStringLiteral("private_a")})
        : sinks_(std::move(sinks)) {
        QDir(dir_.path()).mkpath(QStringLiteral("pulse"));
        QDir(dir_.path()).mkpath(QStringLiteral("state"));
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~PrivateAudioServer() { stop(); }

    // The address the program connects to (PULSE_SERVER).
    QString address() const { return QStringLiteral("unix:") + socketPath(); }
    QString socketPath() const { return dir_.filePath(QStringLiteral("pulse/native")); }

    // Starts the daemon and waits (bounded) until it answers.
    bool start() {
        stop();
        QFile script(dir_.filePath(QStringLiteral("server.pa")));
        if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        QByteArray text = "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                          socketPath().toLocal8Bit() + "\n";
        for (const QString& sink : sinks_)
            text += "load-module module-null-sink sink_name=" + sink.toLocal8Bit() +
                    " sink_properties=device.description=" + sink.toLocal8Bit() + "_output\n";
        script.write(text);
        script.close();
        process_ = std::make_unique<QProcess>();
        process_->setProcessEnvironment(environment());
        process_->setProcessChannelMode(QProcess::MergedChannels);
        process_->start(QStringLiteral("pulseaudio"),
                        {QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
                         QStringLiteral("-F"), script.fileName(),
                         QStringLiteral("--exit-idle-time=-1"),
                         QStringLiteral("--log-target=stderr")});
        if (!process_->waitForStarted(10000))
            return false;
        const QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            if (pactl({QStringLiteral("info")}).contains(QStringLiteral("Server Name")))
                return true;
            if (process_->state() == QProcess::NotRunning)
                return false;
            QThread::msleep(20); // polling another process: nothing to wait on in this one
        }
        return false;
    }

    // Ends the daemon at once, as a crash or a stopped service would.
    void stop() {
        if (!process_)
            return;
        process_->kill();
        process_->waitForFinished(10000);
        process_.reset();
        QFile::remove(socketPath());
    }

    // Runs pactl against this server; its standard output.
    QString pactl(const QStringList& args) const {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("pactl"), args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Removes a sink, as unplugging a device does.
    bool removeSink(const QString& name) const {
        for (const QString& line :
             pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")})
                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList cols = line.split(QLatin1Char('\t'));
            if (cols.size() > 2 && cols[1] == QLatin1String("module-null-sink") &&
                cols[2].contains(QStringLiteral("sink_name=") + name)) {
                pactl({QStringLiteral("unload-module"), cols[0]});
                return true;
            }
        }
        return false;
    }

private:
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir_.filePath(QStringLiteral("pulse")));
        env.insert(QStringLiteral("PULSE_STATE_PATH"), dir_.filePath(QStringLiteral("state")));
        env.insert(QStringLiteral("PULSE_SERVER"), address());
        // A second daemon on a session bus exits at once: the first one holds its bus name
        // (org.PulseAudio1). This one is the test's alone and is given a bus that is not there
        // (with none at all it could start one through the display).
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + dir_.filePath(QStringLiteral("no-bus")));
        return env;
    }

    QTemporaryDir dir_;
    QStringList sinks_;
    std::unique_ptr<QProcess> process_;
};

// Runs the current test again in a child process with `variable` set (and the given
// environment), so that the child can point the program at a sound server of its own before
// anything connects. Returns true in the parent after the child passed (false when it failed,
// with its output in `output`); in the child (variable set) returns false at once and the
// test body goes on.
inline bool runInChildProcess(const char* variable, QString* output, bool* passed) {
    if (!qEnvironmentVariableIsEmpty(variable))
        return false;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromLatin1(info->test_suite_name()),
                          QString::fromLatin1(info->name()))});
    child.waitForFinished(240000);
    *output = QString::fromUtf8(child.readAll());
    *passed = child.exitCode() == 0 && output->contains(QStringLiteral("[  PASSED  ] 1 test"));
    return true;
}

// In the parent process: runs the current test again in a child process (see
// runInChildProcess) and checks that it passed there; returns true. In the child, which is to
// run the test against a sound server of its own, returns false.
inline bool ranInChildWithOwnServer() {
    QString output;
    bool passed = false;
    if (!runInChildProcess("VD_TEST_PRIVATE_AUDIO_SERVER", &output, &passed))
        return false;
    EXPECT_TRUE(passed) << output.toStdString();
    return true;
}

} // namespace vdtest
