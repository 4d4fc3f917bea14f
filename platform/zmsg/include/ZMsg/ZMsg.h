#pragma once

// Everything a user of the messaging library needs.
#include "ZMsg/Manager.h"
#include "ZMsg/Message.h"
#include "ZMsg/Notification.h"
#include "ZMsg/Recipient.h"
#include "ZMsg/Sender.h"
#include "ZMsg/SenderImp.h"
