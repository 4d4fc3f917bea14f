/*
 * Saves and restores a frame's docking layout in a profile: a summary section holds the bar count
 * and screen size, and one numbered section per bar holds its position, docking and button data.
 * DockState walks the records; each ControlBarInfo handles the keys of its own section and hands
 * button data to a ControlBarInfoEx. Loading only fills the records, and setState then applies
 * them to the frame; in the other direction getState collects the records before save writes them.
 * An oversized count or a button without a command ends a load with a load_exception.
 */
#include "Zfw/Stingray/DockState.h"

#include <cstdlib>

#include "Zfw/Msg.h"
#include "Zfw/Stingray/ControlBarImpl.h"
#include "Zfw/Stingray/CustomBars.h"

namespace Zfw {
namespace Stingray {

namespace {

// Given as the default wherever a command name is read: tells a missing value from any name.
const char* const kMissing = "239fe586-f11c-471e-b0ae-19e2c38e96eb";
const char* const kButtonSection = "\\ButtonIDs";
const char* const kButtonKey = "ButtonID";
const char* const kComboType = "Combo";
const char* const kMenuBarTitle = "Menu bar";
// PctWidth is stored as whole millionths in text form: a share of 0.25 is written as "250000" and
// multiplied by this unit on loading.
constexpr float kPctWidthUnit = 1e-6f;
constexpr size_t kMaxSectionLength = 255;
// Far beyond any frame's bars: a stored count above it is a damaged layout, not a list to walk.
constexpr long kMaxStoredBars = 1024;

// Only the upper end is checked: 1024 passes and 1025 throws. A zero or negative count is returned
// as it is, and the callers' loops then run no pass.
long storedCount(long count)
{
    if (count > kMaxStoredBars)
        throw Mfc::DockState::load_exception("dock layout: too many bars stored");
    return count;
}

// Serves saving as well as loading, so either can throw here. A name of 255 characters is
// accepted, one of 256 is not.
ztk::string barSection(const char* prefix, int index)
{
    ztk::string section;
    section.format("%s-Bar%d", prefix, index);
    if (section.size() > kMaxSectionLength)
        throw Mfc::DockState::load_exception("dock layout section name too long");
    return section;
}

ztk::string buttonKey(unsigned long index)
{
    ztk::string key;
    key.format("%s%lu", kButtonKey, index);
    return key;
}

// Each control has a section of its own below the bar's button section. For the bar section
// "Main\Tool Bars-Bar2" and index 3 the result is "Main\Tool Bars-Bar2\ButtonIDs\ButtonID3".
ztk::string controlSection(const ztk::string& bar, unsigned long index)
{
    ztk::string section;
    section.format("%s%s\\%s%lu", bar.c_str(), kButtonSection, kButtonKey, index);
    return section;
}

// Reads and writes one section of the profile.
class Section {
public:
    // Both arguments are kept by reference, so the profile and the name string must outlive this
    // object. The callers pass a named string and use the object only within their own scope.
    Section(ztk::iprofile& profile, const ztk::string& name) : profile(profile), name(name) {}
    long get(const char* key, long fallback) { return profile.read_int(name, key, fallback); }
    void put(const char* key, long value) { profile.write_int(name, key, value); }
    ztk::string text(const char* key, const char* fallback = "") { return profile.read_string(name, key, fallback); }
    void putText(const char* key, const ztk::string& value) { profile.write_string(name, key, value); }
    CSize size(const char* cx, const char* cy) { return CSize(int(get(cx, 0)), int(get(cy, 0))); }
    void putSize(const char* cx, const char* cy, const CSize& value)
    {
        put(cx, value.cx);
        put(cy, value.cy);
    }

private:
    ztk::iprofile& profile;
    const ztk::string& name;
};

} // namespace

// ControlBarInfo ------------------------------------------------------------------------------

ControlBarInfo::ControlBarInfo(SECControlBarManager* manager, const ztk::auto_ptr<ztk::iprofile>& profile)
    : SECControlBarInfo(manager), profile(profile), pinned(false)
{
}

ControlBarInfo::~ControlBarInfo() = default;

// Returns false if the bar id is missing or 0. DockState::LoadState does not look at the answer,
// so such a record still stays in its list.
BOOL ControlBarInfo::LoadState(LPCSTR prefix, int index, SECDockState* dockState)
{
    const ztk::string section = barSection(prefix, index);
    loadMfcKeys(section, dockState);
    loadKitKeys(section);
    // A record can be loaded again, so the old extended part is released first. Without a manager
    // the pointer becomes null and no button data is read.
    delete m_pBarInfoEx;
    // The manager receives this record with its basic and kit keys already filled in, which is why
    // both are loaded earlier.
    m_pBarInfoEx = m_pManager ? m_pManager->CreateControlBarInfoEx(this) : nullptr;
    if (auto* extended = dynamic_cast<ControlBarInfoEx*>(m_pBarInfoEx))
        extended->loadState(section, profile, dockState);
    pinned = Section(*profile, section).get("Pinned", 0) != 0;
    return m_nBarID != 0;
}

// The index is used up only if the answer is true. After false the caller passes the same index
// for the next bar, so the stored sections are numbered without gaps.
BOOL ControlBarInfo::SaveState(LPCSTR prefix, int index)
{
    const ztk::string section = barSection(prefix, index);
    profile->write_string(section + kButtonSection, "", "");
    const bool written = saveMfcKeys(section);
    if (written) {
        saveKitKeys(section);
        if (auto* extended = dynamic_cast<ControlBarInfoEx*>(m_pBarInfoEx))
            extended->saveState(section, profile);
    }
    Section(*profile, section).put("Pinned", pinned ? 1 : 0);
    return written;
}

void ControlBarInfo::loadMfcKeys(const ztk::string& name, SECDockState* dockState)
{
    Section s(*profile, name);
    m_nBarID = UINT(s.get("BarID", 0));
    m_bVisible = s.get("Visible", 1);
    m_bHorz = s.get("Horz", 1);
    m_bFloating = s.get("Floating", 0);
    m_pointPos = CPoint(int(s.get("XPos", -1)), int(s.get("YPos", -1)));
    // Adapts the stored position to the present screen. This relies on DockState::LoadState having
    // set the stored screen size before it loads the bars.
    if (dockState)
        dockState->ScalePoint(m_pointPos);
    m_nMRUWidth = UINT(s.get("MRUWidth", 32767));
    m_bDocking = s.get("Docking", 0);
    // Without the docking flag the members below keep the values they have, although saveMfcKeys
    // writes their keys in both cases.
    if (m_bDocking) {
        m_uMRUDockID = UINT(s.get("MRUDockID", 0));
        m_rectMRUDockPos = CRect(int(s.get("MRUDockLeftPos", 0)), int(s.get("MRUDockTopPos", 0)),
                                 int(s.get("MRUDockRightPos", 0)), int(s.get("MRUDockBottomPos", 0)));
        m_dwMRUFloatStyle = DWORD(s.get("MRUFloatStyle", 0));
        m_ptMRUFloatPos = CPoint(int(s.get("MRUFloatXPos", 0)), int(s.get("MRUFloatYPos", 0)));
        if (dockState) {
            dockState->ScaleRectPos(m_rectMRUDockPos);
            dockState->ScalePoint(m_ptMRUFloatPos);
        }
    }
    // The loop below appends, so ids from an earlier load have to go first.
    m_arrBarID.RemoveAll();
    const long bars = storedCount(s.get("Bars", 0));
    for (long k = 0; k < bars; ++k) {
        ztk::string key;
        key.format("Bar#%ld", k);
        m_arrBarID.Add(UINT(s.get(key.c_str(), 0)));
    }
    // Not stored: the frame's dock bars have their fixed ids, floating ones come with a list.
    m_bDockBar = (m_nBarID >= AFX_IDW_DOCKBAR_TOP && m_nBarID <= AFX_IDW_DOCKBAR_FLOAT) || m_arrBarID.GetSize() > 0;
}

void ControlBarInfo::loadKitKeys(const ztk::string& name)
{
    Section s(*profile, name);
    m_dwStyle = DWORD(s.get("Style", 0));
    m_dwExStyle = DWORD(s.get("ExStyle", 0));
    m_bPrevFloating = s.get("PrevFloating", 0);
    m_bMDIChild = s.get("MDIChild", 0);
    // The placement is read only if the stored block has exactly the size of the structure; a
    // block of another size would overrun the member or fill only part of it. Otherwise the member
    // stays as it is.
    if (m_bMDIChild && profile->get_binary_size(name, "MDIChildWindowPlacement") == sizeof(WINDOWPLACEMENT))
        profile->read_binary(name, "MDIChildWindowPlacement", &m_wpMDIChild, sizeof(WINDOWPLACEMENT));
    // Missing or non-numeric text counts as 0 through atoi, and a negative share is raised to 0 on
    // the next line.
    const float share = float(std::atoi(s.text("PctWidth").c_str())) * kPctWidthUnit;
    m_fPctWidth = share < 0.0f ? 0.0f : share;
    m_szMRUFloat = s.size("MRUFloatCX", "MRUFloatCY");
    m_szDockHorz = s.size("MRUHorzDockCX", "MRUHorzDockCY");
    m_szDockVert = s.size("MRUVertDockCX", "MRUVertDockCY");
    // The present member value serves as the default here, so a missing key changes nothing. The
    // same holds for DockingStyle and ResourceID, while TypeID falls back to 0.
    m_dwMRUDockingState = DWORD(s.get("MRUDockingState", long(m_dwMRUDockingState)));
    m_dwDockingStyle = DWORD(s.get("DockingStyle", long(m_dwDockingStyle)));
    m_dwTypeID = DWORD(s.get("TypeID", 0));
    m_strClassName = s.text("ClassName").c_str();
    m_strWindowName = s.text("WindowName").c_str();
    m_nResourceID = UINT(s.get("ResourceID", long(m_nResourceID)));
}

bool ControlBarInfo::saveMfcKeys(const ztk::string& name)
{
    // An empty dock bar writes none of these keys, and the false answer also makes SaveState skip
    // the kit keys and the button data.
    if (IsEmptyDockBar())
        return false;
    Section s(*profile, name);
    s.put("BarID", long(m_nBarID));
    s.put("Visible", m_bVisible);
    s.put("Horz", m_bHorz);
    s.put("Floating", m_bFloating);
    s.put("XPos", m_pointPos.x);
    s.put("YPos", m_pointPos.y);
    s.put("MRUWidth", long(m_nMRUWidth));
    s.put("Docking", m_bDocking);
    s.put("MRUDockID", long(m_uMRUDockID));
    s.put("MRUDockLeftPos", m_rectMRUDockPos.left);
    s.put("MRUDockTopPos", m_rectMRUDockPos.top);
    s.put("MRUDockRightPos", m_rectMRUDockPos.right);
    s.put("MRUDockBottomPos", m_rectMRUDockPos.bottom);
    s.put("MRUFloatStyle", long(m_dwMRUFloatStyle));
    s.put("MRUFloatXPos", m_ptMRUFloatPos.x);
    s.put("MRUFloatYPos", m_ptMRUFloatPos.y);
    // A list of one entry or none is not written. Two entries give Bars = 2 with the keys Bar#0
    // and Bar#1, which is the numbering loadMfcKeys counts through.
    if (m_arrBarID.GetSize() > 1) {
        s.put("Bars", long(m_arrBarID.GetSize()));
        for (int k = 0; k < m_arrBarID.GetSize(); ++k) {
            ztk::string key;
            key.format("Bar#%d", k);
            s.put(key.c_str(), long(m_arrBarID[k]));
        }
    }
    return true;
}

void ControlBarInfo::saveKitKeys(const ztk::string& name)
{
    Section s(*profile, name);
    s.put("Style", long(m_dwStyle));
    s.put("ExStyle", long(m_dwExStyle));
    s.put("PrevFloating", m_bPrevFloating);
    s.put("MDIChild", m_bMDIChild);
    if (m_bMDIChild)
        profile->write_binary(name, "MDIChildWindowPlacement", &m_wpMDIChild, sizeof(WINDOWPLACEMENT));
    ztk::string share;
    share.format("%d", int(m_fPctWidth / kPctWidthUnit));
    s.putText("PctWidth", share);
    s.putSize("MRUFloatCX", "MRUFloatCY", m_szMRUFloat);
    s.putSize("MRUHorzDockCX", "MRUHorzDockCY", m_szDockHorz);
    s.putSize("MRUVertDockCX", "MRUVertDockCY", m_szDockVert);
    s.put("MRUDockingState", long(m_dwMRUDockingState));
    s.put("DockingStyle", long(m_dwDockingStyle));
    s.put("TypeID", long(m_dwTypeID));
    s.putText("ClassName", static_cast<const char*>(m_strClassName));
    s.putText("WindowName", static_cast<const char*>(m_strWindowName));
    s.put("ResourceID", long(m_nResourceID));
}

// ControlBarInfoEx ----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(ControlBarInfoEx, SECCustomToolBarInfoEx)

ControlBarInfoEx::ControlBarInfoEx() = default;
ControlBarInfoEx::~ControlBarInfoEx() = default;

// The index is the position of the control in m_btnInfo; saveState uses it to find the control
// that belongs to a place.
void ControlBarInfoEx::storeComboData(unsigned long index, unsigned long id, const CRect& rect, unsigned long style)
{
    ztk::auto_ptr<ToolBarComboInfo> combo(new ToolBarComboInfo);
    combo->id = UINT(id);
    combo->index = index;
    combo->style = DWORD(style);
    combo->rect = rect;
    controls.push_back(combo);
}

// Buttons are stored in two forms: the library's binary block, and a command name for each
// position. The names let loadState look the ids up again through Msg instead of relying on the
// numbers in the block. A plain button at place 3 has its name under ButtonID3 and an empty Type
// in its own section; a combo there has an empty ButtonID3 and the Type "Combo".
bool ControlBarInfoEx::saveState(const ztk::string& section, ztk::auto_ptr<ztk::iprofile> profile)
{
    if (!m_strBarName.IsEmpty())
        profile->write_string(section, "Title", static_cast<const char*>(m_strBarName));
    std::vector<BYTE> block;
    MakeBinaryBtnInfo(block);
    if (!block.empty())
        profile->write_binary(section, "Buttons", block.data(), static_cast<unsigned long>(block.size()));

    const ztk::string buttons = section + kButtonSection;
    for (unsigned long j = 0; j < GetBtnCount(); ++j) {
        const ToolBarControlInfo* control = nullptr;
        // The search runs to the end, so if several controls carry the same index, the one stored
        // last wins.
        for (const auto& entry : controls)
            if (entry->index == j)
                control = entry.get();
        const ztk::string own = controlSection(section, j);
        if (!control) {
            profile->write_string(buttons, buttonKey(j), Msg::getStringID(m_btnInfo[j].m_nID));
            // A combo stored at this place by an earlier save must not come back.
            profile->write_string(own, "Type", "");
            continue;
        }
        // An empty name: a button stored here earlier must not shadow the combo.
        profile->write_string(buttons, buttonKey(j), "");
        const CRect rect = dynamic_cast<const ToolBarComboInfo*>(control) ? static_cast<const ToolBarComboInfo*>(control)->rect : CRect();
        profile->write_string(own, "Type", kComboType);
        profile->write_int(own, "X", rect.left);
        profile->write_int(own, "Y", rect.top);
        profile->write_int(own, "CX", rect.Width());
        profile->write_int(own, "CY", rect.Height());
        profile->write_int(own, "Style", long(control->style));
        profile->write_string(own, "ID", Msg::getStringID(control->id));
    }
    return true;
}

// Unpacks the binary block and then replaces each command id in it by the one its stored name maps
// to. A place whose name is missing or empty must have a combo section, from which the id,
// rectangle and style are taken.
bool ControlBarInfoEx::loadState(const ztk::string& section, ztk::auto_ptr<ztk::iprofile> profile, SECDockState*)
{
    m_strBarName = profile->read_string(section, "Title", "").c_str();
    const unsigned long size = profile->get_binary_size(section, "Buttons");
    std::vector<BYTE> block(size);
    if (size)
        profile->read_binary(section, "Buttons", block.data(), size);
    // This comes before the loop, which corrects the ids of the unpacked entries. With no stored
    // block the call gets a size of 0.
    MakeBtnInfoFromBinary(block.data(), block.size());
    // The menu bar keeps the ids from its binary block; its entries are not mapped by name.
    if (m_strBarName == kMenuBarTitle)
        return true;

    const ztk::string buttons = section + kButtonSection;
    for (unsigned long j = 0; j < GetBtnCount(); ++j) {
        if (m_btnInfo[j].m_nID == 0)
            continue;  // a separator: no command to map
        // Registered names are never empty: an empty one marks a place that holds a combo.
        const ztk::string name = profile->read_string(buttons, buttonKey(j), kMissing);
        if (name != kMissing && !name.empty()) {
            m_btnInfo[j].m_nID = Msg::requestExistingWindowMessage(name.c_str());
            continue;
        }
        const ztk::string own = controlSection(section, j);
        const ztk::string commandName = profile->read_string(own, "ID", kMissing);
        // Neither a button name nor a complete combo was found for this place. The exception
        // passes through DockState::LoadState, which clears the records read so far and throws it
        // on.
        if (profile->read_string(own, "Type", "") != kComboType || commandName == kMissing) {
            ztk::string message;
            message.format("toolbar \"%s\": button %lu has no command", static_cast<const char*>(m_strBarName), j);
            throw Mfc::DockState::load_exception(message);
        }
        const UINT id = Msg::requestWindowMessage(commandName.c_str());
        const long x = profile->read_int(own, "X", 0);
        const long y = profile->read_int(own, "Y", 0);
        const long cx = profile->read_int(own, "CX", 0);
        const long cy = profile->read_int(own, "CY", 0);
        m_btnInfo[j].m_nID = id;
        // Width and height are stored rather than the right and bottom edges, so they are added
        // back: X = 10 and CX = 120 give a right edge of 130.
        storeComboData(j, id, CRect(int(x), int(y), int(x + cx), int(y + cy)), profile->read_int(own, "Style", 0));
    }
    return true;
}

// DockState -----------------------------------------------------------------------------------

const char* const DockState::sc_Profile = "%s\\Tool Bars";
// Filled with a prefix already built from sc_Profile. The layout "Main" has the prefix "Main\Tool
// Bars", the summary "Main\Tool Bars-Summary" and bar sections from "Main\Tool Bars-Bar0" on.
const char* const DockState::sc_SummarySection = "%s-Summary";
const char* const DockState::sc_Bars = "Bars";
const char* const DockState::sc_ScreenCX = "ScreenCX";
const char* const DockState::sc_ScreenCY = "ScreenCY";

DockState::DockState(SECControlBarManager* manager, ztk::auto_ptr<ztk::iprofile> profile)
    : SECDockState(manager), profile(profile)
{
}

DockState::~DockState() = default;

ztk::string DockState::prefixOf(const ztk::string& section)
{
    ztk::string prefix;
    prefix.format(sc_Profile, section.c_str());
    return prefix;
}

// Returns false when no bars are stored under this name, leaving the present records untouched.
// Once it starts loading, it either returns true or throws.
bool DockState::load(const ztk::string& section)
{
    const ztk::string prefix = prefixOf(section);
    ztk::string summary;
    summary.format(sc_SummarySection, prefix.c_str());
    if (profile->read_int(summary, sc_Bars, 0) == 0)
        return false;
    LoadState(prefix.c_str());
    return true;
}

// Writes toolbars and dock bars only; the menu bar is left out.
bool DockState::save(const ztk::string& section)
{
    saveStateConditionaly(prefixOf(section).c_str(), true);
    return true;
}

bool DockState::getState(CWnd* frame)
{
    GetDockState(dynamic_cast<CFrameWnd*>(frame));
    return true;
}

// Applies the records without the menu bar's, unlike SetDockState, which applies them all. False
// means that the window was not a frame.
bool DockState::setState(CWnd* frame)
{
    return setTolBarDockState(dynamic_cast<CFrameWnd*>(frame));
}

void DockState::LoadState(LPCSTR prefix)
{
    ztk::string summary;
    summary.format(sc_SummarySection, prefix);
    // The count is checked before the old records are cleared, so an oversized one throws with the
    // former layout still in the list.
    const long bars = storedCount(profile->read_int(summary, sc_Bars, 0));
    CSize screen(int(profile->read_int(summary, sc_ScreenCX, 0)), int(profile->read_int(summary, sc_ScreenCY, 0)));
    SetScreenSize(screen);
    // A load replaces the records: a second load must not carry a bar twice, nor a failed one
    // leave a partial layout behind.
    Clear();
    try {
        for (long i = 0; i < bars; ++i) {
            SECControlBarInfo* info = CreateCBInfoObject(m_pManager);
            // Added before it is loaded, so that Clear in the handler below also frees a record
            // whose loading throws.
            m_arrBarInfo.Add(info);
            info->LoadState(prefix, int(i), this);
        }
    } catch (...) {
        Clear();
        throw;
    }
}

void DockState::SaveState(LPCSTR prefix)
{
    saveStateConditionaly(prefix, false);
}

// Counts only the bars really written: the counter is both the next section index and, at the end,
// the count in the summary. With toolBars set, a toolbar, a menu bar and a filled dock bar become
// Bar0 and Bar1, and the summary gets Bars = 2.
void DockState::saveStateConditionaly(const char* prefix, bool toolBars)
{
    int saved = 0;
    for (int i = 0; i < m_arrBarInfo.GetSize(); ++i) {
        SECControlBarInfo* info = GetBarInfo(i);
        CControlBar* bar = info->m_pBar;
        const bool toolBar = dynamic_cast<CustomToolBar*>(bar) != nullptr;
        const bool menuBar = dynamic_cast<CustomMenuBar*>(bar) != nullptr;
        const bool dockBar = dynamic_cast<SECDockBar*>(bar) != nullptr;
        // Dock bars are written in both modes. A record with no bar attached fails all three
        // casts, so it is skipped when toolBars is true and written when it is false.
        const bool taken = toolBars ? (toolBar || dockBar) : (!toolBar && !menuBar);
        if (taken && info->SaveState(prefix, saved))
            ++saved;
    }
    ztk::string summary;
    summary.format(sc_SummarySection, prefix);
    const CSize screen = GetScreenSize();
    profile->write_int(summary, sc_Bars, saved);
    profile->write_int(summary, sc_ScreenCX, screen.cx);
    profile->write_int(summary, sc_ScreenCY, screen.cy);
}

int DockState::SetDockState(CFrameWnd* frame)
{
    return applyState(frame, false);
}

bool DockState::setTolBarDockState(CFrameWnd* frame)
{
    return applyState(frame, true) != 0;
}

// Gives the records to the frame and lays it out again; the result is 0 only for a null frame. The
// menu bar's record can be held back while the frame places its bars, and the list is complete
// again afterwards.
int DockState::applyState(CFrameWnd* frame, bool skipMenuBar)
{
    if (!frame)
        return 0;
    // A state made without a manager takes the one of the frame, which may be an SDI or an MDI
    // frame.
    if (!m_pManager) {
        if (auto* sdi = dynamic_cast<SECFrameWnd*>(frame))
            m_pManager = sdi->GetControlBarManager();
        else if (auto* mdi = dynamic_cast<SECMDIFrameWnd*>(frame))
            m_pManager = mdi->GetControlBarManager();
    }
    const bool mdi = dynamic_cast<SECMDIFrameWnd*>(frame) != nullptr;
    SetControlBarInfoObjects(frame, mdi);
    // The menu bar's record stays out of the frame's layout pass (and in the list).
    CArray<CControlBarInfo*, CControlBarInfo*> held;
    for (int i = 0; i < m_arrBarInfo.GetSize(); ++i)
        held.Add(m_arrBarInfo[i]);
    if (skipMenuBar) {
        // Goes backwards because RemoveAt moves the later entries down; going forwards would skip
        // the entry after a removed one. The record itself is not deleted, and held still has its
        // pointer.
        for (int i = int(m_arrBarInfo.GetSize()); i-- > 0;)
            if (dynamic_cast<CustomMenuBar*>(m_arrBarInfo[i]->m_pBar))
                m_arrBarInfo.RemoveAt(i);
    }
    // Pinned bars take their pin from the record in their SetBarInfo (applyBarInfo).
    frame->CFrameWnd::SetDockState(*this);
    // Restores the full list in its former order, so the menu bar's record is still there for the
    // steps below and for a later save.
    m_arrBarInfo.RemoveAll();
    for (int i = 0; i < held.GetSize(); ++i)
        m_arrBarInfo.Add(held[i]);
    ApplyControlBarExtendedStyles();
    frame->RecalcLayout(TRUE);
    // MDI children get their records after the frame's own bars are laid out, and a further layout
    // is requested for the changes this makes.
    if (mdi) {
        ApplyControlBarInfoMDIChildren(frame);
        frame->DelayRecalcLayout(TRUE);
    }
    return 1;
}

// LoadState gets its records from here, so each of them is a ControlBarInfo that reads from the
// same profile as this state.
SECControlBarInfo* DockState::CreateCBInfoObject(SECControlBarManager* manager)
{
    return new ControlBarInfo(manager, profile);
}

} // namespace Stingray
} // namespace Zfw
