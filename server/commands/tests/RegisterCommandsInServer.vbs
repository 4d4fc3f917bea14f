' The register commands through CKavrel.exe: a chip of the fixture chip database (RegisterChips.xml,
' copied into KAVREL_APPDATA_FOLDER's repository, which the server started for this script
' compiles) whose serial-one link on TcpIn reaches the chip behind boardsim.exe's byte pipe.
' Registers by name and by address text (through the register cache and accessor), a bit field
' by its database object from the server's chip database, each write checked in the simulator's
' register file; an unknown name's error.
Option Explicit

Dim failures, shell, files
failures = 0
Set shell = CreateObject("WScript.Shell")
Set files = CreateObject("Scripting.FileSystemObject")

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Function Env(name)
    Env = Replace(shell.ExpandEnvironmentStrings("%" & name & "%"), Chr(0), "")
End Function

' One command on the simulator's control channel; its reply line.
Function Board(command)
    Dim output, stream, code
    output = Env("KAVREL_SCRATCH") & "\boardsimctl.txt"
    code = shell.Run("cmd /c """"" & Env("KAVREL_BOARDSIMCTL") & """ " & Env("KAVREL_BOARDSIM_CONTROL_PORT") & _
                     " """ & command & """ > """ & output & """""", 0, True)
    Set stream = files.OpenTextFile(output)
    Board = ""
    If Not stream.AtEndOfStream Then Board = Replace(stream.ReadLine, vbCr, "")
    stream.Close
    Check code = 0, "board command '" & command & "': " & Board
End Function

' The value of a register command's results, in the text RegisterReadByStr gives them.
Function ResultValue(results)
    Dim text
    text = Replace(readByText.GetResultText(results, 80, 0), vbCrLf, "")
    ResultValue = Mid(text, InStr(text, "= ") + 2)
End Function

Function NewEntry(uid, coClass)
    Set NewEntry = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
    NewEntry.SetUid uid
    NewEntry.SetProperty "CoClass", coClass
End Function

Function CommandEntry(uid, coClass)
    Set CommandEntry = NewEntry(uid, coClass)
    CommandEntry.SetProperty "Name", coClass
    CommandEntry.SetProperty "FeatureType", "Command"
End Function

' The fixture chip database, in a repository of its own.
Dim appData, repository
appData = Env("KAVREL_APPDATA_FOLDER")
Check appData <> "" And appData <> "%KAVREL_APPDATA_FOLDER%", "KAVREL_APPDATA_FOLDER is set"
If Not files.FolderExists(appData) Then files.CreateFolder appData
repository = files.BuildPath(appData, "Repository")
If files.FolderExists(repository) Then files.DeleteFolder repository, True
files.CreateFolder repository
files.CopyFile files.BuildPath(files.GetParentFolderName(WScript.ScriptFullName), "RegisterChips.xml"), _
               files.BuildPath(repository, "RegisterChips.xml")

Board "chip add 37"
Board "chip serial-one 37 on"
Board "chip set 37 1234 ab cd"
Board "chip set 37 20 00 5a"

Dim app, project, pc, chip, entry, component, uid, readByText
Set app = CreateObject("CKavrel7.CKavrelApp")
Set project = app.GetRepository(app.Version).CreateProject()
Dim components
components = project.FindElectronicComponents(Array())
Set pc = components(0)
Set chip = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
chip.SetUid "name-chip"
chip.AddToCollection "Features", NewEntry("tcp-connector", "Connector")
Set entry = NewEntry("stream", "TcpIn")
entry.SetProperty "PhysicalConnector", "tcp-connector"
entry.SetProperty "address", "127.0.0.1"
entry.SetProperty "port", Env("KAVREL_BOARDSIM_DATA_PORT")
chip.AddToCollection "Features", entry
Set entry = NewEntry("serial-one", "SerialOneMessenger")
entry.SetProperty "Dependency", "stream"
entry.SetProperty "FeatureType", "Messenger"
entry.SetProperty "User", "true"
chip.AddToCollection "Features", entry
For Each uid In Array("RegisterReadByDBO", "RegisterWriteByDBO")
    Set entry = CommandEntry(LCase(uid), uid)
    entry.SetProperty "WorkingMode", "16bit"
    chip.AddToCollection "Features", entry
