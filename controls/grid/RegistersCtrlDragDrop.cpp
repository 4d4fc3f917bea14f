// Dragging register and group rows: the drag's XML (the clipboard's "Register" elements plus
// tokens of the dragged objects) in an archived DropSource on an OLE stream, and the moves a
// drop inside the grid makes.
#include "grid/RegistersCtrl.h"
#include "grid/RowKinds.h"

#include "clipboard/ClipboardFormats.h"
#include "clipboard/DragStream.h"
#include "clipboard/RegisterXml.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace KavrelCtrls {

namespace {

const char* const pointerName = "Pointer";

// Serial numbers of the process, unique among live drags and printed as "%d".
unsigned long nextDragToken()
{
    static std::atomic<unsigned long> last{0};
    unsigned long token = ++last;
    if (token > static_cast<unsigned long>(INT_MAX)) {
        last = 1;
        token = 1;
    }
    return token;
}

ZXml::NodePtr pointerElement(unsigned long token)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(token));
    ZXml::NodePtr pointer = ZXml::makeElement(pointerName);
    pointer->setValue(text);
    return pointer;
}

// The element's text as a 32-bit unsigned number; false when it is none.
bool tokenOf(const ZXml::NodePtr& pointer, unsigned long& token)
{
    const ztk::string text = pointer->getValue();
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (value > 0xFFFFFFFFull)
        return false;
    token = static_cast<unsigned long>(value);
    return true;
}

} // namespace

void RegistersCtrl::beginDrag(Zfw::Ctrl::ENUMButton)
{
    m_lastDragEffect = static_cast<DROPEFFECT>(-1);
    try {
        Rows registers;
        Groups groups;
        getSelectedEntries(registers, groups);
        if (registers.empty() == groups.empty())
            return;
        std::map<unsigned long, Object> tokens;
        const ZXml::NodePtr root = ZXml::makeElement(clipxml::rootName);
        unsigned int format = 0;
        if (!registers.empty()) {
            format = registersDragFormat();
            const ZXml::NodePtr list = ZXml::makeElement(clipxml::registersName);
            const ZXml::NodePtr pointers = ZXml::makeElement("RegisterPointers");
            for (const Row& row : registers) {
                const unsigned long token = nextDragToken();
                tokens[token] = Object(row->getRegister());
                list->addChild(registerToXmlNode(row->getRegister()), true);
                pointers->addChild(pointerElement(token), true);
            }
            root->addChild(list, true);
            root->addChild(pointers, true);
        } else {
            format = registerGroupsDragFormat();
            const ZXml::NodePtr pointers = ZXml::makeElement("GroupPointers");
            for (const ztk::auto_ptr<RegisterEntryGroup>& group : groups) {
                const unsigned long token = nextDragToken();
                tokens[token] = Object(group);
                pointers->addChild(pointerElement(token), true);
            }
            root->addChild(pointers, true);
        }
        if (!format)
            return;
        IStream* stream = writeDragStream({root->toString(), dragWindowId(getTreeCtrl().getWnd()->GetSafeHwnd())});
        if (!stream)
            return;
        STGMEDIUM medium{};
        medium.tymed = TYMED_ISTREAM;
        medium.pstm = stream;
        COleDataSource source;
        source.CacheData(static_cast<CLIPFORMAT>(format), &medium);
        m_dragTokens = tokens;
        // Nothing follows from the result: a drop elsewhere pastes there, a drop here has moved
        // the rows already.
        m_lastDragEffect = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, nullptr, nullptr);
    } catch (...) {
        // No drag, or one that ended in a failure: nothing to undo.
    }
    m_dragTokens.clear();
}

namespace {

// The candidates that the pointers' tokens name among the drag's objects, in document order.
template <class Item>
std::vector<ztk::auto_ptr<Item>> namedByTokens(const ZXml::NodePtr& pointers,
                                               const std::map<unsigned long, Zfw::Ctrl::Object>& tokens,
                                               const std::vector<ztk::auto_ptr<Item>>& candidates)
{
    std::vector<ztk::auto_ptr<Item>> found;
    for (const ZXml::NodePtr& pointer : clipxml::elementChildren(pointers)) {
        unsigned long token = 0;
        if (!tokenOf(pointer, token))
            continue;
        const auto entry = tokens.find(token);
        if (entry == tokens.end())
            continue;
        const auto match = std::find_if(candidates.begin(), candidates.end(),
                                        [&](const ztk::auto_ptr<Item>& item) { return item.get() == entry->second.get(); });
        if (match != candidates.end())
            found.push_back(*match);
    }
    return found;
}

} // namespace

RegistersCtrl::Registers RegistersCtrl::draggedRegisters(const ZXml::NodePtr& pointers) const
{
    Registers shown;
    getCollection().getRegisters(shown);
    return namedByTokens(pointers, m_dragTokens, shown);
}

RegistersCtrl::Groups RegistersCtrl::draggedGroups(const ZXml::NodePtr& pointers) const
{
    return namedByTokens(pointers, m_dragTokens, getCollection().getGroups());
}

void RegistersCtrl::moveRegisters(const Registers& registers, CPoint point)
{
    try {
        delete_registers(registers);
        add_registers(registers, point);
        markModified(true);
        reloadKeepingOpen();
    } catch (...) {
        // A move that fails half-way leaves what it did.
    }
}

void RegistersCtrl::moveGroups(const Groups& groups, CPoint point)
{
    try {
        Object hit;
        int column = 0;
        getTreeCtrl().hitTest(point.x, point.y, hit, column);
        ztk::auto_ptr<RegisterEntryGroup> target;
        if (kindOf(hit) == registerGroupEntry)
            target = ztk::auto_ptr<RegisterEntryGroup>(static_cast<RegisterEntryGroup*>(hit.get()));
        getCollection().moveGroups(groups, target);
        reloadKeepingOpen();
    } catch (...) {
        // The groups stay where they were.
    }
}

} // namespace KavrelCtrls
