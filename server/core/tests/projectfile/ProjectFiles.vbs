' Project files from a script, through "CKavrel7.CKavrelApp" served by CKavrel.exe: LoadProject
' takes the documents as script arrays and restores properties, flags and the instance uid, and
' corrupted documents fail with their texts and leave no project behind. (A script cannot take
' Save's [out] arrays: the typelib's Invoke refuses a script's by-reference variant for them.)
Option Explicit

Dim failures
failures = 0

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Sub CheckError(code, text, what)
    Check Err.Number = code, what & ": code " & Hex(Err.Number)
    Check Err.Description = text, what & ": text " & Err.Description
    Err.Clear
End Sub

Function BytesOf(text)
    Dim i, bytes
    ReDim bytes(Len(text) - 1)
    For i = 1 To Len(text)
        bytes(i - 1) = Asc(Mid(text, i, 1))
    Next
    BytesOf = bytes
End Function

Function ProjectCount(repository)
    ProjectCount = UBound(repository.GetProjects()) + 1
End Function

Const pcUid = "{5B2764AF-0D4D-4D1E-8FEF-2769230A8823}"
Dim app, repository, projectDocument, userDocument, loaded, components, before, truncated
projectDocument = "<?xml version=""1.0""?><ckv6 version=""4"" project_instance_uid=""{S}""><project>" & _
    "<property name=""Project instance uid"">{S}</property><property name=""Comment"">kept</property></project>" & _
    "<electronic_component uid=""" & pcUid & """ instance_uid=""{SPC}"">" & _
    "<property name=""[private]OBJECT_INSTANCE_ID"">{SPC}</property><property name=""[optional]Note"">n</property>" & _
    "</electronic_component></ckv6>"
userDocument = "<ckv6_user version=""2"" project_instance_uid=""{S}""><project>" & _
    "<property name=""[user]Window"">left</property></project>" & _
    "<electronic_component uid=""" & pcUid & """ instance_uid=""{SPC}"">" & _
    "<property name=""[user]Port"">7</property></electronic_component></ckv6_user>"

Set app = CreateObject("CKavrel7.CKavrelApp")
Set repository = app.GetRepository(&H07040000)
Set loaded = repository.LoadProject(BytesOf(projectDocument), BytesOf(userDocument))
Check loaded.InstanceUid = "{S}", "the instance uid is restored: " & loaded.InstanceUid
Check loaded.GetProperty("Comment") = "kept", "Comment loaded"
Check loaded.GetProperty("Window") = "left", "Window loaded"
Check loaded.HasPropertyFlag("Window", "user"), "Window keeps its flag"
components = loaded.FindElectronicComponents(Array())
Check UBound(components) = 0, "one component"
Check components(0).GetProperty("OBJECT_INSTANCE_ID") = "{SPC}", "the PC's instance id"
Check components(0).GetProperty("Note") = "n", "Note loaded"
Check components(0).HasPropertyFlag("Note", "optional"), "Note keeps its flag"
Check components(0).GetProperty("Port") = "7", "Port from the user document"
components = Empty
Set loaded = Nothing

before = ProjectCount(repository)
truncated = BytesOf(Left(projectDocument, Len(projectDocument) - 20))
On Error Resume Next
Set loaded = repository.LoadProject(truncated, BytesOf(userDocument))
CheckError &H80004005, "Unknown reason.", "truncated"
Set loaded = repository.LoadProject(BytesOf("<ckv5 version=""4"" project_instance_uid=""x""><project/></ckv5>"), BytesOf(userDocument))
CheckError &H80045F58, "Unknown project version", "wrong root"
Set loaded = repository.LoadProject(BytesOf("<ckv6 version=""3"" project_instance_uid=""x""><project/></ckv6>"), BytesOf(userDocument))
CheckError &H80045F58, "Unknown project version", "wrong version"
Set loaded = repository.LoadProject(BytesOf(projectDocument), BytesOf(Replace(userDocument, "{S}", "{other}")))
CheckError &H80045F63, "The project user content is corrupted. User data belongs to a different project", "another project"
On Error GoTo 0
Check ProjectCount(repository) = before, "no project left behind: " & ProjectCount(repository) & " after " & before

Set repository = Nothing
Set app = Nothing
If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
