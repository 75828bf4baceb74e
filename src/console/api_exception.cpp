#include "console/api_exception.h"

ApiException::ApiException(QString message)
    : message(std::move(message))
    , _utf8(this->message.toUtf8())
{ }

const char *ApiException::what() const noexcept
{
    return _utf8.constData();
}
