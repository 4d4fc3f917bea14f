/*
 * Decides what a drag over the grid's tree window may do and carries out the drop. Enter, over and
 * drop events build an Offer from the formats the data object holds, and the effect, the row mark
 * and the refusal follow from it. The origin of register data is read once per drag and cached
 * under m_sourceKnown, which enter, leave and drop reset. An accepted drop is read again in
 * dropData, where the owner either moves its own rows or pastes the XML.
 */
#include "grid/RegistersCtrlDropTarget.h"

#include "clipboard/ClipboardFormats.h"
#include "clipboard/DragStream.h"
#include "clipboard/RegisterXml.h"
#include "grid/RegistersCtrl.h"
#include "grid/RowKinds.h"

#include <ZXml/Exception.h>

namespace KavrelCtrls {

namespace {

bool has(DROPEFFECT effect, DROPEFFECT wanted)
{
    return (effect & wanted) != 0;
}

} // namespace

RegistersCtrlDropTarget::Offer RegistersCtrlDropTarget::offerOf(COleDataObject* data)
{
    Offer offer;
    if (!data)
        return offer;
    offer.groups = data->IsDataAvailable(static_cast<CLIPFORMAT>(registerGroupsDragFormat())) != FALSE;
    offer.registers = data->IsDataAvailable(static_cast<CLIPFORMAT>(registersDragFormat())) != FALSE;
    // Drag-over events come in a stream, so the payload is read once. A failed read also counts as
    // known, and the registers are then treated as another window's.
    if (offer.registers && !m_sourceKnown) {
        DragPayload payload;
        m_fromThisWindow = readDragData(*data, registersDragFormat(), payload) &&
                           payload.sourceWindow == dragWindowId(m_hWnd);
        m_sourceKnown = true;
    }
    offer.fromThisWindow = offer.registers && m_fromThisWindow;
    return offer;
}

DROPEFFECT RegistersCtrlDropTarget::effectOf(const Offer& offer, DWORD keyState) const
{
    if (offer.groups)
        return DROPEFFECT_MOVE;
    // Registers from another window are pasted here and never taken from their source: a copy.
    if (offer.registers && !offer.fromThisWindow)
        return DROPEFFECT_COPY;
    // Own registers in a read-only grid can be rearranged but not copied, so Ctrl has no say here.
    if (m_owner && m_owner->isReadOnly())
        return DROPEFFECT_MOVE;
    if (!offer.registers)
        return DROPEFFECT_NONE;
    return (keyState & MK_CONTROL) != 0 ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

DROPEFFECT RegistersCtrlDropTarget::OnDragEnter(CWnd*, COleDataObject* data, DWORD keyState, CPoint)
{
    m_sourceKnown = false;
    m_copyKeyHeld = (keyState & MK_CONTROL) != 0;
    return effectOf(offerOf(data), keyState);
}

DROPEFFECT RegistersCtrlDropTarget::OnDragOver(CWnd*, COleDataObject* data, DWORD keyState, CPoint point)
{
    m_copyKeyHeld = (keyState & MK_CONTROL) != 0;
    const Offer offer = offerOf(data);
    // A group can't land on a register row. OnDrop tests this again, so the two conditions have to
    // stay in step.
    if (!m_owner || (offer.groups && m_owner->getEntryType(point) == registerEntry) ||
        (!offer.groups && !offer.registers)) {
        forgetMarkedRow();
        return DROPEFFECT_NONE;
    }
    markRowAt(point);
    return effectOf(offer, keyState);
}

void RegistersCtrlDropTarget::OnDragLeave(CWnd* window)
{
    m_sourceKnown = false;
    COleDropTarget::OnDragLeave(window);
}

void RegistersCtrlDropTarget::markRowAt(CPoint point)
{
    Zfw::Ctrl::TreeCtrl& tree = m_owner->getTreeCtrl();
    Zfw::Ctrl::Object row;
    int column = 0;
    tree.hitTest(point.x, point.y, row, column);
    if (!row) {
        forgetMarkedRow();
        return;
    }
    m_markedRow = row;
    Zfw::Ctrl::Object parent;
    tree.getParent(row, parent);
    tree.setInsertionMark(row, parent, column, true, true, false, false);
}

void RegistersCtrlDropTarget::forgetMarkedRow()
{
    if (!m_markedRow || !m_owner)
        return;
    m_owner->getTreeCtrl().updateEntry(m_markedRow, 1);
    m_markedRow = Zfw::Ctrl::Object();
}

void RegistersCtrlDropTarget::clearTreeMarker()
{
    m_owner->getTreeCtrl().setInsertionMark(Zfw::Ctrl::Object(), Zfw::Ctrl::Object(), 0, false, false, false, false);
}

BOOL RegistersCtrlDropTarget::OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point)
{
    if (!m_owner)
        return FALSE;
    CWaitCursor wait;
    const Offer offer = offerOf(data);
    m_sourceKnown = false;
    // A copy the user asked for; registers of another window show copy without being asked.
    const bool copyAsked = has(effect, DROPEFFECT_COPY) && (m_copyKeyHeld || !offer.registers || offer.fromThisWindow);
    // Registers of another window arrive as a copy, yet with Ctrl up copyAsked is false, so even a
    // read-only grid takes them; with Ctrl held it refuses them.
    const bool refused = ((m_owner->isReadOnly() || offer.groups) && copyAsked) ||
                         (offer.groups && m_owner->getEntryType(point) == registerEntry) ||
                         (!offer.groups && !offer.registers) || !has(effect, DROPEFFECT_COPY | DROPEFFECT_MOVE);
    // Done before the refusal is acted on, so the insertion mark goes away whether or not the drop
    // is taken.
    clearTreeMarker();
    if (refused)
        return FALSE;
    return dropData(data, offer, effect, point) ? TRUE : FALSE;
}

bool RegistersCtrlDropTarget::dropData(COleDataObject* data, const Offer& offer, DROPEFFECT effect, CPoint point)
{
    DragPayload payload;
    if (!readDragData(*data, offer.groups ? registerGroupsDragFormat() : registersDragFormat(), payload))
        return false;
    const bool ownData = payload.sourceWindow == dragWindowId(m_hWnd);
    try {
        const ZXml::NodePtr root = clipxml::rootOf(payload.xml);
        if (offer.groups) {
            // Group tokens mean something only to the grid that started the drag.
            if (ownData)
                m_owner->moveGroups(m_owner->draggedGroups(root->findChild("GroupPointers", false)), point);
            return true;
        }
        // The tokens still resolve because the drop arrives while beginDrag is inside DoDragDrop,
        // and m_dragTokens is cleared only afterwards. A Ctrl drop in the same window fails this
        // test and is pasted from the XML instead.
        if (ownData && has(effect, DROPEFFECT_MOVE)) {
            const ZXml::NodePtr pointers = root->findChild("RegisterPointers", false);
            if (!pointers)
                return false;
            m_owner->moveRegisters(m_owner->draggedRegisters(pointers), point);
            return true;
        }
        const ZXml::NodePtr registers = root->findChild(clipxml::registersName, false);
        if (!registers)
            return false;
        m_owner->pasteRegisters(registers, point);
    } catch (const ztk::exception&) {
        // Taken, though nothing could be done with it.
    }
    return true;
}

} // namespace KavrelCtrls
