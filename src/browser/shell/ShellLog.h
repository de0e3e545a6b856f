#pragma once

// Diagnostics of the shell namespace, silent by default: commands carried out, folders that
// could not be read. Turn them on with QT_LOGGING_RULES="varedida.shell.debug=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcShell)
