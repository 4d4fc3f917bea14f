// The errors of the plug-in host: plug-in calls, the connection objects, the factories.
#pragma once

#include "ServerErrors.h"

#include <string>

namespace CKavrel {

// A failed plug-in call. The detail is formatted wide, printf-style, and cut at 2047 characters.
class EPluginException : public kcl::Exception {
public:
    // "Plugin intialize error" (0x80045F6F).
    EPluginException();
    // "Error calling plugin function " and the detail (0x80045F6D).
    static EPluginException callError(const wchar_t* format, ...);
    // "Timeout calling plugin function " and the detail (0x800455F0).
    static EPluginException timeOut(const wchar_t* format, ...);

    // The call's connection is gone: the board or the network closed it.
    bool linkClosed() const { return m_linkClosed; }
    EPluginException& markLinkClosed()
    {
        m_linkClosed = true;
        return *this;
    }

private:
    EPluginException(const _bstr_t& message, HRESULT code) : kcl::Exception(message, code) {}

    bool m_linkClosed = false;
};

// A file the proxy's constructor could not load: no exception base, one text.
class proxy_exception {
public:
    explicit proxy_exception(std::wstring text) : m_text(std::move(text)) {}
    const std::wstring& text() const { return m_text; }

private:
    std::wstring m_text;
};

using EPLUGINOUT = ServerError<struct EPLUGINOUTTag>;
using EStream = ServerError<struct EStreamTag>;
using EDDC = ServerError<struct EDDCTag>;
using EDDC2BI = ServerError<struct EDDC2BITag>;
using EMemAccess = ServerError<struct EMemAccessTag>;
using EFactory = ServerError<struct EFactoryTag>;

namespace errors {

inline constexpr EPLUGINOUT::Text pluginOutPropertyNotFound{code(0x80045623), L"Property not found "}; // detail
inline constexpr EPLUGINOUT::Text pluginOutInvalidHandle{code(0x80045F74), L"Invalid Handle"};
inline constexpr EPLUGINOUT::Text pluginOutInvalidConnection{code(0x80045F74), L"Invalid connection"};

inline constexpr EStream::Text streamInvalidCount{code(0x80045631), L"Invalid number of bytes to read/write"};

inline constexpr EDDC::Text ddcInvalidAddress{code(0x80045F35), L"Invalid I2C address"};
inline constexpr EDDC::Text ddcInvalidChecksumAlgorithm{code(0x80045F43), L"Invalid checksum algorithm"};
inline constexpr EDDC::Text ddcNotConnected{code(0x800455F5), L"Object not connected"};

inline constexpr EDDC2BI::Text ddc2biInvalidMessage{code(0x800456A0), L"[DDC2BI] Invalid message."};

inline constexpr EMemAccess::Text memAccessNotConnected{code(0x800455F5), L"Memory accessor is not connected"};
inline constexpr EMemAccess::Text memAccessInvalidAddress{code(0x80070057), L"Invalid address"};
inline constexpr EMemAccess::Text memAccessInvalidBuffers{code(0x80070057), L"Internal error: invalid buffers argument."};

inline constexpr EFactory::Text factoryFailedToConnect{code(0x80045F75), L"Failed to connect: "}; // detail
inline constexpr EFactory::Text factoryInvalidResponse{code(0x800455F4), L"Invalid response received from the board"};
inline constexpr EFactory::Text factoryTimeOut{code(0x800455F0), L"Current operation has failed due to time out."};

} // namespace errors

} // namespace CKavrel
