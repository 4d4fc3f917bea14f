// The errors of the links of a feature chain, each class with its fixed codes and texts.
#pragma once

#include "ServerErrors.h"

namespace CKavrel {

using EI2C = ServerError<struct EI2CTag>;
using EI2COut = ServerError<struct EI2COutTag>;
using EDDCIn = ServerError<struct EDDCInTag>;
using EDDC2BI3Stream = ServerError<struct EDDC2BI3StreamTag>;
using EDDC2BI = ServerError<struct EDDC2BITag>;
using EDDCOutForwardImp = ServerError<struct EDDCOutForwardImpTag>;
using ESerialOneForwardImp = ServerError<struct ESerialOneForwardImpTag>;
using ESerialOnePassThroughImp = ServerError<struct ESerialOnePassThroughImpTag>;

namespace errors {

// Raised for any address above 255, whether it comes from the property text or from SetAddress,
// where negative numbers end up above the limit too.
inline constexpr EI2C::Text i2cInvalidAddress{code(0x80045F35), L"Invalid I2C address. Should by one byte long."};
// Raised when the "Frequency" text does not convert during a load; I2CInImp::SetFrequency does not
// raise it, as it makes no range check of its own.
inline constexpr EI2C::Text i2cInvalidSpeed{code(0x80045F42), L"Invalid I2C speed."};
inline constexpr EI2C::Text i2cNoCounterpart{code(0x80045F32), L"Cannot find a compatible communication counterpart."};
// Raised by transfers and by getInnerResource without a held connection object; the setters of
// I2CIn answer that case with E_POINTER instead.
inline constexpr EI2C::Text i2cNotConnected{code(0x80045F33), L"I2CIn feature is not connected."};

// The codes of this group match those used for the same conditions in other classes, so a client
// that sees only the code cannot tell which link failed.
inline constexpr EI2COut::Text i2cOutNoCounterpart{code(0x80045F32), L"Cannot find a compatible communication counterpart."};
// Covers a connector or factory that is not connected during Connect as well as a transfer without
// a connection object.
inline constexpr EI2COut::Text i2cOutNotConnected{code(0x80045F33), L"I2CIn feature is not connected."};
inline constexpr EI2COut::Text i2cOutNoOutPair{code(0x80045F75), L"Could not find the out pair"};

// This and the next error are also raised by the connect of I2CIn, not only for a DDC link, so
// changing their code or text changes what I2CIn reports.
inline constexpr EDDCIn::Text ddcInFeatureNotConnected{code(0x80045F33), L"Feature is not connected."};
inline constexpr EDDCIn::Text ddcInNoOutPair{code(0x80045F75), L"Could not find the out pair"};
inline constexpr EDDCIn::Text ddcInInvalidAddress{code(0x80045F35), L"Invalid I2C address. Should by one byte long."};
// Same code as i2cInvalidSpeed but another text, so compare codes rather than texts when both
// links are handled alike.
inline constexpr EDDCIn::Text ddcInInvalidFrequency{code(0x80045F42), L"Invalid I2C frequency."};
inline constexpr EDDCIn::Text ddcInInvalidChecksum{code(0x80045F43), L"Invalid checksum algorithm."};
inline constexpr EDDCIn::Text ddcInInnerNotConnected{code(0x800455F5), L"Inner messenger is not connected"};

inline constexpr EDDC2BI::Text ddc2biInvalidChecksum{code(0x80045F43), L"[DDC2BI] Invalid checksum algorithm."};

inline constexpr EDDC2BI3Stream::Text ddc2bi3TimeOut{code(0x800455F0), L"Current operation has failed due to time out."};
inline constexpr EDDC2BI3Stream::Text ddc2bi3Corrupted{code(0x800455F4), L"Received data is corrupted"};
inline constexpr EDDC2BI3Stream::Text ddc2bi3InnerNotConnected{code(0x800455F5), L"Inner feature is not connected"};

inline constexpr EDDCOutForwardImp::Text ddcOutNoMessenger{code(0x80045F30), L"Could not retrieve a communication feature to work with"};
// A missing connection has the code 0x800455F5 here but 0x80045F33 in the I2C classes; a caller
// that tests for this condition across links has to accept both.
inline constexpr EDDCOutForwardImp::Text ddcOutNotConnected{code(0x800455F5), L"The feature is not connected"};
inline constexpr EDDCOutForwardImp::Text ddcOutTooLong{code(0x800456A1), L"The message size is over maximum"};
inline constexpr EDDCOutForwardImp::Text ddcOutInvalidAddress{code(0x80045F35), L"The I2C address is not possible greater than 255"};
// Shares code and text with ddc2bi3Corrupted; only the error class separates the two.
inline constexpr EDDCOutForwardImp::Text ddcOutShortReply{code(0x800455F4), L"Received data is corrupted"};

inline constexpr EEC::Text ecInnerNotConnected{code(0x800455F5), L"Inner feature is not connected"};
inline constexpr EEC::Text ecTimeOut{code(0x800455F0), L"Current operation has failed due to time out."};
// The text ends in a colon because the offending value is meant to follow it as the detail.
inline constexpr EEC::Text ecUnexpectedPropertyValue{code(0x80045B00), L"Unexpected property value:"}; // detail

inline constexpr ESerialOneForwardImp::Text serialForwardNoMessenger{code(0x80045F30), L"Could not retrieve a communication feature to work with"};
inline constexpr ESerialOneForwardImp::Text serialForwardNotConnected{code(0x800455F5), L"The command is not connected"};
// This code is the general E_FAIL, so only the text and the class set it apart from other
// unspecific failures.
inline constexpr ESerialOneForwardImp::Text serialForwardInvalidReply{code(0x80004005), L"Invalid serial1 message"};

// Two different states: this one has the I2C links' code for a missing connection, the next one
// the code used for a missing inner feature.
inline constexpr ESerialOnePassThroughImp::Text serialPassNotConnected{code(0x80045F33), L"I2CIn feature is not connected."};
inline constexpr ESerialOnePassThroughImp::Text serialPassInnerNotConnected{code(0x800455F5), L"Inner feature is not connected"};

// The load error of a setting text that does not convert, in the link's own error class:
// "Invalid text property.: <name>=<text>" (0x80045B00).
template <class Error>
[[noreturn]] void invalidTextProperty(const wchar_t* name, const wchar_t* text)
{
    // Being static inside the template, the text exists once for each error class, with the type
    // that class's constructor takes.
    static constexpr typename Error::Text invalid{code(0x80045B00), L"Invalid text property."};
    // The detail follows the fixed text directly, so name "Frequency" and text "abc" give "Invalid
    // text property.: Frequency=abc"; a null text leaves nothing after the equals sign.
    throw Error(invalid, L": %s=%s", name, text ? text : L"");
}

} // namespace errors

} // namespace CKavrel
