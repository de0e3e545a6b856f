#include "speech/platform/SpeechDispatcher.h"

#include "speech/platform/SpeechLog.h"
#include "speech/platform/TextBoundaries.h"

#include <libspeechd.h>

#include <QHash>
#include <QList>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vd::speech::platform::detail {

namespace {

using namespace std::chrono_literals;

constexpr int kReplyTimeoutMs = 5000; // a daemon that answers no command this long is gone
constexpr auto kPoll = 40ms;          // how often a speaking call looks at its sink
constexpr auto kCancelWait = 2s;      // how long a stop waits for the daemon to confirm it

// ---- the voice list, over the daemon's own protocol ----

// One connection that sends commands and reads their replies: lines "NNN-data" and a last
// line "NNN text", where NNN is 2xx on success.
class SsipLink {
public:
    ~SsipLink() {
        if (fd_ >= 0)
            ::close(fd_);
    }

    bool open(const SPDConnectionAddress& address) {
        if (address.method == SPD_METHOD_UNIX_SOCKET) {
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            const QByteArray path(address.unix_socket_name ? address.unix_socket_name : "");
            if (path.isEmpty() || path.size() >= qsizetype(sizeof(addr.sun_path)))
                return false;
            std::copy(path.begin(), path.end(), addr.sun_path);
            fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            return fd_ >= 0 &&
                   ::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
        }
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const QByteArray port = QByteArray::number(address.inet_socket_port);
        if (::getaddrinfo(address.inet_socket_host, port.constData(), &hints, &found) != 0)
            return false;
        for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
            fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
            if (fd_ >= 0 && ::connect(fd_, a->ai_addr, a->ai_addrlen) != 0) {
                ::close(fd_);
                fd_ = -1;
            }
        }
        ::freeaddrinfo(found);
        return fd_ >= 0;
    }

    // Sends one command; false when the daemon does not answer or refuses it.
    bool command(const QByteArray& line, QList<QByteArray>* data = nullptr) {
        const QByteArray out = line + "\r\n";
        for (qsizetype sent = 0; sent < out.size();) {
            const ssize_t n =
                ::send(fd_, out.constData() + sent, size_t(out.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        for (;;) {
            QByteArray reply;
            if (!readLine(reply) || reply.size() < 4)
                return false;
            if (reply[3] == '-') {
                if (data)
                    data->append(reply.mid(4));
                continue;
            }
            return reply[0] == '2';
        }
    }

private:
    bool readLine(QByteArray& line) {
        for (;;) {
            const qsizetype end = buffer_.indexOf('\n');
            if (end >= 0) {
                line = buffer_.left(end);
                if (line.endsWith('\r'))
                    line.chop(1);
                buffer_.remove(0, end + 1);
                return true;
            }
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, kReplyTimeoutMs) <= 0)
                return false;
            char chunk[65536];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0)
                return false;
            buffer_.append(chunk, n);
        }
    }

    int fd_ = -1;
    QByteArray buffer_;
};

struct Address {
    SPDConnectionAddress* value = nullptr;
    ~Address() {
        if (value)
            SPDConnectionAddress__free(value);
    }
};

