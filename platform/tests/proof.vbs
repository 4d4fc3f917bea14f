' VBScript client of the platform proof server, in its own process.
Option Explicit

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        WScript.Quit 1
    End If
End Sub

Dim root, child, number, description, source
Set root = CreateObject("KavrelProof.Root")
Check root.Add(2, 3) = 5, "Add"

Set child = root.CreateChild("board")
Check child.Name = "board", "child name"

On Error Resume Next
root.Fail "Board said no", &H80045F75
number = Err.Number
description = Err.Description
source = Err.Source
On Error GoTo 0
Check number = &H80045F75, "error number " & Hex(number)
Check description = "Board said no", "error description '" & description & "'"

On Error Resume Next
root.CreateChild ""
number = Err.Number
description = Err.Description
On Error GoTo 0
Check number = &H80070057, "invalid argument " & Hex(number)
Check description = "A child needs a name.", "second description '" & description & "'"

WScript.Echo "VBS-TEST-PASSED"
