/*
 * Defines the interface classes' destructors out of line and a release that does nothing.
 */
#include "Zcm/Interfaces.h"

namespace Zcm {

Interface::~Interface() = default;

void Interface::release() {}

ClassFactory::~ClassFactory() = default;

IComponentInfo::~IComponentInfo() = default;

INotifyRecipient::~INotifyRecipient() = default;

} // namespace Zcm
