// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <stdexcept>
#include <string>

// The agent core library or one of its six functions could not be found. The text
// is for the user and ends with the loader's own explanation.
class AgentCoreLoadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The library answered outside its contract: NULL, bytes that are not UTF-8, or JSON
// that is not an object or holds a key of the wrong type.
class AgentCoreAnswerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The library refused what it was asked (an `error` answer): the text is for the user.
class AgentRefusalError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
