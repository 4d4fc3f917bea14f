' Properties, features, electronic components and property containers from a script: the
' objects live in another process and are reached late-bound through their type libraries.
Option Explicit

Dim failures
failures = 0

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

' Wine's VBScript has no Join.
Function JoinTexts(texts, separator)
    Dim k
    JoinTexts = ""
    For k = 0 To UBound(texts)
        If k > 0 Then JoinTexts = JoinTexts & separator
        JoinTexts = JoinTexts & texts(k)
    Next
End Function

Sub CheckError(code, text, what)
    Check Err.Number = code, what & ": code " & Hex(Err.Number)
    Check Err.Description = text, what & ": text " & Err.Description
    Err.Clear
End Sub

Dim objects, project, comp
Set objects = CreateObject("KavrelTest.ServerObjects")
Set project = objects.CreateProject()
Set comp = objects.CreateComponent()
Set comp.Project = project
Check project.WeakReferences = 1, "the component's weak reference: " & project.WeakReferences

' Flagged names and case-insensitive lookups.
comp.SetProperty "[private,nonpersist]Speed", "100"
comp.SetProperty "[user,connectrequired]Port", "COM1"
Check JoinTexts(comp.GetPropertyFlags("speed"), ",") = "nonpersist,private", "flags of Speed"
Check JoinTexts(comp.GetPropertyFlags("PORT"), ",") = "connectrequired,user", "flags of Port"
Check comp.GetProperty("SPEED") = "100", "case-insensitive get"
Check comp.HasProperty("port"), "case-insensitive has"
Check comp.HasPropertyFlag("Port", "user"), "HasPropertyFlag"
Check Not comp.HasPropertyFlag("Unknown", "user"), "HasPropertyFlag of an unknown property"
Check comp.GetProperty("CommandTimeout") = "1000", "the component's command timeout"
Check Len(comp.InstanceId) = 38, "instance id: " & comp.InstanceId
Dim pairs, i, found
pairs = comp.GetProperties()
found = False
For i = 0 To UBound(pairs) - 1 Step 2
    If pairs(i) = "[nonpersist,private]Speed" And pairs(i + 1) = "100" Then found = True
Next
Check found, "GetProperties writes names with their flags"

' Read-only refusal, and SetProperties writing read-only values all the same.
comp.SetProperty "[readonly,private]Kind", "chip"
On Error Resume Next
comp.SetProperty "Kind", "other"
CheckError &H80045624, "Property is read only: Kind", "read-only refusal"
comp.GetProperty "Missing"
CheckError &H80045623, "Property not found: Missing", "unknown property"
On Error GoTo 0
Check comp.GetProperty("Kind") = "chip", "the refused value was not written"
comp.SetProperties Array("Kind", "restored", "Odd")
Check comp.GetProperty("Kind") = "restored", "SetProperties writes a read-only property"
Check Not comp.HasProperty("Odd"), "an odd last element is ignored"

' Match scores.
Dim bag
Set bag = objects.AddFeature(comp, "{bag}", Array("Type", "I2C", "Protocol", "DDC", "Name", "bag"))
Check bag.MatchProperties(Array()) = 1, "an empty filter scores 1"
Check bag.MatchProperties(Array("type", "I2C")) = 0.25, "one of four: " & bag.MatchProperties(Array("type", "I2C"))
Check bag.MatchProperties(Array("Type", "I2C", "Protocol", "DDC")) = 0.5, "two of four"
Check bag.MatchProperties(Array("Type", "i2c")) = 0, "values compare exactly"
comp.RemoveFeature bag

