' CKavrel.exe makes the serial links by their creation keys; a chip component on the serial
' plug-in's COM7 (joined to boardsim.exe's byte pipe by the launcher) frames a register read in
' serial-one over "SerialStreamIn", changes the line settings while connected and disconnects.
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

Function HexBytes(bytes)
    Dim i, text
    text = ""
    For i = LBound(bytes) To UBound(bytes)
        If i > LBound(bytes) Then text = text & " "
        text = text & Right("0" & Hex(bytes(i)), 2)
    Next
    HexBytes = text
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

' What the board received, once it holds `count` bytes (or after about 5 s).
Function BoardReceived(count)
    Dim received, more, attempt
    received = ""
    attempt = 0
    Do
        more = Mid(Board("pipe received"), 4)
        If more <> "" Then
            If received <> "" Then received = received & " "
            received = received & more
        End If
        If (Len(received) + 1) / 3 >= count Or attempt > 50 Then Exit Do
        WScript.Sleep 100
        attempt = attempt + 1
    Loop
    BoardReceived = received
End Function

Function NewEntry(uid, coClass)
    Set NewEntry = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
    NewEntry.SetUid uid
    NewEntry.SetProperty "CoClass", coClass
End Function

Dim app, project, components, pc, pcConnector, chip, entry, component, stream, serialOne, forward, passThrough
Dim transaction, reply
Set app = CreateObject("CKavrel7.CKavrelApp")

' The keys' links on their own: defaults, and connects refused with each link's error text.
Set project = app.GetRepository(app.Version).CreateProject()
Set chip = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
chip.SetUid "serial-links"
chip.SetProperty "Name", "Serial links"
chip.AddToCollection "Features", NewEntry("lone-connector", "Connector")
Set entry = NewEntry("serial-in", "SerialStreamIn")
entry.SetProperty "PhysicalConnector", "lone-connector"
chip.AddToCollection "Features", entry
Set entry = NewEntry("serial-one", "SerialOneMessenger")
entry.SetProperty "Dependency", "serial-in"
chip.AddToCollection "Features", entry
Set entry = NewEntry("forward", "SerialOneForward")
entry.SetProperty "PhysicalConnector", "lone-connector"
chip.AddToCollection "Features", entry
Set entry = NewEntry("pass-through", "SerialOnePassThrough")
entry.SetProperty "PhysicalConnector", "lone-connector"
chip.AddToCollection "Features", entry
Set component = project.CreateElectronicComponent(chip)
Set stream = component.GetFeature("serial-in")
Set serialOne = component.GetFeature("serial-one")
Set forward = component.GetFeature("forward")
Set passThrough = component.GetFeature("pass-through")

Check stream.GetProperty("Baud Rate") = "115200", "the serial link's default baud rate"
Check stream.GetProperty("Stop Bits") = "1", "the serial link's default stop bits"
Check stream.GetProperty("Parity") = "none", "the serial link's default parity"
Check stream.GetProperty("Data Bits") = "8", "the serial link's default data bits"
Check serialOne.GetProperty("Connected") = "false", "the serial-one messenger starts disconnected"
Check forward.GetProperty("Connected") = "false", "the forward starts disconnected"
Check serialOne.MaxSendSize() = 253, "serial-one's message size"

On Error Resume Next
stream.Connect
Check Err.Number = &H80045F33, "serial link connect on a lone connector: " & Hex(Err.Number)
Check Err.Description = "Feature is not connected", "serial link connect text: " & Err.Description
Err.Clear
serialOne.Connect
Check Err.Number = &H800455F5, "serial-one connect before its stream: " & Hex(Err.Number)
Check Err.Description = "Inner feature is not connected", "serial-one connect text: " & Err.Description
Err.Clear
forward.Connect
Check Err.Number = &H80045F30, "forward connect without a user messenger: " & Hex(Err.Number)
Check Err.Description = "Could not retrieve a communication feature to work with", "forward connect text: " & Err.Description
Err.Clear
passThrough.Connect
Check Err.Number = &H80045F33, "pass-through connect on a lone connector: " & Hex(Err.Number)
Check Err.Description = "I2CIn feature is not connected.", "pass-through connect text: " & Err.Description
Err.Clear
stream.SetBaudRate Nothing, 9600
Check Err.Number = &H80045F33, "a setting before connect: " & Hex(Err.Number)
Err.Clear
On Error GoTo 0
Set stream = Nothing
Set serialOne = Nothing
Set forward = Nothing
Set passThrough = Nothing
Set component = Nothing
Set project = Nothing

' A chip on COM7: serial-one over "SerialStreamIn" as its user messenger.
Set project = app.GetRepository(app.Version).CreateProject()
components = project.FindElectronicComponents(Array())
Set pc = components(0)
Set pcConnector = pc.FindFeature(Array("FeatureType", "Connector", "Name", "COM7"))
Set chip = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
chip.SetUid "serial-chip"
chip.SetProperty "Name", "Serial chip"
chip.AddToCollection "Features", NewEntry("serial-connector", "Connector")
Set entry = NewEntry("serial-in", "SerialStreamIn")
entry.SetProperty "PhysicalConnector", "serial-connector"
entry.SetProperty "Baud Rate", "57600"
chip.AddToCollection "Features", entry
Set entry = NewEntry("serial-one", "SerialOneMessenger")
entry.SetProperty "Dependency", "serial-in"
entry.SetProperty "User", "true"
chip.AddToCollection "Features", entry
Set component = project.CreateElectronicComponent(chip)
Set stream = component.GetFeature("serial-in")
Set serialOne = component.GetFeature("serial-one")
pcConnector.SetProperty "BusId", "bus-serial"
pcConnector.LoadFromProperties
component.GetFeature("serial-connector").SetProperty "BusId", "bus-serial"
component.GetFeature("serial-connector").LoadFromProperties

On Error Resume Next
project.Connect
Check Err.Number = 0, "Connect: " & Hex(Err.Number) & " " & Err.Description
On Error GoTo 0
Check serialOne.GetProperty("Connected") = "true", "the serial-one messenger is connected"
Check stream.BaudRate() = 57600, "the feature's baud rate reached the connection: " & stream.BaudRate()
Check stream.PortName() = "COM7", "the connection's port: " & stream.PortName()

Set transaction = project.CreateTransaction(10000)
serialOne.JoinTransaction transaction
stream.SetBaudRate transaction, 115200
stream.SetParity transaction, 2
stream.SetStopBits transaction, 2
Check stream.BaudRate() = 115200, "the changed baud rate: " & stream.BaudRate()
Check stream.Parity() = 2, "the changed parity: " & stream.Parity()
Check stream.StopBits() = 2, "the changed stop bits: " & stream.StopBits()
Check stream.GetProperty("Baud Rate") = "57600", "the feature's own baud rate stays"
WScript.Echo "SerialStreamIn on " & stream.PortName() & ": " & stream.BaudRate() & " baud, parity " & _
             stream.Parity() & ", stop bits " & stream.StopBits()

serialOne.SendMessage transaction, 1000, Array(&H46, 1, &H10, 1)
Check BoardReceived(6) = "06 46 01 10 01 a2", "the framed register read on the line"
Board "pipe send 55 13 04 46 5a 5c"
reply = serialOne.ReceiveMessage(transaction, 100)
Check HexBytes(reply) = "46 5A", "the register read's reply after noise: " & HexBytes(reply)
WScript.Echo "SerialOneMessenger read of register 0x10 (0x46), reply after noise on the line: " & HexBytes(reply)
transaction.Close

project.Disconnect
Check stream.GetProperty("Connected") = "false", "the serial link is disconnected"
On Error Resume Next
stream.BaudRate
Check Err.Number = &H80045F33, "a setting after disconnect: " & Hex(Err.Number)
On Error GoTo 0

Set transaction = Nothing
Set stream = Nothing
Set serialOne = Nothing
Set component = Nothing
Set entry = Nothing
Set chip = Nothing
Set pcConnector = Nothing
Set pc = Nothing
components = Empty
Set project = Nothing
Set app = Nothing
If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
