; Installer of the Vorlap plug-in: puts gen_vorlap.dll into the player's
; Plugins folder and registers an uninstaller.
;
; Built by CMake (target installer):
;   makensis -DVERSION_H=<vorlap_version.h> -DDLL=<built gen_vorlap.dll> -DOUTFILE=<vorlap-setup.exe> vorlap.nsi
; Silent use: vorlap-setup.exe /S [/D=<player folder>]   (/D= must come last, unquoted)
; Exit codes: 0 installed, 1 cancelled on a page, 2 refused or failed (nothing
; is written when the folder has no player or the player is running).

!ifndef VERSION_H
    !error "define VERSION_H (the generated vorlap_version.h) on the makensis command line"
!endif
!ifndef DLL
    !error "define DLL on the makensis command line"
!endif
!ifndef OUTFILE
    !error "define OUTFILE on the makensis command line"
!endif

; The name and version come from the header the DLL's resources are built with.
!searchparse /file "${VERSION_H}" '#define VORLAP_NAME "' PRODUCT '"'
!searchparse /file "${VERSION_H}" '#define VORLAP_VERSION "' VERSION '"'
!searchparse /file "${VERSION_H}" '#define VORLAP_FILE_VERSION "' FILE_VERSION '"'

Unicode true
SetCompressor /SOLID lzma
!include MUI2.nsh
!include LogicLib.nsh
!include WinMessages.nsh

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; The player's default folder lies under Program Files.
RequestExecutionLevel admin

; The player records its folder as the default value of this key, for the
; user who installed it. /D= on the command line overrides both.
InstallDir "$PROGRAMFILES\Winamp"
InstallDirRegKey HKCU "Software\Winamp" ""

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vorlap"
; The uninstaller sits beside the DLL, so $INSTDIR in it is the Plugins folder.
!define UNINSTALLER "uninstall-vorlap.exe"
!define PLAYER_CLASS "Winamp v1.x"
!define PUBLISHER "Vorlap developers"

; The end of the title bar once the files page is done: NSIS shows
; ": Completed" there on every way out unless told otherwise.
Var Outcome
Var FolderHint

!define MUI_ICON "${NSISDIR}\Contrib\Graphics\Icons\modern-install.ico"
!define MUI_UNICON "${NSISDIR}\Contrib\Graphics\Icons\modern-uninstall.ico"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING

!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup will copy the Vorlap plug-in into the Plugins folder of \
the Winamp folder below. Choose the folder that holds winamp.exe, not its Plugins folder."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Winamp folder"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW DirectoryShow
!insertmacro MUI_PAGE_DIRECTORY

!define MUI_PAGE_CUSTOMFUNCTION_LEAVE ShowOutcome
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Vorlap is installed"
!define MUI_INSTFILESPAGE_ABORTHEADER_TEXT "Vorlap was not installed"
!define MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT "Nothing was changed; the list below says why."
!insertmacro MUI_PAGE_INSTFILES

!define MUI_FINISHPAGE_TITLE "Vorlap is installed"
!define MUI_FINISHPAGE_TEXT "Vorlap starts remembering where you stop listening the next time \
Winamp starts; that first start restores nothing.$\r$\n$\r$\nIts options are in Winamp's \
preferences: General Purpose plug-ins, Vorlap, Configure."
; The setup runs elevated; the player must not, or it would keep its settings
; and run its plug-ins with administrator rights. Explorer, asked to open a
; program from an elevated process, hands it to the listener's own shell.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartPlayerUnelevated
!define MUI_FINISHPAGE_RUN_TEXT "Start Winamp now"
!insertmacro MUI_PAGE_FINISH

Function StartPlayerUnelevated
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\winamp.exe"'
FunctionEnd

!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE un.ShowOutcome
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Vorlap is removed"
; MUI2 leaves these two defined after the installer's page.
!undef MUI_INSTFILESPAGE_ABORTHEADER_TEXT
!undef MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT
!define MUI_INSTFILESPAGE_ABORTHEADER_TEXT "Vorlap was not removed"
!define MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT "Nothing was changed; the list below says why."
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

SubCaption 4 "$Outcome"
UninstallSubCaption 2 "$Outcome"

VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} ${VERSION} setup: the Winamp plug-in that resumes playback"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${PUBLISHER}, MIT licence"

; --- Shared by installer and uninstaller -------------------------------------

