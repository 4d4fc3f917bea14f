// Process heaps.
#pragma once

namespace kcl {

// Switches every heap of the process (at most 1024 of them) to the low-fragmentation heap and
// returns the number of heaps found. A heap that refuses the switch is left as it is.
unsigned long enableLowFragmentationHeap();

} // namespace kcl
