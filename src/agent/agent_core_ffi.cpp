// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent/agent_core_ffi.h"

#include "agent/agent_core_error.h"
#include "agent/dynamic_library.h"

#include <QScopeGuard>
#include <QStringDecoder>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

AgentCoreFFI *s_instance = nullptr;

std::string &libraryFileName()
{
    static std::string name = DynamicLibrary::agentCoreFileName();
    return name;
}

struct FreeWithC {
    void operator()(char *text) const { std::free(text); }
};
using CText = std::unique_ptr<char, FreeWithC>;

// The library may only read the argument during the call, so the copy lives in a
// C allocation that goes away when the caller's scope ends, on every path.
CText cTextCopy(const std::string &text)
{
    CText copy(static_cast<char *>(std::malloc(text.size() + 1)));
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

QString decodeUtf8(const std::string &bytes)
{
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (decoder.hasError())
        throw AgentCoreAnswerError("代理核心库返回的文本不是合法的 UTF-8");
    return text;
}

template <typename Function> Function bind(void *library, const char *name)
{
    return reinterpret_cast<Function>(DynamicLibrary::symbol(library, libraryFileName(), name));
}

}

AgentCoreFFI &AgentCoreFFI::instance()
{
    // Assigned only once construction has bound all six functions; a throwing
    // construction leaves no instance behind.
    if (!s_instance)
        s_instance = new AgentCoreFFI();
    return *s_instance;
}

AgentCoreFFI::AgentCoreFFI()
{
    _init();
}

void AgentCoreFFI::_init()
{
    _lib = DynamicLibrary::open(libraryFileName());
    _startAgent = bind<StartAgentFn>(_lib, "StartAgent");
    _stopAgent = bind<NoArgumentFn>(_lib, "StopAgent");
    _getStatus = bind<NoArgumentFn>(_lib, "GetStatus");
    _getLogs = bind<GetLogsFn>(_lib, "GetLogs");
    _getVersion = bind<NoArgumentFn>(_lib, "GetVersion");
    _freeCString = bind<FreeCStringFn>(_lib, "FreeCString");
}

void AgentCoreFFI::setLibraryFileNameForTesting(std::string fileName)
{
    libraryFileName() = std::move(fileName);
}

void AgentCoreFFI::resetInstanceForTesting()
{
    delete s_instance;
    s_instance = nullptr;
}

std::string AgentCoreFFI::_callAndFree(char *answer)
{
    if (!answer)
        throw AgentCoreAnswerError("代理核心库返回了空指针");
    // Handed back once the copy is made, and also when making it throws.
    const auto release = qScopeGuard([this, answer] { _freeCString(answer); });
    return std::string(answer);
}

Json AgentCoreFFI::_takeObject(char *answer)
{
    const std::string bytes = _callAndFree(answer);
    decodeUtf8(bytes); // bytes that are not UTF-8 are a format error, not a parse error
    Json object;
    try {
        object = Json::parse(bytes);
    } catch (const Json::out_of_range &) {
        // Well-formed text with a number no double holds: an answer no agent core
        // gives, reported as one, not as the parser's English.
        throw AgentCoreAnswerError("代理核心库的应答中有超出范围的数字");
    }
    if (!object.is_object())
        throw AgentCoreAnswerError("代理核心库的应答不是 JSON 对象");
    return object;
}

Json AgentCoreFFI::startAgent(const Json &config)
{
    const CText configText = cTextCopy(config.dump());
    return _takeObject(_startAgent(configText.get()));
}

Json AgentCoreFFI::stopAgent()
{
    return _takeObject(_stopAgent());
}

Json AgentCoreFFI::getStatus()
{
    return _takeObject(_getStatus());
}

Json AgentCoreFFI::getLogs(std::int64_t offset)
{
    // Two's complement truncation: 2^31 arrives as INT32_MIN.
    return _takeObject(_getLogs(static_cast<std::int32_t>(static_cast<std::uint32_t>(offset))));
}

QString AgentCoreFFI::getVersion()
{
    return decodeUtf8(_callAndFree(_getVersion()));
}
