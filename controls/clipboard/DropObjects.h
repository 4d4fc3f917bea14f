// The archived objects of a register or group drag: a DropSource naming the dragging control's
// tree window and holding one DropItem with the drag's XML text.
#pragma once

#include "ControlsApi.h"

#include <afx.h>
#include <afxcoll.h>

namespace KavrelCtrls {

class KAVRELCTRLS_API DropItem : public CObject {
    DECLARE_SERIAL(DropItem)
public:
    DropItem() = default;
    explicit DropItem(const CString& text) : m_text(text) {}
    void Serialize(CArchive& archive) override;

    const CString& getText() const { return m_text; }

private:
    CString m_text;
};

// Owns its items. Loading refuses anything but exactly one DropItem.
class KAVRELCTRLS_API DropSource : public CObject {
    DECLARE_SERIAL(DropSource)
public:
    DropSource() = default;
    DropSource(DropItem* item, DWORD sourceWindow);
    ~DropSource() override;
    DropSource(const DropSource&) = delete;
    DropSource& operator=(const DropSource&) = delete;
    void Serialize(CArchive& archive) override;

    const CObArray& getItems() const { return m_items; }
    // The 32-bit form of the source's window handle (HandleToLong).
    DWORD getSourceWindow() const { return m_sourceWindow; }

private:
    void deleteItems();

    CObArray m_items;
    DWORD m_sourceWindow = 0;
};

} // namespace KavrelCtrls
