; Installer of the Vorlap plug-in: puts gen_vorlap.dll into the player's
; Plugins folder and registers an uninstaller for the current user.
;
; Built by CMake (target installer):
;   makensis -DVERSION=2.1 -DDLL=<built gen_vorlap.dll> -DOUTFILE=<vorlap-setup.exe> vorlap.nsi
; Silent use: vorlap-setup.exe /S [/D=<player folder>]   (/D= must come last, unquoted)

!ifndef VERSION
    !error "define VERSION on the makensis command line"
!endif
!ifndef DLL
    !error "define DLL on the makensis command line"
!endif
!ifndef OUTFILE
    !error "define OUTFILE on the makensis command line"
!endif

Unicode true
SetCompressor /SOLID lzma
Name "Vorlap ${VERSION}"
OutFile "${OUTFILE}"
; The player's default folder lies under Program Files. Elevation in admin
; approval mode keeps the listener's own HKCU, where the player's folder and
; the uninstall entry are kept.
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

; The player records its folder as the default value of this key, for the
; user who installed it. /D= on the command line overrides both.
InstallDir "$PROGRAMFILES\Winamp"
InstallDirRegKey HKCU "Software\Winamp" ""

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vorlap"
; The uninstaller sits beside the DLL, so $INSTDIR in it is the Plugins folder.
!define UNINSTALLER "uninstall-vorlap.exe"

DirText "Setup will copy the Vorlap plug-in into the Plugins folder of the Winamp \
folder below. Close Winamp before you go on." "Winamp folder"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
    SetOutPath "$INSTDIR\Plugins"

    ; A running player holds the old DLL loaded, and a loaded DLL cannot be
    ; overwritten: with "try" File fails with the error flag instead of
    ; NSIS's own abort/retry/ignore box, so the listener can close the player.
    SetOverwrite try
copy:
    ClearErrors
    File "/oname=gen_vorlap.dll" "${DLL}"
    IfErrors 0 copied
    ; Silent installs cannot ask: they give up, and the exit code says so.
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "gen_vorlap.dll in $INSTDIR\Plugins is in use.$\r$\nClose Winamp, then press Retry." \
        /SD IDCANCEL IDRETRY copy
    Abort "gen_vorlap.dll could not be replaced; Winamp is probably running."
copied:
    SetOverwrite on

    WriteUninstaller "$INSTDIR\Plugins\${UNINSTALLER}"
    ; HKCU, like the player's own key: an entry for this user only.
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Vorlap ${VERSION} (Winamp plug-in)"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Vorlap developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Plugins\gen_vorlap.dll,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR\Plugins"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    ; Same reason as on install: the DLL stays while the player runs. Nothing
    ; else is removed until it is gone, so a cancelled uninstall can be rerun.
remove:
    ClearErrors
    Delete "$INSTDIR\gen_vorlap.dll"
    IfErrors 0 removed
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "gen_vorlap.dll in $INSTDIR is in use.$\r$\nClose Winamp, then press Retry." \
        /SD IDCANCEL IDRETRY remove
    Abort "gen_vorlap.dll could not be removed; Winamp is probably running."
removed:
    ; plugin.ini is shared by all of the player's plug-ins: only our section goes.
    DeleteINISec "$INSTDIR\plugin.ini" "Vorlap"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    Delete "$INSTDIR\${UNINSTALLER}"
SectionEnd
