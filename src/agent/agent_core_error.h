// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// The agent core library or one of its six functions could not be found. what() is
// the whole text, for the user and the log, and ends with the loader's own
// explanation; a screen whose title already says that the library could not be
// loaded shows the file and the reason apart.
class AgentCoreLoadError : public std::runtime_error
{
public:
    AgentCoreLoadError(const std::string &whole, std::string fileName, std::string reason)
        : std::runtime_error(whole)
        , _fileName(std::move(fileName))
        , _reason(std::move(reason))
    { }

    const std::string &fileName() const { return _fileName; }
    // What went wrong with that file, without the file's name in front.
    const std::string &reason() const { return _reason; }

private:
    std::string _fileName;
    std::string _reason;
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
