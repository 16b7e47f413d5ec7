#pragma once

#include <exception>
#include <string>

namespace ulog_cpp {

// Base of the reader's errors; what() returns the message.
class ExceptionBase : public std::exception
{
public:
    explicit ExceptionBase(std::string message) : _message(std::move(message)) {}
    const char *what() const noexcept override { return _message.c_str(); }

private:
    std::string _message;
};

// Malformed input: the message carrying it counts as corrupt.
class ParsingException : public ExceptionBase
{
public:
    using ExceptionBase::ExceptionBase;
};

// A field read that cannot be served.
class AccessException : public ExceptionBase
{
public:
    using ExceptionBase::ExceptionBase;
};

} // namespace ulog_cpp
