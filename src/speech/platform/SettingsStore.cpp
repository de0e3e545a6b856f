/*
 * Reads the speech settings from a per-user INI file and a system INI file, and answers lookups
 * over them. load() parses the user file first and appends the system file's sections and entries
 * after it. Because value() returns the first match, a key set in both files takes the user file's
 * value.
 */
#include "speech/platform/SettingsStore.h"

#include "common/DataDir.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace vd::speech::platform {

namespace {
// An unopenable or missing file gives an empty string, which parses to an empty store. At most 1
// MiB (1 << 20 bytes) is read, and a longer file is cut there without notice.
QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Settings files are small; anything huge is not ours to read in full.
    return QString::fromUtf8(file.read(1 << 20));
}

// Strips one pair of double quotes around the trimmed value, so "a b" becomes a b. Spaces inside
// the quotes are kept. A lone quote character is shorter than two and stays as it is.
QString unquote(QString v) {
    v = v.trimmed();
    if (v.size() >= 2 && v.front() == QLatin1Char('"') && v.back() == QLatin1Char('"'))
        v = v.mid(1, v.size() - 2);
    return v;
}
} // namespace

QString SettingsStore::systemFile() {
    return vd::dataDir() + QStringLiteral("speech.ini");
}

// A relative XDG_CONFIG_HOME is ignored like an unset one, and ~/.config is used instead.
QString SettingsStore::userFile() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/varedida/speech.ini");
}

// Comment lines must start with ; or #, so a ; after a value stays part of the value. A header
// such as [] has its ] at index 1 and is not a section, so key lines are dropped until the next
// valid header. Lines with nothing before = are skipped. Duplicate keys are all kept in order, and
// value() returns the first.
SettingsStore SettingsStore::parse(const QString& text) {
    SettingsStore store;
    QString section;
    bool inSection = false;
    const auto lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const auto close = line.lastIndexOf(QLatin1Char(']'));
            inSection = close > 1;
            if (inSection) {
                section = line.mid(1, close - 1).trimmed();
                store.sections_.push_back(section);
            }
            continue;
        }
        const auto eq = line.indexOf(QLatin1Char('='));
        if (!inSection || eq <= 0)
            continue;
        store.entries_.push_back({section, line.left(eq).trimmed(), unquote(line.mid(eq + 1))});
    }
    return store;
}

SettingsStore SettingsStore::load() {
    SettingsStore user = parse(readFile(userFile()));
    SettingsStore system = parse(readFile(systemFile()));
    user.sections_.insert(user.sections_.end(), system.sections_.begin(), system.sections_.end());
    user.entries_.insert(user.entries_.end(), system.entries_.begin(), system.entries_.end());
    return user;
}

bool SettingsStore::hasCategory(const QString& category) const {
    for (const auto& s : sections_)
        if (s.compare(category.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<QString> SettingsStore::value(const QString& category, const QString& name) const {
    for (const auto& e : entries_)
        if (e.section.compare(category.trimmed(), Qt::CaseInsensitive) == 0 &&
            e.key.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return e.value;
    return std::nullopt;
}

} // namespace vd::speech::platform
