; Installer of the Vorlap plug-in: puts gen_vorlap.dll into the player's
; Plugins folder and registers an uninstaller.
;
; Built by CMake (target installer) in two runs, from the build folder:
;   makensis -NOCD -DVERSION_H=<vorlap_version.h> -DUNINSTALLER_ONLY -DOUTFILE=<throwaway.exe> vorlap.nsi
;     writes uninstall-vorlap.exe into the current folder;
;   makensis -DVERSION_H=<vorlap_version.h> -DDLL=<built gen_vorlap.dll>
;            -DUNINSTALLER_EXE=<that uninstall-vorlap.exe> -DOUTFILE=<vorlap-setup.exe> vorlap.nsi
; NSIS gives an uninstaller that the setup writes at run time the setup's own
; version information; made on its own, it carries a description of its own,
; and the setup copies it as a file, which the section's size then counts.
; Silent use: vorlap-setup.exe /S [/D=<player folder>]   (/D= must come last, unquoted)
; Exit codes: 0 installed, 1 cancelled on a page, 2 refused or failed (nothing
; is written when the folder has no player or the player is running).

!ifndef VERSION_H
    !error "define VERSION_H (the generated vorlap_version.h) on the makensis command line"
!endif
!ifndef OUTFILE
    !error "define OUTFILE on the makensis command line"
!endif
!ifndef UNINSTALLER_ONLY
    !ifndef DLL
        !error "define DLL on the makensis command line"
    !endif
    !ifndef UNINSTALLER_EXE
        !error "define UNINSTALLER_EXE (made with -DUNINSTALLER_ONLY) on the makensis command line"
    !endif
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
!include nsDialogs.nsh
; Win32 numbers that NSIS's headers leave out.
!define /ifndef GW_OWNER 4
!define /ifndef SWP_NOZORDER 0x0004
!define /ifndef SWP_NOACTIVATE 0x0010
!define /ifndef DM_SETDEFID 0x0401

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; The player's default folder lies under Program Files.
RequestExecutionLevel admin
BrandingText "${PRODUCT} ${VERSION}"
; The folder page's lines for the space needed and free say why Install is
; disabled instead (see DirectoryShow).
SpaceTexts none

; The player records its folder as the default value of this key, for the
; user who installed it. /D= on the command line overrides both. The closing
; backslash keeps Browse from appending "Winamp" to the folder chosen there.
InstallDir "$PROGRAMFILES\Winamp\"
InstallDirRegKey HKCU "Software\Winamp" ""

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vorlap"
; The uninstaller sits beside the DLL, so $INSTDIR in it is the Plugins folder.
!define UNINSTALLER "uninstall-vorlap.exe"
!define PLAYER_CLASS "Winamp v1.x"
; The DLL's CompanyName, and the name the list of installed programs shows.
!define PUBLISHER "Vorlap"
!define COPYRIGHT "Vorlap developers, MIT licence"

; The end of the title bar once the files page is done: NSIS shows
; ": Completed" there on every way out unless told otherwise.
Var Outcome
; Why the files page stopped, for its header.
Var Reason

!define MUI_ICON "${NSISDIR}\Contrib\Graphics\Icons\modern-install.ico"
!define MUI_UNICON "${NSISDIR}\Contrib\Graphics\Icons\modern-uninstall.ico"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING

; --- Shared by installer and uninstaller -------------------------------------

; The files page's leave function, which NSIS calls as soon as the sections
; are done. After a cancel or a failure NSIS would leave Cancel as the only
; way out, Next and Back greyed, the bar half-filled and the reason in the
; hidden details list; so this page ends here instead, before NSIS sets those
; buttons: the reason in the header and the list, one Close button, no bar.
!macro ShowOutcomeFunction prefix caption failed
Function ${prefix}ShowOutcome
    SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:${caption}$Outcome"
    IfAbort 0 done
    !insertmacro MUI_HEADER_TEXT "${failed}" "$Reason"
    ShowWindow $mui.InstFilesPage.ProgressBar ${SW_HIDE}
    ShowWindow $mui.InstFilesPage.ShowLogButton ${SW_HIDE}
    ShowWindow $mui.InstFilesPage.Log ${SW_SHOW}
    GetDlgItem $0 $HWNDPARENT 3
    ShowWindow $0 ${SW_HIDE}
    GetDlgItem $0 $HWNDPARENT 1
    ShowWindow $0 ${SW_HIDE}
    ; With the sections aborted, Cancel ends the program with exit code 2
    ; and no question.
    GetDlgItem $0 $HWNDPARENT 2
    SendMessage $0 ${WM_SETTEXT} 0 "STR:$(^CloseBtn)"
    EnableWindow $0 1
    SendMessage $HWNDPARENT ${DM_SETDEFID} 2 0
    SendMessage $HWNDPARENT ${WM_NEXTDLGCTL} $0 1
    Abort
done:
FunctionEnd
!macroend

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
    StrCpy $Reason "Winamp is still running. Close it, then run this again."
    Abort "Cancelled: Winamp is still running. Nothing was changed."
