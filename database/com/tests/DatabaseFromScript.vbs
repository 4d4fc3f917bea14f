' The chip database as scripts use it, late-bound through the registered type library:
' "CKavrelDatabase7.Database" over a repository that the script fills, and
' "CKavrelDatabase7.MutableDatabaseObject". KAVREL_APPDATA_FOLDER names the folder to use.
Option Explicit

Dim shell, fso, appData, repository, file, db, chip, found, mutable, members

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "failed: " & what
        WScript.Quit 1
    End If
End Sub

Set shell = CreateObject("WScript.Shell")
Set fso = CreateObject("Scripting.FileSystemObject")
appData = shell.Environment("PROCESS")("KAVREL_APPDATA_FOLDER")
Check appData <> "", "KAVREL_APPDATA_FOLDER is set"
If Not fso.FolderExists(appData) Then fso.CreateFolder appData
repository = fso.BuildPath(appData, "Repository")
If fso.FolderExists(repository) Then fso.DeleteFolder repository, True
fso.CreateFolder repository
Set file = fso.CreateTextFile(fso.BuildPath(repository, "chip.xml"), True)
file.Write "<database uid=""DbScript"" version=""1"" file_version=""2"" ckavrel_version=""7"">" & _
    "<object uid=""chip1""><property name=""ObjectType"">ElectronicComponent</property>" & _
    "<property name=""[readonly]Vendor"">Halvex</property>" & _
    "<collection name=""Registers""><object_ref uid=""reg1""/><object_ref uid=""reg2""/></collection></object>" & _
    "<object uid=""reg1""><property name=""ObjectType"">Register</property><property name=""Name"">CTRL</property></object>" & _
    "<object uid=""reg2""><property name=""ObjectType"">Register</property><property name=""Name"">STATUS</property></object>" & _
    "</database>"
file.Close

Set db = CreateObject("CKavrelDatabase7.Database")
Set chip = db.GetObject("chip1")
Check chip.Uid = "chip1", "GetObject finds chip1"
Check chip.GetProperty("Vendor") = "Halvex", "a flagged property by its stripped name"
Check chip.HasCollection("Registers"), "HasCollection"
found = db.FindObjects(Array("ObjectType", "Register"))
Check UBound(found) = 1, "two registers found"
Check found(0).Uid = "reg1" And found(1).Uid = "reg2", "registers in file order"
found = db.FindObjects(Array("Name", "STATUS"))
Check UBound(found) = 0, "one register by an unindexed pair"
Check found(0).Uid = "reg2", "reg2 by its name"

On Error Resume Next
found = db.FindObjects(Array("ObjectType", "Register", "Name"))
Check Err.Number = &H80004005 And Err.Description = "Unknown reason.", "odd filter: " & Hex(Err.Number) & " " & Err.Description
Err.Clear
Set chip = db.GetObject("nothing")
Check Err.Number = &H80004005 And Err.Description = "invalid object uid", "unknown uid: " & Err.Description
Err.Clear
On Error GoTo 0

Set chip = db.GetObject("chip1")
Set mutable = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
mutable.SetUid "m1"
mutable.SetProperty "Name", "Bus"
mutable.AddToCollection "Members", chip
Check mutable.Uid = "m1", "Uid through the one IDispatch"
Check mutable.GetProperty("Name") = "Bus", "GetProperty"
members = mutable.GetCollection("Members")
Check members(0) = "chip1", "collection member uid"

On Error Resume Next
mutable.GetProperty "Missing"
Check Err.Number = &H80045623 And Err.Description = "Property not foundMissing", "missing property: " & Hex(Err.Number) & " " & Err.Description
Err.Clear
mutable.GetConnectorFeatures "Features", "DDC"
Check Err.Number = &H80045645 And Err.Description = "Method not implemented", "GetConnectorFeatures"
On Error GoTo 0

WScript.Echo "VBS-TEST-PASSED"
