#pragma once

// The speech platform's settings, read from INI files.

#include <QString>
#include <optional>
#include <vector>

namespace vd::speech::platform {

// The speech platform's read-only settings: INI files whose [section] names are category
// ids and whose key=value lines are string values. Names match without regard to case.
// The per-user file ($XDG_CONFIG_HOME/varedida/speech.ini) overrides the system file
// (speech.ini in the program's data folder) value by value.
class SettingsStore {
public:
    // Reads the user file and the system file (missing files are empty).
    static SettingsStore load();
    // Parses INI text; `later` stores take precedence over earlier ones in merge().
    static SettingsStore parse(const QString& text);

    static QString systemFile();
    static QString userFile();

    bool hasCategory(const QString& category) const;
    std::optional<QString> value(const QString& category, const QString& name) const;

private:
    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    std::vector<QString> sections_;
    std::vector<Entry> entries_; // earlier entries win
};

} // namespace vd::speech::platform