closed:
FunctionEnd
!macroend

!macro VersionInformation description
VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${description}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${COPYRIGHT}"
!macroend

!ifndef UNINSTALLER_ONLY

; --- Installer ---------------------------------------------------------------

; The folder page's reason for a disabled Install, where the free space would
; show.
Var FolderHint
; The folder last selected in Browse's tree.
Var Browsed

!define MUI_PAGE_HEADER_TEXT "Choose the Winamp folder"
!define MUI_PAGE_HEADER_SUBTEXT "Choose the folder that holds winamp.exe; Vorlap goes into its Plugins folder."
!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup will copy the Vorlap plug-in into the Plugins folder of \
the Winamp folder below. Choose the Winamp folder, the one that holds winamp.exe, not its Plugins \
folder."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Winamp folder (the one that holds winamp.exe)"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW DirectoryShow
!insertmacro MUI_PAGE_DIRECTORY

!define MUI_PAGE_CUSTOMFUNCTION_LEAVE ShowOutcome
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Vorlap is installed"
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

!insertmacro MUI_LANGUAGE "English"
LangString ^DirBrowseText ${LANG_ENGLISH} "Select the Winamp folder, the one that holds winamp.exe:"

SubCaption 4 "$Outcome"
!insertmacro VersionInformation "${PRODUCT} ${VERSION} setup: the Winamp plug-in that resumes playback"

!insertmacro ShowOutcomeFunction "" "$(^SetupCaption)" "Vorlap was not installed"
!insertmacro WaitForPlayerClosedFunction ""

Function StartPlayerUnelevated
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\winamp.exe"'
FunctionEnd

Function .onInit
    StrCpy $Outcome ": Completed"
FunctionEnd

Function ShowFolderHint
    ${If} ${FileExists} "$INSTDIR\winamp.exe"
        SendMessage $FolderHint ${WM_SETTEXT} 0 "STR:"
    ${Else}
        SendMessage $FolderHint ${WM_SETTEXT} 0 "STR:There is no winamp.exe in this folder: choose the Winamp folder, the one that holds winamp.exe."
    ${EndIf}
FunctionEnd

; The lines under the folder box, where NSIS shows the space needed and
; free, say why Install is disabled instead: the template's line for the
; free space is one line of 150 by 8 dialog units that does not wrap and cuts
; the reason after a few words; the reason gets both lines, as wide as the
; page, and wraps.
; With InstallDir closed by a backslash, the page shows the folder, the
; registered one too, with a backslash after it; the box gets it without.
Function DirectoryShow
    System::Call "user32::GetWindowTextW(p $mui.DirectoryPage.Directory, w.r0, i ${NSIS_MAX_STRLEN})"
    StrCpy $1 $0 "" -1
    StrLen $2 $0
    ${If} $1 == "\"
    ${AndIf} $2 > 3 ; "C:\" stays
        StrCpy $0 $0 -1
        SendMessage $mui.DirectoryPage.Directory ${WM_SETTEXT} 0 "STR:$0"
    ${EndIf}
    StrCpy $FolderHint $mui.DirectoryPage.SpaceAvailable
    ShowWindow $mui.DirectoryPage.SpaceRequired ${SW_HIDE}
    ${NSD_RemoveStyle} $FolderHint ${SS_TYPEMASK} ; SS_LEFT: word wrap
    System::Call "*(i,i,i,i)p.r1"
    System::Call "user32::GetClientRect(p $mui.DirectoryPage, p r1)"
    System::Call "*$1(i,i,i.r2,i.r3)"
    System::Call "user32::GetWindowRect(p $mui.DirectoryPage.SpaceRequired, p r1)"
    System::Call "user32::MapWindowPoints(p 0, p $mui.DirectoryPage, p r1, i 2)"
    System::Call "*$1(i.r4,i.r5,i,i)"
    System::Free $1
    IntOp $2 $2 - $4
    IntOp $3 $3 - $5
    System::Call "user32::SetWindowPos(p $FolderHint, p 0, i $4, i $5, i $2, i $3, i ${SWP_NOZORDER}|${SWP_NOACTIVATE})"
    StrCpy $Browsed ""
    Call ShowFolderHint
FunctionEnd

; Whether Browse is open: $0 1 or 0. Its dialog belongs to the setup's window.
Function IsBrowsing
    StrCpy $0 0
    StrCpy $1 0
next:
    FindWindow $1 "#32770" "" 0 $1
    StrCmp $1 0 done
    System::Call "user32::GetWindow(p r1, i ${GW_OWNER}) p.r2"
    StrCmp $2 $HWNDPARENT 0 next
    StrCpy $0 1
done:
FunctionEnd