' FindFeature: Preferred > Verified > Connected > first.
Dim plain, connected, verified, capital
Set plain = objects.AddFeature(comp, "{plain}", Array("Type", "I2C"))
Set connected = objects.AddFeature(comp, "{connected}", Array("Type", "I2C"))
connected.Connect
Set verified = objects.AddFeature(comp, "{verified}", Array("Type", "I2C", "Verified", "true"))
Set capital = objects.AddFeature(comp, "{capital}", Array("Type", "I2C", "Preferred", "True"))
Check comp.FindFeature(Array("Type", "I2C")).Uid = "{verified}", "Verified wins; ""True"" does not count"
capital.SetProperty "Preferred", "true"
Check comp.FindFeature(Array("Type", "I2C")).Uid = "{capital}", "Preferred wins"
capital.RemoveProperty "Preferred"
verified.RemoveProperty "Verified"
Check comp.FindFeature(Array("Type", "I2C")).Uid = "{connected}", "Connected wins"
Check connected.GetProperty("Connected") = "true", "Connected property"
connected.Disconnect
Check comp.FindFeature(Array("Type", "I2C")).Uid = "{plain}", "the first match"
Check comp.FindFeature(Array("Type", "SPI")) Is Nothing, "no match"
Check UBound(comp.FindFeatures(Array("Type", "SPI"))) = -1, "FindFeatures without a match"
Dim features
features = comp.GetFeatures()
Check UBound(features) = 3, "four features"
Check features(0).Uid = "{plain}" And features(3).Uid = "{capital}", "features in the order they were added"
On Error Resume Next
comp.GetFeature "{nowhere}"
CheckError &H80045F30, "Feature not found : {nowhere}", "GetFeature of an unknown uid"
objects.AddFeature comp, "{plain}", Array()
CheckError &H80045F3E, "Duplicated feature UID: {plain}", "a duplicate feature"
On Error GoTo 0

' The feature chain: connector > dependency > feature.
Dim bus, ddc, cmd
Set bus = objects.AddConnector(comp, "{bus}", Array("Speed", "connector"))
Set ddc = objects.AddFeature(comp, "{ddc}", Array("Speed", "dependency", "Dependency", "{bus}"))
Set cmd = objects.AddFeature(comp, "{cmd}", _
    Array("Speed", "feature", "PhysicalConnector", "{bus}", "Dependency", "{ddc}"))
Check objects.FeatureChainProperties(cmd).GetProperty("Speed") = "connector", "the connector's value"
bus.RemoveProperty "Speed"
Check objects.FeatureChainProperties(cmd).GetProperty("Speed") = "dependency", "the dependency's value"
ddc.RemoveProperty "Speed"
Check objects.FeatureChainProperties(cmd).GetProperty("Speed") = "feature", "the feature's value"
On Error Resume Next
objects.FeatureChainProperties(cmd).GetProperty "Width"
CheckError &H80045623, "Property not found" & vbLf & "Width", "a name no object of the chain has"
On Error GoTo 0

' A text property list keeps blanks in values.
Dim list
Set list = objects.TextPropertyList("b=2 a=1 Port=USB%20Serial")
Check list.GetProperty("Port") = "USB Serial", "a value with a blank"
Check JoinTexts(list.GetPropertyNames(), ",") = "Port,a,b", "names in ordinal order"

' Dispose breaks the references of the project, the component and its features.
Check project.WeakReferences = 8, "component and seven features: " & project.WeakReferences
comp.Dispose
Check project.WeakReferences = 0, "after Dispose: " & project.WeakReferences
Check UBound(comp.GetFeatures()) = -1, "no features after Dispose"
Check plain.ElectronicComponent Is Nothing, "a disposed feature has no owner"
Check plain.Project Is Nothing, "a disposed feature has no project"
Check comp.Project Is Nothing, "a disposed component has no project"

' PropertyRef is creatable, with neither name nor owner.
Dim reference
Set reference = CreateObject("CKavrel.PropertyRef")
Check reference.Name = "", "a new reference has no name"
Check reference.Owner Is Nothing, "a new reference has no owner"
Set reference = CreateObject("CKavrel.PropertyRef.1")
Check reference.Name = "", "the versioned ProgID"

If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
