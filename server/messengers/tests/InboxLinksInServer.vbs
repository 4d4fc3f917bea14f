' CKavrel.exe makes the print filter, poller and mailbox links by their creation keys: their
' defaults and settings from a script, Print without listeners, and a connect refused while
' their dependency is not connected, with the link's error text.
Option Explicit

Dim failures
failures = 0

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Function NewEntry(uid, coClass, dependency)
    Set NewEntry = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
    NewEntry.SetUid uid
    NewEntry.SetProperty "CoClass", coClass
    If dependency <> "" Then NewEntry.SetProperty "Dependency", dependency
End Function

Dim app, project, chip, entry, component, prints, poller, mailbox, link
Set app = CreateObject("CKavrel7.CKavrelApp")
Set project = app.GetRepository(app.Version).CreateProject()

Set chip = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
chip.SetUid "chip-with-inbox-links"
chip.SetProperty "Name", "Chip"
chip.AddToCollection "Features", NewEntry("chip-connector", "Connector", "")
Set entry = NewEntry("ddc-in", "DDCIn", "")
entry.SetProperty "PhysicalConnector", "chip-connector"
chip.AddToCollection "Features", entry
chip.AddToCollection "Features", NewEntry("ddc2bi", "DDC2BI3", "ddc-in")
chip.AddToCollection "Features", NewEntry("prints", "PrintFilterMessenger", "ddc2bi")
chip.AddToCollection "Features", NewEntry("poller", "PollerMessenger", "ddc-in")
Set entry = NewEntry("mailbox", "MailBoxMessenger", "ddc-in")
entry.SetProperty "MailboxAddress", "0x1F000"
chip.AddToCollection "Features", entry
Set component = project.CreateElectronicComponent(chip)
Set prints = component.GetFeature("prints")
Set poller = component.GetFeature("poller")
Set mailbox = component.GetFeature("mailbox")

Check poller.GetProperty("EnablePolling") = "true", "the poller's default enable flag"
Check poller.GetProperty("PollingTime") = "250", "the poller's default polling time"
Check poller.PollingTime = 250, "PollingTime: " & poller.PollingTime
Check poller.EnablePolling = True, "EnablePolling starts true"
poller.PollingTime = 100
poller.EnablePolling = True
poller.EnablePolling = False
Check poller.EnablePolling = False, "EnablePolling after False"
poller.SaveToProperties
Check poller.GetProperty("PollingTime") = "100", "the saved polling time: " & poller.GetProperty("PollingTime")
Check poller.GetProperty("EnablePolling") = "false", "the saved enable flag"

prints.Print "nobody listens"
Check prints.GetProperty("Connected") = "false", "the print filter starts disconnected"

For Each link In Array(prints, poller, mailbox)
    On Error Resume Next
    link.Connect
    Check Err.Number = &H800455F5, "connect: " & Hex(Err.Number)
    Check Err.Description = "Inner feature is not connected", "connect text: " & Err.Description
    Err.Clear
    On Error GoTo 0
Next
On Error Resume Next
poller.SetProperty "EnablePolling", "True"
poller.LoadFromProperties
Check Err.Number = &H80045B00, "load: " & Hex(Err.Number)
Check Err.Description = "Invalid text property.: EnablePolling=True", "load text: " & Err.Description
Err.Clear
On Error GoTo 0

Set link = Nothing
Set prints = Nothing
Set poller = Nothing
Set mailbox = Nothing
Set component = Nothing
Set entry = Nothing
Set chip = Nothing
Set project = Nothing
Set app = Nothing
If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
