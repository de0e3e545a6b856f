/*
 * Defines the logging category declared in SpeechLog.h, showing warnings and above by default.
 */
#include "speech/platform/SpeechLog.h"

Q_LOGGING_CATEGORY(lcSpeechPlatform, "varedida.speech.platform", QtWarningMsg)
