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
; features, and writes an uninstaller that removes all of it again. There is
; one Tallywick per machine: a later setup replaces the copy it finds in
; place, and one that installs in the other mode removes the copy it finds
; first. /S runs either program silently; /AllUsers and /CurrentUser choose
; the mode (by default, that of the copy installed); /D=<folder>, last and
; unquoted, the folder.
;
; Both programs start with the rights of the one who starts them, and ask
; Windows for administrator rights (the UAC prompt) only for an install for
; all users: they start themselves again through the shell's "runas" verb,
; with /Elevated, and pass on that copy's exit code.
;
; Exit codes: 0 done, 1 cancelled, 2 failed or refused with nothing changed
; (Tallywick was running, the copy in the other mode could not be removed,
; administrator rights were refused, or a file could not be written), 3010
; (uninstaller) done, but a file is removed only when Windows restarts.

Unicode true
!include "${RELEASE_NSH}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallywick"
!define TALLYWICK_INSTALLER_DESCRIPTION "Tallywick ${TALLYWICK_VERSION} Setup program"
!define TALLYWICK_UNINSTALLER_DESCRIPTION "Tallywick ${TALLYWICK_VERSION} uninstaller"
; FOLDERID_UserProgramFiles, the per-user programs folder.
!define USER_PROGRAM_FILES "{5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}"

!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"

Name "Tallywick"
Caption "Tallywick ${TALLYWICK_VERSION} Setup"
UninstallCaption "Tallywick ${TALLYWICK_VERSION} Uninstall"
OutFile "${OUTFILE}"
; The manifest says asInvoker: no UAC prompt before the wizard opens.
RequestExecutionLevel user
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

; AllUsers or CurrentUser: the mode of this install (setup), or of the
; install this uninstaller belongs to ("" when no entry names its folder).
Var Mode
; The folders that the entries in HKLM and HKCU name ("" for none).
Var AllUsersDir
Var CurrentUserDir
; The folder of the copy in the other mode, which setup removes first.
Var OtherDir
; 1 when started again with administrator rights by RunAsAdmin.
Var Relaunched
; The folder given with /D=.
Var CustomDir
; The folder IsRunning and AskWhileRunning look at.
Var CheckDir
; 1 when RunAsAdmin hides the wizard while the other copy runs.
Var HideWhileWaiting
; The texts of the last page when the work stopped: why, in its own words.
Var AbortTitle
Var AbortText
Var Remaining
Var ModePage.AllUsers
Var ModePage.CurrentUser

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

; The copy started with administrator rights carries on where the first one
; stopped, at the folder.
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenRelaunched
!define MUI_WELCOMEPAGE_TITLE "Welcome to Tallywick ${TALLYWICK_VERSION} Setup"
!define MUI_WELCOMEPAGE_TEXT "Tallywick converts a number between decimal, hexadecimal and binary.$\r$\n$\r$\nSetup installs Tallywick ${TALLYWICK_VERSION} on this computer. If Tallywick is already installed, for you or for all users, Setup replaces it, so that one copy remains.$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenRelaunched
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
Page custom ModePageCreate ModePageLeave
!define MUI_PAGE_CUSTOMFUNCTION_SHOW DirectoryShow
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_INSTFILESPAGE_ABORTHEADER_TEXT "$AbortTitle"
!define MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT "$AbortText"
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "&Run Tallywick"
!define MUI_FINISHPAGE_RUN_FUNCTION RunInstalled
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
; Set by the uninstall section: success is not claimed while a file waits
; for a restart.
Var UninstallResult
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "$UninstallResult"
; The stopped page's texts are $AbortTitle and $AbortText, as for setup.
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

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

!macro SHARED UN
; Sets $0 to 1 while $CheckDir\tallywick.exe runs: Windows lets no one open
; a running program's file for writing. Opening it changes nothing.
Function ${UN}IsRunning
    StrCpy $0 0
    ${If} ${FileExists} "$CheckDir\tallywick.exe"
        ClearErrors
        FileOpen $1 "$CheckDir\tallywick.exe" a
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
            "Tallywick is running from $CheckDir.$\r$\n$\r$\nClose Tallywick, then choose Retry." \
            /SD IDCANCEL IDRETRY +2
        ${Break}
    ${Loop}
