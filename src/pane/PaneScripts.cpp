/*
 * Reads each pane script from the data folder's pane/ folder once and caches it under a lock, so
 * that later calls from any thread get the kept text.
 */
#include "pane/PaneScripts.h"

#include "common/DataDir.h"
#include "pane/PaneLog.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace vd::pane {

QString paneScript(const QString& name) {
    static QMutex mutex;
    static QHash<QString, QString> read;
    const QMutexLocker lock(&mutex);
    const auto known = read.constFind(name);
    if (known != read.constEnd())
        return known.value();
    QFile file(vd::dataDir() + QStringLiteral("pane/") + name);
    QString source;
    if (file.open(QIODevice::ReadOnly))
        source = QString::fromUtf8(file.readAll());
    else
        qCWarning(lcPane) << "a script of the pane is missing:" << file.fileName();
    // A failed read is stored as empty too, so the warning shows once per name and that file is
    // not read again during the run.
    read.insert(name, source);
    return source;
}

} // namespace vd::pane
