/*
 * Shows a speech error's description and number in a message box with the given title.
 */
#include "speech/SpeechErrorBox.h"

#include "common/ErrorText.h"
#include "common/MessageBoxes.h"

namespace vd::speech {

void showSpeechError(const QString& title, const platform::SpeechError& e, QWidget* parent) {
    showMessage(title, errorText(e.description(), e.number()), parent);
}

} // namespace vd::speech
