#include <kcl/MultiDispatch.h>