// Starts the daemon the way its clients do (it is started for the user's session on demand).
bool spawnDaemon() {
    char* error = nullptr;
    SPDConnection* c =
        spd_open2("varedida", "voices", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
    if (error) {
        qCDebug(lcSpeechPlatform) << "speech-dispatcher does not start:" << error;
        free(error);
    }
    if (!c)
        return false;
    spd_close(c);
    return true;
}

QString textOf(const QByteArray& utf8) {
    return QString::fromUtf8(utf8).trimmed();
}

// ---- what the engine learns of its voices ----

std::mutex marksMutex;
QHash<QString, bool>& marksWords() {
    static QHash<QString, bool> known;
    return known;
}

void learnMarks(const QString& voice, bool marks) {
    std::lock_guard lock(marksMutex);
    marksWords()[voice] = marks;
}

// ---- the engine ----

// Text as SSML character data; control characters XML cannot hold are dropped.
QByteArray escaped(QStringView text) {
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r'))
            clean += c;
    return clean.toHtmlEscaped().toUtf8();
}

struct Notice {
    size_t message = 0;
    SPDNotificationType type = SPD_EVENT_BEGIN;
    QByteArray mark;
};

class DispatcherEngine;
DispatcherEngine* liveEngine = nullptr; // the callbacks have no context: one engine per process
std::mutex liveMutex;

class DispatcherEngine : public SynthEngine {
public:
    DispatcherEngine() {
        std::lock_guard lock(liveMutex);
        liveEngine = this;
    }
    ~DispatcherEngine() override {
        disconnect();
        std::lock_guard lock(liveMutex);
        liveEngine = nullptr;
    }

    QString name() const override { return QString::fromLatin1(kDispatcherEngine); }
    int sampleRate() const override { return 22050; }
    std::vector<EngineVoice> voices() const override { return {}; } // listed beside the worker
    bool playsItself() const override { return true; }

    SynthStatus synthesize(const QByteArray& utf8, const SynthParams& params,
                           SynthSink& sink) override;

    static void onEvent(size_t message, size_t /*client*/, SPDNotificationType type) {
        deliver({message, type, {}});
    }
    static void onMark(size_t message, size_t /*client*/, SPDNotificationType type, char* mark) {
        deliver({message, type, QByteArray(mark ? mark : "")});
    }

private:
    static void deliver(Notice n) {
        std::lock_guard live(liveMutex);
        if (!liveEngine)
            return;
        {
            std::lock_guard lock(liveEngine->mutex_);
            liveEngine->notices_.push_back(std::move(n));
        }
        liveEngine->wake_.notify_all();
    }

    bool connect(QString* error);
    void disconnect();
    bool applySettings(const SynthParams& params, QString* error);
    // Speaks one sentence: its words' offsets in it and their code points in the whole text.
    SynthStatus speakSentence(QStringView sentence, const std::vector<qsizetype>& offsets,
                              const std::vector<int>& codePoints, const QString& voice,
                              SynthSink& sink);
    // Sends the sentence from its word `from` on, each later word behind a mark that names its
    // index; the message's id, or -1.
    int send(QStringView sentence, const std::vector<qsizetype>& offsets, size_t from);
    // Takes the notices that arrived, waiting a little for one.
    std::deque<Notice> takeNotices();
    bool alive();

    SPDConnection* conn_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Notice> notices_;
};

bool DispatcherEngine::connect(QString* error) {
    // The client library reads past a reply that never comes on a connection whose daemon
    // has gone: a dead one is dropped before any call.
    if (conn_ && !alive())
        disconnect();
    if (conn_)
        return true;
    char* failure = nullptr;
    conn_ = spd_open2("varedida", "reader", nullptr, SPD_MODE_THREADED, nullptr, 1, &failure);
    if (!conn_) {
        *error = QStringLiteral("speech-dispatcher does not answer%1")
                     .arg(failure ? QStringLiteral(": ") + QString::fromUtf8(failure) : QString());
        free(failure);
        return false;
    }
    free(failure);
    conn_->callback_begin = conn_->callback_end = conn_->callback_cancel = onEvent;
    conn_->callback_pause = conn_->callback_resume = onEvent;
    conn_->callback_im = onMark;
    spd_set_notification_on(conn_, SPD_ALL);
    spd_set_data_mode(conn_, SPD_DATA_SSML);
    return true;
}

void DispatcherEngine::disconnect() {
    if (!conn_)
        return;
    if (alive())
        spd_cancel(conn_);
    spd_close(conn_);
    conn_ = nullptr;
}

bool DispatcherEngine::alive() {
    // The daemon's end of the socket is closed once it has gone; asking it anything then would
    // wait for a reply.
    pollfd p{conn_->socket, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) == 0;
}

bool DispatcherEngine::applySettings(const SynthParams& params, QString* error) {
    const auto slash = params.voice.indexOf(QLatin1Char('/'));
    const QByteArray module = params.voice.left(slash).toUtf8();
    const QByteArray voice = params.voice.mid(slash + 1).toUtf8();
    // The rate: 175 words a minute is the daemon's 0, each tenth of three times as fast 10.
    const double steps = 10.0 * std::log(params.wordsPerMinute / 175.0) / std::log(3.0);
    const int rate = std::clamp(static_cast<int>(std::lround(steps * 10)), -100, 100);
    const bool ok =
        spd_set_output_module(conn_, module.constData()) == 0 &&
        spd_set_synthesis_voice(conn_, voice.constData()) == 0 &&
        spd_set_voice_rate(conn_, rate) == 0 &&
        spd_set_voice_pitch(conn_, std::clamp((params.pitch - 50) * 2, -100, 100)) == 0 &&
        spd_set_volume(conn_, std::clamp(params.volume * 2 - 100, -100, 100)) == 0 &&
        spd_set_punctuation(conn_, params.punctuation ? SPD_PUNCT_ALL : SPD_PUNCT_NONE) == 0;
    if (!ok)
        *error = QStringLiteral("speech-dispatcher refused the voice \"%1\"").arg(params.voice);
    return ok;
}

int DispatcherEngine::send(QStringView sentence, const std::vector<qsizetype>& offsets,
                           size_t from) {
    {
        std::lock_guard lock(mutex_);
        notices_.clear();
    }
    QByteArray ssml("<speak>");
    for (size_t w = from; w < offsets.size(); ++w) {
        if (w > from)
            ssml += "<mark name=\"" + QByteArray::number(qulonglong(w)) + "\"/>";
        const qsizetype end = w + 1 < offsets.size() ? offsets[w + 1] : sentence.size();
        ssml += escaped(sentence.mid(offsets[w], end - offsets[w]));
    }
    ssml += "</speak>";
    // Messages of this priority queue behind a screen reader's and are not cut short by its
    // chatter.
    return spd_say(conn_, SPD_MESSAGE, ssml.constData());
}

std::deque<Notice> DispatcherEngine::takeNotices() {
    std::deque<Notice> notices;
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, kPoll, [&] { return !notices_.empty(); });
    notices.swap(notices_);
    return notices;
}

