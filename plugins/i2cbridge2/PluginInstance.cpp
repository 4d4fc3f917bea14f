// The object the exports of this plug-in file call.
#include "I2cBridge2Plugin.h"

kvp::Plugin& kvp::thePlugin()
{
    static CKavrel::I2cBridge2Plugin plugin;
    return plugin;
}
