/*
 * Translates between positions in a signal's pin list and pin numbers, and words the message for
 * pins taken twice. List size, entry text and lookups in both directions all derive from the two
 * tables, so a pin added to a table shows up in each of them. Conflicts are compared by pin
 * number, not by index, because one index can name different pins: index 1 is pin 2 for an input
 * but pin 1 for an output.
 */
#include "PinTable.h"

namespace {

// Inputs: "unused", 2 to 15. Outputs: "unused", 1 to 9, 16, 17.
constexpr int kInputPins[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int kOutputPins[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17};

bool IsInput(PinSignal signal) { return signal == SclIn || signal == SdaIn; }

} // namespace

int PinListSize(PinSignal signal)
{
    return IsInput(signal) ? static_cast<int>(std::size(kInputPins)) : static_cast<int>(std::size(kOutputPins));
}

// An index outside the list reads as 0, the same answer as "unused".
int PinOfIndex(PinSignal signal, int index)
{
    if (index < 0 || index >= PinListSize(signal))
        return 0;
    return IsInput(signal) ? kInputPins[index] : kOutputPins[index];
}

// A pin the signal's table lacks, such as 1 for an input, falls back to index 0.
int IndexOfPin(PinSignal signal, int pin)
{
    for (int index = 0; index < PinListSize(signal); ++index)
        if (PinOfIndex(signal, index) == pin)
            return index;
    return 0;
}

CString PinListEntry(PinSignal signal, int index)
{
    if (index == 0)
        return "unused";
    CString text;
    text.Format("%d", PinOfIndex(signal, index));
    return text;
}

CString PinConflictText(const PinState& state)
{
    int pins[PinSignalCount];
    for (int signal = 0; signal < PinSignalCount; ++signal)
        pins[signal] = PinOfIndex(static_cast<PinSignal>(signal), state.index[signal]);
    // Zero means no conflict found yet. Unused signals are skipped below, so pin 0 can't get in
    // here.
    int first = 0;
    int second = 0;
    for (int i = 0; i < PinSignalCount; ++i)
        for (int j = i + 1; j < PinSignalCount; ++j)
        {
            if (pins[i] == 0 || pins[i] != pins[j])
                continue;
            // Four signals can share at most two different pins, so two variables are enough.
            // Three signals on pin 5 give three matching pairs but one report.
            if (first == 0)
                first = pins[i];
            else if (pins[i] != first && pins[i] != second)
                second = pins[i];
        }
    if (first == 0)
        return CString();
    CString text;
    text.Format("The following pin conflicts were detected:\n- multiple signals assigned to pin %d", first);
    if (second != 0)
    {
        CString more;
        more.Format("\n- multiple signals assigned to pin %d\n\nPlease fix these errors before continuing.", second);
        text += more;
    }
    else
        text += "\n\nPlease fix this error before continuing.";
    return text;
}