SynthStatus DispatcherEngine::speakSentence(QStringView sentence,
                                            const std::vector<qsizetype>& offsets,
                                            const std::vector<int>& codePoints,
                                            const QString& voice, SynthSink& sink) {
    const auto gone = [] {
        return SynthStatus::failed(QStringLiteral("speech-dispatcher stopped answering"));
    };
    // The daemon's own pause waits for the end of the message: a pause stops the message at
    // once instead, and Resume sends the sentence again from the word it stopped in.
    size_t from = 0;
    int reported = -1; // the last word passed to the sink
    bool marked = false;
    for (;;) {
        // A paused voice waits for Resume (or a stop) before the daemon says anything.
        while (sink.paused() && sink.proceed()) {
            if (!alive())
                return gone();
            takeNotices();
        }
        if (!sink.proceed())
            return SynthStatus::cancelled();
        const int message = send(sentence, offsets, from);
        if (message < 0)
            return SynthStatus::failed(QStringLiteral("speech-dispatcher does not take the text"));
        const auto report = [&](int word) {
            if (word <= reported || word >= int(offsets.size()))
                return true;
            reported = word;
            return sink.word(codePoints[size_t(word)]);
        };
        enum class Stop { None, Cancel, Pause } stop = Stop::None;
        auto stoppedAt = std::chrono::steady_clock::now();
        const auto halt = [&](Stop why) {
            stop = why;
            stoppedAt = std::chrono::steady_clock::now();
            spd_cancel(conn_);
        };
        bool ended = false;
        while (!ended) {
            for (const Notice& n : takeNotices()) {
                if (n.message != size_t(message))
                    continue;
                bool number = false;
                const int mark = n.mark.toInt(&number);
                switch (n.type) {
                case SPD_EVENT_BEGIN:
                    if (stop == Stop::None && !report(int(from)))
                        halt(Stop::Cancel);
                    break;
                case SPD_EVENT_INDEX_MARK:
                    marked = marked || number;
                    if (number && stop == Stop::None && !report(mark))
                        halt(Stop::Cancel);
                    break;
                case SPD_EVENT_END:
                    // Spoken to its end (a pause that came too late takes the next sentence).
                    if (stop == Stop::Cancel)
                        return SynthStatus::cancelled();
                    if (offsets.size() - from > 1)
                        learnMarks(voice, marked);
                    return SynthStatus::done();
                case SPD_EVENT_CANCEL:
                    if (stop == Stop::None)
                        return SynthStatus::failed(
                            QStringLiteral("speech-dispatcher stopped the speech before its end"));
                    ended = true;
                    break;
                case SPD_EVENT_PAUSE:
                case SPD_EVENT_RESUME:
                    break;
                }
            }
            if (!alive())
                return stop == Stop::Cancel ? SynthStatus::cancelled() : gone();
            if (stop == Stop::None && (!sink.proceed() || sink.paused()))
                halt(sink.proceed() ? Stop::Pause : Stop::Cancel);
            if (stop != Stop::None && std::chrono::steady_clock::now() - stoppedAt > kCancelWait)
                ended = true; // the daemon never confirmed: it is not speaking it any more
        }
        if (stop == Stop::Cancel)
            return SynthStatus::cancelled();
        // Paused: Resume goes on from the word it stopped in.
        from = size_t(std::max(reported, 0));
    }
}