FunctionEnd

; Sets $0 to 1 when this process holds administrator rights now (under
; UAC, an administrator's programs hold them only once elevated).
Function ${UN}IsAdmin
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 == "Admin"
        StrCpy $0 1
    ${Else}
        StrCpy $0 0
    ${EndIf}
FunctionEnd

; Starts the program $R0 with the parameters $R1 through the shell's
; "runas" verb, which asks Windows for administrator rights, and waits for
; it to end: $R2 is then its exit code, or "" when it did not start (the
; prompt was refused).
Function ${UN}RunAsAdmin
    StrCpy $R2 ""
    ; SHELLEXECUTEINFOW (112 bytes, the "i 0" after nShow pads hInstApp to
    ; 8 bytes) with SEE_MASK_NOCLOSEPROCESS|SEE_MASK_NOASYNC, SW_SHOWNORMAL.
    System::Call '*(i 112, i 0x140, p $HWNDPARENT, w "runas", w R0, w R1, p 0, i 1, i 0, \
        p 0, p 0, p 0, p 0, i 0, i 0, p 0, p 0) p .R3'
    System::Call 'shell32::ShellExecuteExW(p R3) i .R4'
    ${If} $R4 <> 0
        ${If} $HideWhileWaiting = 1
            HideWindow
        ${EndIf}
        System::Call '*$R3(i, i, p, p, p, p, p, i, i, p, p, p, p, i, i, p, p .R5)'
        ${If} $R5 P<> 0
            System::Call 'kernel32::WaitForSingleObject(p R5, i -1)'
            System::Call 'kernel32::GetExitCodeProcess(p R5, *i .R2)'
            System::Call 'kernel32::CloseHandle(p R5)'
        ${Else}
            StrCpy $R2 0
        ${EndIf}
    ${EndIf}
    System::Free $R3
FunctionEnd

; Reads the folders that the entries of both modes name.
Function ${UN}ReadInstalls
    SetRegView 64
    ReadRegStr $AllUsersDir HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $CurrentUserDir HKCU "${UNINSTALL_KEY}" "InstallLocation"
FunctionEnd

; Starts this program again with administrator rights and /Elevated, hides
; this one's window and waits for it: $R2 is its exit code, or "" when the
; rights were refused, which this one says. The parameters stay as they
; were, with /D= or _?= last.
Function ${UN}RelaunchAsAdmin
    ${GetParameters} $R1
    StrCpy $R1 "/Elevated $R1"
    StrCpy $R0 "$EXEPATH"
    StrCpy $HideWhileWaiting 1
    Call ${UN}RunAsAdmin
    StrCpy $HideWhileWaiting 0
    ${If} $R2 == ""
        MessageBox MB_OK|MB_ICONSTOP \
            "Tallywick for all users needs administrator rights: nothing was changed." \
            /SD IDOK
    ${EndIf}
FunctionEnd
!macroend
!insertmacro SHARED ""
!insertmacro SHARED "un."

; Sets the mode to $0 (AllUsers or CurrentUser), with its shell folders, its
; hive for SHCTX, its folder (that of the copy installed in it, the default
; one, or /D=) and the copy in the other mode.
Function SetMode
    StrCpy $Mode $0
    ${If} $Mode == "AllUsers"
        SetShellVarContext all
        StrCpy $INSTDIR "$PROGRAMFILES64\Tallywick"
        ${If} $AllUsersDir != ""
            StrCpy $INSTDIR $AllUsersDir
        ${EndIf}
        StrCpy $OtherDir $CurrentUserDir
    ${Else}
        SetShellVarContext current
        GetKnownFolderPath $INSTDIR ${USER_PROGRAM_FILES}
        ${If} $INSTDIR == ""
            StrCpy $INSTDIR "$LOCALAPPDATA\Programs"
        ${EndIf}
        StrCpy $INSTDIR "$INSTDIR\Tallywick"
        ${If} $CurrentUserDir != ""
            StrCpy $INSTDIR $CurrentUserDir
        ${EndIf}
        StrCpy $OtherDir $AllUsersDir
    ${EndIf}
    ${If} $CustomDir != ""
        StrCpy $INSTDIR $CustomDir
    ${EndIf}
FunctionEnd

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "Tallywick needs a 64-bit Windows." /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
    ; What the stopped page says unless the section says more.
    StrCpy $AbortTitle "Tallywick was not installed"
    StrCpy $AbortText "Setup stopped before it was done."
    ; /D= sets $INSTDIR before this.
    StrCpy $CustomDir $INSTDIR
    Call ReadInstalls
    ${GetParameters} $R0
    StrCpy $Relaunched 0
    ClearErrors
    ${GetOptions} $R0 "/Elevated" $R1
    ${IfNot} ${Errors}
        StrCpy $Relaunched 1
    ${EndIf}

    ; The mode: the one asked for, else that of the copy installed (all
    ; users first), else all users when this process may install there.
    Call IsAdmin
    ${If} $0 = 1
        StrCpy $0 "AllUsers"
    ${Else}
        StrCpy $0 "CurrentUser"
    ${EndIf}
    ${If} $CurrentUserDir != ""
        StrCpy $0 "CurrentUser"
    ${EndIf}
    ${If} $AllUsersDir != ""
        StrCpy $0 "AllUsers"
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/CurrentUser" $R1
    ${IfNot} ${Errors}
        StrCpy $0 "CurrentUser"
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/AllUsers" $R1
    ${IfNot} ${Errors}
    ${OrIf} $Relaunched = 1
        StrCpy $0 "AllUsers"
    ${EndIf}
    Call SetMode

    ; The wizard asks for the rights once all users is chosen on its page.
    ${If} ${Silent}
    ${AndIf} $Mode == "AllUsers"
        Call IsAdmin
        ${If} $0 = 0
            Call Elevate
            ${If} $R2 == ""
                StrCpy $R2 2
            ${EndIf}
            SetErrorLevel $R2
            Quit
        ${EndIf}
    ${EndIf}
FunctionEnd

; Runs the rest of setup with administrator rights: $R2 is its exit code,
; or "" when the rights were refused. When those rights are another
; account's (a standard user who typed an administrator's password), that
; setup cannot see this user's own copy, so this one removes it once the
; copy for all users is in place.
Function Elevate
    ${If} $Relaunched = 1
        ; Started with the rights asked for, and still without them.
        MessageBox MB_OK|MB_ICONSTOP \
            "Tallywick for all users needs administrator rights: nothing was changed." \
            /SD IDOK
        StrCpy $R2 2
        Return
    ${EndIf}
    Call RelaunchAsAdmin
    ${If} $R2 == 0
        ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $0 != ""
        ${AndIf} ${FileExists} "$0\uninstall.exe"
            ExecWait '"$0\uninstall.exe" /S /CurrentUser _?=$0'
        ${EndIf}
    ${EndIf}
