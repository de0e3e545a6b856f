#pragma once

// speech-dispatcher as an engine: the voices of the user's speech-dispatcher output modules
// (espeak-ng, festival, RHVoice, Piper, ...), spoken by the daemon itself. Its audio goes to the
// sound server from the daemon, not through the voice's output: synthesize() speaks aloud,
// reports each word as the daemon reaches its index mark, and returns when the text has been
// spoken, stopped or paused and resumed as the sink asks.

#include "speech/platform/SynthEngine.h"

#include <QString>
#include <memory>
#include <vector>

namespace vd::speech::platform::detail {

// The engine name of speech-dispatcher voices (EngineVoice::engine).
inline constexpr char kDispatcherEngine[] = "speechd";

// Every voice of the daemon's output modules but its dummy one, one per name: the variants an
// engine lists for each of its voices are left out (espeak-ng's module alone lists thirteen
// thousand). Starts the daemon when it is installed and not running. Empty, with `error` set,
// when there is no daemon or it does not answer. Speaks the daemon's own protocol: its client
// library takes seconds to read a list of that size.
std::vector<EngineVoice> listDispatcherVoices(QString* error = nullptr);

// The engine; it connects to the daemon when it first speaks.
std::unique_ptr<SynthEngine> createDispatcherEngine();

// Whether a speech-dispatcher voice (EngineVoice::name) was heard marking words: 1 yes, 0 no
// (its highlight follows sentences), -1 not known until it has spoken a sentence of words.
int dispatcherVoiceMarksWords(const QString& name);

} // namespace vd::speech::platform::detail
