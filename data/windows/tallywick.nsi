; The 64-bit Windows installer of Tallywick. scripts/release.sh builds it:
;
;   makensis -XTarget amd64-unicode -DRELEASE_NSH=<build>/release.nsh
;            -DSTAGE=<folder with the three files> -DICON=<tallywick.ico>
;            -DIMAGES=<folder with the wizard's bitmaps>
;            -DOUTFILE=<setup.exe>
;            tallywick.nsi
;
; It installs either for every user (Program Files, HKLM; needs
; administrator rights) or for the current user alone (the per-user
; programs folder, HKCU), adds a Start-menu shortcut and an entry in Apps &
; features, and writes an uninstaller that removes all of it again. The
; folder is remembered in that entry, so a later setup replaces the copy in
; place. /S runs either program silently; /AllUsers and /CurrentUser choose
; the mode; /D=<folder>, last and unquoted, the folder.
;
; Exit codes: 0 done, 1 cancelled, 2 failed or refused with nothing changed
; (Tallywick was running, or a file could not be written), 3010 (uninstaller)
; done, but a file is removed only when Windows restarts.

Unicode true
!include "${RELEASE_NSH}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallywick"
!define TALLYWICK_INSTALLER_DESCRIPTION "Tallywick ${TALLYWICK_VERSION} Setup program"
!define TALLYWICK_UNINSTALLER_DESCRIPTION "Tallywick ${TALLYWICK_VERSION} uninstaller"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "Tallywick"
; The folder and the mode of an earlier install, read from its own entry.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_FUNCTION InstallModeChanged
!define MULTIUSER_INSTALLMODE_UNFUNCTION un.InstallModeChanged
!include "MultiUser.nsh"
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"