!macro ShowOutcomeFunction prefix
Function ${prefix}ShowOutcome
    SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:$(^Name) Setup$Outcome"
FunctionEnd
!macroend
!insertmacro ShowOutcomeFunction ""
!insertmacro ShowOutcomeFunction "un."

; A running player keeps the DLL loaded and rewrites plugin.ini when it
; quits, over whatever setup has changed: nothing is touched until it is gone.
; Silent runs cannot ask and give up at once.
!macro WaitForPlayerClosedFunction prefix
Function ${prefix}WaitForPlayerClosed
check:
    FindWindow $0 "${PLAYER_CLASS}"
    StrCmp $0 0 closed
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "Winamp is running.$\r$\nClose Winamp, then press Retry." \
        /SD IDCANCEL IDRETRY check
    StrCpy $Outcome ": Cancelled"
    Abort "Cancelled: Winamp is still running. Nothing was changed."
closed:
FunctionEnd
!macroend
!insertmacro WaitForPlayerClosedFunction ""
!insertmacro WaitForPlayerClosedFunction "un."

; --- Installer ---------------------------------------------------------------

Function .onInit
    StrCpy $Outcome ": Completed"
FunctionEnd

Function ShowFolderHint
    ${If} ${FileExists} "$INSTDIR\winamp.exe"
        SendMessage $FolderHint ${WM_SETTEXT} 0 "STR:"
    ${Else}
        SendMessage $FolderHint ${WM_SETTEXT} 0 "STR:There is no winamp.exe in this folder: choose the folder Winamp is installed in."
    ${EndIf}
FunctionEnd

; The line under the folder box that shows the space available says why
; Install is disabled instead.
Function DirectoryShow
    StrCpy $FolderHint $mui.DirectoryPage.SpaceAvailable
    Call ShowFolderHint
FunctionEnd

; Not called in silent mode: the section checks again.
Function .onVerifyInstDir
    Call ShowFolderHint
    IfFileExists "$INSTDIR\winamp.exe" +2
    Abort
FunctionEnd

; The entry goes where the install's rights are: per machine for an elevated
; install under Program Files, where another account's list would miss it
; otherwise; for this user everywhere else.
Function SelectEntryHive
    SetShellVarContext current
    UserInfo::GetAccountType
    Pop $0
    StrCmp $0 "Admin" 0 done
    StrCpy $1 "$INSTDIR\"
    StrLen $2 "$PROGRAMFILES\"
    StrCpy $3 $1 $2
    StrCmp $3 "$PROGRAMFILES\" machine
    StrLen $2 "$PROGRAMFILES64\"
    StrCpy $3 $1 $2
    StrCmp $3 "$PROGRAMFILES64\" machine done
machine:
    SetShellVarContext all
done:
FunctionEnd

Section "Vorlap" SectionPlugin
    ${IfNot} ${FileExists} "$INSTDIR\winamp.exe"
        StrCpy $Outcome ": Failed"
        Abort "There is no winamp.exe in $INSTDIR: choose the folder Winamp is installed in."
    ${EndIf}
    Call WaitForPlayerClosed

    SetOutPath "$INSTDIR\Plugins"
    ; A player of another name may still hold the old DLL loaded, and a
    ; loaded DLL cannot be overwritten: with "try" File fails with the error
    ; flag instead of NSIS's own abort/retry/ignore box.
    SetOverwrite try
copy:
    ClearErrors
    File "/oname=gen_vorlap.dll" "${DLL}"
    IfErrors 0 copied
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "gen_vorlap.dll in $INSTDIR\Plugins is in use.$\r$\nClose Winamp, then press Retry." \
        /SD IDCANCEL IDRETRY copy
    StrCpy $Outcome ": Failed"
    Abort "gen_vorlap.dll could not be replaced; Winamp is probably running."
copied:
    SetOverwrite on

    WriteUninstaller "$INSTDIR\Plugins\${UNINSTALLER}"

    Call SelectEntryHive
    ; An upgrade may find the entry an earlier install wrote in the other
    ; hive for this folder: one entry is enough.
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == "$INSTDIR\Plugins"
        DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ${EndIf}
    ${If} $1 == "$INSTDIR\Plugins"
        DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${EndIf}
    SectionGetSize ${SectionPlugin} $0
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION} (Winamp plug-in)"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Plugins\gen_vorlap.dll,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR\Plugins"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}" /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    SetShellVarContext current
SectionEnd

