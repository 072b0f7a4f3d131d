; Tumbra's installer for Windows: for the current user, without administrator rights.
;
;   makensis -DVERSION=1.0 -DBUILD_DIR=<absolute folder with Tumbra.scr and Tumbra.ini>
;            -DOUT_FILE=<installer> packaging/windows/tumbra.nsi
;
; It installs Tumbra.scr with the default Tumbra.ini beside it (where the settings dialog saves)
; into %LOCALAPPDATA%\Programs\Tumbra, a Start-menu entry "Tumbra Settings" and an uninstall
; entry. The section "Use Tumbra as my screen saver", on by default and in a silent install
; (/S), chooses Tumbra as Windows' own "Install" command does and remembers the saver chosen
; before, which the uninstaller gives back while Tumbra is still the chosen one.
;
; A user has one installation: an install while one exists goes into its folder, whatever folder
; was asked for, so there is one uninstall entry and one saver remembered (never a Tumbra copy).
; While the program is in use (the saver, a preview, the settings), neither the installer nor
; the uninstaller changes anything: they ask for it to be closed and try again, or, silent, end
; with exit code 2. The uninstaller keeps its entry and the chosen saver when it cannot remove
; the program's files.

Unicode true
Target amd64-unicode

!ifndef VERSION | BUILD_DIR | OUT_FILE
!error "VERSION, BUILD_DIR and OUT_FILE must be defined (-D)"
!endif

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tumbra"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SAVER_VALUE "SCRNSAVE.EXE"
; Kept in the uninstall entry, so that they go with it: the saver chosen before Tumbra, and
; whether there was one.
!define PREVIOUS_VALUE "TumbraPreviousSaver"
!define HAD_PREVIOUS_VALUE "TumbraHadPreviousSaver"
!define SHORTCUT "$SMPROGRAMS\Tumbra Settings.lnk"
; The program again under a program's name, for the Start-menu entry: Windows opens a .scr file
; with "/S" whatever a link's arguments say, so a link to Tumbra.scr would start the full-screen
; clock. Beside Tumbra.scr, it reads and saves the same Tumbra.ini.
!define SETTINGS_PROGRAM "TumbraSettings.exe"

Name "Tumbra"
OutFile "${OUT_FILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Tumbra"
SetCompressor /SOLID lzma
ManifestDPIAware true
ShowInstDetails nevershow
ShowUninstDetails nevershow
; A file that cannot be written stops the install: nothing is left half replaced without a word.
AllowSkipFiles off

; The folder of the installation there is, or "" for none.
Var Installed

VIProductVersion "${VERSION}.0.0"
VIFileVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "Tumbra"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Tumbra ${VERSION} Setup"
VIAddVersionKey "CompanyName" "The Tumbra developers"
VIAddVersionKey "LegalCopyright" "Copyright 2026 The Tumbra developers"

!define MUI_ICON "tumbra.ico"
!define MUI_UNICON "tumbra.ico"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipDirectoryWhenInstalled
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The saver's path as Windows stores the chosen one: its short form, or the long one where the
; volume makes no short names.
!macro SaverPath out
    GetFullPathName /SHORT ${out} "$INSTDIR\Tumbra.scr"
    ${If} ${out} == ""
        StrCpy ${out} "$INSTDIR\Tumbra.scr"
    ${EndIf}
!macroend

; $R0 = the first of the program's files in $INSTDIR that a running program holds (the saver, a
; preview, the settings dialog), or "" when none is held.
!macro HeldFile file
    ${If} $R0 == ""
    ${AndIf} ${FileExists} "$INSTDIR\${file}"
        ClearErrors
        FileOpen $R1 "$INSTDIR\${file}" a
        ${If} ${Errors}
            StrCpy $R0 "${file}"
        ${Else}
            FileClose $R1
        ${EndIf}
    ${EndIf}
!macroend

; Returns once no program file is held; the user is asked to close Tumbra and try again. Silent,
; or when the user gives up, the run ends at once with exit code 2, nothing changed.
!macro WaitUntilFreeFunction un
Function ${un}WaitUntilFree
    ${Do}
        StrCpy $R0 ""
        !insertmacro HeldFile "Tumbra.scr"
        !insertmacro HeldFile "${SETTINGS_PROGRAM}"
        ${If} $R0 == ""
            Return
        ${EndIf}
        ${If} ${Silent}
            SetErrorLevel 2
            Quit
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Tumbra is in use: $INSTDIR\$R0 is running (the screen saver, its preview or its settings).$\r$\n$\r$\nClose it, then choose Retry." IDRETRY retry
        SetErrorLevel 2
        Quit
        retry:
    ${Loop}
