' The user-key registry utility: the root, parent keys, the buffer's bounds and the value types.
Option Explicit

Dim failures : failures = 0
Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

' The error number of reading the name, 0 when it was read.
Function ReadError(reg, name)
    On Error Resume Next
    Dim value : value = reg.GetRegValue(name)
    ReadError = Err.Number
    Err.Clear
End Function

Const root = "HKCU\Software\Orvane\KavrelGUI\UserKeys\"
Const E_FAIL = &H80004005
Dim shell : Set shell = CreateObject("WScript.Shell")
Dim reg : Set reg = CreateObject("CKavrelUI.RegUtil")

' No parent key: the value lives in the root itself.
reg.SetRegValue "plain", "in the root"
Check shell.RegRead(root & "plain") = "in the root", "value in the root key"

' A parent key with a backslash names a deeper key, made when missing.
reg.SetParentKey "Script\Answers"
reg.SetRegValue "plain", "deeper"
Check shell.RegRead(root & "Script\Answers\plain") = "deeper", "value in root + name"
Check reg.GetRegValue("plain") = "deeper", "read from root + name"

' The 4096-byte buffer holds 4095 characters and the zero.
reg.SetRegValue "long", String(4095, "x")
Check Len(reg.GetRegValue("long")) = 4095, "4095 characters"
reg.SetRegValue "long", String(4096, "x")
Check ReadError(reg, "long") = E_FAIL, "4096 characters"

Check ReadError(reg, "missing") = E_FAIL, "a missing name"
shell.RegWrite root & "Script\Answers\number", 7, "REG_DWORD"
Check ReadError(reg, "number") = E_FAIL, "a REG_DWORD value"
shell.RegWrite root & "Script\Answers\expand", "%PATH%", "REG_EXPAND_SZ"
Check reg.GetRegValue("expand") = "%PATH%", "an expandable text unexpanded"

Dim fresh : Set fresh = CreateObject("CKavrelUI.RegUtil")
Check fresh.GetRegValue("plain") = "in the root", "a new object starts at the root"
fresh.SetParentKey "Missing\Key"
Check ReadError(fresh, "plain") = E_FAIL, "a key that does not exist"

If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
