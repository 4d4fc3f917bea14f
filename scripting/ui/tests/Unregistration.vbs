' regsvr32 /u removes the classes and the type library; registering again brings them back.
' Runs from the bin folder after every test of the library (the fixture's cleanup).
Option Explicit

Dim failures : failures = 0
Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Function Creatable(progId)
    On Error Resume Next
    Dim obj : Set obj = CreateObject(progId)
    Creatable = (Err.Number = 0)
    Err.Clear
End Function

Function KeyExists(key)
    On Error Resume Next
    Dim shell : Set shell = CreateObject("WScript.Shell")
    shell.RegRead key
    KeyExists = (Err.Number = 0)
    Err.Clear
End Function

Const typeLibKey = "HKCR\TypeLib\{82F16142-C5EC-4731-9168-6F3DEF463D62}\1.0\"
Const classKey = "HKCR\CLSID\{88AF2052-6E24-43CB-BCFC-4AD4BB9BDD8B}\"
Dim shell : Set shell = CreateObject("WScript.Shell")

Check KeyExists(typeLibKey), "the type library registered"
Check shell.RegRead(classKey) = "MainPane Class", "the class description"
Check shell.RegRead(classKey & "InprocServer32\ThreadingModel") = "Apartment", "apartment model"
Check shell.Run("reg query ""HKCR\CLSID\{88AF2052-6E24-43CB-BCFC-4AD4BB9BDD8B}\Programmable""", 0, True) = 0, "Programmable"
Check shell.RegRead("HKCR\CKavrelUI.MainPane\CurVer\") = "CKavrelUI.MainPane.1", "CurVer"

Check shell.Run("regsvr32 /s /u CKavrelUI.dll", 0, True) = 0, "regsvr32 /u"
Check Not Creatable("CKavrelUI.MainPane"), "no class after unregistering"
Check Not KeyExists(typeLibKey), "no type library after unregistering"

Check shell.Run("regsvr32 /s CKavrelUI.dll", 0, True) = 0, "regsvr32 again"
Check Creatable("CKavrelUI.RegUtil.1"), "the classes are back"

If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
