/*
 * Keeps the remembered values in an INI file through QSettings, opening a fresh QSettings on the
 * same path in each method, so no state lives between calls. Reads go through readable(), which
 * rejects a bad status or damaged bytes, and writes go through written(), which syncs and checks
 * the status. The "remember" key gates everything: load() returns defaults and save() writes
 * nothing unless it is true. The two free functions turn a kept position and anchor into a place
 * to resume, and a spoken position into a place worth keeping.
 */
#include "speech/RememberedSettings.h"

#include "speech/SpeechLog.h"
#include "speech/platform/SettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>

namespace vd::speech {

namespace {

// The switch key; the other keys are read only while it holds true.
constexpr char kRemember[] = "remember";

// Settings are a few short lines of text: a file with other bytes, or far larger, is damaged.
// (The toolkit's own check of the file's form holds only for the first reader of a file.)
bool damaged(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024)
        return true;
    const QByteArray bytes = file.readAll();
    const bool controls = std::any_of(bytes.begin(), bytes.end(), [](char c) {
        // char may be signed, so bytes of 0x80 and above are negative and pass here; the UTF-8
        // check below judges them. A 0x01 byte marks the file damaged, a tab does not.
        return (c >= 0 && c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f;
    });
    return controls || !QUtf8StringView(bytes).isValidUtf8();
}

// Whether the file could be read (a missing file reads as empty); a log line when not.
bool readable(const QSettings& settings) {
    if (settings.status() == QSettings::NoError && !damaged(settings.fileName()))
        return true;
    qCWarning(lcSpeech) << "the remembered settings" << settings.fileName()
                        << "cannot be read; they are ignored";
    return false;
}

bool written(QSettings& settings) {
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    qCWarning(lcSpeech) << "the remembered settings" << settings.fileName()
                        << "could not be written";
    return false;
}

// A missing or non-numeric key fails toInt(), giving nullopt rather than 0.
std::optional<int> number(const QSettings& settings, const char* key) {
    bool ok = false;
    const int value = settings.value(QLatin1String(key)).toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

QString RememberedSettings::defaultPath() {
    return QFileInfo(platform::SettingsStore::userFile()).path() +
           QStringLiteral("/remembered.ini");
}

bool RememberedSettings::remember() const {
    QSettings settings(path_, QSettings::IniFormat);
    return readable(settings) && settings.value(QLatin1String(kRemember), false).toBool();
}

bool RememberedSettings::setRemember(bool on) {
    QSettings settings(path_, QSettings::IniFormat);
    // Clearing before writing false is what forgets the kept values.
    if (!on)
        settings.clear();
    settings.setValue(QLatin1String(kRemember), on);
    return written(settings);
}

RememberedSettings::Values RememberedSettings::load() const {
    QSettings settings(path_, QSettings::IniFormat);
    if (!readable(settings) || !settings.value(QLatin1String(kRemember), false).toBool())
        return {};
    Values v;
    v.voice = settings.value(QStringLiteral("voice")).toString();
    v.rate = number(settings, "rate");
    v.volume = number(settings, "volume");
    v.document = settings.value(QStringLiteral("document")).toString();
    v.position = std::max(0, number(settings, "position").value_or(0));
    v.anchor = settings.value(QStringLiteral("anchor")).toString();
    return v;
}

bool RememberedSettings::save(const Values& values) const {
    // An unreadable file makes remember() false, so it is never overwritten.
    if (!remember())
        return false;
    QSettings settings(path_, QSettings::IniFormat);
    settings.setValue(QStringLiteral("voice"), values.voice);
    // An absent value removes its key, so load() gives nullopt for it again.
    const auto setNumber = [&](const char* key, const std::optional<int>& value) {
        if (value)
            settings.setValue(QLatin1String(key), *value);
        else
            settings.remove(QLatin1String(key));
    };
    setNumber("rate", values.rate);
    setNumber("volume", values.volume);
    settings.setValue(QStringLiteral("document"), values.document);
    settings.setValue(QStringLiteral("position"), values.position);
    settings.setValue(QStringLiteral("anchor"), values.anchor);
    return written(settings);
}

int continuePlace(const QString& text, int position, const QString& anchor) {
    position = std::clamp(position, 0, int(text.size()));
    // With text "abc def", position 4 and anchor "def", the place stays 4; if the text became "xx
    // abc def", indexOf finds the anchor at 7.
    if (anchor.isEmpty() || QStringView(text).mid(position).startsWith(anchor))
        return position;
    const qsizetype moved = text.indexOf(anchor);
    return moved >= 0 ? int(moved) : 0;
}

int stoppedPlace(const QString& text, int spokenPosition) {
    if (spokenPosition <= 0 || spokenPosition >= text.size())
        return -1;
    // The words from the last one spoken on: one word left means the reading had ended.
    const QString rest = text.mid(spokenPosition).simplified();
    // In "one two three", position 4 leaves "two three" and is kept; position 8 leaves "three",
    // giving -1.
    return rest.contains(QLatin1Char(' ')) ? spokenPosition : -1;
}

} // namespace vd::speech
