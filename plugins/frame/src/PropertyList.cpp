/*
 * Checks indices and copies a pair to the caller's buffers.
 */
#include "kvp/PropertyList.h"

#include "kvp/Status.h"
#include "kvp/TextBuffer.h"

namespace kvp {

bool hasIndex(const PropertyList& list, int index)
{
    return index >= 0 && static_cast<size_t>(index) < list.size();
}

int copyProperty(const PropertyPair& pair, wchar_t* name, int nameCapacity, wchar_t* value,
                 int valueCapacity)
{
    // Both buffers are checked before the first copy; otherwise a short value buffer would leave
    // the name already written.
    if (name == nullptr || value == nullptr || !fits(pair.name, nameCapacity) ||
        !fits(pair.value, valueCapacity))
        return NullArgument;
    copyText(pair.name, name, nameCapacity);
    copyText(pair.value, value, valueCapacity);
    return Success;
}

} // namespace kvp
