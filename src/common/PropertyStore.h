#pragma once

// The keyed store of a control's design properties.

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace vd {

// The keyed store in which composite controls keep their design properties. Every
// property has a default and a missing key reads as that default. Keys can be matched
// with or without regard to letter case; a case-insensitive store keeps the spelling
// of the first write.
class PropertyStore {
public:
    enum class KeyMatch { CaseSensitive, CaseInsensitive };

    explicit PropertyStore(KeyMatch match = KeyMatch::CaseInsensitive) : match_(match) {}

    // The stored value, or `defaultValue` when the key is missing.
    QVariant read(const QString& key, const QVariant& defaultValue = {}) const;
    // Stores the value; a value equal to its default is left out of the store.
    void write(const QString& key, const QVariant& value, const QVariant& defaultValue = {});
    bool contains(const QString& key) const;
    void remove(const QString& key);
    void clear() { values_.clear(); }
    QStringList keys() const;

    // Loads a JSON object of one control's stored values (the design values of a window
    // keep one such object per control name).
    static PropertyStore fromVariantMap(const QVariantMap& map,
                                        KeyMatch match = KeyMatch::CaseInsensitive);

private:
    QVariantMap::const_iterator find(const QString& key) const;

    KeyMatch match_;
    QVariantMap values_;
};

} // namespace vd
