/*
 * Finds the data folder at ../share/varedida beside the executable, unless a test override is set.
 * Both results end with '/'.
 */
#include "common/DataDir.h"

#include <QCoreApplication>
#include <QDir>

namespace vd {

namespace {
QString& overrideDir() {
    static QString dir;
    return dir;
}
} // namespace

QString dataDir() {
    if (!overrideDir().isEmpty())
        return overrideDir();
    QDir dir(QCoreApplication::applicationDirPath());
    return QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../share/varedida"))) +
           QLatin1Char('/');
}

void setDataDirForTesting(const QString& dir) {
    // Adds the separator to a non-empty override so that dataDir's rule about the trailing '/'
    // holds for it too.
    overrideDir() = dir.isEmpty() || dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

} // namespace vd
