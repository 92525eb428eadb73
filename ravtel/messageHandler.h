// The one path of the viewer's diagnostics to standard error.
#pragma once

#include <QtGlobal>

void ravtelMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text);