Next
Set entry = NewEntry("cache", "RegisterCache")
entry.SetProperty "FeatureType", "RegisterCache"
entry.SetProperty "CacheAllRegisters", "true"
chip.AddToCollection "Features", entry
Set entry = NewEntry("accessor", "RegisterAccessor")
entry.SetProperty "FeatureType", "RegisterAccessor"
entry.SetProperty "Read", "RegisterReadByDBO"
entry.SetProperty "Write", "RegisterWriteByDBO"
chip.AddToCollection "Features", entry
chip.AddToCollection "Features", CommandEntry("registerreadbystr", "RegisterReadByStr")
chip.AddToCollection "Features", CommandEntry("registerwritebystr", "RegisterWriteByStr")
Set component = project.CreateElectronicComponent(chip)
pc.GetFeature("TCP_PLUGIN-CONNECTOR-UID-0").SetProperty "BusId", "bus-tcp"
pc.GetFeature("TCP_PLUGIN-CONNECTOR-UID-0").LoadFromProperties
component.GetFeature("tcp-connector").SetProperty "BusId", "bus-tcp"
component.GetFeature("tcp-connector").LoadFromProperties

On Error Resume Next
project.Connect
Check Err.Number = 0, "Connect: " & Hex(Err.Number) & " " & Err.Description
On Error GoTo 0
Set readByText = component.GetFeature("registerreadbystr")
Check readByText.IsConnected(), "RegisterReadByStr is connected"

' The commands are run by name through the component, each call under a transaction of its own;
' their results (VT_UI4 values, which VBScript cannot hold) go on to the commands' result texts.
Dim results, text
' By name and by address text, through the cache and the accessor.
results = component.RegisterReadByStr("CTRL")
text = readByText.GetResultText(results, 80, 0)
Check text = "0x1234 = 0xABCD" & vbCrLf, "CTRL by name: " & text
WScript.Echo "CTRL:   " & Replace(text, vbCrLf, "")
component.RegisterWriteByStr "CTRL", &H1357
Check Board("chip get 37 1234 2") = "ok 13 57", "CTRL written by name"
results = component.RegisterReadByStr("0x20")
text = readByText.GetResultText(results, 80, 0)
Check text = "0x20 = 0x5A" & vbCrLf, "STATUS by address text: " & text
WScript.Echo "STATUS: " & Replace(text, vbCrLf, "")
component.RegisterWriteByStr "0x20", &HC3
Check Board("chip get 37 20 2") = "ok 00 c3", "STATUS written by address text"
' A number the cache does not know goes to the board directly.
Board "chip log 37 clear"
results = component.RegisterReadByStr("0x30")
Check Board("chip log 37") = "ok 06 00 30", "0x30 read directly"

' The field MODE (bits 4..7 of CTRL) by its database object, as the server's chip database holds
' it: the register's "Bitfields", its "Register" reference resolved there.
Dim found, fields, mode
found = component.GetFeature("cache").RegisterDatabaseObjectsByName("CTRL")
Check UBound(found) = 0, "one register CTRL"
fields = found(0).GetCollectionObjects("Bitfields")
Set mode = fields(0)
fields = Empty
found = Empty
Check mode.GetProperty("Name") = "MODE", "the field MODE"
Board "chip log 37 clear"
component.RegisterWriteByDBO mode, &HA
Check Board("chip log 37") = "ok 06 12 34; 07 12 34 13 a7", "MODE merged into CTRL"
Check Board("chip get 37 1234 2") = "ok 13 a7", "CTRL after MODE"
Board "chip set 37 1234 ab cd"
Check ResultValue(component.RegisterReadByDBO(mode)) = "0xC", "MODE of 0xABCD"
WScript.Echo "MODE (bits 4..7 of 0xABCD) = " & ResultValue(component.RegisterReadByDBO(mode))

' An unknown name that is no number either.
On Error Resume Next
results = component.RegisterReadByStr("NOSUCH")
Check Err.Number = &H80045F50 And Err.Description = "Register could not be found", _
      "unknown name: " & Hex(Err.Number) & " " & Err.Description
On Error GoTo 0

results = Empty
Set mode = Nothing
Set entry = Nothing
Set readByText = Nothing
project.Disconnect
Set component = Nothing
Set chip = Nothing
Set pc = Nothing
components = Empty
Set project = Nothing
Set app = Nothing
If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
