#pragma once

// Diagnostics of this library, silent by default: speak, pause and stop, stream errors, and reads
// of the document. Turn them on with QT_LOGGING_RULES="varedida.speech.debug=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSpeech)
