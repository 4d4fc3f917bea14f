// The task-panel kit: a window of captioned groups holding link and text items.
#pragma once

#include <taskpanel/ImageManager.h>
#include <taskpanel/TaskPanel.h>
#include <taskpanel/TaskPanelItems.h>
