// The support library's exceptions: each carries a name and a message, both constant texts.
#pragma once

#include <exception>

namespace ncl {

using TextFunction = const char* (*)();

class NCLException : public std::exception {
public:
    NCLException(TextFunction name, TextFunction message) noexcept : m_name(name), m_message(message) {}

    const char* name() const noexcept { return m_name(); }
    const char* message() const noexcept { return m_message(); }
    TextFunction messageFunction() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_message(); }

private:
    TextFunction m_name;
    TextFunction m_message;
};

// A text that is not the value asked for.
class ECast : public NCLException {
public:
    static const char* name() noexcept;
    static const char* notInterpretable() noexcept; // "Source could not be inetrpreted as target."
    ECast() noexcept : NCLException(&ECast::name, &ECast::notInterpretable) {}
};

class ESettings : public NCLException {
public:
    static const char* name() noexcept;
    static const char* notFound() noexcept;          // "Requested setting was not found."
    static const char* unspecified() noexcept;       // "Unspecified reason."
    static const char* incompatibleTypes() noexcept; // "Requested setting and requested value are of incompatible types."
    static const char* invalidParameter() noexcept;  // "Invalid parameter."
    static const char* useDefault() noexcept;        // "Default value should be used."
    explicit ESettings(TextFunction message) noexcept : NCLException(&ESettings::name, message) {}
};

class ETime : public NCLException {
public:
    static const char* name() noexcept;
    static const char* notSupported() noexcept; // "Requested function is not supported on this platform."
    ETime() noexcept : NCLException(&ETime::name, &ETime::notSupported) {}
};

class EThread : public NCLException {
public:
    static const char* name() noexcept;
    static const char* invalidParameter() noexcept; // "Invalid parameter."
    EThread() noexcept : NCLException(&EThread::name, &EThread::invalidParameter) {}
};

} // namespace ncl
