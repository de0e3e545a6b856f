#pragma once

// The reading remembered between runs, when the user asked for it: at start the voice, the rate
// and the volume come back, the document whose reading stopped is shown again, and once it is
// there the user is asked whether to continue where the reading stopped; at exit they are kept.

#include "speech/RememberedSettings.h"

#include <QObject>

namespace vd::app {

class Form1;

class RememberedReading : public QObject {
    Q_OBJECT
public:
    // Restores what is remembered (nothing when remembering is off) and keeps it at the
    // window's end.
    RememberedReading(Form1& window, speech::RememberedSettings settings);

private:
    void restore();
    void keep();
    // Where the reading of the shown document is: noted as the playback stops or pauses.
    void notePlace();
    void offerToContinue(const QString& url);

    Form1& window_;
    speech::RememberedSettings settings_;
    // The remembered document and place, until the offer to continue was made.
    speech::RememberedSettings::Values pending_;
    // Where the reading of a document stopped in this run (document empty: none).
    speech::RememberedSettings::Values stopped_;
};

} // namespace vd::app
