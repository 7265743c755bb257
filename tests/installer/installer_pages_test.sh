#!/bin/bash
# installer_pages_test.sh SETUP SETUP_PAGES RUNNING_PLAYER DLL VERSION_H WORK:
# runs vorlap-setup.exe and its uninstaller in real windows, as a listener
# would, under Wine's X11 driver on a virtual display of its own: a Wine prefix
# of its own under WORK, the pages driven and read by SETUP_PAGES (see
# setup_pages.cpp), and a screenshot of each page in WORK/screenshots.
set -u
setup=$1 setup_pages=$2 running_player=$3 dll=$4 version_h=$5 work=$6
version=$(sed -n 's/^#define VORLAP_VERSION "\(.*\)"$/\1/p' "$version_h")

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for tool in Xvfb import wine wineserver; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAIL: $tool is missing; scripts/setup installs it"
        exit 1
    fi
done

# The other tests' prefix uses the null graphics driver, which shows no
# window; this one draws them on the X display.
mkdir -p "$work"
work=$(cd "$work" && pwd)
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all
unset DISPLAY
if [ ! -f "$WINEPREFIX/.vorlap-x11" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # No Mono or Gecko: wineboot would offer to download them.
    WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1
    # Xvfb has no window manager: Wine then draws the caption and frame itself.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.vorlap-x11"
fi
# Wine 8 as Debian builds it does not find fonts-wine's files (see
# scripts/screenshot); without Marlett the caption buttons show letters.
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"

# A display number no other test or program holds: Xvfb picks it and writes it.
rm -f "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
cleanup() {
    wineserver -k 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 1' INT TERM
for _ in $(seq 600); do
    grep -q '^[0-9]' "$work/display" 2>/dev/null && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q '^[0-9]' "$work/display" 2>/dev/null; then
    echo "FAIL: Xvfb did not start:"
    cat "$work/xvfb.log"
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

# The programs run from C:\vorlap-test, so no Windows path here depends on
# where the build tree lies.
drive_c=$WINEPREFIX/drive_c
tools=$drive_c/vorlap-test
rm -rf "$tools"
mkdir -p "$tools"
cp "$setup" "$tools/vorlap-setup.exe"
cp "$setup_pages" "$tools/setup_pages.exe"
cp "$running_player" "$tools/running_player.exe"
shots=$work/screenshots
rm -rf "$shots"
mkdir -p "$shots"

pages() { wine 'C:\vorlap-test\setup_pages.exe' "$@"; }
# The dump of the dialog showing TEXT (setup_pages show), or nothing.
show() { pages show "$1"; }
line_of() { # DUMP ID: the line of the visible control ID, else of the first ID
    local line
    line=$(grep -m1 "^control $2 [^ ]* at=[^ ]* size=[^ ]* visible=1 " <<<"$1")
    [ -n "$line" ] || line=$(grep -m1 "^control $2 " <<<"$1")
    printf '%s' "$line"
}
text_of() { # LINE: its quoted text
    local text=${1#*\"}
    printf '%s' "${text%\"}"
}
expect_control() { # NAME DUMP ID PATTERN: control ID's line matches the extended regex PATTERN
    local line
    line=$(line_of "$2" "$3")
    grep -qE "$4" <<<"$line" ||
        fail "$1: control $3: expected a line matching '$4', got '${line:-none}'"
}
# Every text the page shows, shows whole.
expect_all_fit() { # NAME DUMP
    local cut
    cut=$(grep -E '^(control [0-9]+ [^ ]+ at=[^ ]+ size=[^ ]+ visible=1 .*fits=0|item fits=0) ' <<<"$2")
    [ -z "$cut" ] || fail "$1: expected every text whole, got these cut off:"$'\n'"$cut"
}

# A screenshot of the dialog DUMP starts with, once two grabs in a row agree
# (the page may still be painting).
screenshot() { # NAME DUMP
    local left top width height geometry previous="" current
    read -r _ left top width height _ <<<"$(head -n1 <<<"$2")"
    geometry="${width}x${height}+${left}+${top}"
    for _ in $(seq 50); do
        current=$(import -display "$DISPLAY" -window root -crop "$geometry" +repage ppm:- 2>/dev/null | md5sum)
        [ "$current" = "$previous" ] && break
        previous=$current
        sleep 0.2
    done
    import -display "$DISPLAY" -window root -crop "$geometry" +repage -strip "$shots/$1.png" ||
        fail "$1: could not save the screenshot"
}

# Starts the setup in the background; finish_setup waits for its exit code.
start_setup() {
    wine 'C:\vorlap-test\vorlap-setup.exe' &
    setup_pid=$!
}
finish_setup() { # NAME EXPECTED_EXIT_CODE
    wait "$setup_pid"
    local rc=$?
    [ $rc -eq "$2" ] || fail "$1: setup's exit code: expected $2, got $rc"
}

# The folders a listener may meet under Program Files: the player's default
# folder, a player in a folder of another name, and a folder without one.
program_files=$drive_c/Program\ Files
player=$program_files/Winamp
other_player=$program_files/MyPlayer
no_player=$program_files/NoPlayer
rm -rf "$player" "$other_player" "$no_player"
for folder in "$player" "$other_player"; do
    mkdir -p "$folder/Plugins"
    printf 'a player' >"$folder/winamp.exe"
done
mkdir -p "$no_player"
# Wine's folder browser opens on the folder in the box only when that folder
# was read since it was made: the first read moves its access time (relatime),
# and the browser then fails to match the folder it parsed with the one it
# lists. Folders a listener has were read long ago.
ls -aR "$program_files" >/dev/null
wine reg delete 'HKCU\Software\Winamp' /f >/dev/null 2>&1
for hive in HKCU HKLM; do
    wine reg delete "$hive\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vorlap" /f >/dev/null 2>&1
done

folder_page="Winamp folder (the one that holds winamp.exe)"
browser="Select the Winamp folder"
no_player_reason="There is no winamp.exe in this folder: choose the Winamp folder, the one that holds winamp.exe."

# Each step below is a function that returns at its first fault that leaves
# nothing to look at; what it left running ends before the next step starts.
setup_pid="" obstacle_pid=""
run_step() { # FUNCTION [ARGUMENTS]
    local before=$failures pid
    "$@"
    if [ $failures -ne "$before" ]; then
        rm -f "$tools"/*.ready
        wineserver -k 2>/dev/null
        # Not a bare wait, which would wait for Xvfb too.
        for pid in $setup_pid $obstacle_pid; do
            wait "$pid" 2>/dev/null
        done
    fi
    setup_pid="" obstacle_pid=""
}
# Sets VAR to the dump of the dialog showing TEXT; a failure of NAME if none shows.
need() { # VAR NAME TEXT
    local dump
    dump=$(pages show "$3") || { fail "$2: expected a window showing '$3', got none"; return 1; }
    printf -v "$1" '%s' "$dump"
}

# --- The folder page: what it says, and the folder Browse gives ------------
folder_page_step() {
    local page dialog row folder expected enabled name box hint
    start_setup
    need page "folder page" "$folder_page" || return
    expect_control "folder page" "$page" 1019 '"C:\\Program Files\\Winamp"$'
    expect_control "folder page" "$page" 1 'visible=1 enabled=1 .*"&Install"$'
    expect_control "folder page" "$page" 1037 '"Choose the Winamp folder"$'
    expect_control "folder page" "$page" 1038 'winamp\.exe'
    expect_control "folder page" "$page" 1006 'the Winamp folder, the one that holds winamp\.exe'
    expect_control "folder page" "$page" 1028 "\"Vorlap $version\"\$"
    grep -qiE 'in which to install|folder to install' <<<"$page" &&
        fail "folder page: expected no words asking for a folder to install into, got:"$'\n'"$page"
    expect_all_fit "folder page" "$page"
    screenshot installer-folder "$page"

    # folder chosen in Browse | the box after OK | Install enabled
    local rows=(
        'MyPlayer|C:\Program Files\MyPlayer|1'
        'NoPlayer|C:\Program Files\NoPlayer|0'
        'Winamp|C:\Program Files\Winamp|1'
    )
    for row in "${rows[@]}"; do
        IFS='|' read -r folder expected enabled <<<"$row"
        name="Browse to $folder"
        pages click "$folder_page" "Browse..." || { fail "$name: could not press Browse"; return; }
        need dialog "$name" "$browser" || return
        if [ "$folder" = MyPlayer ]; then
            expect_control "$name" "$dialog" 14146 '"Select the Winamp folder, the one that holds winamp\.exe:"$'
            expect_all_fit "$name" "$dialog"
        fi
        pages browse "$browser" "$folder" || { fail "$name: could not select $folder"; return; }
        [ "$folder" = MyPlayer ] && screenshot installer-browse "$(show "$browser")"
        pages click "$browser" OK || { fail "$name: could not press OK"; return; }
        pages gone "$browser" || { fail "$name: the folder browser stayed open"; return; }
        need page "$name" "$folder_page" || return
        box=$(text_of "$(line_of "$page" 1019)")
        [ "$box" = "$expected" ] || fail "$name: the folder box: expected '$expected', got '$box'"
        expect_control "$name" "$page" 1 "visible=1 enabled=$enabled .*\"&Install\"\$"
        if [ "$enabled" = 0 ]; then
            expect_control "$name" "$page" 1024 "visible=1 .*fits=1 \"${no_player_reason//./\\.}\"\$"
            screenshot installer-folder-no-player "$page"
        else
            hint=$(text_of "$(line_of "$page" 1024)")
            [ -z "$hint" ] || fail "$name: expected no reason under the box, got '$hint'"
        fi
        expect_all_fit "$name" "$page"
    done
    # A backslash typed after the folder Browse gave stays: only Browse's own goes.
    pages set "$folder_page" 1019 'C:\Program Files\Winamp\'
    box=$(text_of "$(line_of "$(show "$folder_page")" 1019)")
    [ "$box" = 'C:\Program Files\Winamp\' ] ||
        fail "typed after Browse: the folder box: expected 'C:\\Program Files\\Winamp\\', got '$box'"

    pages click "$folder_page" Cancel &&
        pages click "Are you sure you want to quit" Yes ||
        { fail "folder page: could not cancel"; return; }
    finish_setup "Cancel on the folder page" 1
}
run_step folder_page_step

# --- The end page after a cancel at a prompt ------------------------------
# What stops the install: a player window (the player's class), or a
# program that holds the older DLL open (a player of another name).
start_obstacle() { # KIND
    local ready
    if [ "$1" = player ]; then
        ready=$tools/running.ready
        wine 'C:\vorlap-test\running_player.exe' 'C:\vorlap-test\running.ready' &
    else
        ready=$tools/held.ready
        printf 'an older gen_vorlap.dll' >"$other_player/Plugins/gen_vorlap.dll"
        wine 'C:\vorlap-test\setup_pages.exe' hold \
            'C:\Program Files\MyPlayer\Plugins\gen_vorlap.dll' 'C:\vorlap-test\held.ready' &
    fi
    obstacle_pid=$!
    for _ in $(seq 600); do
        [ -f "$ready" ] && return 0
        kill -0 "$obstacle_pid" 2>/dev/null || break
        sleep 0.1
    done
    fail "$1: the program in the way did not start"
    return 1
}
stop_obstacle() {
    rm -f "$tools"/*.ready
    wait "$obstacle_pid"
}

end_page_step() { # KIND PROMPT STATUS REASON TITLE SCREENSHOT
    local kind=$1 prompt=$2 status=$3 reason=$4 title=$5 shot=$6
    local name="cancel while $kind" behind line page ignored
    start_obstacle "$kind" || return
    start_setup
    pages set "$folder_page" 1019 'C:\Program Files\MyPlayer' &&
        pages click "$folder_page" Install || { fail "$name: could not press Install"; return; }
    need ignored "$name" "$prompt" || return
    need behind "$name" "Please wait while" || return
    line=$(text_of "$(line_of "$behind" 1006)")
    [[ $line == *"$status"* && $line != *Skipped* ]] ||
        fail "$name: the status line behind the prompt: expected '$status', got '$line'"
    [ "$kind" = "in use" ] && screenshot installer-in-use "$behind"
    pages click "$prompt" Cancel || { fail "$name: could not press Cancel in the prompt"; return; }
    need page "$name" "Vorlap was not installed" || return
    head -n1 <<<"$page" | grep -qF "Setup$title\"" ||
        fail "$name: the title: expected it to end with '$title', got '$(head -n1 <<<"$page")'"
    expect_control "$name" "$page" 2 'visible=1 enabled=1 .*"&Close"$'
    expect_control "$name" "$page" 1 'visible=0 '
    expect_control "$name" "$page" 3 'visible=0 '
    expect_control "$name" "$page" 1038 "visible=1 .*fits=1 \"$reason"
    expect_control "$name" "$page" 1004 'visible=0 '
    expect_control "$name" "$page" 1016 'visible=1 '
    grep -q '^item .*"Skipped' <<<"$page" &&
        fail "$name: expected no file reported skipped, got:"$'\n'"$(grep '^item' <<<"$page")"
    expect_all_fit "$name" "$page"
    screenshot "$shot" "$page"
    pages click "Vorlap was not installed" Close || { fail "$name: could not press Close"; return; }
    finish_setup "$name" 2
    stop_obstacle
    if [ "$kind" = player ] && [ -e "$other_player/Plugins/gen_vorlap.dll" ]; then
        fail "$name: expected no DLL installed, got one"
    elif [ "$kind" = "in use" ] && ! grep -q older "$other_player/Plugins/gen_vorlap.dll"; then
        fail "$name: expected the older DLL kept, got it replaced"
    fi
}
# kind | the prompt | the status line behind it | the reason on the end page | title's end | screenshot
rows=(
    'player|Winamp is running.||Winamp is still running|: Cancelled|installer-cancelled'
    'in use|is in use.|gen_vorlap.dll in C:\Program Files\MyPlayer\Plugins is in use|gen_vorlap.dll is in use|: Failed|installer-failed'
)
for row in "${rows[@]}"; do
    IFS='|' read -r -a fields <<<"$row"
    run_step end_page_step "${fields[@]}"
    rm -f "$other_player/Plugins/gen_vorlap.dll"
done

# --- The finish page, from the folder the player registered ----------------
# The files page's header says "Vorlap is installed" too, a moment before.
finish_page="Start Winamp now"
finish_page_step() {
    local page box
    wine reg add 'HKCU\Software\Winamp' /ve /d 'C:\Program Files\MyPlayer\' /f >/dev/null
    start_setup
    need page "registered folder" "$folder_page" || return
    box=$(text_of "$(line_of "$page" 1019)")
    [ "$box" = 'C:\Program Files\MyPlayer' ] ||
        fail "registered folder: the folder box: expected 'C:\\Program Files\\MyPlayer', got '$box'"
    pages click "$folder_page" Install || { fail "finish page: could not press Install"; return; }
    need page "finish page" "$finish_page" || return
    expect_control "finish page" "$page" 1201 '"Vorlap is installed"$'
    expect_control "finish page" "$page" 1202 'Vorlap starts remembering where you stop listening'
    expect_control "finish page" "$page" 1203 'visible=1 enabled=1 fits=1 checked=1 "Start Winamp now"$'
    expect_control "finish page" "$page" 1 'visible=1 enabled=1 .*"&Finish"$'
    expect_all_fit "finish page" "$page"
    screenshot installer-finish "$page"
    # Its winamp.exe is no program: the player is not to start.
    pages click "$finish_page" "Start Winamp now"
    expect_control "finish page" "$(show "$finish_page")" 1203 'checked=0 '
    pages click "$finish_page" Finish || { fail "finish page: could not press Finish"; return; }
    finish_setup "finish page" 0
    cmp -s "$dll" "$other_player/Plugins/gen_vorlap.dll" ||
        fail "finish page: expected the built DLL in MyPlayer\\Plugins, got none or another file"
}
run_step finish_page_step

# --- The uninstaller, over what the finish page installed -------------------
uninstaller_step() {
    local appdata user_plugins page details file said user_ini removed ignored
    if [ ! -f "$other_player/Plugins/uninstall-vorlap.exe" ]; then
        fail "uninstaller: not run, as the install before it left none"
        return
    fi
    appdata=$(wine cmd /c echo %APPDATA% | tr -d '\r')
    user_plugins=$drive_c/${appdata#[Cc]:\\}
    user_plugins=${user_plugins//\\//}/Winamp/Plugins
    mkdir -p "$user_plugins"
    local ini_before=$'[gen_other]\r\nkey=1\r\n[Vorlap]\r\nMode=0\r\n[gen_after]\r\nVorlap=kept\r\n'
    local ini_after=$'[gen_other]\r\nkey=1\r\n[gen_after]\r\nVorlap=kept\r\n'
    printf '%s' "$ini_before" >"$other_player/Plugins/plugin.ini"
    printf '%s' "$ini_before" >"$user_plugins/plugin.ini"

    # It copies itself away, starts the copy and returns.
    wine 'C:\Program Files\MyPlayer\Plugins\uninstall-vorlap.exe'
    need page "confirm page" "Vorlap $version Uninstall" || return
    expect_control "confirm page" "$page" 1006 \
        'visible=1 .*fits=1 ".*only the \[Vorlap\] section is removed; every other section in them is kept'
    expect_control "confirm page" "$page" 1000 '"C:\\Program Files\\MyPlayer\\Plugins"$'
    expect_control "confirm page" "$page" 1028 "\"Vorlap $version\"\$"
    expect_all_fit "confirm page" "$page"
    screenshot uninstaller-confirm "$page"
    pages click "Vorlap $version Uninstall" Uninstall || { fail "uninstaller: could not press Uninstall"; return; }
    need ignored "uninstaller" "Vorlap is removed" || return
    pages click "Vorlap is removed" "Show details"
    need page "uninstaller" "Vorlap is removed" || return
    head -n1 <<<"$page" | grep -qF "Uninstall: Completed\"" ||
        fail "uninstaller: the title: expected it to end with 'Uninstall: Completed', got '$(head -n1 <<<"$page")'"
    details=$(grep '^item' <<<"$page")
    # Each settings file: its line, then what became of it, both whole (the
    # user's file's line is as long as the account's name makes it).
    user_ini="$appdata\\Winamp\\Plugins\\plugin.ini"
    removed='item fits=1 "  Removed its [Vorlap] section; kept every other section as it was"'
    for file in 'C:\Program Files\MyPlayer\Plugins\plugin.ini' "$user_ini"; do
        said=$(grep -A1 -F " \"Settings file: $file\"" <<<"$details")
        [ "$file" = "$user_ini" ] && said=$(sed '1s/^item fits=0 /item fits=1 /' <<<"$said")
        [ "$said" = "item fits=1 \"Settings file: $file\""$'\n'"$removed" ] ||
            fail "uninstaller details: expected 'Settings file: $file', then its [Vorlap] section removed and the rest kept, got:"$'\n'"$details"
    done
    grep -qiE '^item .*"(Delete file: .*plugin\.ini|Rename)' <<<"$details" &&
        fail "uninstaller details: expected no settings file deleted or renamed, got:"$'\n'"$details"
    screenshot uninstaller-done "$page"
    pages click "Vorlap is removed" Close || { fail "uninstaller: could not press Close"; return; }
    pages gone "Vorlap is removed" || { fail "uninstaller: its window stayed open"; return; }
    for file in "$other_player/Plugins/plugin.ini" "$user_plugins/plugin.ini"; do
        cmp -s <(printf '%s' "$ini_after") "$file" ||
            fail "uninstaller: $file: expected $(printf %q "$ini_after"), got $(printf %q "$(cat "$file")")"
    done
    [ -e "$other_player/Plugins/gen_vorlap.dll" ] && fail "uninstaller: expected the DLL removed, got it kept"
}
run_step uninstaller_step

ls "$shots"/*.png 2>/dev/null | sed 's|.*/|screenshot: |'
if [ $failures -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "installer pages: all checks passed; screenshots in $shots"
