' CKavrel.exe makes the I2C links by their creation keys: defaults, and a connect refused while
' their connector is not connected, with the link's error text.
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

Dim app, project, chip, entry, component, linkIn, linkOut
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
Set component = project.CreateElectronicComponent(chip)
Set linkIn = component.GetFeature("i2c-in")
Set linkOut = component.GetFeature("i2c-out")

Check linkIn.GetProperty("I2CAddress") = "0x0", "the I2C in link's default address"
Check linkIn.GetProperty("Frequency") = "0x0", "the I2C in link's default frequency"
Check linkIn.GetProperty("Connected") = "false", "the I2C in link starts disconnected"

On Error Resume Next
linkIn.Connect
Check Err.Number = &H80045F33, "I2C in connect: " & Hex(Err.Number)
Check Err.Description = "Feature is not connected.", "I2C in connect text: " & Err.Description
Err.Clear
linkOut.Connect
Check Err.Number = &H80045F33, "I2C out connect: " & Hex(Err.Number)
Check Err.Description = "I2CIn feature is not connected.", "I2C out connect text: " & Err.Description
Err.Clear
On Error GoTo 0

Set linkIn = Nothing
Set linkOut = Nothing
Set component = Nothing
Set entry = Nothing
Set chip = Nothing
Set project = Nothing
Set app = Nothing
If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