SynthStatus DispatcherEngine::synthesize(const QByteArray& utf8, const SynthParams& params,
                                         SynthSink& sink) {
    QString error;
    if (!connect(&error))
        return SynthStatus::failed(error);
    if (!applySettings(params, &error))
        return SynthStatus::failed(error);
    const QString text = QString::fromUtf8(utf8);
    // Code point of each UTF-16 offset: the sink counts code points.
    std::vector<int> codePoint(size_t(text.size()) + 1, 0);
    for (qsizetype i = 0, cp = 0; i <= text.size(); ++i) {
        codePoint[size_t(i)] = int(cp);
        if (i < text.size() && !(text[i].isHighSurrogate() && i + 1 < text.size()))
            ++cp;
    }
    // One message per sentence, each word after its first behind a mark: a module that marks
    // words reports each; one that does not still reports where each sentence begins.
    std::vector<int> cuts = sentenceStarts(text);
    cuts.insert(cuts.begin(), 0);
    cuts.push_back(int(text.size()));
    for (size_t s = 0; s + 1 < cuts.size(); ++s) {
        const QStringView sentence = QStringView(text).mid(cuts[s], cuts[s + 1] - cuts[s]);
        std::vector<qsizetype> offsets;
        std::vector<int> codePoints;
        for (qsizetype i = 0; i < sentence.size(); ++i)
            if (!sentence[i].isSpace() && (i == 0 || sentence[i - 1].isSpace())) {
                offsets.push_back(i);
                codePoints.push_back(codePoint[size_t(cuts[s] + i)]);
            }
        if (offsets.empty())
            continue; // blanks only
        const SynthStatus status = speakSentence(sentence, offsets, codePoints, params.voice, sink);
        if (status.code != SynthStatus::Code::Done) {
            if (status.code == SynthStatus::Code::Failed) {
                qCWarning(lcSpeechPlatform) << "speech-dispatcher:" << status.error;
                disconnect();
            }
            return status;
        }
        if (!sink.proceed())
            return SynthStatus::cancelled();
    }
    return SynthStatus::done();
}

} // namespace

