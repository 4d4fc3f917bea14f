' Every class of the library by both its ProgIDs, and the registry utility's round trip.
Option Explicit

Dim failures : failures = 0
Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Dim name, obj
For Each name In Array("MainPane", "StaticDlg", "ComboDlg", "FileSelectDlg", "ListDlg", "SetupUI", "ProgressDlg", "RegUtil", "SetupDialog", "I2CPinAssignDlg")
    Set obj = CreateObject("CKavrelUI." & name)
    Check Not obj Is Nothing, name
    Set obj = CreateObject("CKavrelUI." & name & ".1")
    Check Not obj Is Nothing, name & ".1"
Next

Dim pane : Set pane = CreateObject("CKavrelUI.MainPane")
pane.DlgCaption = "Script wizard"
Check pane.DlgCaption = "Script wizard", "caption of the pane"
Dim other : Set other = CreateObject("CKavrelUI.MainPane")
Check other.DlgCaption = "Script wizard", "two panes, one wizard"
pane.Show
pane.Hide

Dim dlg : Set dlg = pane.NewStaticDlg
dlg.StaticText = "Hello"
Check dlg.StaticText = "Hello", "static text stored"
Check dlg.LastButtonInput = -1, "no answer yet"
Check dlg.GetWindowHandler = pane.NewStaticDlg.GetWindowHandler, "one wizard handle"

Dim reg : Set reg = CreateObject("CKavrelUI.RegUtil")
reg.SetRegValue "answer", "forty two"
Check reg.GetRegValue("answer") = "forty two", "round trip"
reg.SetRegValue "", "default"
Check reg.GetRegValue("") = "default", "default value"
reg.SetParentKey "Deeper\Key"
reg.SetRegValue "answer", ""
Check reg.GetRegValue("answer") = "", "empty value in the sub-key"
Dim reg2 : Set reg2 = CreateObject("CKavrelUI.RegUtil")
Check reg2.GetRegValue("answer") = "forty two", "own path per object"

Dim sc : Set sc = CreateObject("MSScriptControl.ScriptControl")
sc.Language = "VBScript"
Dim setup : Set setup = CreateObject("CKavrelUI.SetupUI")
setup.EngineToUse = sc
sc.ExecuteStatement "Set d = ScriptUI.NewStaticDlg : d.StaticText = ""from the control"""
Check sc.Eval("d.StaticText") = "from the control", "ScriptUI reaches the pane"

If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
