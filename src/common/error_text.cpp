#include "common/error_text.h"

QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        if (*e.what())
            return QString::fromUtf8(e.what());
    } catch (...) { }
    return QStringLiteral("未知错误");
}
