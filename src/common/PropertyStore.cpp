/*
 * Keeps the design values in one QVariantMap and sends every lookup through find, which honours
 * the store's key matching. write and remove then act on the key as it is stored, so writes
 * through write never add a second spelling of a key to a case-insensitive store.
 */
#include "common/PropertyStore.h"

namespace vd {

QVariantMap::const_iterator PropertyStore::find(const QString& key) const {
    if (match_ == KeyMatch::CaseSensitive)
        return values_.constFind(key);
    // A case-insensitive lookup is a linear scan in the map's order, and the first key that
    // matches wins.
    for (auto it = values_.constBegin(); it != values_.constEnd(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it;
    return values_.constEnd();
}

QVariant PropertyStore::read(const QString& key, const QVariant& defaultValue) const {
    auto it = find(key);
    return it == values_.constEnd() ? defaultValue : it.value();
}

void PropertyStore::write(const QString& key, const QVariant& value, const QVariant& defaultValue) {
    auto it = find(key);
    // Reuses the stored spelling. With "Caption" stored, write("caption", v) replaces the value
    // under "Caption".
    const QString storedKey = it == values_.constEnd() ? key : it.key();
    // Without a valid default, nothing is ever dropped from the store.
    if (defaultValue.isValid() && value == defaultValue) {
        values_.remove(storedKey);
        return;
    }
    values_.insert(storedKey, value);
}

bool PropertyStore::contains(const QString& key) const {
    return find(key) != values_.constEnd();
}

void PropertyStore::remove(const QString& key) {
    auto it = find(key);
    if (it != values_.constEnd())
        values_.remove(it.key());
}

QStringList PropertyStore::keys() const {
    return values_.keys();
}

PropertyStore PropertyStore::fromVariantMap(const QVariantMap& map, KeyMatch match) {
    PropertyStore store(match);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        store.values_.insert(it.key(), it.value());
    // fromVariantMap inserts the keys as given, without default filtering, so keys that differ
    // only in letter case can both arrive this way.
    return store;
}

} // namespace vd
