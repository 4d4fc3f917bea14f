// Smart pointers of the object model's shared interfaces, as the server code uses them.
#pragma once

#include "CKavrel7Pointers.h"
