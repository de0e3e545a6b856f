#pragma once

// Diagnostics of this library, silent by default: the start-up and the unload. Turn them on with
// QT_LOGGING_RULES="varedida.app.debug=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)
