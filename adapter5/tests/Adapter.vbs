' The adapter from a script: the engine's version, the class that is declared but not served,
' registry settings under a scratch root with sub-settings, in-memory settings over them, memory
' images and records, the utility object, the script engine and the oldest I2C object.
Option Explicit

Dim failures
failures = 0

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Dim engine
Set engine = CreateObject("CKavrel.KavrelEngine")
Check engine.Version = "CKavrel5 Adapter 7.4.0.0", "version " & engine.Version
Dim versioned
Set versioned = CreateObject("CKavrel.KavrelEngine.1")
Check versioned.Version = engine.Version, "versioned ProgID"

On Error Resume Next
Dim document
Set document = CreateObject("CKavrel.Document")
Check Err.Number <> 0, "CKavrel.Document was created"
Err.Clear
On Error GoTo 0

Const kRoot = "Software\Orvane\CKavrelTests\Script"
Dim shell
Set shell = CreateObject("WScript.Shell")

Dim settings, serial, buffers, value
Set settings = CreateObject("CKavrel.Settings")
Check settings.RegistryRootKey = "Software\Orvane\CKavrel\1.0", "default root " & settings.RegistryRootKey
settings.RegistryRootKey = kRoot
Check settings.RegistryRootKey = kRoot, "new root"
Check settings.InnerSettings Is Nothing, "no inner settings"
settings.Item("ser_Port") = "COM2"
Check settings.Item("ser_Port") = "COM2", "item read back"
Check shell.RegRead("HKLM\" & kRoot & "\ser_Port") = "COM2", "item in the registry"

Set serial = settings.SubSettings("Connection Dialog\Serial")
serial.Item("ser_Port") = "COM5"
Check shell.RegRead("HKLM\" & kRoot & "\Connection Dialog\Serial\ser_Port") = "COM5", "sub-settings key"
Set buffers = serial.SubSettings("Buffers")
buffers.Item("size") = "64"
Check shell.RegRead("HKLM\" & kRoot & "\Buffers\size") = "64", "nested sub-settings key"

On Error Resume Next
value = settings.Item("missing")
Check Err.Number <> 0, "missing item read"
Err.Clear
value = settings.Item("bad.name")
Check Err.Number <> 0, "bad name read"
Err.Clear
On Error GoTo 0

Dim memory, memoryChild
Set memory = CreateObject("CKavrel.InMemorySettings")
' InnerSettings is a put property: assigned without Set.
memory.InnerSettings = settings
Check memory.Item("ser_Port") = "COM2", "falls back to the registry"
memory.Item("ser_Port") = "COM9"
Check memory.Item("ser_Port") = "COM9", "own value first"
Check settings.Item("ser_Port") = "COM2", "inner settings unchanged"
Set memoryChild = memory.SubSettings("Connection Dialog\Serial")
Check memoryChild.Item("ser_Port") = "COM5", "child falls back to the sub-key"
Check memory.SubSettings("Connection Dialog\Serial") Is memoryChild, "one child per name"

' Memory images as scripts build them: SetMem with a script array (passed by reference), the
' records one by one, a merge, the record's own buffer.
Dim image, other, record, bytes
Set image = CreateObject("CKavrel.Buffer")
bytes = Array(1, 2, "3")
image.SetMem &H10, bytes
image.SetMem &H20, Array(&HFF, 0)
Check image.NumRecords = 2 And image.Address = &H10 And image.Size = &H12, _
      "SetMem from a script: " & image.NumRecords & " " & Hex(image.Address) & "+" & image.Size
image.Restart
Set record = image.NextRecord()
bytes = record.buffer
Check record.Address = &H10 And record.Size = 3 And bytes(2) = 3, "the first record"
Set record = image.NextRecord()
Check record.Address = &H20 And record.Size = 2, "the second record"
On Error Resume Next
Set record = image.NextRecord()
Check Err.Number <> 0, "NextRecord after the last record"
Err.Clear
On Error GoTo 0
Set other = CreateObject("CKavrel.Buffer")
other.Merge image
Check other.NumRecords = 2 And other.CRC = image.CRC, "merged: " & other.NumRecords & " " & Hex(other.CRC)
Set record = CreateObject("CKavrel.Record")
record.buffer = Array(7, 8)
record.Address = 5
bytes = record.buffer
Check record.Size = 2 And bytes(1) = 8 And record.Address = 5, "a record of its own"

Dim util
Set util = CreateObject("CKavrel.Util")
Check util.ParseMsgErrorCode("Failed.(Error Code:00030004)") = 30004, "an error code"
util.Delay 0.01
Check util.Time > 0, "the clock"

' The engine's script engine without a connection.
Check engine.ScriptCore.Execute("Function MAIN" & vbCrLf & "MAIN = 2 + 3" & vbCrLf & "End Function") = 5, _
      "ScriptCore.Execute"
Dim oldI2C
Set oldI2C = CreateObject("CKavrel.I2C")
oldI2C.StartCondition
oldI2C.Connect &H378, 100000

' Tidying the scratch keys is best effort.
On Error Resume Next
shell.RegDelete "HKLM\" & kRoot & "\Connection Dialog\Serial\"
shell.RegDelete "HKLM\" & kRoot & "\Connection Dialog\"
shell.RegDelete "HKLM\" & kRoot & "\Buffers\"
shell.RegDelete "HKLM\" & kRoot & "\"
On Error GoTo 0

If failures = 0 Then
    WScript.Echo "VBS-TEST-PASSED"
Else
    WScript.Echo failures & " check(s) failed"
End If
