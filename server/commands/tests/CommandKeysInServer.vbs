' The command classes made by their creation keys through CKavrel.exe: each starts not
' connected, with the settings and result texts it is built with.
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

Dim keys
keys = Array("AppsTest", "DebugOff", "Echo", "FlashRead", "ForceSA", "ForceSA3", "RamReadAddrSpace", "SetDelay", _
             "SmtI2CRead", "I2CMemoryRead", "I2CRegisterReadVR", "RegisterReadMemIn", "StringID", "FlashIDAux", _
             "DeviceIDCommand", "MemReadViaRegRead", "VerifyChip", "FlashCommand2", "FlashAuxCommand")

Dim app, project, chip, component, key, feature, entry
Set app = CreateObject("CKavrel7.CKavrelApp")
Set project = app.GetRepository(app.Version).CreateProject()
Set chip = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
chip.SetUid "command-chip"
For Each key In keys
    Set entry = NewEntry(LCase(key), key)
    entry.SetProperty "Name", key
    chip.AddToCollection "Features", entry
Next
Set component = project.CreateElectronicComponent(chip)
For Each key In keys
    Set feature = component.GetFeature(LCase(key))
    Check Not feature Is Nothing, key & " made"
    Check Not feature.IsConnected, key & " starts not connected"
Next

Check component.GetFeature("i2cmemoryread").GetProperty("I2CAddress") = "0", "I2CAddress"
Check component.GetFeature("i2cmemoryread").GetProperty("Frequency") = "0x186a0", "Frequency"
Check component.GetFeature("i2cmemoryread").GetProperty("AddressOffset") = "0x0", "AddressOffset"
Check component.GetFeature("flashidaux").GetProperty("CommandTimeout") = "1000", "FlashIDAux CommandTimeout"
Check component.GetFeature("deviceidcommand").GetProperty("MaxTransactionTimeout") = "65535", _
      "DeviceIDCommand MaxTransactionTimeout"
Check component.GetFeature("flashcommand2").GetProperty("WaitAfterMessengerSend") = "1", "FlashCommand2's wait"
Check component.GetFeature("verifychip").LastMessage = "", "VerifyChip's last message"
Dim hasTimeout
hasTimeout = True
On Error Resume Next
component.GetFeature("flashauxcommand").GetProperty "CommandTimeout"
If Err.Number <> 0 Then hasTimeout = False
On Error GoTo 0
Check Not hasTimeout, "FlashAuxCommand has no CommandTimeout"
Check component.GetFeature("setdelay").GetResultText(Array(), 80, 0) = _
      "SetDelay: Is deprecated. Currently it only applies for FlashErase command." & vbCrLf, "SetDelay's text"
Check component.GetFeature("echo").GetResultText(Array(), 80, 0) = "Echo: Command Successful." & vbCrLf, "Echo's text"
Check component.GetFeature("i2cmemoryread").GetResultText(Array(), 80, 0) = "Command successfully executed" & vbCrLf, _
      "I2CMemoryRead's text"

' ForceSA3's parameters, all optional.
Dim descriptions
descriptions = component.GetFeature("forcesa3").GetInputDescriptions()
Check UBound(descriptions) = 2, "ForceSA3 describes three parameters"
Check descriptions(0).Name = "Timeout" And descriptions(1).Name = "[SendByte]" And descriptions(2).Name = "[ReceiveByte]", _
      "ForceSA3's parameter names"
Check descriptions(1).MaxValue = 255 And descriptions(2).IsOptional, "ForceSA3's byte parameters"
descriptions = Empty

Set feature = Nothing
Set component = Nothing
Set chip = Nothing
Set project = Nothing
Set app = Nothing
If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
WScript.Quit failures
