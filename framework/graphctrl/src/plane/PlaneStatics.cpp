// The block-diagram layer's static objects, made when the library loads.
#include "zfw/graph/plane/LibEntry.h"

namespace Zfw::Graph::PlaneCtrl {

const long TwoPlusBoxDC::ms_PlusBoxSize_9 = 9;
const Fonts::LOGFont LibPort::ms_PortNameLF(12, 400, false, "Arial");
const Fonts::LOGFont LibEntry::ms_ChipNameLF(24, 700, true, "Arial");
unsigned long LibEntry::ms_NextStoringNumber = 1;
TwoPlusBoxDC LibEntry::ms_TwoPlusBoxDC;

} // namespace Zfw::Graph::PlaneCtrl
