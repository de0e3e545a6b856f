/*
 * Defines the category; only warnings and above print unless logging rules enable debug.
 */
#include "browser/shell/ShellLog.h"

Q_LOGGING_CATEGORY(lcShell, "varedida.shell", QtWarningMsg)
