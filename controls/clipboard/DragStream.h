// The bytes of a register or group drag: an archive of one DropSource (the dragging tree
// window's handle, 32 bits) holding one DropItem (the drag's XML text), on an OLE stream.
// Drag data comes from any application: reading refuses anything else, and more than
// maxDragBytes.
#pragma once

#include "ControlsApi.h"

#include <ztk/string.h>

#include <windows.h>
#include <objidl.h>

class COleDataObject;

namespace KavrelCtrls {

struct DragPayload {
    ztk::string xml;
    DWORD sourceWindow = 0;
};

inline constexpr ULONGLONG maxDragBytes = 16 * 1024 * 1024;

// The window handle in the payload's 32-bit form.
KAVRELCTRLS_API DWORD dragWindowId(HWND window);

// A new stream on movable global memory holding the archive, positioned at its start, with one
// reference for the caller; null when no stream can be made.
KAVRELCTRLS_API IStream* writeDragStream(const DragPayload& payload);
// Reads the archive from the stream's start; false when it is refused.
KAVRELCTRLS_API bool readDragStream(IStream* stream, DragPayload& payload);
// The payload the data object offers under the format as a stream; false when none is readable.
KAVRELCTRLS_API bool readDragData(COleDataObject& data, unsigned int format, DragPayload& payload);

} // namespace KavrelCtrls