; --- Uninstaller -------------------------------------------------------------

Function un.onInit
    StrCpy $Outcome ": Completed"
FunctionEnd

; Removes every [Vorlap] section of the INI file on the stack and leaves each
; other byte as it was; a file without one is not touched. The profile
; functions would rewrite the other sections in their own layout, and text
; reads would pass each byte through the code page, so this copies bytes.
Function un.RemoveVorlapSection
    Exch $R0 ; the file
    Push $R1 ; the input
    Push $R2 ; the output
    Push $R3 ; a byte
    Push $R4 ; 1 while inside a [Vorlap] section
    Push $R5 ; the section name read at a line start
    Push $R6 ; 1 once a section was left out
    Push $R7 ; where the line starts
    Push $R8

    IfFileExists $R0 0 done
    ClearErrors
    FileOpen $R1 $R0 r
    IfErrors done
    FileOpen $R2 "$R0.vorlap-new" w
    IfErrors close_input
    StrCpy $R4 0
    StrCpy $R6 0
line:
    ; A header is "[name]" after blanks; read it ahead, then go back to copy.
    FileSeek $R1 0 CUR $R7
    StrCpy $R5 ""
blank:
    ClearErrors
    FileReadByte $R1 $R3
    IfErrors end
    IntCmp $R3 32 blank
    IntCmp $R3 9 blank
    IntCmp $R3 91 0 rewind rewind ; "["
name:
    ClearErrors
    FileReadByte $R1 $R3
    IfErrors rewind
    IntCmp $R3 93 header ; "]"
    IntCmp $R3 10 rewind
    IntCmp $R3 13 rewind
    IntCmp $R3 127 0 0 rewind ; non-ASCII: not ours
    StrLen $R8 $R5
    IntCmp $R8 32 rewind 0 rewind ; longer than any name of ours
    IntFmt $R3 "%c" $R3
    StrCpy $R5 "$R5$R3"
    Goto name
header:
    StrCpy $R4 0
    StrCmp $R5 "Vorlap" 0 rewind ; StrCmp ignores case, as the profile functions do
    StrCpy $R4 1
    StrCpy $R6 1
rewind:
    FileSeek $R1 $R7 SET
copy:
    ClearErrors
    FileReadByte $R1 $R3
    IfErrors end
    IntCmp $R4 1 +2
    FileWriteByte $R2 $R3
    IntCmp $R3 10 line copy copy
end:
    FileClose $R2
close_input:
    FileClose $R1
    IntCmp $R6 1 replace
    Delete "$R0.vorlap-new"
    Goto done
replace:
    Delete $R0
    Rename "$R0.vorlap-new" $R0
done:
    Pop $R8
    Pop $R7
    Pop $R6
    Pop $R5
    Pop $R4
    Pop $R3
    Pop $R2
    Pop $R1
    Pop $R0
FunctionEnd

Function un.DeleteEntryOfThisFolder
    ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    StrCmp $0 $INSTDIR 0 +2
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
FunctionEnd

Section "Uninstall"
    Call un.WaitForPlayerClosed
    ; Same reason as on install: the DLL stays while a player holds it.
    ; Nothing else is removed until it is gone, so a cancelled uninstall can
    ; be rerun.
remove:
    ClearErrors
    Delete "$INSTDIR\gen_vorlap.dll"
    IfErrors 0 removed
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "gen_vorlap.dll in $INSTDIR is in use.$\r$\nClose Winamp, then press Retry." \
        /SD IDCANCEL IDRETRY remove
    StrCpy $Outcome ": Failed"
    Abort "gen_vorlap.dll could not be removed; Winamp is probably running."
removed:
    ; plugin.ini is shared by all of the player's plug-ins: only our section
    ; goes, from the player folder's file and from the one the player keeps
    ; for the user running this in the application data folder.
    SetShellVarContext current
    Push "$INSTDIR\plugin.ini"
    Call un.RemoveVorlapSection
    Push "$APPDATA\Winamp\Plugins\plugin.ini"
    Call un.RemoveVorlapSection

    SetShellVarContext all
    Call un.DeleteEntryOfThisFolder
    SetShellVarContext current
    Call un.DeleteEntryOfThisFolder
    Delete "$INSTDIR\${UNINSTALLER}"
SectionEnd
