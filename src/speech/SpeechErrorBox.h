#pragma once

// A speech error in a box: the given title, and the error text (its description, ":", its
// number), with the OK button only.

#include "speech/platform/SpeechApi.h"

#include <QString>

class QWidget;

namespace vd::speech {

void showSpeechError(const QString& title, const platform::SpeechError& e,
                     QWidget* parent = nullptr);

} // namespace vd::speech