FunctionEnd

Function SkipWhenRelaunched
    ${If} $Relaunched = 1
        Abort
    ${EndIf}
FunctionEnd

; The shield on Next says that Next asks for administrator rights.
Function ModePageUpdateShield
    Pop $0 ; the radio button clicked, unused
    ${NSD_GetState} $ModePage.AllUsers $1
    Call IsAdmin
    GetDlgItem $2 $HWNDPARENT 1
    ${If} $1 = ${BST_CHECKED}
    ${AndIf} $0 = 0
        SendMessage $2 ${BCM_SETSHIELD} 0 1
    ${Else}
        SendMessage $2 ${BCM_SETSHIELD} 0 0
    ${EndIf}
FunctionEnd

Function ModePageCreate
    Call SkipWhenRelaunched
    !insertmacro MUI_HEADER_TEXT "Choose Users" "Choose for whom to install Tallywick."
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateLabel} 0 0 100% 20u \
        "Install Tallywick for yourself alone, or for every user of this computer, which needs administrator rights."
    Pop $0
    ${NSD_CreateRadioButton} 15u 26u -15u 12u "Install for &anyone using this computer"
    Pop $ModePage.AllUsers
    ${NSD_OnClick} $ModePage.AllUsers ModePageUpdateShield
    ${NSD_CreateRadioButton} 15u 42u -15u 12u "Install just for &me"
    Pop $ModePage.CurrentUser
    ${NSD_OnClick} $ModePage.CurrentUser ModePageUpdateShield
    ${If} $Mode == "AllUsers"
        ${NSD_Check} $ModePage.AllUsers
    ${Else}
        ${NSD_Check} $ModePage.CurrentUser
    ${EndIf}

    ; The copies found: the one of the mode chosen is replaced, the other
    ; removed first.
    StrCpy $1 ""
    ${If} $AllUsersDir != ""
    ${AndIf} $CurrentUserDir != ""
        StrCpy $1 "Tallywick is installed twice, for all users and for you alone:$\r$\n      $AllUsersDir$\r$\n      $CurrentUserDir$\r$\nSetup replaces the copy of the choice above and removes the other one first."
    ${ElseIf} $AllUsersDir != ""
        StrCpy $1 "Tallywick is already installed for all users, in:$\r$\n      $AllUsersDir$\r$\nSetup replaces that copy. If you install just for yourself, Setup removes it first."
    ${ElseIf} $CurrentUserDir != ""
        StrCpy $1 "Tallywick is already installed for you alone, in:$\r$\n      $CurrentUserDir$\r$\nSetup replaces that copy. If you install for anyone, Setup removes it first."
    ${EndIf}
    ${If} $1 != ""
        ${NSD_CreateLabel} 0 64u 100% 60u "$1"
        Pop $0
    ${EndIf}
    Push 0
    Call ModePageUpdateShield
    nsDialogs::Show
