/*
 * Defines the speech logging category, where only warnings and above show by default.
 */
#include "speech/SpeechLog.h"

Q_LOGGING_CATEGORY(lcSpeech, "varedida.speech", QtWarningMsg)
