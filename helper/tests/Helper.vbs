' The helper library from a script: a memory image loaded from an Intel HEX file, its bytes and
' bounds, a binary round trip, a settings round trip and the libraries' error reports.
Option Explicit

Dim failures
failures = 0

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Sub CheckError(code, text, source, what)
    Check Err.Number = code, what & ": code " & Hex(Err.Number)
    Check Err.Description = text, what & ": text " & Err.Description
    Check Err.Source = source, what & ": source " & Err.Source
    Err.Clear
End Sub

Dim shell, fso, here, folder, hexName, binName
Set shell = CreateObject("WScript.Shell")
Set fso = CreateObject("Scripting.FileSystemObject")
here = fso.GetParentFolderName(WScript.ScriptFullName)
hexName = here & "\Image.hex"
' Wine's ExpandEnvironmentStrings keeps the terminating null; a fresh prefix may have no
' temporary folder yet.
folder = Replace(shell.ExpandEnvironmentStrings("%TEMP%"), Chr(0), "")
If Not fso.FolderExists(folder) Then fso.CreateFolder folder
binName = folder & "\kvhelper-script.bin"

' The image of the file: four bytes at 0x10010.
Dim image, data, i, ok
Set image = CreateObject("CKavrelHelper7.BufferAccessor")
image.Load hexName
Check image.Address = &H10010, "address " & Hex(image.Address)
Check image.Size = 4, "size " & image.Size
Check image.EndAddress = &H10014, "end " & Hex(image.EndAddress)
data = image.Data
Check LBound(data) = &H10010 And UBound(data) = &H10013, "bounds " & Hex(LBound(data)) & ".." & Hex(UBound(data))
ok = True
For i = 0 To 3
    If data(&H10010 + i) <> i + 1 Then ok = False
Next
Check ok, "bytes 01 02 03 04"
Check image.Checksum = 10, "checksum " & image.Checksum
data = image.GetMem(&H10012, 10)
Check LBound(data) = &H10012 And UBound(data) = &H10013, "GetMem clipped to the image"

' A gap made by the script reads back as Empty; the binary file holds every byte.
image.SetMem &H10014, 2, Array(Empty, 9)
data = image.Data
Check IsEmpty(data(&H10014)) And data(&H10015) = 9, "a gap and a byte"
image.Save binName
image.Clear
image.Load binName
Check image.Address = 0 And image.Size = 6, "binary round trip: " & image.Size

On Error Resume Next
image.Load folder & "\kvhelper-none.hex"
CheckError &H80045803, "File not found.", "CKavrelHelper7.BufferAccessor.1", "a missing file"
image.LoadAs hexName, 7
CheckError &H80004005, "Invalid encoding type.Couldn't load buffer.", "CKavrelHelper7.BufferAccessor.1", "format 7"
image.Data = Array(1, 300)
CheckError &H80045805, "Failed to convert data to byte.", "CKavrelHelper7.BufferAccessor.1", "300 is no byte"
On Error GoTo 0
Check image.Size = 6, "the failures changed nothing"

' Settings: a round trip through the text form, in name order.
Dim settings, copy, names
Set settings = CreateObject("CKavrelHelper7.Settings")
settings.SetValue "lastchip", "b"
settings.SetValue "LastChip", "a"
settings.SetValue "Other", "x & <y>"
Set copy = CreateObject("CKavrelHelper7.Settings")
copy.LoadFromString settings.SaveToString()
names = copy.GetNames()
Check UBound(names) = 2, "three names"
Check names(0) = "LastChip" And names(1) = "Other" And names(2) = "lastchip", "in name order"
Check copy.GetValue("Other") = "x & <y>", "a value with markup"
Check copy.HasValue("LastChip") And Not copy.HasValue("LASTCHIP"), "names are exact"
names = copy.GetNamesWithPrefix("Last")
Check UBound(names) = 0, "one name with the prefix Last"
copy.RemoveValuesWithPrefix "Last"
Check Not copy.HasValue("LastChip") And copy.HasValue("lastchip"), "the prefix removal"
On Error Resume Next
copy.GetValue "LastChip"
CheckError &H80041204, "Invalid Name. Property does not exist.", "CKavrelHelper7.Settings.1", "an unknown name"
copy.LoadFromString "<settings FormatVersion=""2""/>"
CheckError &H80041205, "Invalid Version. Settings cannot recognize format version.", "CKavrelHelper7.Settings.1", _
           "version 2"
On Error GoTo 0
Check copy.HasValue("lastchip"), "a refused text changed nothing"

fso.DeleteFile binName
Set image = Nothing
Set settings = Nothing
Set copy = Nothing

If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
