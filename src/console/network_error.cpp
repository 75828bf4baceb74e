#include "console/network_error.h"

NetworkError::NetworkError(const QString &reason)
    : std::runtime_error(QStringLiteral("无法连接到控制台：%1").arg(reason).toStdString())
{ }
