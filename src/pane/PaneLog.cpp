/*
 * Defines the logging category for the pane's diagnostics, which shows warnings and above unless
 * logging rules enable more.
 */
#include "pane/PaneLog.h"

Q_LOGGING_CATEGORY(lcPane, "varedida.pane", QtWarningMsg)