FunctionEnd
!macroend
!insertmacro WaitUntilFreeFunction ""
!insertmacro WaitUntilFreeFunction "un."

Function .onInit
    StrCpy $Installed ""
    ClearErrors
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${IfNot} ${Errors}
    ${AndIf} $0 != ""
    ${AndIf} ${FileExists} "$0\Tumbra.scr"
        StrCpy $Installed $0
        StrCpy $INSTDIR $0
    ${EndIf}
FunctionEnd

; With Tumbra installed, the folder is the installation's own.
Function SkipDirectoryWhenInstalled
    ${If} $Installed != ""
        Abort
    ${EndIf}
FunctionEnd

Section "Tumbra" SecProgram
    ${If} $Installed != ""
        StrCpy $INSTDIR $Installed
    ${EndIf}
    Call WaitUntilFree
    SectionIn RO
    SetOutPath "$INSTDIR"
    File "${BUILD_DIR}/Tumbra.scr"
    File "/oname=${SETTINGS_PROGRAM}" "${BUILD_DIR}/Tumbra.scr"
    ; The settings file the dialog saves into; a new install of the same version keeps the
    ; user's settings.
    SetOverwrite off
    File "${BUILD_DIR}/Tumbra.ini"
    SetOverwrite on
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    CreateShortcut "${SHORTCUT}" "$INSTDIR\${SETTINGS_PROGRAM}" "/c" "$INSTDIR\Tumbra.scr" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tumbra"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Tumbra developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Tumbra.scr,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Use Tumbra as my screen saver" SecChoose
    !insertmacro SaverPath $1
    ClearErrors
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "${SAVER_VALUE}"
    ${If} ${Errors}
        ; No saver was chosen: the uninstaller then chooses none again.
        WriteRegDWORD HKCU "${UNINSTALL_KEY}" "${HAD_PREVIOUS_VALUE}" 0
        DeleteRegValue HKCU "${UNINSTALL_KEY}" "${PREVIOUS_VALUE}"
    ${Else}
        ; A Tumbra chosen already (an install over an earlier one, or a copy elsewhere) is never
        ; the saver to give back: what was remembered then stays. The short name of Tumbra.scr
        ; is TUMBRA.SCR, and names compare without case.
        ${GetFileName} $0 $2
        ${If} $0 != $1
        ${AndIf} $2 != "Tumbra.scr"
            WriteRegDWORD HKCU "${UNINSTALL_KEY}" "${HAD_PREVIOUS_VALUE}" 1
            WriteRegStr HKCU "${UNINSTALL_KEY}" "${PREVIOUS_VALUE}" $0
        ${EndIf}
    ${EndIf}
    WriteRegStr HKCU "${DESKTOP_KEY}" "${SAVER_VALUE}" $1
SectionEnd

Section "Uninstall"
    Call un.WaitUntilFree
    ; The program's files go first: while one of them cannot be removed, the entry and the chosen
    ; saver stay, so the uninstall can be run again.
    Delete "$INSTDIR\Tumbra.scr"
    Delete "$INSTDIR\${SETTINGS_PROGRAM}"
    ${If} ${FileExists} "$INSTDIR\Tumbra.scr"
    ${OrIf} ${FileExists} "$INSTDIR\${SETTINGS_PROGRAM}"
        ${IfNot} ${Silent}
            MessageBox MB_OK|MB_ICONSTOP "Tumbra could not be removed from $INSTDIR: a file there cannot be deleted."
        ${EndIf}
        SetErrorLevel 2
        Quit
    ${EndIf}

    ; Only while Tumbra is still the chosen saver does the one chosen before come back.
    !insertmacro SaverPath $1
    ClearErrors
    ReadRegStr $0 HKCU "${DESKTOP_KEY}" "${SAVER_VALUE}"
    ${IfNot} ${Errors}
        ${If} $0 == $1
        ${OrIf} $0 == "$INSTDIR\Tumbra.scr"
            ReadRegDWORD $2 HKCU "${UNINSTALL_KEY}" "${HAD_PREVIOUS_VALUE}"
            ReadRegStr $3 HKCU "${UNINSTALL_KEY}" "${PREVIOUS_VALUE}"
            ${If} $2 == 1
                WriteRegStr HKCU "${DESKTOP_KEY}" "${SAVER_VALUE}" $3
            ${Else}
                DeleteRegValue HKCU "${DESKTOP_KEY}" "${SAVER_VALUE}"
            ${EndIf}
        ${EndIf}
    ${EndIf}

    Delete "${SHORTCUT}"
    Delete "$INSTDIR\Tumbra.ini"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
