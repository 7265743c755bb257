; Installer of the Vorlap plug-in: puts gen_vorlap.dll into the player's
; Plugins folder and registers an uninstaller.
;
; Built by CMake (target installer) in two runs, from the build folder:
;   makensis -NOCD -DVERSION_H=<vorlap_version.h> -DICON=<vorlap.ico> -DUNINSTALLER_ONLY
;            -DOUTFILE=<throwaway.exe> vorlap.nsi
;     writes uninstall-vorlap.exe into the current folder;
;   makensis -DVERSION_H=<vorlap_version.h> -DICON=<vorlap.ico> -DPICTURE=<finish page's .bmp>
;            -DDLL=<built gen_vorlap.dll> -DUNINSTALLER_EXE=<that uninstall-vorlap.exe>
;            -DOUTFILE=<vorlap-setup.exe> vorlap.nsi
; NSIS gives an uninstaller that the setup writes at run time the setup's own
; version information; made on its own, it carries a description of its own,
; and the setup copies it as a file, which the section's size then counts.
; Silent use: vorlap-setup.exe /S [/D=<player folder>]; the folder may be
; quoted ("/D=C:\Program Files\Winamp" or /D="..."), or unquoted and last.
; Exit codes: 0 installed, 1 cancelled on a page, 2 refused or failed (nothing
; is written when the folder given cannot be read, has no player, or the
; player is running).
; Silent removal: the entry's QuietUninstallString runs the uninstaller in
; place and waits for it: 0 removed, 2 refused (nothing removed: the player
; of that folder runs, the DLL is in use, or the folder is no copy of
; Vorlap), 3 removed but not completely (a settings file or one of Vorlap's
; own files could not be changed or removed; the DLL and the entry are gone).

!ifndef VERSION_H
    !error "define VERSION_H (the generated vorlap_version.h) on the makensis command line"
!endif
!ifndef OUTFILE
    !error "define OUTFILE on the makensis command line"
!endif
!ifndef ICON
    !error "define ICON (the DLL's vorlap.ico) on the makensis command line"
!endif
!ifndef UNINSTALLER_ONLY
    !ifndef PICTURE
        !error "define PICTURE (the finish page's bitmap) on the makensis command line"
    !endif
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
!define /ifndef LVM_GETCOLUMNWIDTH 0x101D
!define /ifndef SS_LEFTNOWORDWRAP 0x000C
!define /ifndef SS_NOPREFIX 0x0080
!define /ifndef SS_PATHELLIPSIS 0x8000
!define /ifndef ES_MULTILINE 0x0004
!define /ifndef ES_READONLY 0x0800
!define /ifndef WS_EX_CLIENTEDGE 0x0200
!define /ifndef SYNCHRONIZE 0x00100000
!define /ifndef GWL_ID -12
!define /ifndef DWL_DLGPROC 4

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

; Each installed copy has an entry of its own under this key: "Vorlap" for
; the first, "Vorlap 2" and on for copies in other player folders.
!define UNINSTALL_ROOT "Software\Microsoft\Windows\CurrentVersion\Uninstall"
; The uninstaller sits beside the DLL, so $INSTDIR in it is the Plugins folder.
!define UNINSTALLER "uninstall-vorlap.exe"
!define PLAYER_CLASS "Winamp v1.x"
; The DLL's CompanyName and LegalCopyright, and the name the list of
; installed programs shows.
!define PUBLISHER "Vorlap"
!define COPYRIGHT "Vorlap developers"
; The file the plug-in keeps beside each plugin.ini it uses, and its
; replacement for the moment of a save.
!define POINT_FILE "vorlap.point"
; The plug-in's note, beside itself, of the settings files it used other
; than the two the uninstaller looks at anyway.
!define NOTE_FILE "vorlap.settings"
; The file it keeps its settings in, in each settings folder's Plugins folder.
!define SETTINGS_TAIL "\Plugins\plugin.ini"

; The end of the title bar once the files page is done: NSIS shows
; ": Completed" there on every way out unless told otherwise.
Var Outcome
; Why the files page stopped, for its header.
Var Reason
; The player folder, without a backslash after it, as GetFullPathName and
; GetLongPathName give it: its player's windows are the ones in the way.
Var PlayerFolder

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING

; --- Shared by installer and uninstaller -------------------------------------

; The files page's leave function, which NSIS calls as soon as the sections
; are done. After a cancel or a failure NSIS would leave Cancel as the only
; way out, Next and Back greyed, the bar half-filled and the reason in the
; hidden details list; so this page ends here instead, before NSIS sets those
; buttons: the reason in the header and the list, one Close button, no bar.
; The list then takes the room of the status line and the bar above it.
!macro ShowOutcomeFunction prefix caption failed
Function ${prefix}ShowOutcome
    SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:${caption}$Outcome"
    IfAbort 0 done
    !insertmacro MUI_HEADER_TEXT "${failed}" "$Reason"
    ShowWindow $mui.InstFilesPage.Text ${SW_HIDE}
    ShowWindow $mui.InstFilesPage.ProgressBar ${SW_HIDE}
    ShowWindow $mui.InstFilesPage.ShowLogButton ${SW_HIDE}
    System::Call "*(i,i,i,i)p.r1"
    System::Call "user32::GetWindowRect(p $mui.InstFilesPage.Text, p r1)"
    System::Call "user32::MapWindowPoints(p 0, p $mui.InstFilesPage, p r1, i 2)"
    System::Call "*$1(i,i.r3,i,i)"
    System::Call "user32::GetWindowRect(p $mui.InstFilesPage.Log, p r1)"
    System::Call "user32::MapWindowPoints(p 0, p $mui.InstFilesPage, p r1, i 2)"
    System::Call "*$1(i.r2,i,i.r4,i.r5)"
    System::Free $1
    IntOp $4 $4 - $2
    IntOp $5 $5 - $3
    System::Call "user32::SetWindowPos(p $mui.InstFilesPage.Log, p 0, i $2, i $3, i $4, i $5, i ${SWP_NOZORDER}|${SWP_NOACTIVATE})"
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

; The files page's show function: the status line above the bar shows one
; line and cuts the rest; a long folder gets an ellipsis in its middle
; instead, which keeps the line's end ("... is in use").
!macro StatusLineFunction prefix
Function ${prefix}InstFilesShow
    ${NSD_AddStyle} $mui.InstFilesPage.Text ${SS_PATHELLIPSIS}|${SS_NOPREFIX}
    ${NSD_RemoveStyle} $mui.InstFilesPage.Text ${SS_TYPEMASK}
    ${NSD_AddStyle} $mui.InstFilesPage.Text ${SS_LEFTNOWORDWRAP}
FunctionEnd
!macroend

; A running player keeps the DLL loaded and rewrites plugin.ini when it
; quits, over whatever setup has changed: nothing is touched until it is gone.
; Silent runs cannot ask and give up at once.
!macro WaitForPlayerClosedFunction prefix
Function ${prefix}WaitForPlayerClosed
check:
    Call ${prefix}FindOwnPlayer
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

; Who holds a gen_vorlap.dll that cannot be replaced or removed: with a
; window of the player's class up it is the player; with none, another
; program has the file open (a player of another name, a virus scanner).
; Sets $R0 to the prompt's first line's end, $R1 to its second line and
; $R2 to the end page's reason.
!macro DescribeInUseFunction prefix
Function ${prefix}DescribeInUse
    Push $0
    Call ${prefix}FindOwnPlayer
    StrCpy $R0 $0
    Pop $0
    ${If} $R0 != 0
        StrCpy $R0 "is in use: Winamp is running"
        StrCpy $R1 "Close Winamp, then press Retry."
        StrCpy $R2 "gen_vorlap.dll is in use: Winamp is running. Close it, then run this again."
    ${Else}
        StrCpy $R0 "is open in another program"
        StrCpy $R1 "Close the program that has it open, then press Retry."
        StrCpy $R2 "gen_vorlap.dll is open in another program. Close that program, then run this again."
    ${EndIf}
FunctionEnd
!macroend

