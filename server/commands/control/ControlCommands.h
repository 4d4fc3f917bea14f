// The control command classes made by their creation keys.
#pragma once

#include "AppsTestCommands.h"
#include "BoardSettingCommands.h"
#include "ConnectImp.h"
#include "DeviceIDCommandImp.h"
#include "MailBoxTestImp.h"
#include "ResetAndRunCode.h"
#include "SimpleControlCommands.h"
#include "SmtCommands.h"
