// The errors of the register accessors and the register cache, each class with its fixed
// codes and texts.
#pragma once

#include "ServerErrors.h"

namespace CKavrel {

using EFeature = ServerError<struct EFeatureTag>;
using EAccessorCommon = ServerError<struct EAccessorCommonTag>;
using ERegisterAccessor = ServerError<struct ERegisterAccessorTag>;
using ERegAccessor = ServerError<struct ERegAccessorTag>;
using ERegisterCache = ServerError<struct ERegisterCacheTag>;
using EAccessor = ServerError<struct EAccessorTag>;
using EMemIn = ServerError<struct EMemInTag>;
using ECache = ServerError<struct ECacheTag>;

namespace errors {

// Raised by AccessorCommonImp::JoinTransaction when either the read or the write command is
// missing.
inline constexpr EFeature::Text featureNotConnected{code(0x800455F5), L"Feature is not connected"};

// Covers a null transaction, one that is not the owner, and an accessor that has no owner.
inline constexpr EAccessorCommon::Text accessorTransactionInvalid{code(0x80045601), L"Transaction is invalid"};
// The owner matches but is no longer open; the thrower appends the transaction id as detail.
inline constexpr EAccessorCommon::Text accessorTransactionExpired{code(0x80045600), L"Transaction has expired"}; // detail

// The code 0x800455F5 recurs in several classes below with other texts, so the code alone does not
// tell which object was not connected.
inline constexpr ERegisterAccessor::Text registerAccessorNotConnected{code(0x800455F5), L"The register accessor is not connected"};
// Same code and text as accessorInvalidReturn; only the error class differs.
inline constexpr ERegisterAccessor::Text registerAccessorInvalidReturn{code(0x80045631), L"Invalid return value"};
// 0x80070057 is the standard E_INVALIDARG, so callers can test for it without knowing this
// server's codes.
inline constexpr ERegisterAccessor::Text registerAccessorInvalidArgument{code(0x80070057), L"Invalid argument"};

inline constexpr ERegAccessor::Text regAccessorNoMessenger{code(0x80045F30), L"Could not retrieve the underneath communication feature."};
inline constexpr ERegAccessor::Text regAccessorNotConnected{code(0x800455F5), L"Register accessor is not connected."};
inline constexpr ERegAccessor::Text regAccessorUnexpectedReply{code(0x80045648), L"Unexpected Kavrel command reply"}; // both
inline constexpr ERegAccessor::Text regAccessorNoAck{code(0x80045649), L"ACK not received from the board"};
inline constexpr ERegAccessor::Text regAccessorInternal{code(0x80045F76), L"Internal error while performing variable register read/write"}; // detail
inline constexpr ERegAccessor::Text regAccessorTooLarge{code(0x800456A1), L"The message size is over maximum"}; // detail

inline constexpr ERegisterCache::Text registerCacheNotConnected{code(0x800455F5), L"Register cache is not connected"};

inline constexpr EAccessor::Text accessorInvalidReturn{code(0x80045631), L"Invalid return value"};
// InitializationFeature::Connect raises this both when the dependency is absent and when it has no
// memory accessor interface.
inline constexpr EAccessor::Text initializerNoDependency{code(0x80045643), L"One dependency is not available"};
// Raised for the dependency's state: InitializationFeature::Connect found it, but it is not
// connected itself.
inline constexpr EAccessor::Text initializerNotConnected{code(0x800455F5), L"The command is not connected"};

// This and the next two share 0x80045F75, so only the text separates a missing property, register
// or cache.
inline constexpr EAccessor::Text ledBlNoIndexProperty{code(0x80045F75), L"Missing index register property"};
inline constexpr EAccessor::Text ledBlNoIndexRegister{code(0x80045F75), L"Missing index register"};
inline constexpr EAccessor::Text ledBlNoCache{code(0x80045F75), L"Missing the cache object"};
// The transfer leaves the window between StartMemory and EndMemory; memInInvalidRange has the same
// code and text in another class.
inline constexpr EAccessor::Text ledBlInvalidRange{code(0x80045F73), L"Invalid address range"};

// Has a code of its own, unlike the other not-connected errors, which use 0x800455F5.
inline constexpr EMemIn::Text memInNotConnected{code(0x80045F33), L"Feature is not connected."};
inline constexpr EMemIn::Text memInInvalidRange{code(0x80045F73), L"Invalid address range"};
inline constexpr EMemIn::Text memInNoOutPair{code(0x80045F75), L"Could not find the out pair"};
inline constexpr EMemIn::Text memInOutNotConnected{code(0x800455F5), L"Out feature is not connected"};

// GetIndexValue raises this until SetIndexValue has stored a value, and again after a connect or
// disconnect.
inline constexpr ECache::Text cacheNotInitialized{code(0x80045F67), L"Internal error: the cache is not initialized"};

} // namespace errors

} // namespace CKavrel
