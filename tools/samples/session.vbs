' The sample session: a script drives the registered servers.
Option Explicit
Dim root, child
Set root = CreateObject("KavrelProof.Root")
WScript.Echo "2 + 3 = " & root.Add(2, 3)
Set child = root.CreateChild("board")
WScript.Echo "child object: " & child.Name
On Error Resume Next
root.Fail "The board did not answer.", &H80004005
WScript.Echo "error from the server: " & Err.Description & " (0x" & Hex(Err.Number) & ")"
On Error GoTo 0
WScript.Echo "VBS-TEST-PASSED"
