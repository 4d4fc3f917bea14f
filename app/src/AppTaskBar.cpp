#include "AppTaskBar.h"

AppTaskBar::AppTaskBar() = default;

AppTaskBar::~AppTaskBar() = default;

void AppTaskBar::onEvent(const ztk::auto_ptr<FrameCommon::Event>&) {}
