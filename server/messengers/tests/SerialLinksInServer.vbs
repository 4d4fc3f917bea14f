' CKavrel.exe makes the serial links by their creation keys; a chip component on the serial
' plug-in's COM7 (joined to boardsim.exe's byte pipe by the launcher) frames a register read in
' serial-one over "SerialStreamIn", changes the line settings while connected and disconnects;
' then, the simulated chip's firmware behind the line, reads a register through the print filter
' while the chip prints and a byte on the I2C bus behind the chip over SMT port 8.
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

' A chip's entry with "serial-in" ("SerialStreamIn", at its default baud rate when "") on its
' connector "serial-connector".
Function SerialChip(uid, name, baudRate)
    Dim entry
    Set SerialChip = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
    SerialChip.SetUid uid
    SerialChip.SetProperty "Name", name
    SerialChip.AddToCollection "Features", NewEntry("serial-connector", "Connector")
    Set entry = NewEntry("serial-in", "SerialStreamIn")
    entry.SetProperty "PhysicalConnector", "serial-connector"
    If baudRate <> "" Then entry.SetProperty "Baud Rate", baudRate
    SerialChip.AddToCollection "Features", entry
End Function

' Puts the component's "serial-connector" on the PC's COM7 and connects the project.
Sub ConnectOnCom7(project, component)
    Dim components, pcConnector
    components = project.FindElectronicComponents(Array())
    Set pcConnector = components(0).FindFeature(Array("FeatureType", "Connector", "Name", "COM7"))
    pcConnector.SetProperty "BusId", "bus-serial"
    pcConnector.LoadFromProperties
    component.GetFeature("serial-connector").SetProperty "BusId", "bus-serial"
    component.GetFeature("serial-connector").LoadFromProperties
    On Error Resume Next
    project.Connect
    Check Err.Number = 0, "Connect of " & component.GetProperty("Name") & ": " & Hex(Err.Number) & " " & Err.Description
    On Error GoTo 0
End Sub

Dim app, project, chip, entry, component, stream, serialOne, forward, passThrough
Dim transaction, reply, prints, smt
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
Set chip = SerialChip("serial-chip", "Serial chip", "57600")
Set entry = NewEntry("serial-one", "SerialOneMessenger")
entry.SetProperty "Dependency", "serial-in"
entry.SetProperty "User", "true"
chip.AddToCollection "Features", entry
Set component = project.CreateElectronicComponent(chip)
Set stream = component.GetFeature("serial-in")
Set serialOne = component.GetFeature("serial-one")
ConnectOnCom7 project, component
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
Set project = Nothing

' The chip's firmware answers on COM7 in serial-one: "PrintFilterMessenger" over serial-one is the
' user messenger, and "SmtInUsingMessenger" reaches the bus behind the chip through it.
Board "chip add 37"
Board "chip set 37 10 5a"
Board "chip smt 37"
Board "display add registers 50"
Board "chip serial-one 37 on"
Set project = app.GetRepository(app.Version).CreateProject()
Set chip = SerialChip("printing-chip", "Printing chip", "")
Set entry = NewEntry("serial-one", "SerialOneMessenger")
entry.SetProperty "Dependency", "serial-in"
chip.AddToCollection "Features", entry
Set entry = NewEntry("prints", "PrintFilterMessenger")
entry.SetProperty "Dependency", "serial-one"
entry.SetProperty "FeatureType", "Messenger"
entry.SetProperty "User", "true"
chip.AddToCollection "Features", entry
Set entry = NewEntry("smt", "SmtInUsingMessenger")
entry.SetProperty "FeatureType", "SMT"
entry.SetProperty "ProtocolDirection", "In"
chip.AddToCollection "Features", entry
Set component = project.CreateElectronicComponent(chip)
Set stream = component.GetFeature("serial-in")
Set prints = component.GetFeature("prints")
Set smt = component.GetFeature("smt")
ConnectOnCom7 project, component
Check prints.GetProperty("Connected") = "true", "the print filter is connected"
Check smt.GetProperty("Connected") = "true", "the SMT feature is connected"

Set transaction = project.CreateTransaction(10000)
smt.JoinTransaction transaction
stream.SetBaudRate transaction, 57600
stream.SetStopBits transaction, 256
Check stream.BaudRate() = 57600, "the printing chip's baud rate: " & stream.BaudRate()
Check stream.StopBits() = 256, "the printing chip's stop bits: " & stream.StopBits()
stream.SetStopBits transaction, 1
WScript.Echo "SerialStreamIn of the printing chip: " & stream.BaudRate() & " baud, parity " & stream.Parity()

' Two prints go out ahead of the register's answer: the print filter takes them out.
Board "chip print 37 0d 6f 6b 00"
Board "chip print 37 0d 68 69 00"
prints.SendMessage transaction, 1000, Array(&H46, 1, &H10, 1)
reply = prints.ReceiveMessage(transaction, 2000)
Check HexBytes(reply) = "46 5A", "the register read behind the chip's prints: " & HexBytes(reply)
Check Board("chip log 37") = "ok 46 01 10 01", "the chip's firmware got the register read"
WScript.Echo "PrintFilterMessenger read of register 0x10 while the chip prints: " & HexBytes(reply)

' Port 8: a byte written to the register file at 0x50 behind the chip, then read back.
reply = smt.Send(transaction, 8, Array(&H32, &HA0, &H10, &H77))
Check HexBytes(reply) = "00", "the SMT write's status: " & HexBytes(reply)
Check Board("display log") = "ok 50w:10 77:stop", "the write on the bus behind the chip"
smt.Send transaction, 8, Array(&H32, &HA0, &H10)
reply = smt.Send(transaction, 8, Array(&H33, &HA0, 1))
Check HexBytes(reply) = "00 77", "the I2C byte behind the chip over SMT port 8: " & HexBytes(reply)
Check Board("chip smt-open 37") = "ok 0", "no SMT transaction left open"
WScript.Echo "SmtInUsingMessenger read of 0x50's register 0x10 behind the chip: " & HexBytes(reply)
transaction.Close

project.Disconnect
Check prints.GetProperty("Connected") = "false", "the print filter is disconnected"
Check smt.GetProperty("Connected") = "false", "the SMT feature is disconnected"
Board "chip serial-one 37 off"

Set transaction = Nothing
Set stream = Nothing
Set prints = Nothing
Set smt = Nothing
Set component = Nothing
Set entry = Nothing
Set chip = Nothing
Set project = Nothing
Set app = Nothing
If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
