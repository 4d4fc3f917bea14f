/*
 * Supplies the definitions that belong to DECLARE_BUTTON in the class.
 */
#include "TBMenuBtn.h"

IMPLEMENT_BUTTON(TBMenuBtn)
