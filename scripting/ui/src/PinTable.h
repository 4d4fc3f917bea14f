// The parallel-port pins of the four I2C signals: the list index of each signal's pin list and
// the pin it names, and the conflict check shared by the page and the dialog.
#pragma once

#include <afx.h>

#include <array>

enum PinSignal
{
    SclIn,
    SclOut,
    SdaIn,
    SdaOut,
    PinSignalCount
};

inline constexpr int kMaxPin = 25;
inline constexpr int kActiveHigh = 0;
inline constexpr int kActiveLow = 1;

// The pin of a list index (0: unused), and the first index naming a pin (0 when none does).
int PinOfIndex(PinSignal signal, int index);
int IndexOfPin(PinSignal signal, int pin);
// The entries of a signal's pin list: "unused", then the pins.
int PinListSize(PinSignal signal);
CString PinListEntry(PinSignal signal, int index);

// The pin indexes and levels of the four signals, in PinSignal order.
struct PinState
{
    std::array<int, PinSignalCount> index{};
    std::array<int, PinSignalCount> level{};
};

// The message naming the pins taken by more than one signal; empty when there is no conflict.
CString PinConflictText(const PinState& state);
