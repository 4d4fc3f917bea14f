' The memory accessors, memory-in features, registers in memory and the initialization feature,
' and the mailbox messenger and I2C out link built beside them, made by their creation keys
' through CKavrel.exe, with the properties they start with.
Option Explicit

Dim failures
failures = 0

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Function NewEntry(uid, coClass)
    Set NewEntry = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
    NewEntry.SetUid uid
    NewEntry.SetProperty "CoClass", coClass
End Function

Dim app, project, chip, component, key, feature
Set app = CreateObject("CKavrel7.CKavrelApp")
Set project = app.GetRepository(app.Version).CreateProject()
Set chip = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
chip.SetUid "memory-chip"
For Each key In Array("MemoryAccessor", "MemoryAccessor2", "MemoryIn", "AuxMemIn", "BatchMemoryIn", _
                      "RegAccessorMem", "InitializationFeature", "LedBlCache", "LedBlMemoryAccessor", _
                      "LedBlRegisterAccessor", "MailBoxMessenger", "I2COut")
    chip.AddToCollection "Features", NewEntry(LCase(key), key)
Next
Set component = project.CreateElectronicComponent(chip)
For Each key In Array("MemoryAccessor", "MemoryAccessor2", "MemoryIn", "AuxMemIn", "BatchMemoryIn", _
                      "RegAccessorMem", "InitializationFeature", "LedBlCache", "LedBlMemoryAccessor", _
                      "LedBlRegisterAccessor", "MailBoxMessenger", "I2COut")
    Set feature = component.GetFeature(LCase(key))
    Check Not feature Is Nothing, key & " made"
    Check Not feature.IsConnected, key & " starts not connected"
Next
Check component.GetFeature("memoryaccessor").GetProperty("StartMemory") = "0x0", "MemoryAccessor StartMemory"
Check component.GetFeature("memoryaccessor").GetProperty("EndMemory") = "0xffffffff", "MemoryAccessor EndMemory"
Check component.GetFeature("memoryaccessor2").GetProperty("EndMemory") = "0x0", "MemoryAccessor2 EndMemory"

' The memory-in feature refuses transfers before it connects.
Dim message
On Error Resume Next
component.GetFeature("memoryin").Read Nothing, 0, 1
message = Err.Description
On Error GoTo 0
Check message = "Invalid parameter.", "MemoryIn Read without a transaction: " & message

' The mailbox messenger starts with "Connected" false; the I2C out link has no inner link yet.
Check component.GetFeature("mailboxmessenger").GetProperty("Connected") = "false", "MailBoxMessenger Connected"
On Error Resume Next
component.GetFeature("i2cout").Read Nothing, &H80, 100000, 1
message = Hex(Err.Number) & " " & Err.Description
On Error GoTo 0
Check message = "80045F33 I2CIn feature is not connected.", "I2COut read without an inner link: " & message

' The LED/backlight cache holds no index until one is set.
Check Not component.GetFeature("ledblcache").IsInitialized, "LedBlCache starts not initialized"
On Error Resume Next
component.GetFeature("ledblcache").GetIndexValue
message = Hex(Err.Number)
On Error GoTo 0
Check message = "80045F67", "LedBlCache GetIndexValue before a set: " & message
component.GetFeature("ledblcache").SetIndexValue 4
Check component.GetFeature("ledblcache").GetIndexValue = 4, "LedBlCache keeps the index set"

Set feature = Nothing
Set component = Nothing
Set chip = Nothing
Set project = Nothing
Set app = Nothing
If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
WScript.Quit failures