; Called for the box's text and, while Browse is open, for the folder
; selected in its tree (NSIS then disables Browse's OK for a folder without
; the player; Wine's browser keeps it enabled). Not called in silent mode:
; the section checks again.
Function .onVerifyInstDir
    Call IsBrowsing
    ${If} $0 == 1
        StrCpy $Browsed $INSTDIR
    ${Else}
        ; NSIS puts the folder chosen in Browse into the box with a
        ; backslash after it (and hands it over here without): that one
        ; goes, one typed by hand stays.
        System::Call "user32::GetWindowTextW(p $mui.DirectoryPage.Directory, w.r1, i ${NSIS_MAX_STRLEN})"
        ${If} $Browsed != ""
        ${AndIf} $1 == "$Browsed\"
            StrCpy $Browsed ""
            SendMessage $mui.DirectoryPage.Directory ${WM_SETTEXT} 0 "STR:$INSTDIR"
        ${EndIf}
        StrCpy $Browsed ""
        Call ShowFolderHint
    ${EndIf}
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
        StrCpy $Reason "There is no winamp.exe in $INSTDIR."
        Abort "There is no winamp.exe in $INSTDIR: choose the Winamp folder, the one that holds winamp.exe."
    ${EndIf}
    Call WaitForPlayerClosed

    SetOutPath "$INSTDIR\Plugins"
    ; A player of another name may still hold the old DLL loaded, and a
    ; loaded DLL cannot be overwritten: with "try" File fails with the error
    ; flag instead of NSIS's own abort/retry/ignore box. A failed File
    ; reports "Skipped:", which is not what happens: the lines say it here.
    SetOverwrite try
    DetailPrint "Copying gen_vorlap.dll into $INSTDIR\Plugins"
copy:
    ClearErrors
    SetDetailsPrint none
    File "/oname=gen_vorlap.dll" "${DLL}"
    SetDetailsPrint both
    IfErrors 0 copied
    DetailPrint "gen_vorlap.dll in $INSTDIR\Plugins is in use"
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "gen_vorlap.dll in $INSTDIR\Plugins is in use.$\r$\nClose Winamp, then press Retry." \
        /SD IDCANCEL IDRETRY copy
    StrCpy $Outcome ": Failed"
    StrCpy $Reason "gen_vorlap.dll is in use; Winamp is probably running. Close it, then run this again."
    Abort "Not installed: gen_vorlap.dll is in use. Nothing was changed."
copied:
    SetOverwrite on
    File "/oname=${UNINSTALLER}" "${UNINSTALLER_EXE}"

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

!else

; --- Uninstaller -------------------------------------------------------------

!define MUI_UNCONFIRMPAGE_TEXT_TOP "Vorlap will be removed from the Plugins folder below. \
From the settings files (plugin.ini in that folder and in your own Winamp settings folder) only \
the [Vorlap] section is removed; every other section in them is kept as it is."
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "Plugins folder:"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.ConfirmShow
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE un.ShowOutcome
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Vorlap is removed"
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

UninstallSubCaption 2 "$Outcome"
!insertmacro VersionInformation "${PRODUCT} ${VERSION} uninstaller: removes the Winamp plug-in"

!insertmacro ShowOutcomeFunction "un." "$(^UninstallCaption)" "Vorlap was not removed"
!insertmacro WaitForPlayerClosedFunction "un."

; This run only makes the uninstaller: the section is never run, and the
; finished uninstaller is copied out before NSIS would pack it.
Section
    WriteUninstaller "${UNINSTALLER}"
SectionEnd
!uninstfinalize 'cp -- "%1" "${UNINSTALLER}"'

Function un.onInit
    StrCpy $Outcome ": Completed"
FunctionEnd

; NSIS shows the folder with a backslash after it; the setup's page shows it
; without.
Function un.ConfirmShow
    System::Call "user32::GetWindowTextW(p $mui.UnConfirmPage.Directory, w.r0, i ${NSIS_MAX_STRLEN})"
    StrCpy $1 $0 "" -1
    StrCmp $1 "\" 0 +3
    StrCpy $0 $0 -1
    SendMessage $mui.UnConfirmPage.Directory ${WM_SETTEXT} 0 "STR:$0"
FunctionEnd

; Removes every [Vorlap] section of the INI file on the stack and leaves each
; other byte as it was; a file without one is not touched. The profile
; functions would rewrite the other sections in their own layout, and text
; reads would pass each byte through the code page, so this copies bytes.
; The file is replaced by a copy, which NSIS would report as the shared file
; deleted and another renamed: the details say what happened instead.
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
    SetDetailsPrint none
    IntCmp $R6 1 replace
    Delete "$R0.vorlap-new"
    SetDetailsPrint both
    DetailPrint "Settings file: $R0"
    DetailPrint "  No [Vorlap] section: left as it was"
    Goto done
replace:
    Delete $R0
    Rename "$R0.vorlap-new" $R0
    SetDetailsPrint both
    DetailPrint "Settings file: $R0"
    DetailPrint "  Removed its [Vorlap] section; kept every other section as it was"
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
    StrCpy $Reason "gen_vorlap.dll is in use; Winamp is probably running. Close it, then run this again."
    Abort "Not removed: gen_vorlap.dll is in use. Nothing was changed."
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

!endif
