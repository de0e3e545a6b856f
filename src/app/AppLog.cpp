/*
 * Defines the varedida.app log category; below warnings it stays off by default.
 */
#include "app/AppLog.h"

Q_LOGGING_CATEGORY(lcApp, "varedida.app", QtWarningMsg)
