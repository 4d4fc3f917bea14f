#pragma once

// All synchronisation objects of the toolkit.
#include "ztk/crit_sect.h"
#include "ztk/event.h"
#include "ztk/mutex.h"
#include "ztk/semaphore.h"
#include "ztk/single_lock.h"
#include "ztk/sync_obj.h"
