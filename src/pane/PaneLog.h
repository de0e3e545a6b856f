#pragma once

// Diagnostics of this library, silent by default: the requests a local document may not make,
// renderers replaced, page dialogs declined. Turn them on with
// QT_LOGGING_RULES="varedida.pane.debug=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPane)
