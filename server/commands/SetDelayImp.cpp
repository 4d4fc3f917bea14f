/*
 * Ignores the result array and both numbers: the text is the command's name plus a fixed
 * deprecation notice.
 */
#include "CommandClasses.h"


namespace CKavrel {

STDMETHODIMP SetDelayImp::GetResultText(SAFEARRAY*, LONG, LONG, BSTR* text)
{
    return comOperation(IID_IKV_Command, [&] {
        requireArgument(text);
        *text = (commandNameOf(this) + L": Is deprecated. Currently it only applies for FlashErase command.\r\n").Detach();
    });
}

} // namespace CKavrel
