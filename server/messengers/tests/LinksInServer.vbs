' CKavrel.exe makes the links by their creation keys: defaults, and a connect refused while
' their connector (or the DDC2Bi messenger's dependency, or DDC out forward's user messenger) is
' not connected, with the link's error text.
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

Dim app, project, chip, entry, component, linkIn, linkOut, ddcIn, ddc2bi, forward, smtPass, response
Set app = CreateObject("CKavrel7.CKavrelApp")
Set project = app.GetRepository(app.Version).CreateProject()

Set chip = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
chip.SetUid "chip-with-i2c-links"
chip.SetProperty "Name", "Chip"
chip.AddToCollection "Features", NewEntry("chip-connector", "Connector")
Set entry = NewEntry("i2c-in", "I2CIn")
entry.SetProperty "PhysicalConnector", "chip-connector"
chip.AddToCollection "Features", entry
Set entry = NewEntry("i2c-out", "I2COut")
entry.SetProperty "PhysicalConnector", "chip-connector"
chip.AddToCollection "Features", entry
Set entry = NewEntry("ddc-in", "DDCIn")
entry.SetProperty "PhysicalConnector", "chip-connector"
chip.AddToCollection "Features", entry
Set entry = NewEntry("ddc2bi", "DDC2BI3")
entry.SetProperty "Dependency", "ddc-in"
chip.AddToCollection "Features", entry
chip.AddToCollection "Features", NewEntry("ddc-forward", "DDCOutForward")
chip.AddToCollection "Features", NewEntry("smt-pass", "SmtInPassThrough")
Set component = project.CreateElectronicComponent(chip)
Set forward = component.GetFeature("ddc-forward")
Set smtPass = component.GetFeature("smt-pass")
Set ddcIn = component.GetFeature("ddc-in")
Set ddc2bi = component.GetFeature("ddc2bi")
Set linkIn = component.GetFeature("i2c-in")
Set linkOut = component.GetFeature("i2c-out")

Check linkIn.GetProperty("I2CAddress") = "0x0", "the I2C in link's default address"
Check linkIn.GetProperty("Frequency") = "0x0", "the I2C in link's default frequency"
Check linkIn.GetProperty("Connected") = "false", "the I2C in link starts disconnected"

Check ddcIn.GetProperty("I2CAddress") = "0x6e", "the DDC in link's default address"
Check ddcIn.GetProperty("Frequency") = "0x186a0", "the DDC in link's default frequency"
Check ddcIn.GetProperty("ReadAfterWriteWaitTime") = "10", "the DDC in link's default wait"
Check ddc2bi.GetProperty("DDC2BI3PollingTime") = "40", "the DDC2Bi messenger's default polling time"
Check forward.GetProperty("I2CAddress") = "0x6e", "the DDC out forward link's default address"

On Error Resume Next
ddc2bi.Connect
Check Err.Number = &H800455F5, "DDC2Bi connect: " & Hex(Err.Number)
Check Err.Description = "Inner feature is not connected", "DDC2Bi connect text: " & Err.Description
Err.Clear
linkIn.Connect
Check Err.Number = &H80045F33, "I2C in connect: " & Hex(Err.Number)
Check Err.Description = "Feature is not connected.", "I2C in connect text: " & Err.Description
Err.Clear
linkOut.Connect
Check Err.Number = &H80045F33, "I2C out connect: " & Hex(Err.Number)
Check Err.Description = "I2CIn feature is not connected.", "I2C out connect text: " & Err.Description
Err.Clear
' No connected user messenger on the component.
forward.Connect
Check Err.Number = &H80045F30, "DDC out forward connect: " & Hex(Err.Number)
Check Err.Description = "Could not retrieve a communication feature to work with", "DDC out forward connect text: " & Err.Description
Err.Clear
forward.SendMessage Nothing, 0, Array(1)
Check Err.Number = &H800455F5, "DDC out forward send: " & Hex(Err.Number)
Check Err.Description = "The feature is not connected", "DDC out forward send text: " & Err.Description
Err.Clear
response = smtPass.Send(Nothing, 8, Array(&H35, &H6E))
Check Err.Number = &H80045F33, "SMT pass-through send: " & Hex(Err.Number)
Check Err.Description = "I2CIn feature is not connected.", "SMT pass-through send text: " & Err.Description
Err.Clear
On Error GoTo 0

Set forward = Nothing
Set smtPass = Nothing
Set ddcIn = Nothing
Set ddc2bi = Nothing
Set linkIn = Nothing
Set linkOut = Nothing
Set component = Nothing
Set entry = Nothing
Set chip = Nothing
Set project = Nothing
Set app = Nothing
If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
