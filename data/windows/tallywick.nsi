; The 64-bit Windows installer of Tallywick. scripts/release.sh builds it:
;
;   makensis -XTarget amd64-unicode -DRELEASE_NSH=<build>/release.nsh
;            -DSTAGE=<folder with the three files> -DICON=<tallywick.ico>
;            -DOUTFILE=<setup.exe>
;            tallywick.nsi
;
; It installs for every user of the machine into Program Files\Tallywick,
; adds a Start-menu shortcut and an entry in Apps & features, and writes an
; uninstaller that removes all three again. /S runs either silently.

Unicode true
!include "${RELEASE_NSH}"
!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallywick"

Name "Tallywick"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tallywick"
RequestExecutionLevel admin
ManifestDPIAware true
SetCompressor /SOLID lzma
BrandingText "Tallywick ${TALLYWICK_VERSION}"

VIProductVersion "${TALLYWICK_VERSION_QUAD}"
VIFileVersion "${TALLYWICK_VERSION_QUAD}"
VIAddVersionKey "ProductName" "Tallywick"
VIAddVersionKey "CompanyName" "${TALLYWICK_PUBLISHER}"
VIAddVersionKey "FileDescription" "Tallywick ${TALLYWICK_VERSION} installer"
VIAddVersionKey "FileVersion" "${TALLYWICK_VERSION}"
VIAddVersionKey "ProductVersion" "${TALLYWICK_VERSION}"
VIAddVersionKey "LegalCopyright" "${TALLYWICK_COPYRIGHT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\tallywick.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

Function un.onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

Section "Tallywick"
    SetOutPath "$INSTDIR"
    File "${STAGE}/tallywick.exe"
    File "${STAGE}/LICENSE.txt"
    File "${STAGE}/THIRD-PARTY-NOTICES.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\Tallywick.lnk" "$INSTDIR\tallywick.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tallywick"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${TALLYWICK_VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${TALLYWICK_PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tallywick.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${TALLYWICK_WEBSITE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KiB, as Apps & features expects.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\Tallywick.lnk"
    Delete "$INSTDIR\tallywick.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
