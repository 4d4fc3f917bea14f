// The connect of the stream-in links: the first connector that shares the bus of the link's
// "PhysicalConnector", that connector's "StreamOut" factory for the link's protocol, and a new
// plug-in stream connection made with the link's chain properties. Also their hand-over of the
// bytes that connection has already received (IWaitingBytes).
#pragma once

#include "ServerErrors.h"
#include "ServerPointers.h"

namespace CKavrel {

namespace chain {
// Protocol types of the stream plug-in connections.
inline constexpr wchar_t kTcpProtocol[] = L"{596846D1-169C-4b7c-B1E8-FA523D4FD221}";
inline constexpr wchar_t kSerialProtocol[] = L"{897090AA-EC81-4b50-B296-5F87648001CD}";
} // namespace chain

namespace errors {
inline constexpr EEC::Text ecFeatureNotConnected{code(0x80045F33), L"Feature is not connected"};
inline constexpr EEC::Text ecConnectorNotConnected{code(0x80045F31), L"Connector not connected"};
inline constexpr EEC::Text ecNoCounterpart{code(0x80045F32), L"Cannot find a compatible communication counterpart."};
} // namespace errors

// The new connection's IKV_Stream; empty when the connection object has none.
IKV_StreamPtr createStreamInConnection(IKV_ElectronicComponentFeature* feature, IKV_ElectronicComponent* component,
                                       const wchar_t* protocol);

// The bytes the plug-in connection has already received, at most `limit`, in a new array of
// the caller's: its own hand-over (IWaitingBytes), else reads of one byte with time-out 0, which
// the plug-ins answer without waiting, until one times out. Other failures are raised.
SAFEARRAY* takeWaitingBytes(IKV_Stream* connection, IKV_Transaction* transaction, long limit);

} // namespace CKavrel
