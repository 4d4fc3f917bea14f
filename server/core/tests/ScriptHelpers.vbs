' VbsHelper and ValueDescription from a script, served by CKavrel.exe in its own process.
Option Explicit

Dim failures
failures = 0

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Dim helper
Set helper = CreateObject("CKavrel7.VbsHelper")
Check helper.Version = 60001, "Version"
Check helper.ConvertToLong("0x1F") = 31, "hexadecimal text"
Check helper.ConvertToLong("0xFFFFFFFF") = -1, "eight F"
Check helper.ConvertToLong("  -12abc") = -12, "decimal text"

helper.SetGlobal "Count", 5
Check helper.GetGlobal("Count") = 5, "a stored global"
helper.SetGlobal "Count", "five"
Check helper.GetGlobal("Count") = "five", "the second value replaces the first"

' Globals belong to their helper object.
Dim other
Set other = CreateObject("CKavrel7.VbsHelper")
On Error Resume Next
Dim missing
missing = other.GetGlobal("Count")
Check Err.Number = &H80004005, "another helper's store: " & Hex(Err.Number)
Err.Clear
missing = helper.GetGlobal("count")
Check Err.Number = &H80004005, "names are case-sensitive: " & Hex(Err.Number)
Err.Clear
On Error GoTo 0

Dim start
start = helper.MillisecondsCount()
helper.Sleep 100
Check helper.MillisecondsCount() - start >= 90, "Sleep and MillisecondsCount"

Dim d
Set d = CreateObject("CKavrel7.ValueDescription")
Check d.Type = 1 And d.Name = "" And Not d.IsArray, "a fresh description"
d.Name = "Address"
d.Type = 2
d.MinValue = 0.5
d.MaxValue = 10
d.IsOptional = True
Check d.Name = "Address" And d.Type = 2 And d.MinValue = 0.5 And d.MaxValue = 10 And d.IsOptional, "stored fields"
On Error Resume Next
d.Type = 7
Check Err.Number = &H80045634, "type 7: " & Hex(Err.Number)
Check Err.Description = "Invalid type value", "type 7 text: " & Err.Description
Err.Clear
On Error GoTo 0
Check d.Type = 2, "the type stays"

If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
