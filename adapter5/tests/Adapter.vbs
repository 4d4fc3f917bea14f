' The adapter from a script: the engine's version, the class that is declared but not served,
' registry settings under a scratch root with sub-settings, and in-memory settings over them.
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
