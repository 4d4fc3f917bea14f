#pragma once

#include <afxole.h>
#include <afxwin.h>

#include <vector>

#include "Zfw/Mfc/ZfwMfcExport.h"
#include "ztk/exception.h"
#include "ztk/string.h"

namespace Zfw {
namespace Mfc {

// Dropped data read by clipboard format, as bytes in global memory.
class ZFWMFC_API OleDataObject : public COleDataObject {
public:
    OleDataObject() = default;
    // Unlocks and frees the blocks getData returned, then releases the data object.
    ~OleDataObject();

    // The name is registered as a clipboard format (the same name gives the same number).
    bool isDataAvailable(const ztk::string& formatName);
    bool isDataAvailable(UINT format);
    // The bytes of the format, valid until this object goes; null when the format is not offered.
    const void* getData(const ztk::string& formatName);
    const void* getData(UINT format);

private:
    std::vector<HGLOBAL> lockedHandles;
};

// The drag side: blocks of bytes offered under one private clipboard format.
class ZFWMFC_API OleDataSource : public COleDataSource {
public:
    class ZFWMFC_API Exception : public ztk::exception {
    public:
        enum codes { invalid_format = 1, no_valid_format = 2 };
        explicit Exception(long code) : code(code) {}
        long getCode() const { return code; }

    private:
        long code;
    };

    // Throws Exception(1) when the name cannot be registered or the number is 0.
    explicit OleDataSource(const ztk::string& formatName);
    explicit OleDataSource(UINT format);

    // A copy of the bytes goes to the cache under the source's format. Exception(2) without a
    // valid format; ztk::memory_exception when the memory cannot be had.
    void putData(const void* data, size_t size);
    DROPEFFECT doDragDrop(DWORD allowedEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          LPCRECT startRect = nullptr, COleDropSource* dropSource = nullptr);

    UINT getFormat() const { return format; }

private:
    UINT format;
    bool valid;
};

class ZFWMFC_API OleDropSource : public COleDropSource {
};

// MFC's drop target, whose handlers get the dropped data as an OleDataObject (cast the
// COleDataObject* they receive) for the duration of the call.
class ZFWMFC_API OleDropTarget : public COleDropTarget {
public:
    OleDropTarget();
    ~OleDropTarget() override;

protected:
    DROPEFFECT enterOrOver(DWORD keyState, POINTL point, bool entering);

    BEGIN_INTERFACE_PART(DropTarget, IDropTarget)
        STDMETHOD(DragEnter)(IDataObject* dataObject, DWORD keyState, POINTL point, DWORD* effect) override;
        STDMETHOD(DragOver)(DWORD keyState, POINTL point, DWORD* effect) override;
        STDMETHOD(DragLeave)() override;
        STDMETHOD(Drop)(IDataObject* dataObject, DWORD keyState, POINTL point, DWORD* effect) override;
    END_INTERFACE_PART(DropTarget)
    DECLARE_INTERFACE_MAP()
};

} // namespace Mfc
} // namespace Zfw