FunctionEnd

Function ModePageLeave
    ${NSD_GetState} $ModePage.AllUsers $0
    ${If} $0 = ${BST_CHECKED}
        StrCpy $0 "AllUsers"
    ${Else}
        StrCpy $0 "CurrentUser"
    ${EndIf}
    Call SetMode
    ${If} $Mode == "AllUsers"
        Call IsAdmin
        ${If} $0 = 0
            Call Elevate
            ${If} $R2 == ""
                Abort ; refused: stays on the page, nothing changed
            ${EndIf}
            SetErrorLevel $R2
            Quit
        ${EndIf}
    ${EndIf}
FunctionEnd

Function DirectoryShow
    ; Started again with administrator rights, setup has no pages before
    ; this one.
    ${If} $Relaunched = 1
        GetDlgItem $0 $HWNDPARENT 3
        EnableWindow $0 0
    ${EndIf}
FunctionEnd

Function DirectoryLeave
    StrCpy $CheckDir $INSTDIR
    Call AskWhileRunning
    ${If} $0 = 1
        Abort ; stays on the page
    ${EndIf}
    ${If} $OtherDir != ""
        StrCpy $CheckDir $OtherDir
        Call AskWhileRunning
        ${If} $0 = 1
            Abort
        ${EndIf}
    ${EndIf}
FunctionEnd

; Started from a setup that holds administrator rights, Tallywick would hold
; them too; explorer.exe starts it as the user who is signed in.
Function RunInstalled
    ${If} $Relaunched = 1
        Exec '"$WINDIR\explorer.exe" "$INSTDIR\tallywick.exe"'
    ${Else}
        Exec '"$INSTDIR\tallywick.exe"'
    ${EndIf}
FunctionEnd

; Stops the install with exit code 2 and says why, on the last page and in
; its details.
!macro REFUSE TEXT
    DetailPrint "${TEXT}"
    StrCpy $AbortTitle "Tallywick was not installed"
    StrCpy $AbortText "${TEXT}"
    SetErrorLevel 2
    Abort
!macroend

