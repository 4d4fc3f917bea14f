/*
 * Holds the model of a toolbar combo box or slider and drives the windows that show it. Combo
 * items and the selection change in the model first and are then sent out, so questions about them
 * are answered without a window. Edit text, the drop-down state and the tics live in the windows
 * and are asked for through send, which goes over the toolbar-manager registry. In the other
 * direction handleMessage takes the buttons' post-office records and either applies them or fills
 * them from the control.
 */
#include "ToolBarControl.h"

#include <afxcmn.h>

#include <cctype>
#include <cstdlib>

#include "ToolBarManContainer.h"
#include "Zfw/Stingray/CustomToolBar.h"

namespace Mdx {

using Zfw::Stingray::CustomToolbarBtn;
using Zfw::Stingray::PostOfice;

namespace {

constexpr unsigned long kNone = static_cast<unsigned long>(-1);  // CB_ERR, no selection
constexpr unsigned int kEditTextBytes = 512;
// Left in the result by a broadcast that no window took.
constexpr LRESULT kUntouched = static_cast<LRESULT>(0x5EC0DEADBEEF0001ll);

// Ignores case, as the combo box's own search does. An empty prefix matches any text. The casts to
// unsigned char keep std::tolower defined for characters that are negative in a signed char.
bool startsWith(const ztk::string& text, const ztk::string& prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

LPARAM textParam(const ztk::string& text)
{
    return reinterpret_cast<LPARAM>(text.c_str());
}

} // namespace

// An answer of 0 and no answer at all must be told apart, so the result starts as a marker. If the
// marker is still there after the broadcast, reached is false and the result is 0.
ToolBarControl::Sent ToolBarControl::send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    CustomToolbarBtn::InformData data{0, message, wParam, lParam};
    LRESULT result = kUntouched;
    ToolBarManContainer::get().broadcast(commandId, CustomToolbarBtn::sendMessageCode, &data, &result);
    Sent sent;
    sent.reached = result != kUntouched;
    sent.result = sent.reached ? result : 0;
    return sent;
}

// The combo box ---------------------------------------------------------------------------------------

ToolBarCombo::ToolBarCombo(unsigned long commandId) : ToolBarControl(commandId), selection(kNone), flag(false) {}

void ToolBarCombo::initialize(const ztk::string& attachedText, bool attachedFlag)
{
    text = attachedText;
    flag = attachedFlag;
}

unsigned long ToolBarCombo::addString(const ztk::string& item)
{
    items.push_back(Entry{item, 0});
    send(CB_ADDSTRING, 0, textParam(item));
    return static_cast<unsigned long>(items.size() - 1);
}

// kNone appends; any other index past the end changes nothing and returns kNone. The selection
// follows its item: with A, B, C and B selected, inserting at 1 moves the selection from 1 to 2.
unsigned long ToolBarCombo::insertString(unsigned long index, const ztk::string& item)
{
    if (index == kNone)
        index = static_cast<unsigned long>(items.size());
    if (index > items.size())
        return kNone;
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(index), Entry{item, 0});
    if (selection != kNone && selection >= index)
        ++selection;
    send(CB_INSERTSTRING, index, textParam(item));
    return index;
}

// Returns the count left, or kNone for an index out of range. Removing the selected item clears
// the selection; removing an earlier one shifts it, so 2 becomes 1 when item 0 goes.
unsigned long ToolBarCombo::removeString(unsigned long index)
{
    if (index >= items.size())
        return kNone;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
    if (selection == index)
        selection = kNone;
    else if (selection != kNone && selection > index)
        --selection;
    send(CB_DELETESTRING, index, 0);
    return static_cast<unsigned long>(items.size());
}

unsigned long ToolBarCombo::getCount()
{
    return static_cast<unsigned long>(items.size());
}

unsigned long ToolBarCombo::findPrefix(unsigned long start, const ztk::string& prefix) const
{
    const size_t count = items.size();
    // Start itself is tried last: with 4 items and start 2 the order is 3, 0, 1, 2. With start 3,
    // first is 4 and the modulo wraps it to 0. An empty list skips the loop, so there is no modulo
    // by zero.
    const size_t first = start == kNone || start >= count ? 0 : start + 1;
    for (size_t step = 0; step < count; ++step) {
        const size_t index = (first + step) % count;
        if (startsWith(items[index].text, prefix))
            return static_cast<unsigned long>(index);
    }
    return kNone;
}

// The windows search as the model does; the model's answer counts, also without a window.
unsigned long ToolBarCombo::selectString(unsigned long start, const ztk::string& item)
{
    const unsigned long found = findPrefix(start, item);
    if (found == kNone)
        return kNone;
    selection = found;
    send(CB_SELECTSTRING, start, textParam(item));
    return selection;
}

unsigned long ToolBarCombo::getCurSel()
{
    return selection;
}

unsigned long ToolBarCombo::setCurSel(unsigned long index)
{
    selection = index < items.size() ? index : kNone;
    send(CB_SETCURSEL, index, 0);
    return selection;
}

ztk::string ToolBarCombo::getLBText(unsigned long index)
{
    return index < items.size() ? items[index].text : ztk::string();
}

void ToolBarCombo::showDropDown(bool show)
{
    send(CB_SHOWDROPDOWN, show ? TRUE : FALSE, 0);
}

bool ToolBarCombo::getDroppedState()
{
    return send(CB_GETDROPPEDSTATE, 0, 0).result != 0;
}