std::vector<EngineVoice> listDispatcherVoices(QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return std::vector<EngineVoice>{};
    };
    char* failure = nullptr;
    Address address{spd_get_default_address(&failure)};
    if (!address.value) {
        const QString why = QString::fromUtf8(failure ? failure : "no address");
        free(failure);
        return fail(QStringLiteral("speech-dispatcher has no address: ") + why);
    }
    SsipLink link;
    if (!link.open(*address.value)) {
        // Only the daemon at the default address is started on demand; one the user placed
        // elsewhere (SPEECHD_ADDRESS) runs or not by the user's choice.
        if (!qEnvironmentVariableIsEmpty("SPEECHD_ADDRESS"))
            return fail(QStringLiteral("no speech-dispatcher answers at %1")
                            .arg(qEnvironmentVariable("SPEECHD_ADDRESS")));
        if (!spawnDaemon() || !link.open(*address.value))
            return fail(QStringLiteral("speech-dispatcher is not running and does not start"));
    }
    QList<QByteArray> modules;
    if (!link.command("SET SELF CLIENT_NAME varedida:varedida:voices") ||
        !link.command("LIST OUTPUT_MODULES", &modules))
        return fail(QStringLiteral("speech-dispatcher does not list its modules"));
    std::vector<EngineVoice> out;
    for (const QByteArray& rawModule : modules) {
        const QString module = textOf(rawModule);
        // The dummy module only says that speech-dispatcher is not set up; names with spaces
        // or control characters could not be sent back as a command.
        if (module.isEmpty() || module == QLatin1String("dummy") ||
            std::any_of(module.cbegin(), module.cend(), [](QChar c) {
                return c.isSpace() || c.category() == QChar::Other_Control;
            }))
            continue;
        QList<QByteArray> lines;
        if (!link.command("SET SELF OUTPUT_MODULE " + module.toUtf8()) ||
            !link.command("LIST SYNTHESIS_VOICES", &lines))
            continue;
        struct Listed {
            QString name, language, variant;
        };
        std::vector<Listed> listed;
        bool anyPlain = false;
        for (const QByteArray& line : lines) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.isEmpty() || textOf(fields[0]).isEmpty())
                continue;
            Listed l{textOf(fields[0]), fields.size() > 1 ? textOf(fields[1]) : QString(),
                     fields.size() > 2 ? textOf(fields[2]) : QString()};
            const bool plain = l.variant.isEmpty() || l.variant == QLatin1String("none");
            anyPlain = anyPlain || plain;
            listed.push_back(std::move(l));
        }
        for (const Listed& l : listed) {
            if (anyPlain && !(l.variant.isEmpty() || l.variant == QLatin1String("none")))
                continue;
            EngineVoice v;
            v.engine = QString::fromLatin1(kDispatcherEngine);
            v.name = module + QLatin1Char('/') + l.name;
            v.description = QStringLiteral("%1 (%2, speech-dispatcher)").arg(l.name, module);
            v.languageTag = l.language.toLower();
            v.language = languageIdOf(v.languageTag);
            const QString hint = (l.name + QLatin1Char(' ') + l.variant).toLower();
            if (hint.contains(QLatin1String("female")))
                v.gender = QStringLiteral("Female");
            else if (hint.contains(QLatin1String("male")))
                v.gender = QStringLiteral("Male");
            out.push_back(std::move(v));
        }
    }
    link.command("QUIT");
    if (out.empty())
        return fail(QStringLiteral("speech-dispatcher offers no voice"));
    return out;
}

std::unique_ptr<SynthEngine> createDispatcherEngine() {
    return std::make_unique<DispatcherEngine>();
}

int dispatcherVoiceMarksWords(const QString& name) {
    std::lock_guard lock(marksMutex);
    const auto it = marksWords().constFind(name);
    return it == marksWords().cend() ? -1 : (*it ? 1 : 0);
}

} // namespace vd::speech::platform::detail