; Removes the copy in the other mode through its own uninstaller, which
; asks for administrator rights when it needs them; a refusal, or a copy
; that is still there, stops the install with nothing changed.
Function RemoveOther
    ${If} $Mode == "AllUsers"
        StrCpy $R9 "CurrentUser"
        StrCpy $R8 HKCU
    ${Else}
        StrCpy $R9 "AllUsers"
        StrCpy $R8 HKLM
    ${EndIf}
    DetailPrint "Removing the copy of Tallywick in $OtherDir"
    ${IfNot} ${FileExists} "$OtherDir\uninstall.exe"
        !insertmacro REFUSE "The copy of Tallywick in $OtherDir has no uninstaller: nothing was changed."
    ${EndIf}
    ; Run from a copy, as Windows runs an uninstaller started without _?=,
    ; it can remove its own file too; this one waits for it all the same.
    InitPluginsDir
    ClearErrors
    CopyFiles /SILENT "$OtherDir\uninstall.exe" "$PLUGINSDIR\uninstall-other.exe"
    ${If} ${Errors}
        !insertmacro REFUSE "The uninstaller of the copy in $OtherDir could not be read: nothing was changed."
    ${EndIf}
    StrCpy $R0 "$PLUGINSDIR\uninstall-other.exe"
    StrCpy $R1 "/S /$R9 _?=$OtherDir"
    ${If} $R9 == "AllUsers"
        Call IsAdmin
    ${Else}
        StrCpy $0 1
    ${EndIf}
    ${If} $0 = 1
        ClearErrors
        ExecWait '"$R0" $R1' $R2
        ${If} ${Errors}
            StrCpy $R2 ""
        ${EndIf}
    ${Else}
        Call RunAsAdmin
    ${EndIf}
    ${If} $R8 == HKLM
        ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${Else}
        ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${EndIf}
    ${If} $R2 == ""
    ${OrIf} $0 != ""
        !insertmacro REFUSE "The copy of Tallywick in $OtherDir could not be removed: nothing was changed."
    ${EndIf}
    StrCpy $OtherDir ""
FunctionEnd

; The highest folder above $INSTDIR that does not exist yet, and so the last
; one that the uninstall may remove when it is empty; "" when the parent
; folder is there.
Function FindCreatedParent
    StrCpy $R7 ""
    ${GetParent} $INSTDIR $0
    ${DoWhile} $0 != ""
        ${If} ${FileExists} "$0\*.*"
            ${Break}
        ${EndIf}
        StrCpy $R7 $0
        ${GetParent} $0 $0
    ${Loop}
FunctionEnd