ztk::string ToolBarCombo::getEditText()
{
    // Zeroed, so the text is empty when no window answers. Several windows write the same buffer
    // in turn and the last one's text stays, cut to 511 characters if it is longer.
    char buffer[kEditTextBytes] = {};
    send(WM_GETTEXT, kEditTextBytes, reinterpret_cast<LPARAM>(buffer));
    buffer[kEditTextBytes - 1] = '\0';
    return ztk::string(buffer);
}

void ToolBarCombo::setEditText(const ztk::string& shown)
{
    send(WM_SETTEXT, 0, textParam(shown));
}

void ToolBarCombo::setEditSel(long start, long end)
{
    send(CB_SETEDITSEL, 0, MAKELPARAM(static_cast<WORD>(start), static_cast<WORD>(end)));
}

void ToolBarCombo::getEditSel(long& start, long& end)
{
    DWORD first = 0;
    DWORD last = 0;
    send(CB_GETEDITSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
    start = static_cast<long>(first);
    end = static_cast<long>(last);
}

// A record that is no ComboData is ignored. A selection or text from one button goes out to all
// windows of the command, which keeps the other toolbars in step. In the init record a selection
// of kNone reads as -1, and the select branch casts it back.
void ToolBarCombo::handleMessage(const ZMsg::UID& uid, PostOfice::ControlData& data)
{
    auto* combo = dynamic_cast<PostOfice::ComboData*>(&data);
    if (!combo)
        return;
    if (uid == PostOfice::getCombosSelectUID()) {
        setCurSel(static_cast<unsigned long>(combo->selection));
    } else if (uid == PostOfice::getCombosInitUID()) {
        combo->items.clear();
        for (const Entry& entry : items)
            combo->items.push_back(entry.text);
        combo->selection = static_cast<long>(selection);
        combo->label = text;
        combo->labelLeft = flag;
    } else if (uid == PostOfice::getCombosSynchroUID()) {
        // The button carries the entered text as the record's one item.
        setEditText(combo->items.empty() ? ztk::string() : combo->items.front());
    }
}

// The slider ---------------------------------------------------------------------------------------

ToolBarSlider::ToolBarSlider(unsigned long commandId)
    : ToolBarControl(commandId), ticFrequency(0), rangeMin(0), rangeMax(0), ticCount(0), position(0)
{
}

std::pair<long, long> ToolBarSlider::getRange()
{
    // This request doubles as the test for a window: the maximum is asked for only when the
    // minimum was answered, otherwise both ends come from the model.
    const Sent minimum = send(TBM_GETRANGEMIN, 0, 0);
    if (!minimum.reached)
        return {rangeMin, rangeMax};
    return {static_cast<long>(minimum.result), static_cast<long>(send(TBM_GETRANGEMAX, 0, 0).result)};
}

void ToolBarSlider::setRange(long minimum, long maximum)
{
    rangeMin = minimum;
    rangeMax = maximum;
    send(TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<WORD>(minimum), static_cast<WORD>(maximum)));
    adjustTicFrequency();
}

long ToolBarSlider::getPos()
{
    const Sent sent = send(TBM_GETPOS, 0, 0);
    return sent.reached ? static_cast<long>(sent.result) : position;
}

void ToolBarSlider::setPos(long newPosition)
{
    position = newPosition;
    send(TBM_SETPOS, TRUE, newPosition);
}

unsigned long ToolBarSlider::getTicsCount()
{
    return static_cast<unsigned long>(send(TBM_GETNUMTICS, 0, 0).result);
}

void ToolBarSlider::setTicsCount(unsigned long count)
{
    ticCount = count;
    adjustTicFrequency();
}

long ToolBarSlider::getTic(unsigned long index)
{
    return static_cast<long>(send(TBM_GETTIC, index, 0).result);
}

bool ToolBarSlider::setTic(long tic)
{
    return send(TBM_SETTIC, 0, tic).result != 0;
}

// Lasts until setRange or setTicsCount runs adjustTicFrequency with a count other than 0, which
// replaces the value.
void ToolBarSlider::setTicFreq(long frequency)
{
    ticFrequency = frequency;
    send(TBM_SETTICFREQ, static_cast<WPARAM>(frequency), 0);
}

void ToolBarSlider::adjustTicFrequency()
{
    if (ticCount == 0)
        return;
    // Widened before the subtraction, so ends far apart do not overflow long. The division rounds
    // down: 0 to 100 with 8 tics gives 12.
    const unsigned long long span = static_cast<unsigned long long>(std::llabs(static_cast<long long>(rangeMax) - rangeMin));
    setTicFreq(static_cast<long>(span / ticCount));
}

void ToolBarSlider::handleMessage(const ZMsg::UID& uid, PostOfice::ControlData& data)
{
    auto* slider = dynamic_cast<PostOfice::SliderData*>(&data);
    if (!slider)
        return;
    if (uid == PostOfice::getSliderSynchroUID()) {
        setPos(slider->position);
    } else if (uid == PostOfice::getSliderInitUID()) {
        slider->position = getPos();
        const std::pair<long, long> range = getRange();
        slider->rangeMin = range.first;
        slider->rangeMax = range.second;
        slider->ticFrequency = ticFrequency;
        slider->tics.clear();
        const unsigned long count = getTicsCount();
        for (unsigned long index = 0; index < count; ++index)
            slider->tics.push_back(getTic(index));
    }
}

} // namespace Mdx
