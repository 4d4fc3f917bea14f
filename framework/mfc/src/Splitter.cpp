/*
 * A splitter that gets its proxy from the Stingray controls factory and ignores move notifications
 * by default.
 */
#include "Zfw/Mfc/Splitter.h"

#include "Zfw/Stingray/ControlsFactory.h"

namespace Zfw {
namespace Mfc {

Splitter::Splitter() : proxy(Stingray::ControlsFactory::initSplitter(this)) {}

Splitter::~Splitter() = default;

void Splitter::onSplitterMoved(long, long) {}

} // namespace Mfc
} // namespace Zfw
