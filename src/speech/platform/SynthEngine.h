#pragma once

// The engine layer under the voice: each engine lists its voices and turns plain text into
// 16-bit mono samples with word marks. Engines are used on the synthesis thread only.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vd::speech::platform::detail {

struct EngineVoice {
    QString engine;      // engine name, e.g. "espeak"
    QString name;        // the engine's own voice name, e.g. "en-us+f3"
    QString description; // human-readable, e.g. "English (America) female"
    QString gender;      // "Female" or "Male"
    QString language;    // language id in hex (e.g. "409"), or the language tag if unknown
    QString languageTag; // e.g. "en-us"
};

struct SynthParams {
    QString voice; // EngineVoice::name
    int wordsPerMinute = 175;
    int pitch = 50;           // 0..100, 50 normal
    int pitchRange = 50;      // 0..100, 50 normal
    bool punctuation = false; // speak punctuation characters
    bool sentenceEnd = false; // the text ends a sentence: add the pause after it
    int volume = 100;         // 0..100; only an engine that plays its own audio applies it
};

// Receives the audio and word marks of one synthesize() call, in playing order: a word mark
// comes just before the samples of its word. Returning false cancels the synthesis.
class SynthSink {
public:
    virtual ~SynthSink() = default;
    virtual bool audio(const int16_t* samples, int count) = 0;
    // `codePoint` counts code points from 0 in the UTF-8 text given to synthesize().
    virtual bool word(int codePoint) = 0;
    // For an engine that plays its own audio and waits while it plays: whether to go on, and
    // whether the listener has paused.
    virtual bool proceed() const { return true; }
    virtual bool paused() const { return false; }
};

// How one synthesize() call ended.
struct SynthStatus {
    enum class Code { Done, Cancelled, Failed };
    Code code = Code::Done;
    QString error; // Failed: what went wrong, in words a user understands

    static SynthStatus done() { return {}; }
    static SynthStatus cancelled() { return {Code::Cancelled, {}}; }
    static SynthStatus failed(QString why) { return {Code::Failed, std::move(why)}; }
};

class SynthEngine {
public:
    virtual ~SynthEngine() = default;
    virtual QString name() const = 0;
    virtual int sampleRate() const = 0;
    virtual std::vector<EngineVoice> voices() const = 0;
    // Speaks UTF-8 text (no markup). A voice that cannot be loaded or an engine error is a
    // failure, never a silent success.
    virtual SynthStatus synthesize(const QByteArray& utf8, const SynthParams& params,
                                   SynthSink& sink) = 0;
    // An engine that plays its audio itself (past the voice's output) gives the sink no
    // samples: its synthesize() speaks aloud and reports the words as they are spoken.
    virtual bool playsItself() const { return false; }
};

// The numeric language id (hexadecimal locale number, "409" for "en-us") of a language tag,
// or the tag itself when it has none; voice markup selects voices by them.
QString languageIdOf(const QString& tag);

// The eSpeak NG engine; returns nullptr when the library cannot be initialised.
std::unique_ptr<SynthEngine> createEspeakEngine();
// The Flite engine (CMU voices); nullptr when this build has no Flite.
std::unique_ptr<SynthEngine> createFliteEngine();

} // namespace vd::speech::platform::detail
