#pragma once

// The speech platform's diagnostics, silent by default. Turn them on with
// QT_LOGGING_RULES="varedida.speech.platform.debug=true" to see jobs, purges, the audio
// outputs opened and closed, and failures.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSpeechPlatform)