; The path on the stack, whole (GetFullPathName: no "." or ".." in it),
; in its long form where it exists, and without a backslash after it
; (except a drive's own "C:\"): the form two paths are compared in.
!macro CanonicalFunction prefix
Function ${prefix}Canonical
    Exch $R0
    Push $R1
    Push $R2
    Push $R3
    System::Call "kernel32::GetFullPathNameW(w R0, i ${NSIS_MAX_STRLEN}, w .R1, p 0) i.R2"
    IntCmp $R2 0 strip
    IntCmp $R2 ${NSIS_MAX_STRLEN} strip 0 strip
    StrCpy $R0 $R1
    System::Call "kernel32::GetLongPathNameW(w R0, w .R3, i ${NSIS_MAX_STRLEN}) i.R2"
    IntCmp $R2 0 strip
    IntCmp $R2 ${NSIS_MAX_STRLEN} strip 0 strip
    StrCpy $R0 $R3
strip:
    StrLen $R2 $R0
    IntCmp $R2 3 done done
    StrCpy $R1 $R0 1 -1
    StrCmp $R1 "\" 0 done
    StrCpy $R0 $R0 -1
    Goto strip
done:
    Pop $R3
    Pop $R2
    Pop $R1
    Exch $R0
FunctionEnd

; The folder of the path on the stack ("C:\" for a file on a drive's top),
; or "" for a path without a backslash.
Function ${prefix}FolderOf
    Exch $R0
    Push $R1
    Push $R2
    StrLen $R1 $R0
back:
    IntOp $R1 $R1 - 1
    IntCmp $R1 0 none none
    StrCpy $R2 $R0 1 $R1
    StrCmp $R2 "\" 0 back
    StrCpy $R0 $R0 $R1
    StrCpy $R2 $R0 1 -1
    StrCmp $R2 ":" 0 done
    StrCpy $R0 "$R0\"
    Goto done
none:
    StrCpy $R0 ""
done:
    Pop $R2
    Pop $R1
    Exch $R0
FunctionEnd
!macroend

; What a Windows error code on the stack means for a file, in words.
!macro WhyFailedFunction prefix
Function ${prefix}WhyFailed
    Exch $R0
    ${If} $R0 == 32
        StrCpy $R0 "another program has it open"
    ${ElseIf} $R0 == 33
        StrCpy $R0 "another program has locked part of it"
    ${ElseIf} $R0 == 5
        StrCpy $R0 "access denied"
    ${ElseIf} $R0 == 19
        StrCpy $R0 "the disk is write-protected"
    ${ElseIf} $R0 == 112
        StrCpy $R0 "the disk is full"
    ${Else}
        StrCpy $R0 "Windows error $R0"
    ${EndIf}
    Exch $R0
FunctionEnd
!macroend

; $0: a window of the player's class whose program lies in $PlayerFolder,
; or whose program cannot be told, else 0. A player started from another
; folder holds nothing of this copy: it neither loads this DLL nor writes
; this folder's plugin.ini.
!macro FindOwnPlayerFunction prefix
Function ${prefix}FindOwnPlayer
    Push $1
    Push $2
    Push $3
    StrCpy $0 0
next:
    FindWindow $0 "${PLAYER_CLASS}" "" 0 $0
    StrCmp $0 0 done
    System::Call "user32::GetWindowThreadProcessId(p r0, *i .r1)"
    ; PROCESS_QUERY_LIMITED_INFORMATION
    System::Call "kernel32::OpenProcess(i 0x1000, i 0, i r1) p.r2"
    StrCmp $2 0 done
    System::Call "kernel32::QueryFullProcessImageNameW(p r2, i 0, w .r1, *i ${NSIS_MAX_STRLEN}) i.r3"
    System::Call "kernel32::CloseHandle(p r2)"
    StrCmp $3 0 done
    Push $1
    Call ${prefix}FolderOf
    Call ${prefix}Canonical
    Pop $1
    StrCmp $1 $PlayerFolder done next
done:
    Pop $3
    Pop $2
    Pop $1
FunctionEnd
!macroend

; A line of the plug-in's note, on the stack: the settings file it names,
; whole and canonical, or "" when the line is not a plugin.ini in a Plugins
; folder. The note is any program's to write: nothing but such a file, and
; the plug-in's own files beside it, is ever touched for it.
!macro NotedSettingsFileFunction prefix
Function ${prefix}NotedSettingsFile
    Exch $R0
    Push $R1
    Push $R2
    ; A whole path: a drive and a backslash, or a share.
    StrCpy $R1 $R0 2 1
    StrCmp $R1 ":\" whole
    StrCpy $R1 $R0 2
    StrCmp $R1 "\\" 0 refuse
    StrCpy $R1 $R0 1 2
    StrCmp $R1 "." refuse ; a device path
    StrCmp $R1 "\" refuse
whole:
    ; No wildcard (Delete would take it as one), quote or stream name.
    StrCpy $R2 0
scan:
    StrCpy $R1 $R0 1 $R2
    StrCmp $R1 "" checked
    IntOp $R2 $R2 + 1
    StrCmp $R1 "*" refuse
    StrCmp $R1 "?" refuse
    StrCmp $R1 '"' refuse
    StrCmp $R1 "<" refuse
    StrCmp $R1 ">" refuse
    StrCmp $R1 "|" refuse
    StrCmp $R1 ":" 0 scan
    IntCmp $R2 2 scan refuse refuse
checked:
    Push $R0
    Call ${prefix}Canonical
    Pop $R0
    StrCpy $R1 $R0 19 -19
    StrCmp $R1 "${SETTINGS_TAIL}" done refuse
refuse:
    StrCpy $R0 ""
done:
    Pop $R2
    Pop $R1
    Exch $R0
FunctionEnd
!macroend

; Removes the entries of copies whose folder is gone, deleted by hand: the
; list's entry would stay for good, its uninstaller gone with the folder.
; A folder on a drive that is not there now (a network share, a removable
; disk) keeps its entry. For the hive SHCTX stands for.
!macro DropStaleEntriesFunction prefix
Function ${prefix}DropStaleEntries
    Push $R1
    Push $R2
    Push $R3
    Push $R4
    StrCpy $R2 0
next:
    EnumRegKey $R1 SHCTX "${UNINSTALL_ROOT}" $R2
    StrCmp $R1 "" done
    IntOp $R2 $R2 + 1
    StrCpy $R3 $R1 6
    StrCmp $R3 "Vorlap" 0 next
    ReadRegStr $R3 SHCTX "${UNINSTALL_ROOT}\$R1" "InstallLocation"
    StrCpy $R4 $R3 2 1
    StrCmp $R4 ":\" 0 next
    IfFileExists "$R3\*.*" next
    StrCpy $R4 $R3 3
    IfFileExists "$R4*.*" 0 next
    DeleteRegKey SHCTX "${UNINSTALL_ROOT}\$R1"
    !insertmacro Say "${prefix}" "Removed the entry of a copy whose folder is gone: $R3"
    IntOp $R2 $R2 - 1
    Goto next
done:
    Pop $R4
    Pop $R3
    Pop $R2
    Pop $R1
FunctionEnd
!macroend

; Prints the line on the stack into the details list, in as many lines as
; the list needs to show it whole: a line wider than the list ends in "..."
; there, and the end of a long folder is lost. Lines break after a backslash
; or before a blank; the lines after the first are indented.
!macro PrintWrappedFunction prefix
Function ${prefix}PrintWrapped
    Exch $R0 ; what is left to print
    Push $R1 ; the room, in pixels
    Push $R2 ; the list's device context
    Push $R3 ; the font selected before
    Push $R4 ; the indent
    Push $R5 ; a candidate break
    Push $R6 ; the best break so far
    Push $R7 ; the length left
    Push $R8 ; a character, a measured width
    Push $R9 ; the SIZE the width is measured into
    StrCmp $mui.InstFilesPage.Log "" whole
    IntCmp $mui.InstFilesPage.Log 0 whole
    SendMessage $mui.InstFilesPage.Log ${LVM_GETCOLUMNWIDTH} 0 0 $R1
    ; The list draws a label a few pixels in from either side.
    IntOp $R1 $R1 - 12
    IntCmp $R1 0 whole whole
    System::Call "user32::GetDC(p $mui.InstFilesPage.Log) p.R2"
    SendMessage $mui.InstFilesPage.Log ${WM_GETFONT} 0 0 $R3
    System::Call "gdi32::SelectObject(p R2, p R3) p.R3"
    System::Call "*(i,i)p.R9"
    StrCpy $R4 ""
next_line:
    StrCpy $R8 "$R4$R0"
    Call ${prefix}MeasureWidth
    IntCmp $R8 $R1 print_rest print_rest
    StrLen $R7 $R0
    StrCpy $R5 1
    StrCpy $R6 0
scan:
    IntCmp $R5 $R7 0 0 cut
    StrCpy $R8 $R0 1 $R5 ; the character after a break before it
    StrCmp $R8 " " candidate
    IntOp $R8 $R5 - 1
    StrCpy $R8 $R0 1 $R8
    StrCmp $R8 "\" candidate
    IntOp $R5 $R5 + 1
    Goto scan
candidate:
    StrCpy $R8 $R0 $R5
    StrCpy $R8 "$R4$R8"
    Call ${prefix}MeasureWidth
    IntCmp $R8 $R1 0 0 cut
    StrCpy $R6 $R5
    IntOp $R5 $R5 + 1
    Goto scan
cut:
    ; No break fits: the line is cut where the room ends.
    IntCmp $R6 0 0 0 print_part
    StrCpy $R6 1
widen:
    IntOp $R5 $R6 + 1
    IntCmp $R5 $R7 0 0 print_part
    StrCpy $R8 $R0 $R5
    StrCpy $R8 "$R4$R8"
    Call ${prefix}MeasureWidth
    IntCmp $R8 $R1 0 0 print_part
    StrCpy $R6 $R5
    Goto widen
print_part:
    StrCpy $R8 $R0 $R6
    DetailPrint "$R4$R8"
    StrCpy $R0 $R0 "" $R6
trim:
    StrCpy $R8 $R0 1
    StrCmp $R8 " " 0 +3
    StrCpy $R0 $R0 "" 1
    Goto trim
    StrCpy $R4 "      "
    StrCmp $R0 "" done next_line
print_rest:
    DetailPrint "$R4$R0"
done:
    System::Free $R9
    System::Call "gdi32::SelectObject(p R2, p R3)"
    System::Call "user32::ReleaseDC(p $mui.InstFilesPage.Log, p R2)"
    Goto end
whole:
    DetailPrint $R0
end:
    Pop $R9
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

; $R8: the width of the text in $R8 in the list's font ($R2, $R9 as above).
Function ${prefix}MeasureWidth
    Push $0
    StrLen $0 $R8
    System::Call "gdi32::GetTextExtentPoint32W(p R2, w R8, i r0, p R9)"
    System::Call "*$R9(i.R8,i)"
    Pop $0
FunctionEnd
!macroend

!macro Say prefix text
    Push "${text}"
    Call ${prefix}PrintWrapped
!macroend

; The entry of an installed copy under the uninstall key in the hive SHCTX
; stands for: $R0 the folder, $R1 set to the entry's key name or "".
!macro EntryOfFunction prefix
Function ${prefix}EntryOf
    Push $R2
    Push $R3
    StrCpy $R2 0
next:
    EnumRegKey $R1 SHCTX "${UNINSTALL_ROOT}" $R2
    StrCmp $R1 "" done
    IntOp $R2 $R2 + 1
    StrCpy $R3 $R1 6
    StrCmp $R3 "Vorlap" 0 next
    ReadRegStr $R3 SHCTX "${UNINSTALL_ROOT}\$R1" "InstallLocation"
    StrCmp $R3 "" next
    Push $R3
    Call ${prefix}Canonical
    Pop $R3
    StrCmp $R3 $R0 done next
done:
    Pop $R3
    Pop $R2
FunctionEnd
!macroend

!macro VersionInformation description
VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${FILE_VERSION}"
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
; The box's text that the reason under it was found for.
Var HintFor
; The hidden nsDialogs dialog that carries the folder page's timer.
Var TimerDialog
; What the next start of the player does, for the finish page.
Var FinishText
; 1 when the folder had a gen_vorlap.dll before this install.
Var HadCopy

!define MUI_PAGE_HEADER_TEXT "Choose the Winamp folder"
!define MUI_PAGE_HEADER_SUBTEXT "Choose the folder that holds winamp.exe; Vorlap goes into its Plugins folder."
!define MUI_DIRECTORYPAGE_TEXT_TOP "Setup will copy the Vorlap plug-in into the Plugins folder of \
the Winamp folder below. Choose the Winamp folder, the one that holds winamp.exe, not its Plugins \
folder."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Winamp folder (the one that holds winamp.exe)"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW DirectoryShow
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY

!define MUI_PAGE_CUSTOMFUNCTION_SHOW InstFilesShow
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE ShowOutcome
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Vorlap is installed"
!insertmacro MUI_PAGE_INSTFILES

!define MUI_WELCOMEFINISHPAGE_BITMAP "${PICTURE}"
!define MUI_FINISHPAGE_TITLE "Vorlap is installed"
; An upgrade's text takes more than three lines.
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_TEXT "$FinishText$\r$\n$\r$\nIts options are in Winamp's preferences: \
General Purpose plug-ins, Vorlap, Configure."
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
!insertmacro StatusLineFunction ""
!insertmacro WaitForPlayerClosedFunction ""
!insertmacro DescribeInUseFunction ""
!insertmacro PrintWrappedFunction ""
!insertmacro EntryOfFunction ""
!insertmacro CanonicalFunction ""
!insertmacro FindOwnPlayerFunction ""
!insertmacro NotedSettingsFileFunction ""
!insertmacro DropStaleEntriesFunction ""

Function StartPlayerUnelevated
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\winamp.exe"'
FunctionEnd

; NSIS reads /D= only unquoted and last, and silently keeps the registered
; folder for any other form, so the whole command line is read here: a
; folder given as "/D=<folder>" or /D="<folder>" is honoured, an unquoted
; one is the rest of the line, as NSIS takes it; one that cannot be read
; ends the setup with exit code 2 before anything is written.
Function ReadFolderArgument
    System::Call "kernel32::GetCommandLineW() w.r0"
    ; The program's own path first, quoted or up to the first blank.
    StrCpy $1 $0 1
    StrCpy $2 1
    StrCmp $1 '"' skip_quoted
skip_plain:
    StrCpy $1 $0 1 $2
    StrCmp $1 "" none
    IntOp $2 $2 + 1
    StrCmp $1 " " arguments skip_plain
skip_quoted:
    StrCpy $1 $0 1 $2
    StrCmp $1 "" none
    IntOp $2 $2 + 1
    StrCmp $1 '"' arguments skip_quoted
arguments:
    StrCpy $0 $0 "" $2
    ; /D= where an argument starts: after a blank, a quote, or at the start.
    StrCpy $2 0
find:
    StrCpy $1 $0 3 $2
    StrCmp $1 "" none
    StrCmp $1 "/D=" 0 find_next ; either case, as StrCmp compares
    IntCmp $2 0 found
    IntOp $3 $2 - 1
    StrCpy $1 $0 1 $3
    StrCmp $1 " " found
    StrCmp $1 '"' quoted_before
find_next:
    IntOp $2 $2 + 1
    Goto find
quoted_before:
    ; "/D=<folder>"
    IntOp $2 $2 + 3
    StrCpy $0 $0 "" $2
    Goto up_to_quote
found:
    IntOp $2 $2 + 3
    StrCpy $0 $0 "" $2
    StrCpy $1 $0 1
    StrCmp $1 '"' 0 rest_of_line
    ; /D="<folder>"
    StrCpy $0 $0 "" 1
up_to_quote:
    StrCpy $2 0
quote_scan:
    StrCpy $1 $0 1 $2
    StrCmp $1 "" refuse ; no closing quote
    StrCmp $1 '"' quote_found
    IntOp $2 $2 + 1
    Goto quote_scan
quote_found:
    StrCpy $0 $0 $2
    Goto check
rest_of_line:
    StrCpy $1 $0 1 -1
    StrCmp $1 " " 0 check
    StrCpy $0 $0 -1
    Goto rest_of_line
check:
    ; A whole path: a drive and a backslash, or a share; no quote in it.
    StrCpy $1 $0 2 1
    StrCmp $1 ":\" path_ok
    StrCpy $1 $0 2
    StrCmp $1 "\\" path_ok refuse
path_ok:
    StrCpy $2 0
no_quote:
    StrCpy $1 $0 1 $2
    StrCmp $1 "" strip
    StrCmp $1 '"' refuse
    IntOp $2 $2 + 1
    Goto no_quote
strip:
    StrLen $2 $0
    IntCmp $2 3 honour honour
    StrCpy $1 $0 1 -1
    StrCmp $1 "\" 0 honour
    StrCpy $0 $0 -1
    Goto strip
honour:
    StrCpy $INSTDIR $0
    Return
refuse:
    MessageBox MB_OK|MB_ICONSTOP "The folder given with /D= cannot be read: $0$\r$\n\
Nothing was changed." /SD IDOK
    SetErrorLevel 2
    Quit
none:
FunctionEnd

Function .onInit
    StrCpy $Outcome ": Completed"
    Call ReadFolderArgument
FunctionEnd

; $0: the reason $INSTDIR cannot take the plug-in, or "".
Function FolderProblem
    StrCpy $0 ""
    ${IfNot} ${FileExists} "$INSTDIR\winamp.exe"
        StrCpy $0 "There is no winamp.exe in this folder: choose the Winamp folder, the one that holds winamp.exe."
        StrCpy $1 $INSTDIR "" -1
        StrCpy $2 $INSTDIR
        StrCmp $1 "\" 0 +2
        StrCpy $2 $INSTDIR -1
        StrCpy $1 $2 8 -8
        ${If} $1 == "\Plugins"
            StrCpy $0 "This is a Plugins folder: choose the folder above it, the Winamp folder that holds winamp.exe."
        ${EndIf}
        StrCpy $1 $2 11 -11
        ${If} $1 == "\winamp.exe"
            StrCpy $0 "This is winamp.exe itself: choose the folder that holds it, the Winamp folder."
        ${EndIf}
    ${EndIf}
FunctionEnd

Function ShowFolderHint
    Call FolderProblem
    SendMessage $FolderHint ${WM_SETTEXT} 0 "STR:$0"
    System::Call "user32::GetWindowTextW(p $mui.DirectoryPage.Directory, w.s, i ${NSIS_MAX_STRLEN})"
    Pop $HintFor
FunctionEnd

; NSIS checks a typed path itself first, and for one it refuses there (the
; path of a file, winamp.exe itself among them) it disables Install without
; calling .onVerifyInstDir, which would give the reason: the line under the
; box would keep the one of the text before. The page has no other hook on
; the box, so a timer finds the text the reason is not yet for.
Function RecheckFolderBox
    Push $0
    Push $1
    Push $2
    Push $INSTDIR
    System::Call "user32::GetWindowTextW(p $mui.DirectoryPage.Directory, w.r0, i ${NSIS_MAX_STRLEN})"
    ${If} $0 S!= $HintFor
        StrCpy $INSTDIR $0
        Call ShowFolderHint
    ${EndIf}
    Pop $INSTDIR
    Pop $2
    Pop $1
    Pop $0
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
    ; nsDialogs sets a timer only on a dialog of its own. Its Create also
    ; puts its own dialog procedure in front of the setup window's, to close
    ; that dialog when the page goes, and only its Show puts the old one back:
    ; left there, the finish page's Create would put it in front of itself
    ; and recurse. This page has no Show, so the setup window gets its own
    ; procedure back at once, and DirectoryLeave closes the dialog.
    System::Call "user32::GetWindowLongW(p $HWNDPARENT, i ${DWL_DLGPROC}) p.r0"
    nsDialogs::Create 1018
    Pop $TimerDialog
    System::Call "user32::SetWindowLongW(p $HWNDPARENT, i ${DWL_DLGPROC}, p r0)"
    ${If} $TimerDialog != error
        ShowWindow $TimerDialog ${SW_HIDE}
        ${NSD_CreateTimer} RecheckFolderBox 100
    ${EndIf}
FunctionEnd

Function DirectoryLeave
    ${If} $TimerDialog != error
        ${NSD_KillTimer} RecheckFolderBox
        System::Call "user32::DestroyWindow(p $TimerDialog)"
    ${EndIf}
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

; $0: 1 when the file on the stack has a [Vorlap] section with a line in
; it, else 0. Read by the profile functions, as the plug-in reads it: they
; read a UTF-16 file as well as one of the code page.
Function HasVorlapSection
    Exch $R0
    Push $R1
    System::Call "kernel32::GetPrivateProfileSectionW(w 'Vorlap', w .R1, i 16, w R0) i.r0"
    IntCmp $0 0 +2
    StrCpy $0 1
    Pop $R1
    Pop $R0
FunctionEnd

; $1: the settings file the plug-in's note names last, the one it used
; last other than the two looked at below, or ""; $0 1 when it has a
; [Vorlap] section, else 0.
Function NotedSectionFile
    Push $2
    Push $3
    StrCpy $3 ""
    ClearErrors
    FileOpen $2 "$INSTDIR\Plugins\${NOTE_FILE}" r
    IfErrors done
line:
    ClearErrors
    FileRead $2 $1
    IfErrors close
    Push $1
    Call TrimLineEnd
    Call NotedSettingsFile
    Pop $1
    StrCmp $1 "" line
    StrCpy $3 $1
    Goto line
close:
    FileClose $2
done:
    StrCpy $1 $3
    StrCpy $0 0
    StrCmp $1 "" +3
    Push $1
    Call HasVorlapSection
    Pop $3
    Pop $2
FunctionEnd

; The line on the stack without its line end.
Function TrimLineEnd
    Exch $R0
    Push $R1
again:
    StrCpy $R1 $R0 1 -1
    StrCmp $R1 "$\n" +2
    StrCmp $R1 "$\r" 0 done
    StrCpy $R0 $R0 -1
    Goto again
done:
    Pop $R1
    Exch $R0
FunctionEnd

; What the player's next start does with this copy, for the finish page. The
; plug-in reads the settings folder's file, or the player folder's while
; that one has no section; an earlier version's section restores the point
; it holds, unless the plug-in is switched off in it.
Function DescribeNextStart
    Call NotedSectionFile
    ${If} $0 == 0
        StrCpy $1 "$APPDATA\Winamp\Plugins\plugin.ini"
        Push $1
        Call HasVorlapSection
    ${EndIf}
    ${If} $0 == 0
        StrCpy $1 "$INSTDIR\Plugins\plugin.ini"
        Push $1
        Call HasVorlapSection
    ${EndIf}
    ${If} $0 == 0
    ${AndIf} $HadCopy == 1
    ${AndIfNot} ${FileExists} "$INSTDIR\Plugins\${NOTE_FILE}"
        ; An earlier copy that left no note used one of the two files, or
        ; a settings folder the player names, which only the player knows.
        StrCpy $FinishText "Setup found no settings of the earlier copy where it can look; if Winamp \
keeps them in a folder it names itself, which Setup cannot know, the next start restores what was \
remembered there."
        Return
    ${EndIf}
    ${If} $0 == 0
        StrCpy $FinishText "Vorlap starts remembering where you stop listening the next time \
Winamp starts; that first start restores nothing."
        Return
    ${EndIf}
    ReadINIStr $2 $1 "Vorlap" "Enable Plugin"
    ReadINIStr $3 $1 "Vorlap" "Seek of File"
    ReadINIStr $4 $1 "Vorlap" "Last Song Name"
    ${If} $2 == "0"
        StrCpy $FinishText "Vorlap kept the settings of the earlier copy, in which it is switched \
off: it leaves Winamp alone until you tick $\"Enable plugin$\" in its options."
    ${ElseIf} $3 == ""
    ${OrIf} $3 == "0"
    ${AndIf} $4 == ""
        StrCpy $FinishText "Vorlap kept the settings of the earlier copy, which has no place \
remembered yet: the next start of Winamp restores nothing, and Vorlap starts remembering then."
    ${Else}
        StrCpy $FinishText "Vorlap kept the settings of the earlier copy and the place it \
remembered: the next time Winamp starts, Vorlap puts you back where you stopped listening."
    ${EndIf}
FunctionEnd

Section "Vorlap" SectionPlugin
    ; "C:\Win amp\.\" and "C:\WINAMP~1" are one folder, with one entry.
    Push $INSTDIR
    Call Canonical
    Pop $INSTDIR
    StrCpy $PlayerFolder $INSTDIR
    Call FolderProblem
    ${If} $0 != ""
        StrCpy $Outcome ": Failed"
        StrCpy $Reason $0
        !insertmacro Say "" "$INSTDIR: $0"
        Abort
    ${EndIf}
    Call WaitForPlayerClosed

    SetDetailsPrint none
    SetOutPath "$INSTDIR\Plugins"
    SetDetailsPrint both
    ; A player of another name may still hold the old DLL loaded, and a
    ; loaded DLL cannot be overwritten: with "try" File fails with the error
    ; flag instead of NSIS's own abort/retry/ignore box. A failed File
    ; reports "Skipped:", which is not what happens: the lines say it here.
    SetOverwrite try
    StrCpy $HadCopy 0
    IfFileExists "$INSTDIR\Plugins\gen_vorlap.dll" 0 +2
    StrCpy $HadCopy 1
    ; The status line only: the list says what came of it.
    SetDetailsPrint textonly
    DetailPrint "Copying gen_vorlap.dll into $INSTDIR\Plugins"
    SetDetailsPrint both
copy:
    ClearErrors
    SetDetailsPrint none
    File "/oname=gen_vorlap.dll" "${DLL}"
    SetDetailsPrint both
    IfErrors 0 copied
    Call DescribeInUse
    SetDetailsPrint listonly
    !insertmacro Say "" "gen_vorlap.dll in $INSTDIR\Plugins $R0"
    SetDetailsPrint textonly
    DetailPrint "gen_vorlap.dll in $INSTDIR\Plugins $R0"
    SetDetailsPrint both
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "gen_vorlap.dll in $INSTDIR\Plugins $R0.$\r$\n$R1" \
        /SD IDCANCEL IDRETRY copy
    StrCpy $Outcome ": Failed"
    StrCpy $Reason $R2
    Abort "Not installed: gen_vorlap.dll could not be replaced. Nothing was changed."
copied:
    !insertmacro Say "" "Copied gen_vorlap.dll into $INSTDIR\Plugins"
    SetOverwrite on
    File "/oname=${UNINSTALLER}" "${UNINSTALLER_EXE}"
    Call DescribeNextStart

    ; An upgrade may find the entry an earlier install wrote for this folder,
    ; in either hive: one entry is enough. Another folder's copy keeps its
    ; own, and this one gets the first name neither hive uses.
    StrCpy $R0 "$INSTDIR\Plugins"
    SetShellVarContext all
    Call EntryOf
    StrCmp $R1 "" +2
    DeleteRegKey SHCTX "${UNINSTALL_ROOT}\$R1"
    SetShellVarContext current
    Call EntryOf
    StrCmp $R1 "" +2
    DeleteRegKey SHCTX "${UNINSTALL_ROOT}\$R1"
    StrCpy $R1 "Vorlap"
    StrCpy $R2 1
free_name:
    SetShellVarContext all
    ClearErrors
    EnumRegValue $0 SHCTX "${UNINSTALL_ROOT}\$R1" 0
    IfErrors 0 taken
    SetShellVarContext current
    ClearErrors
    EnumRegValue $0 SHCTX "${UNINSTALL_ROOT}\$R1" 0
    IfErrors free
taken:
    IntOp $R2 $R2 + 1
    StrCpy $R1 "Vorlap $R2"
    Goto free_name
free:
    Call SelectEntryHive
    !define ENTRY "${UNINSTALL_ROOT}\$R1"
    SectionGetSize ${SectionPlugin} $0
    ; The list cuts a long name: the folder's own name comes first, so two
    ; copies differ in the part it shows.
    Push $INSTDIR
    Call FolderOf
    Pop $4
    StrLen $2 $4
    StrCpy $3 $4 1 -1
    StrCmp $3 "\" +2
    IntOp $2 $2 + 1
    StrCpy $4 $INSTDIR "" $2
    WriteRegStr SHCTX "${ENTRY}" "DisplayName" "${PRODUCT} ${VERSION} in $4 (Winamp plug-in in $INSTDIR)"
    WriteRegStr SHCTX "${ENTRY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${ENTRY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${ENTRY}" "DisplayIcon" "$INSTDIR\Plugins\gen_vorlap.dll,0"
    WriteRegStr SHCTX "${ENTRY}" "InstallLocation" "$INSTDIR\Plugins"
    WriteRegStr SHCTX "${ENTRY}" "UninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}"'
    ; The uninstaller run plainly copies itself away, starts the copy and
    ; returns at once with exit code 0; run in place (_?=, last and unquoted,
    ; as NSIS reads it) it does the work itself and returns its exit code.
    WriteRegStr SHCTX "${ENTRY}" "QuietUninstallString" '"$INSTDIR\Plugins\${UNINSTALLER}" /S _?=$INSTDIR\Plugins'
    WriteRegDWORD SHCTX "${ENTRY}" "EstimatedSize" $0
    WriteRegDWORD SHCTX "${ENTRY}" "NoModify" 1
    WriteRegDWORD SHCTX "${ENTRY}" "NoRepair" 1
    !undef ENTRY
    SetShellVarContext all
    Call DropStaleEntries
    SetShellVarContext current
    Call DropStaleEntries
SectionEnd

!else
; --- Uninstaller -------------------------------------------------------------

; The Plugins folder of another registered copy whose DLL is still there, or
; "": that copy's player keeps using the settings folder's plugin.ini.
Var OtherCopy
; The confirm page's text and header line, which depend on it.
Var ConfirmText
Var ConfirmTitle
; The user's own settings file, as un.Canonical gives it.
Var UserSettingsFile
; 1 once something could not be removed; the files page's last line.
Var Partial
Var Completed
Var FinishHeader
Var FinishSubheader
; un.RemoveVorlapSection's result, and its state while it copies.
Var SectionGone
Var WriteFailed
Var FileSize
Var Unit
Var BigEndian
Var Swapped
Var Position

!define /ifndef FILE_ATTRIBUTE_READONLY 0x1
!define /ifndef FILE_ATTRIBUTE_DIRECTORY 0x10
!define /ifndef FILE_ATTRIBUTE_NORMAL 0x80
!define /ifndef GENERIC_READ 0x80000000
!define /ifndef GENERIC_WRITE 0x40000000
!define /ifndef FILE_SHARE_READ 0x1
!define /ifndef FILE_SHARE_WRITE 0x2
!define /ifndef OPEN_EXISTING 3
!define /ifndef CREATE_ALWAYS 2
!define /ifndef MOVEFILE_REPLACE_EXISTING 0x1
!define /ifndef MOVEFILE_WRITE_THROUGH 0x8

!define MUI_PAGE_HEADER_SUBTEXT "$ConfirmTitle"
!define MUI_UNCONFIRMPAGE_TEXT_TOP "$ConfirmText"
!define MUI_UNCONFIRMPAGE_TEXT_LOCATION "Plugins folder:"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.ConfirmShow
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.InstFilesShow
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE un.ShowOutcome
; MUI sets these after the page's leave function: a removal that left
; something behind says so in them.
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "$FinishHeader"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "$FinishSubheader"
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

UninstallSubCaption 2 "$Outcome"
CompletedText "$Completed"
!insertmacro VersionInformation "${PRODUCT} ${VERSION} uninstaller: removes the Winamp plug-in"

!insertmacro ShowOutcomeFunction "un." "$(^UninstallCaption)" "Vorlap was not removed"
!insertmacro StatusLineFunction "un."
!insertmacro WaitForPlayerClosedFunction "un."
!insertmacro DescribeInUseFunction "un."
!insertmacro PrintWrappedFunction "un."
!insertmacro EntryOfFunction "un."
!insertmacro CanonicalFunction "un."
!insertmacro WhyFailedFunction "un."
!insertmacro FindOwnPlayerFunction "un."
!insertmacro NotedSettingsFileFunction "un."
!insertmacro DropStaleEntriesFunction "un."

; This run only makes the uninstaller: the section is never run, and the
; finished uninstaller is copied out before NSIS would pack it.
Section
    WriteUninstaller "${UNINSTALLER}"
SectionEnd
!uninstfinalize 'cp -- "%1" "${UNINSTALLER}"'

; Finds another copy's entry in the hive SHCTX stands for: sets $OtherCopy.
Function un.FindOtherCopy
    StrCpy $R2 0
next:
    EnumRegKey $R1 SHCTX "${UNINSTALL_ROOT}" $R2
    StrCmp $R1 "" done
    IntOp $R2 $R2 + 1
    StrCpy $R3 $R1 6
    StrCmp $R3 "Vorlap" 0 next
    ReadRegStr $R3 SHCTX "${UNINSTALL_ROOT}\$R1" "InstallLocation"
    StrCmp $R3 "" next
    Push $R3
    Call un.Canonical
    Pop $R3
    StrCmp $R3 $INSTDIR next
    IfFileExists "$R3\gen_vorlap.dll" 0 next
    StrCpy $OtherCopy $R3
done:
FunctionEnd

; Sets $R1 to the Plugins folder of another copy, in the hive SHCTX stands
; for, whose note names the settings file $R0, else leaves it.
Function un.NotedByOtherCopy
    Push $R2
    Push $R3
    Push $R4
    Push $R5
    StrCpy $R2 0
next:
    EnumRegKey $R3 SHCTX "${UNINSTALL_ROOT}" $R2
    StrCmp $R3 "" done
    IntOp $R2 $R2 + 1
    StrCpy $R4 $R3 6
    StrCmp $R4 "Vorlap" 0 next
    ReadRegStr $R3 SHCTX "${UNINSTALL_ROOT}\$R3" "InstallLocation"
    StrCmp $R3 "" next
    Push $R3
    Call un.Canonical
    Pop $R3
    StrCmp $R3 $INSTDIR next
    IfFileExists "$R3\gen_vorlap.dll" 0 next
    ClearErrors
    FileOpen $R4 "$R3\${NOTE_FILE}" r
    IfErrors next
line:
    ClearErrors
    FileRead $R4 $R5
    IfErrors close
    Push $R5
    Call un.TrimLineEnd
    Call un.NotedSettingsFile
    Pop $R5
    StrCmp $R5 $R0 0 line
    StrCpy $R1 $R3
close:
    FileClose $R4
    StrCmp $R1 "" next
done:
    Pop $R5
    Pop $R4
    Pop $R3
    Pop $R2
FunctionEnd

; The line on the stack without its line end.
Function un.TrimLineEnd
    Exch $R0
    Push $R1
again:
    StrCpy $R1 $R0 1 -1
    StrCmp $R1 "$\n" +2
    StrCmp $R1 "$\r" 0 done
    StrCpy $R0 $R0 -1
    Goto again
done:
    Pop $R1
    Exch $R0
FunctionEnd

; Run by the copy the in-place uninstaller starts as its last step (see the
; section's end): waits for that process to end, then removes the
; uninstaller it ran from, which Windows keeps while it runs.
Function un.RemoveUninstallerAfter
    System::Call "kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w r0) p.r1"
    ${If} $1 P<> 0
        System::Call "kernel32::WaitForSingleObject(p r1, i 120000)"
        System::Call "kernel32::CloseHandle(p r1)"
    ${EndIf}
    StrCpy $2 0
again:
    ClearErrors
    Delete "$INSTDIR\${UNINSTALLER}"
    IfFileExists "$INSTDIR\${UNINSTALLER}" 0 gone
    IntOp $2 $2 + 1
    IntCmp $2 100 gone
    Sleep 100
    Goto again
gone:
    Delete /REBOOTOK "$EXEPATH"
    SetErrorLevel 0
    Quit
FunctionEnd

Function un.onInit
    StrCpy $Outcome ": Completed"
    StrCpy $Completed "Completed"
    StrCpy $FinishHeader "Vorlap is removed"
    StrCpy $FinishSubheader "$(MUI_UNTEXT_FINISH_SUBTITLE)"
    StrCpy $Partial 0
    ; "/AFTER=<mutex>" ahead of _?=, which NSIS takes off the line.
    StrCpy $1 0
find:
    StrCpy $0 $CMDLINE 7 $1
    StrCmp $0 "" search
    StrCmp $0 "/AFTER=" 0 +5
    IntOp $1 $1 + 7
    StrCpy $0 $CMDLINE "" $1
    Call un.RemoveUninstallerAfter
    Return
    IntOp $1 $1 + 1
    Goto find
search:
    ; _?= is taken as written: "...\Win amp\.\Plugins" is this copy's
    ; folder all the same.
    Push $INSTDIR
    Call un.Canonical
    Pop $INSTDIR
    Push $INSTDIR
    Call un.FolderOf
    Call un.Canonical
    Pop $PlayerFolder
    ; A folder with neither the DLL nor an entry is no copy of Vorlap (a
    ; wrong _?=): nothing there is Vorlap's to remove.
    ${IfNot} ${FileExists} "$INSTDIR\gen_vorlap.dll"
        StrCpy $R0 $INSTDIR
        SetShellVarContext all
        Call un.EntryOf
        StrCpy $R2 $R1
        SetShellVarContext current
        Call un.EntryOf
        ${If} $R1 == ""
        ${AndIf} $R2 == ""
            MessageBox MB_OK|MB_ICONSTOP "Vorlap is not installed in $INSTDIR: there is no \
gen_vorlap.dll there and no entry of it in the list of installed programs.$\r$\nNothing was \
changed." /SD IDOK
            SetErrorLevel 2
            Quit
        ${EndIf}
    ${EndIf}
    StrCpy $OtherCopy ""
    SetShellVarContext all
    Call un.FindOtherCopy
    SetShellVarContext current
    StrCmp $OtherCopy "" 0 +2
    Call un.FindOtherCopy
    ${If} $OtherCopy == ""
        StrCpy $ConfirmTitle "Remove ${PRODUCT} ${VERSION} from your computer."
        StrCpy $ConfirmText "Vorlap will be removed from the Plugins folder below. From each settings \
file it used (plugin.ini there, in your own Winamp settings folder, and any other it noted) only \
the [Vorlap] section goes, with its ${POINT_FILE}; every other section is kept as it is."
    ${Else}
        StrCpy $ConfirmTitle "Remove ${PRODUCT} ${VERSION} from this Winamp folder; the other copy stays."
        StrCpy $ConfirmText "Vorlap will be removed from the Plugins folder below, and from its \
plugin.ini only the [Vorlap] section, with Vorlap's ${POINT_FILE} beside it. Vorlap is still \
installed in another Winamp folder: your own settings folder keeps its section and ${POINT_FILE}."
    ${EndIf}
FunctionEnd

; NSIS shows the folder with a backslash after it, the setup's page shows it
; without; and in a box of one line, which hides a long folder's end. A
; read-only box of several lines with the same place, font and id takes its
; place and wraps the folder.
Function un.ConfirmShow
    System::Call "user32::GetWindowTextW(p $mui.UnConfirmPage.Directory, w.r0, i ${NSIS_MAX_STRLEN})"
    StrCpy $1 $0 "" -1
    StrCmp $1 "\" 0 +2
    StrCpy $0 $0 -1
    System::Call "*(i,i,i,i)p.r1"
    System::Call "user32::GetWindowRect(p $mui.UnConfirmPage.Directory, p r1)"
    System::Call "user32::MapWindowPoints(p 0, p $mui.UnConfirmPage, p r1, i 2)"
    System::Call "*$1(i.r2,i.r3,i.r4,i.r5)"
    System::Free $1
    IntOp $4 $4 - $2
    IntOp $5 $5 - $3
    IntOp $5 $5 * 3
    SendMessage $mui.UnConfirmPage.Directory ${WM_GETFONT} 0 0 $6
    ShowWindow $mui.UnConfirmPage.Directory ${SW_HIDE}
    System::Call "user32::SetWindowLongW(p $mui.UnConfirmPage.Directory, i ${GWL_ID}, i 0)"
    System::Call "user32::CreateWindowExW(i ${WS_EX_CLIENTEDGE}, w 'Edit', w r0, \
        i ${WS_CHILD}|${WS_VISIBLE}|${WS_TABSTOP}|${ES_MULTILINE}|${ES_READONLY}, \
        i r2, i r3, i r4, i r5, p $mui.UnConfirmPage, p 1000, p 0, p 0) p.r7"
    SendMessage $7 ${WM_SETFONT} $6 1
    StrCpy $mui.UnConfirmPage.Directory $7
FunctionEnd

; Something could not be removed: the files page's title, header and last
; line say so, and the exit code is 3. The line on the stack is the
; header's reason when it is the first such thing.
Function un.LeftBehind
    Exch $R0
    ${If} $Partial == 1
        StrCpy $Reason "Some of Vorlap's files and settings could not be removed. See the details below."
    ${Else}
        StrCpy $Reason $R0
    ${EndIf}
    StrCpy $Partial 1
    Pop $R0
FunctionEnd

; Reads the next character of the file $R1 into $R3: a byte, or a UTF-16
; unit when $Unit is 2 (big-endian when $BigEndian is 1). The error flag
; at the file's end or on a failed read.
Function un.ReadUnit
    ClearErrors
    StrCmp $Unit 2 word
    FileReadByte $R1 $R3
    Return
word:
    ; FileReadWord sets no error flag at the file's end, nor when a read
    ; fails: the position tells both.
    FileSeek $R1 0 CUR $Position
    IntOp $Position $Position + 2
    IntCmp $Position $FileSize 0 0 failed
    FileReadWord $R1 $R3
    FileSeek $R1 0 CUR $Swapped
    IntCmp $Swapped $Position 0 failed failed
    StrCmp $BigEndian 1 0 done
    IntOp $Swapped $R3 >> 8
    IntOp $R3 $R3 & 0xFF
    IntOp $R3 $R3 << 8
    IntOp $R3 $R3 | $Swapped
    Goto done
failed:
    SetErrors
done:
FunctionEnd

; Writes $R3, in the same form, to the file $R2; $WriteFailed 1 when it
; could not.
Function un.WriteUnit
    ClearErrors
    StrCmp $Unit 2 word
    FileWriteByte $R2 $R3
    Goto done
word:
    StrCpy $Swapped $R3
    StrCmp $BigEndian 1 0 +5
    IntOp $Swapped $R3 >> 8
    IntOp $Position $R3 & 0xFF
    IntOp $Position $Position << 8
    IntOp $Swapped $Swapped | $Position
    FileWriteWord $R2 $Swapped
done:
    IfErrors 0 +2
    StrCpy $WriteFailed 1
FunctionEnd

; Removes every [Vorlap] section of the INI file on the stack and leaves each
; other byte as it was; a file without one is not touched, and one left with
; nothing but blank lines goes. The profile functions would rewrite the
; other sections in their own layout, and text reads would pass each byte
; through the code page, so this copies bytes: one at a time, or two for a
; file in UTF-16 (a byte-order mark first), which the profile functions
; read and write as well. The copy is written beside it, flushed, and moved
; over it in one step; the file's attributes (read-only, hidden) are the
; copy's then. $SectionGone is 1 when the file has no [Vorlap] section
; left, else 0; what could not be done is in the details and the header.
Function un.RemoveVorlapSection
    Exch $R0 ; the file
    Push $R1 ; the input
    Push $R2 ; the output
    Push $R3 ; a character
    Push $R4 ; 1 while inside a [Vorlap] section
    Push $R5 ; the section name read at a line start
    Push $R6 ; 1 once a section was left out
    Push $R7 ; where the line starts
    Push $R8
    Push $R9 ; 1 once a character other than a blank or a line end was kept

    StrCpy $SectionGone 0
    StrCpy $WriteFailed 0
    StrCpy $Unit 1
    StrCpy $BigEndian 0
    !insertmacro Say "un." "Settings file: $R0"
    System::Call "kernel32::GetFileAttributesW(w R0) i.R8"
    IntCmp $R8 -1 missing
    IntOp $R9 $R8 & ${FILE_ATTRIBUTE_DIRECTORY}
    IntCmp $R9 0 0 not_a_file not_a_file
    System::Call "kernel32::CreateFileW(w R0, i ${GENERIC_READ}, i ${FILE_SHARE_READ}|${FILE_SHARE_WRITE}, p 0, i ${OPEN_EXISTING}, i 0, p 0) i.R1 ?e"
    Pop $R9
    IntCmp $R1 -1 unreadable
    FileSeek $R1 0 END $FileSize
    FileSeek $R1 0 SET
    System::Call "kernel32::CreateFileW(w '$R0.vorlap-new', i ${GENERIC_WRITE}, i 0, p 0, i ${CREATE_ALWAYS}, i ${FILE_ATTRIBUTE_NORMAL}, p 0) i.R2 ?e"
    Pop $R9
    IntCmp $R2 -1 copy_not_made
    StrCpy $R4 0
    StrCpy $R6 0
    StrCpy $R9 0
    ; A byte-order mark goes first, as it was.
    ClearErrors
    FileReadByte $R1 $R3
    FileReadByte $R1 $R5
    IfErrors no_mark
    IntCmp $R3 0xFF 0 not_le not_le
    IntCmp $R5 0xFE 0 not_le not_le
    StrCpy $Unit 2
    Goto mark
not_le:
    IntCmp $R3 0xFE 0 not_be not_be
    IntCmp $R5 0xFF 0 not_be not_be
    StrCpy $Unit 2
    StrCpy $BigEndian 1
    Goto mark
not_be:
    ; UTF-8's mark: bytes copied as bytes, the mark ahead of the first line.
    IntCmp $R3 0xEF 0 no_mark no_mark
    IntCmp $R5 0xBB 0 no_mark no_mark
    FileReadByte $R1 $R8
    IntCmp $R8 0xBF 0 no_mark no_mark
    ClearErrors
    FileWriteByte $R2 0xEF
    FileWriteByte $R2 0xBB
    FileWriteByte $R2 0xBF
    IfErrors write_failed line
mark:
    ClearErrors
    FileWriteByte $R2 $R3
    FileWriteByte $R2 $R5
    IfErrors write_failed line
no_mark:
    FileSeek $R1 0 SET
line:
    ; A header is "[name]" after blanks; read it ahead, then go back to copy.
    FileSeek $R1 0 CUR $R7
    StrCpy $R5 ""
blank:
    Call un.ReadUnit
    IfErrors end
    IntCmp $R3 32 blank
    IntCmp $R3 9 blank
    IntCmp $R3 91 0 rewind rewind ; "["
name:
    Call un.ReadUnit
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
    Call un.ReadUnit
    IfErrors end
    IntCmp $R4 1 copy_next
    Call un.WriteUnit
    StrCmp $WriteFailed 1 write_failed
    IntCmp $R3 32 copy_next
    IntCmp $R3 9 copy_next
    IntCmp $R3 10 copy_next
    IntCmp $R3 13 copy_next
    StrCpy $R9 1
copy_next:
    IntCmp $R3 10 line copy copy
end:
    ; A read that failed ends the copy as the file's end would.
    FileSeek $R1 0 CUR $R8
    StrCmp $R8 $FileSize 0 read_failed
    System::Call "kernel32::FlushFileBuffers(i R2) i.R8 ?e"
    Pop $R7
    IntCmp $R8 0 0 flushed flushed
    StrCpy $R9 $R7
    Goto write_failed
flushed:
    FileClose $R2
    FileClose $R1
    IntCmp $R6 1 replace
    Call un.RemoveCopy
    !insertmacro Say "un." "  No [Vorlap] section: left as it was"
    StrCpy $SectionGone 1
    Goto done
replace:
    ; A read-only file takes no replacement and no removal; the attributes
    ; are put back on whichever file then has its name.
    System::Call "kernel32::GetFileAttributesW(w R0) i.R8"
    IntOp $R7 ${FILE_ATTRIBUTE_READONLY} ~
    IntOp $R7 $R8 & $R7
    System::Call "kernel32::SetFileAttributesW(w R0, i R7)"
    IntCmp $R9 1 keep_rest
    System::Call "kernel32::DeleteFileW(w R0) i.R7 ?e"
    Pop $R9
    IntCmp $R7 0 0 file_removed file_removed
    System::Call "kernel32::SetFileAttributesW(w R0, i R8)"
    Call un.RemoveCopy
    Push $R9
    Call un.WhyFailed
    Pop $R9
    !insertmacro Say "un." "  Could not be removed ($R9): left as it was, with its [Vorlap] section"
    Goto kept
file_removed:
    Call un.RemoveCopy
    !insertmacro Say "un." "  Removed the file: its only section was [Vorlap]"
    StrCpy $SectionGone 1
    Goto done
keep_rest:
    System::Call "kernel32::MoveFileExW(w '$R0.vorlap-new', w R0, i ${MOVEFILE_REPLACE_EXISTING}|${MOVEFILE_WRITE_THROUGH}) i.R7 ?e"
    Pop $R9
    System::Call "kernel32::SetFileAttributesW(w R0, i R8)"
    IntCmp $R7 0 0 replaced replaced
    Call un.RemoveCopy
    Push $R9
    Call un.WhyFailed
    Pop $R9
    !insertmacro Say "un." "  Could not be replaced by its copy without the section ($R9): left as it was, with its [Vorlap] section"
    Goto kept
replaced:
    !insertmacro Say "un." "  Removed its [Vorlap] section; kept every other section as it was"
    StrCpy $SectionGone 1
    Goto done
write_failed:
    FileClose $R2
    FileClose $R1
    Call un.RemoveCopy
    ${If} $R9 == 0
    ${OrIf} $R9 == 1
        StrCpy $R9 "it could not be written"
    ${Else}
        Push $R9
        Call un.WhyFailed
        Pop $R9
    ${EndIf}
    !insertmacro Say "un." "  Its copy without the section could not be written ($R9): left as it was, with its [Vorlap] section"
    Goto kept
read_failed:
    FileClose $R2
    FileClose $R1
    Call un.RemoveCopy
    !insertmacro Say "un." "  Could not be read to its end (another program may have locked part of it): left as it was"
    Goto kept
copy_not_made:
    FileClose $R1
    Push $R9
    Call un.WhyFailed
    Pop $R9
    !insertmacro Say "un." "  Its copy without the section could not be made beside it ($R9): left as it was"
    Goto kept
unreadable:
    Push $R9
    Call un.WhyFailed
    Pop $R9
    !insertmacro Say "un." "  Could not be read ($R9): left as it was"
    Goto kept
not_a_file:
    !insertmacro Say "un." "  A folder of that name stands there: left as it was"
    StrCpy $SectionGone 1
    Goto done
missing:
    !insertmacro Say "un." "  Not there: nothing to remove"
    StrCpy $SectionGone 1
    Goto done
kept:
    Push "A settings file could not be changed: its [Vorlap] section may still be there. See the details below."
    Call un.LeftBehind
done:
    Pop $R9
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

; Removes the copy un.RemoveVorlapSection writes beside the file $R0, when
; it is there; says so when it cannot.
Function un.RemoveCopy
    Push $R7
    Push $R8
    System::Call "kernel32::GetFileAttributesW(w '$R0.vorlap-new') i.R7"
    IntCmp $R7 -1 done
    System::Call "kernel32::DeleteFileW(w '$R0.vorlap-new') i.R7 ?e"
    Pop $R8
    IntCmp $R7 0 0 done done
    Push $R8
    Call un.WhyFailed
    Pop $R8
    !insertmacro Say "un." "  Could not remove plugin.ini.vorlap-new beside it ($R8)"
    Push "A file Vorlap's uninstaller made could not be removed. See the details below."
    Call un.LeftBehind
done:
    Pop $R8
    Pop $R7
FunctionEnd

; Removes the plug-in's own file named on the stack from the folder $0,
; when it is there, and says what became of it.
Function un.RemoveOwnFile
    Exch $R0
    Push $R1
    Push $R2
    System::Call "kernel32::GetFileAttributesW(w '$0\$R0') i.R1"
    IntCmp $R1 -1 done
    System::Call "kernel32::SetFileAttributesW(w '$0\$R0', i ${FILE_ATTRIBUTE_NORMAL})"
    System::Call "kernel32::DeleteFileW(w '$0\$R0') i.R2 ?e"
    Pop $R1
    IntCmp $R2 0 0 removed removed
    Push $R1
    Call un.WhyFailed
    Pop $R1
    !insertmacro Say "un." "  Could not remove $R0 beside it ($R1)"
    Push "One of Vorlap's own files could not be removed. See the details below."
    Call un.LeftBehind
    Goto done
removed:
    !insertmacro Say "un." "  Removed $R0 beside it"
done:
    Pop $R2
    Pop $R1
    Pop $R0
FunctionEnd

; The settings of one folder: the [Vorlap] section of its plugin.ini, and
; the plug-in's own file beside it, with its replacement of a save cut short.
; A section that stays keeps them: the point they hold belongs with it.
Function un.CleanSettingsFolder
    Exch $0
    Push "$0\plugin.ini"
    Call un.RemoveVorlapSection
    ${If} $SectionGone == 1
        Push "${POINT_FILE}"
        Call un.RemoveOwnFile
        Push "${POINT_FILE}.new"
        Call un.RemoveOwnFile
    ${ElseIf} ${FileExists} "$0\${POINT_FILE}*"
        !insertmacro Say "un." "  Kept ${POINT_FILE} beside it, with the section it belongs to"
    ${EndIf}
    Pop $0
FunctionEnd

; The settings files the plug-in's note names: each that is not one of the
; two already done, and that no other copy's note names too.
Function un.CleanNotedSettings
    ClearErrors
    FileOpen $5 "$INSTDIR\${NOTE_FILE}" r
    IfErrors no_note
line:
    ClearErrors
    FileRead $5 $6
    IfErrors close
    Push $6
    Call un.TrimLineEnd
    Pop $6
    StrCmp $6 "" line
    Push $6
    Call un.NotedSettingsFile
    Pop $7
    ${If} $7 == ""
        !insertmacro Say "un." "Vorlap's note names a file that is not a plugin.ini in a Plugins folder: left alone: $6"
        Goto line
    ${EndIf}
    StrCmp $7 "$INSTDIR\plugin.ini" line
    StrCmp $7 "$UserSettingsFile" line
    StrCpy $R0 $7
    StrCpy $R1 ""
    ${If} $OtherCopy != ""
        SetShellVarContext all
        Call un.NotedByOtherCopy
        SetShellVarContext current
        StrCmp $R1 "" 0 +2
        Call un.NotedByOtherCopy
    ${EndIf}
    ${If} $R1 != ""
        !insertmacro Say "un." "Settings file: $7"
        !insertmacro Say "un." "  Kept its [Vorlap] section and ${POINT_FILE}: the copy in $R1 uses it too"
        Goto line
    ${EndIf}
    Push $7
    Call un.FolderOf
    Call un.CleanSettingsFolder
    Goto line
close:
    FileClose $5
    Return
no_note:
    !insertmacro Say "un." "Vorlap left no note (${NOTE_FILE}) of another settings file it used: it used only the files above, or could not write its note beside itself. A settings folder Winamp names itself is not known then, and keeps its [Vorlap] section."
FunctionEnd

Section "Uninstall"
    Call un.WaitForPlayerClosed
    ; Same reason as on install: the DLL stays while a player holds it.
    ; Nothing else is removed until it is gone, so a cancelled uninstall can
    ; be rerun.
    ${IfNot} ${FileExists} "$INSTDIR\gen_vorlap.dll"
        !insertmacro Say "un." "gen_vorlap.dll: not in $INSTDIR (removed already)"
        Goto removed_before
    ${EndIf}
remove:
    ClearErrors
    SetDetailsPrint none
    Delete "$INSTDIR\gen_vorlap.dll"
    SetDetailsPrint both
    IfErrors 0 removed
    Call un.DescribeInUse
    SetDetailsPrint listonly
    !insertmacro Say "un." "gen_vorlap.dll in $INSTDIR $R0"
    SetDetailsPrint textonly
    DetailPrint "gen_vorlap.dll in $INSTDIR $R0"
    SetDetailsPrint both
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "gen_vorlap.dll in $INSTDIR $R0.$\r$\n$R1" \
        /SD IDCANCEL IDRETRY remove
    StrCpy $Outcome ": Failed"
    StrCpy $Reason $R2
    Abort "Not removed: gen_vorlap.dll could not be removed. Nothing was changed."
removed:
    !insertmacro Say "un." "Removed gen_vorlap.dll from $INSTDIR"
removed_before:
    ; plugin.ini is shared by all of the player's plug-ins: only our section
    ; goes, from the player folder's file and from the one the player keeps
    ; for the user running this in the application data folder, which
    ; another copy's player uses too while that copy is installed.
    SetShellVarContext current
    Push "$APPDATA\Winamp${SETTINGS_TAIL}"
    Call un.Canonical
    Pop $UserSettingsFile
    Push $INSTDIR
    Call un.CleanSettingsFolder
    ${If} $OtherCopy == ""
        Push "$APPDATA\Winamp\Plugins"
        Call un.CleanSettingsFolder
    ${ElseIf} ${FileExists} "$APPDATA\Winamp\Plugins\plugin.ini"
    ${OrIf} ${FileExists} "$APPDATA\Winamp\Plugins\${POINT_FILE}*"
        !insertmacro Say "un." "Settings file: $APPDATA\Winamp\Plugins\plugin.ini"
        !insertmacro Say "un." "  Kept its [Vorlap] section and ${POINT_FILE}: Vorlap is still installed in $OtherCopy"
    ${Else}
        !insertmacro Say "un." "Settings file: $APPDATA\Winamp\Plugins\plugin.ini"
        !insertmacro Say "un." "  Not there: nothing to remove"
    ${EndIf}
    ; A settings folder the player names itself: the plug-in notes it.
    Call un.CleanNotedSettings
    StrCpy $0 $INSTDIR
    Push "${NOTE_FILE}"
    Call un.RemoveOwnFile
    Push "${NOTE_FILE}.new"
    Call un.RemoveOwnFile

    StrCpy $R0 $INSTDIR
    SetShellVarContext all
    Call un.EntryOf
    StrCmp $R1 "" +2
    DeleteRegKey SHCTX "${UNINSTALL_ROOT}\$R1"
    Call un.DropStaleEntries
    SetShellVarContext current
    Call un.EntryOf
    StrCmp $R1 "" +2
    DeleteRegKey SHCTX "${UNINSTALL_ROOT}\$R1"
    Call un.DropStaleEntries

    ${If} $Partial == 1
        StrCpy $Outcome ": Not complete"
        StrCpy $Completed "Not complete: what the lines above say could not be done is left as it was"
        StrCpy $FinishHeader "Vorlap was not completely removed"
        StrCpy $FinishSubheader $Reason
        SetErrorLevel 3
    ${EndIf}

    ; Run in place (the entry's quiet command), this program's file cannot
    ; go while it runs: a copy of it waits for this process to end, then
    ; removes it. The process holds a mutex of its own until it ends.
    ${If} $EXEPATH == "$INSTDIR\${UNINSTALLER}"
        System::Call "kernel32::GetCurrentProcessId() i.r0"
        StrCpy $0 "Local\VorlapUninstaller-$0"
        System::Call "kernel32::CreateMutexW(p 0, i 1, w r0) p.r1"
        GetTempFileName $2
        SetDetailsPrint none
        Delete $2
        CopyFiles /SILENT "$EXEPATH" "$2.exe"
        SetDetailsPrint both
        Exec '"$2.exe" /S /AFTER=$0 _?=$INSTDIR'
    ${Else}
        SetDetailsPrint none
        Delete "$INSTDIR\${UNINSTALLER}"
        SetDetailsPrint both
    ${EndIf}
SectionEnd

!endif