Name "Tallywick"
Caption "Tallywick ${TALLYWICK_VERSION} Setup"
UninstallCaption "Tallywick ${TALLYWICK_VERSION} Uninstall"
OutFile "${OUTFILE}"
ManifestDPIAware true
SetCompressor /SOLID lzma
BrandingText "Tallywick ${TALLYWICK_VERSION}"
; A file that cannot be written stops the install (Abort or Retry): never
; keep an old file and report success.
AllowSkipFiles off
; Only the installed files keep their times (the release's); the wizard's
; images unpacked into TEMP get none, so that the checkout's file times
; reach no byte of the installer.
SetDateSave off

VIProductVersion "${TALLYWICK_VERSION_QUAD}"
VIFileVersion "${TALLYWICK_VERSION_QUAD}"
VIAddVersionKey "ProductName" "Tallywick"
VIAddVersionKey "CompanyName" "${TALLYWICK_PUBLISHER}"
; The uninstaller carries the same version information; uninstfinalize.sh
; writes its own description over this one, which is the longer.
VIAddVersionKey "FileDescription" "${TALLYWICK_INSTALLER_DESCRIPTION}"
VIAddVersionKey "FileVersion" "${TALLYWICK_VERSION}"
VIAddVersionKey "ProductVersion" "${TALLYWICK_VERSION}"
VIAddVersionKey "LegalCopyright" "${TALLYWICK_COPYRIGHT}"
; makensis runs in this file's folder.
!uninstfinalize 'sh ./uninstfinalize.sh "%1" "${TALLYWICK_INSTALLER_DESCRIPTION}" "${TALLYWICK_UNINSTALLER_DESCRIPTION}"'

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${IMAGES}/header-96.bmp"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${IMAGES}/wizard-96.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${IMAGES}/wizard-96.bmp"
!define MUI_CUSTOMFUNCTION_GUIINIT LoadImagesForDpi
!define MUI_CUSTOMFUNCTION_UNGUIINIT un.LoadImagesForDpi
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TITLE "Welcome to Tallywick ${TALLYWICK_VERSION} Setup"
!define MUI_WELCOMEPAGE_TEXT "Tallywick converts a number between decimal, hexadecimal and binary.$\r$\n$\r$\nSetup installs Tallywick ${TALLYWICK_VERSION} on this computer. If Tallywick is already installed, Setup replaces it in its folder.$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\tallywick.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Run Tallywick"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
; Set by the uninstall section: success is not claimed while a file waits
; for a restart.
Var UninstallResult
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "$UninstallResult"
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var Remaining

; Sets the wizard's header and side images drawn for the screen's scale:
; Windows would otherwise stretch the 96-DPI ones. The side image is loaded
; when its page is made, so replacing the file is enough; the header is
; already shown.
!macro LOAD_IMAGES_FOR_DPI UN
Function ${UN}LoadImagesForDpi
    System::Call 'user32::GetDC(p 0) p .r1'
    System::Call 'gdi32::GetDeviceCaps(p r1, i 88) i .r0' ; LOGPIXELSX
    System::Call 'user32::ReleaseDC(p 0, p r1)'
    ${If} $0 >= 144
        InitPluginsDir
        File "/oname=$PLUGINSDIR\modern-wizard.bmp" "${IMAGES}/wizard-192.bmp"
        File "/oname=$PLUGINSDIR\modern-header.bmp" "${IMAGES}/header-192.bmp"
        SetBrandingImage /IMGID=1046 /RESIZETOFIT "$PLUGINSDIR\modern-header.bmp"
    ${EndIf}
FunctionEnd
!macroend
!insertmacro LOAD_IMAGES_FOR_DPI ""
!insertmacro LOAD_IMAGES_FOR_DPI "un."

; Sets $0 to 1 while $INSTDIR\tallywick.exe runs: Windows lets no one open
; a running program's file for writing. Opening it changes nothing.
!macro IS_RUNNING UN
Function ${UN}IsRunning
    StrCpy $0 0
    ${If} ${FileExists} "$INSTDIR\tallywick.exe"
        ClearErrors
        FileOpen $1 "$INSTDIR\tallywick.exe" a
        ${If} ${Errors}
            StrCpy $0 1
        ${Else}
            FileClose $1
        ${EndIf}
    ${EndIf}
FunctionEnd

; Asks until Tallywick is closed (Retry) or the user gives up (Cancel, and
; the silent answer): then $0 is 1.
Function ${UN}AskWhileRunning
    ${Do}
        Call ${UN}IsRunning
        ${If} $0 = 0
            ${Break}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "Tallywick is running from $INSTDIR.$\r$\n$\r$\nClose Tallywick, then choose Retry." \
            /SD IDCANCEL IDRETRY +2
        ${Break}
    ${Loop}
FunctionEnd
!macroend
!insertmacro IS_RUNNING ""
!insertmacro IS_RUNNING "un."

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "Tallywick needs a 64-bit Windows." /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
    SetRegView 64
    ; /D= sets $INSTDIR before this; MultiUser would replace it.
    StrCpy $R9 $INSTDIR
    !insertmacro MULTIUSER_INIT
    ${If} $R9 != ""
        StrCpy $INSTDIR $R9
    ${EndIf}
FunctionEnd

Function InstallModeChanged
    SetRegView 64
FunctionEnd

Function un.InstallModeChanged
    SetRegView 64
FunctionEnd

Function DirectoryLeave
    Call AskWhileRunning
    ${If} $0 = 1
        Abort ; stays on the page
    ${EndIf}
FunctionEnd

Section "Tallywick"
    ; Checked again here: silent installs show no pages, and the program
    ; may have started since.
    Call AskWhileRunning
    ${If} $0 = 1
        DetailPrint "Tallywick is running from $INSTDIR: nothing was changed."
        SetErrorLevel 2
        Abort
    ${EndIf}

    SetOutPath "$INSTDIR"
    SetDateSave on
    File "${STAGE}/tallywick.exe"
    File "${STAGE}/LICENSE.txt"
    File "${STAGE}/THIRD-PARTY-NOTICES.txt"
    SetDateSave off
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\Tallywick.lnk" "$INSTDIR\tallywick.exe"

    ; The uninstaller is told its mode and runs in place (_?=), so that
    ; whoever starts it waits for it and reads its exit code.
    StrCpy $1 '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode _?=$INSTDIR'
    StrCpy $2 '"$INSTDIR\uninstall.exe" /S /$MultiUser.InstallMode _?=$INSTDIR'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Tallywick"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${TALLYWICK_VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${TALLYWICK_PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tallywick.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "${TALLYWICK_WEBSITE}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" "$1"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" "$2"
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KiB, as Apps & features expects.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
    SetRegView 64
    ; $INSTDIR is the uninstaller's own folder; MultiUser would set the
    ; registered one.
    StrCpy $R9 $INSTDIR
    !insertmacro MULTIUSER_UNINIT
    StrCpy $INSTDIR $R9
FunctionEnd

; Removes a file now, or else at the next restart; adds it to $Remaining
; when neither is possible.
!macro REMOVE_FILE PATH
    Delete "${PATH}"
    ${If} ${FileExists} "${PATH}"
        ClearErrors
        Delete /REBOOTOK "${PATH}"
        ${If} ${Errors}
            StrCpy $Remaining "$Remaining$\r$\n${PATH}"
        ${EndIf}
    ${EndIf}
!macroend

Section "Uninstall"
    Call un.AskWhileRunning
    ${If} $0 = 1
        DetailPrint "Tallywick is running from $INSTDIR: nothing was removed."
        SetErrorLevel 2
        Abort
    ${EndIf}

    StrCpy $Remaining ""
    !insertmacro REMOVE_FILE "$INSTDIR\tallywick.exe"
    !insertmacro REMOVE_FILE "$INSTDIR\LICENSE.txt"
    !insertmacro REMOVE_FILE "$INSTDIR\THIRD-PARTY-NOTICES.txt"
    ${If} $EXEDIR == $INSTDIR
        ; Run in place: this program's file cannot go while it runs, but it
        ; can move out of the folder into TEMP, to be removed there at the
        ; next restart (MOVEFILE_DELAY_UNTIL_REBOOT, when allowed).
        GetTempFileName $1
        Delete $1
        Rename "$INSTDIR\uninstall.exe" "$1"
        System::Call 'kernel32::MoveFileExW(w r1, p 0, i 4) i'

    ${Else}
        ; Started without _?=, Windows runs a copy of this program from
        ; TEMP, which may start before the original has ended.
        StrCpy $1 0
        ${Do}
            Delete "$INSTDIR\uninstall.exe"
            ${IfNot} ${FileExists} "$INSTDIR\uninstall.exe"
            ${OrIf} $1 >= 20
                ${Break}
            ${EndIf}
            Sleep 100
            IntOp $1 $1 + 1
        ${Loop}
    ${EndIf}
    !insertmacro REMOVE_FILE "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    ${If} ${FileExists} "$INSTDIR\*.*"
        ClearErrors
        RMDir /REBOOTOK "$INSTDIR"
    ${EndIf}

    ${If} $Remaining != ""
        ; The entry stays, so that the uninstall can be run again.
        DetailPrint "Could not remove:$Remaining"
        MessageBox MB_OK|MB_ICONSTOP \
            "Tallywick could not be removed completely. These files are still there:$Remaining" \
            /SD IDOK
        SetErrorLevel 2
        Abort
    ${EndIf}

    Delete "$SMPROGRAMS\Tallywick.lnk"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"

    StrCpy $UninstallResult "Tallywick was removed from your computer."
    ${If} ${RebootFlag}
        StrCpy $UninstallResult "Tallywick was removed; some of its files go when Windows restarts."
        DetailPrint "Some files are removed when Windows restarts."
        MessageBox MB_OK|MB_ICONINFORMATION \
            "Tallywick was removed, but some of its files are removed only when Windows restarts." \
            /SD IDOK
        SetErrorLevel 3010
    ${EndIf}
SectionEnd
