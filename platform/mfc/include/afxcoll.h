#pragma once

// Arrays.
#include <afx.h>
