' The logger as scripts use it: created by ProgID, set up and closed through the same object
' although its default interface is IKV_Logger.
Option Explicit

Dim fso, logPath, logger, text
Set fso = CreateObject("Scripting.FileSystemObject")
logPath = fso.BuildPath(fso.GetSpecialFolder(2), "logging-vbs-" & fso.GetTempName() & ".log")

Set logger = CreateObject("Logging.FileLogger")
logger.Open logPath
logger.Log "from a script"
If logger.FilePath <> logPath Then
    WScript.Echo "FilePath is " & logger.FilePath
    WScript.Quit 1
End If
logger.Close

On Error Resume Next
logger.Log "after close"
If Err.Number <> &H800455F2 Or Err.Description <> "The log file is not open " Then
    WScript.Echo "Log after Close: " & Hex(Err.Number) & " " & Err.Description
    WScript.Quit 1
End If
On Error GoTo 0

text = fso.OpenTextFile(logPath, 1).ReadAll()
fso.DeleteFile logPath
If InStr(text, ": from a script" & vbCrLf) = 0 Then
    WScript.Echo "unexpected log: " & text
    WScript.Quit 1
End If
WScript.Echo "VBS-TEST-PASSED"
