#pragma once

// What the program remembers between runs when the user asks it to: the voice, the rate, the
// volume, and the document whose reading stopped with where it stopped. Off by default, so
// that nothing is kept; turning it off forgets what was kept. The file is in the user's
// configuration folder (varedida/remembered.ini); one that cannot be read or written is
// ignored with a log line.

#include <QString>
#include <optional>

namespace vd::speech {

class RememberedSettings {
public:
    struct Values {
        QString voice; // the voice's description, as the voice list shows it
        std::optional<int> rate;
        std::optional<int> volume;
        QString document; // the document's address in the pane
        int position = 0; // where its reading stopped, in its text
        QString anchor;   // the text there, to find the place again if the text moved
        bool operator==(const Values&) const = default;
    };

    // The file in the user's configuration folder.
    static QString defaultPath();
    explicit RememberedSettings(QString path = defaultPath()) : path_(std::move(path)) {}

    // Whether the user asked the program to remember.
    bool remember() const;
    // Turns remembering on or off; off forgets everything kept. False when it could not be kept.
    bool setRemember(bool on);
    // What was kept (nothing when remembering is off or the file cannot be read).
    Values load() const;
    // Keeps the values while remembering is on; false when they could not be written.
    bool save(const Values& values) const;

private:
    QString path_;
};

// The offset to continue from in a document's text: where the reading stopped when the text
// there is still `anchor`, else where `anchor` is now, else the start.
int continuePlace(const QString& text, int position, const QString& anchor);

// The place a stopped reading left in `text`: none (-1) when it had reached its last word.
int stoppedPlace(const QString& text, int spokenPosition);

} // namespace vd::speech