Section "Tallywick"
    ; Checked again here: silent installs show no pages, and the program
    ; may have started since.
    StrCpy $CheckDir $INSTDIR
    Call AskWhileRunning
    ${If} $0 = 1
        !insertmacro REFUSE "Tallywick is running from $INSTDIR: nothing was changed."
    ${EndIf}
    ${If} $OtherDir != ""
        StrCpy $CheckDir $OtherDir
        Call AskWhileRunning
        ${If} $0 = 1
            !insertmacro REFUSE "Tallywick is running from $OtherDir: nothing was changed."
        ${EndIf}
        Call RemoveOther
    ${EndIf}

    ; An upgrade in place keeps what the first install created.
    Call FindCreatedParent
    ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R7 == ""
    ${AndIf} $0 == $INSTDIR
        ReadRegStr $R7 SHCTX "${UNINSTALL_KEY}" "CreatedParentFolder"
    ${EndIf}

    SetOutPath "$INSTDIR"
    SetDateSave on
    File "${STAGE}/tallywick.exe"
    File "${STAGE}/LICENSE.txt"
    File "${STAGE}/THIRD-PARTY-NOTICES.txt"
    SetDateSave off
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\Tallywick.lnk" "$INSTDIR\tallywick.exe" "" "" "" \
        SW_SHOWNORMAL "" "${TALLYWICK_SUMMARY}"

    ; The uninstaller runs in place (_?=), so that whoever starts it waits
    ; for it and reads its exit code; it finds its mode from its folder, the
    ; switch only breaks a tie.
    StrCpy $1 '"$INSTDIR\uninstall.exe" /$Mode _?=$INSTDIR'
    StrCpy $2 '"$INSTDIR\uninstall.exe" /S /$Mode _?=$INSTDIR'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Tallywick"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${TALLYWICK_VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${TALLYWICK_PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tallywick.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "${TALLYWICK_WEBSITE}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" "$1"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" "$2"
    ${If} $R7 != ""
        WriteRegStr SHCTX "${UNINSTALL_KEY}" "CreatedParentFolder" "$R7"
    ${Else}
        DeleteRegValue SHCTX "${UNINSTALL_KEY}" "CreatedParentFolder"
    ${EndIf}
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KiB, as Apps & features expects.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; $INSTDIR is the folder this uninstaller belongs to: its own, or, for the
; copy that Windows runs from TEMP, the original's (_?=). The entry whose
; InstallLocation names it gives the mode; when none does, only the files
; go, and no entry or shortcut, which would be another install's.
Function un.onInit
    StrCpy $AbortTitle "Tallywick was not removed"
    StrCpy $AbortText "The uninstall stopped before it was done."
    Call un.ReadInstalls
    ${GetParameters} $R0
    StrCpy $Relaunched 0
    ClearErrors
    ${GetOptions} $R0 "/Elevated" $R1
    ${IfNot} ${Errors}
        StrCpy $Relaunched 1
    ${EndIf}
    StrCpy $Mode ""
    ${If} $AllUsersDir == $INSTDIR
        StrCpy $Mode "AllUsers"
    ${EndIf}
    ${If} $CurrentUserDir == $INSTDIR
        ClearErrors
        ${GetOptions} $R0 "/AllUsers" $R1
        ${If} $Mode == ""
        ${OrIf} ${Errors}
            StrCpy $Mode "CurrentUser"
        ${EndIf}
    ${EndIf}
    ${If} $Mode == "AllUsers"
        SetShellVarContext all
        Call un.IsAdmin
        ${If} $0 = 0
            StrCpy $R2 2
            ${If} $Relaunched = 1
                MessageBox MB_OK|MB_ICONSTOP \
                    "Tallywick for all users needs administrator rights: nothing was changed." \
                    /SD IDOK
            ${Else}
                Call un.RelaunchAsAdmin
                ${If} $R2 == ""
                    StrCpy $R2 2
                ${EndIf}
            ${EndIf}
            SetErrorLevel $R2
            Quit
        ${EndIf}
    ${Else}
        SetShellVarContext current
    ${EndIf}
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
    StrCpy $CheckDir $INSTDIR
    Call un.AskWhileRunning
    ${If} $0 = 1
        DetailPrint "Tallywick is running from $INSTDIR: nothing was removed."
        StrCpy $AbortTitle "Tallywick was not removed"
        StrCpy $AbortText "Tallywick was running, so nothing was removed. Close it and uninstall again."
        SetErrorLevel 2
        Abort
    ${EndIf}
    ${If} $Mode != ""
        ReadRegStr $R7 SHCTX "${UNINSTALL_KEY}" "CreatedParentFolder"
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
    StrCpy $R6 0 ; 1 once a folder waits for the restart
    ${If} ${FileExists} "$INSTDIR\*.*"
        ClearErrors
        RMDir /REBOOTOK "$INSTDIR"
        StrCpy $R6 1
    ${EndIf}

    ${If} $Remaining != ""
        ; The entry stays, so that the uninstall can be run again.
        DetailPrint "Could not remove:$Remaining"
        MessageBox MB_OK|MB_ICONSTOP \
            "Tallywick could not be removed completely. These files are still there:$Remaining" \
            /SD IDOK
        StrCpy $AbortTitle "Tallywick was not removed completely"
        StrCpy $AbortText "Some of its files could not be removed; Show details lists them."
        SetErrorLevel 2
        Abort
    ${EndIf}

    ; The folders that setup created above this one, up to the one it
    ; recorded, go when they are empty; while this one waits for the restart,
    ; they wait too (Windows removes a folder at restart only when empty).
    StrLen $0 $R7
    StrCpy $1 "$INSTDIR" $0
    StrCpy $2 "$INSTDIR" 1 $0
    ${If} $0 > 0
    ${AndIf} $1 == $R7
    ${AndIf} $2 == "\"
        StrCpy $1 $INSTDIR
        ${Do}
            ${GetParent} $1 $1
            RMDir "$1"
            ${If} $R6 = 1
            ${AndIf} ${FileExists} "$1\*.*"
                RMDir /REBOOTOK "$1"
            ${EndIf}
            ${If} $1 == $R7
            ${OrIf} $1 == ""
                ${Break}
            ${EndIf}
        ${Loop}
    ${EndIf}

    ${If} $Mode != ""
        Delete "$SMPROGRAMS\Tallywick.lnk"
        DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    ${EndIf}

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
