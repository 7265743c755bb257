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
expect_text() { # NAME DUMP ID TEXT: control ID shows exactly TEXT ("\r\n" as in the dump)
    local got
    got=$(text_of "$(line_of "$2" "$3")")
    [ "$got" = "$4" ] || fail "$1: control $3: expected the text '$4', got '$got'"
}
# The details list's lines as one text each: a line the setup broke for the
# list's width goes on in the next, indented one.
joined_details() { # DUMP
    grep '^item ' <<<"$1" | sed 's/^item fits=[01] "//; s/"$//' | awk '
        /^      / { sub(/^      /, ""); line = line (line ~ /\\$/ ? "" : " ") $0; next }
        { if (NR > 1) print line; line = $0 }
        END { if (NR) print line }'
}
expect_details_whole() { # NAME DUMP: every line of the details list shows whole
    local cut
    cut=$(grep '^item fits=0 ' <<<"$2")
    [ -z "$cut" ] || fail "$1: expected every details line whole, got these cut off:"$'\n'"$cut"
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
    cut=$(grep -E '^(control [0-9]+ [^ ]+ at=[^ ]+ size=[^ ]+ visible=1 [^"]*fits=0|item fits=0) ' <<<"$2")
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
# A folder of 147 characters, as the long folders listeners have.
long_win='C:\Program Files\Winamp players of the household\the living room and the kitchen\the copy a listener installed long ago for the radio shows at dawn'
long_player=$drive_c/${long_win#C:\\}
long_player=${long_player//\\//}
rm -rf "$player" "$other_player" "$no_player" "$program_files/Winamp players of the household"
for folder in "$player" "$other_player" "$long_player"; do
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
    for key in Vorlap "Vorlap 2" "Vorlap 3"; do
        wine reg delete "$hive\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$key" /f >/dev/null 2>&1
    done
done
# The user's own settings folder, which both copies installed below share.
appdata=$(wine cmd /c echo %APPDATA% | tr -d '\r')
user_plugins=$drive_c/${appdata#[Cc]:\\}
user_plugins=${user_plugins//\\//}/Winamp/Plugins
rm -rf "${user_plugins%/Plugins}"

folder_page="Winamp folder (the one that holds winamp.exe)"
browser="Select the Winamp folder"
no_player_reason="There is no winamp.exe in this folder: choose the Winamp folder, the one that holds winamp.exe."
plugins_reason="This is a Plugins folder: choose the folder above it, the Winamp folder that holds winamp.exe."
winamp_exe_reason="This is winamp.exe itself: choose the folder that holds it, the Winamp folder."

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
    expect_text "folder page" "$page" 1037 "Choose the Winamp folder"
    expect_text "folder page" "$page" 1038 "Choose the folder that holds winamp.exe; Vorlap goes into its Plugins folder."
    expect_text "folder page" "$page" 1006 "Setup will copy the Vorlap plug-in into the Plugins folder of the Winamp folder below. Choose the Winamp folder, the one that holds winamp.exe, not its Plugins folder."
    expect_text "folder page" "$page" 1020 "$folder_page"
    expect_text "folder page" "$page" 1028 "Vorlap $version"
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
    # A path typed in gets its own reason under the box, each after the other's:
    # the Plugins folder's says to go one folder up; NSIS refuses the path of
    # winamp.exe itself as a file's before the setup's check.
    # typed | the reason under the box | screenshot
    rows=(
        "C:\\Program Files\\Winamp\\Plugins|$plugins_reason|installer-folder-plugins"
        "C:\\Program Files\\Winamp\\winamp.exe|$winamp_exe_reason|installer-folder-winamp-exe"
    )
    local typed reason shot
    for row in "${rows[@]}"; do
        IFS='|' read -r typed reason shot <<<"$row"
        name="typed ${typed##*\\}"
        pages set "$folder_page" 1019 "$typed"
        need page "$name" "$reason" || return
        expect_control "$name" "$page" 1 'visible=1 enabled=0 .*"&Install"$'
        expect_control "$name" "$page" 1024 "visible=1 .*fits=1 \"${reason//./\\.}\"\$"
        expect_all_fit "$name" "$page"
        screenshot "$shot" "$page"
    done
    # A backslash typed after the folder Browse gave stays: only Browse's own goes.
    pages set "$folder_page" 1019 'C:\Program Files\Winamp\'
    page=$(show "$folder_page")
    box=$(text_of "$(line_of "$page" 1019)")
    [ "$box" = 'C:\Program Files\Winamp\' ] ||
        fail "typed after Browse: the folder box: expected 'C:\\Program Files\\Winamp\\', got '$box'"
    hint=$(text_of "$(line_of "$page" 1024)")
    [ -z "$hint" ] || fail "typed after Browse: expected no reason under the box, got '$hint'"
    expect_control "typed after Browse" "$page" 1 'visible=1 enabled=1 .*"&Install"$'

    pages click "$folder_page" Cancel &&
        pages click "Are you sure you want to quit" Yes ||
        { fail "folder page: could not cancel"; return; }
    finish_setup "Cancel on the folder page" 1
}
run_step folder_page_step

# --- The end page after a cancel at a prompt ------------------------------
# What stops the install: a player window (the player's class), or a
# program that holds the older DLL open (a player of another name) in the
# long folder.
start_obstacle() { # KIND
    local ready
    if [ "$1" = player ]; then
        # A player of this folder: one started from another holds nothing of it.
        ready=$tools/running.ready
        cp "$tools/running_player.exe" "$other_player/running.exe"
        wine 'C:\Program Files\MyPlayer\running.exe' 'C:\vorlap-test\running.ready' &
    else
        ready=$tools/held.ready
        printf 'an older gen_vorlap.dll' >"$long_player/Plugins/gen_vorlap.dll"
        wine 'C:\vorlap-test\setup_pages.exe' hold \
            "$long_win\\Plugins\\gen_vorlap.dll" 'C:\vorlap-test\held.ready' &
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

end_page_step() { # KIND FOLDER PROMPT DETAIL REASON TITLE SCREENSHOT
    local kind=$1 folder=$2 prompt=$3 detail=$4 reason=$5 title=$6 shot=$7
    local name="cancel while $kind" behind line page box shown status list
    start_obstacle "$kind" || return
    start_setup
    pages set "$folder_page" 1019 "$folder" &&
        pages click "$folder_page" Install || { fail "$name: could not press Install"; return; }
    # Found by its first line; its lines are joined by "\r\n" in the dump.
    need box "$name" "${prompt%%\\r\\n*}" || return
    grep -qF "\"$prompt\"" <<<"$box" ||
        fail "$name: the prompt: expected the text '$prompt', got:"$'\n'"$box"
    expect_all_fit "$name: the prompt" "$box"
    need behind "$name" "Please wait while" || return
    line=$(text_of "$(line_of "$behind" 1006)")
    if [ -n "$detail" ]; then
        # The status line keeps its end; a long folder loses its middle to "...".
        [ "$line" = "$detail" ] ||
            fail "$name: the status line behind the prompt: expected '$detail', got '$line'"
        shown=$(text_of "$(grep -m1 '^shown 1006 ' <<<"$behind")")
        [[ $shown == *...* && $shown == *"${detail##*\\}" && $shown == "${detail:0:20}"* ]] ||
            fail "$name: the status line shown: expected its start, \"...\" and its end '${detail##*\\}', got '$shown'"
        screenshot installer-in-use "$behind"
    fi
    [[ $line != *Skipped* ]] || fail "$name: the status line behind the prompt: expected no 'Skipped', got '$line'"
    pages click "${prompt%%\\r\\n*}" Cancel || { fail "$name: could not press Cancel in the prompt"; return; }
    need page "$name" "Vorlap was not installed" || return
    head -n1 <<<"$page" | grep -qF "Setup$title\"" ||
        fail "$name: the title: expected it to end with '$title', got '$(head -n1 <<<"$page")'"
    expect_control "$name" "$page" 2 'visible=1 enabled=1 .*"&Close"$'
    expect_control "$name" "$page" 1 'visible=0 '
    expect_control "$name" "$page" 3 'visible=0 '
    expect_text "$name" "$page" 1037 "Vorlap was not installed"
    expect_text "$name" "$page" 1038 "$reason"
    expect_control "$name" "$page" 1038 'visible=1 .*fits=1 '
    expect_control "$name" "$page" 1004 'visible=0 '
    expect_control "$name" "$page" 1016 'visible=1 '
    # No empty band above the list: it starts where the status line did.
    status=$(line_of "$page" 1006)
    list=$(line_of "$page" 1016)
    [ "$(sed 's/.* at=[0-9]*,\([0-9]*\) .*/\1/' <<<"$list")" = "$(sed 's/.* at=[0-9]*,\([0-9]*\) .*/\1/' <<<"$status")" ] ||
        fail "$name: expected the details list at the status line's top, got '$list' and '$status'"
    grep -q '^item .*"\(Skipped\|Copying\)' <<<"$page" &&
        fail "$name: expected no file reported skipped or being copied, got:"$'\n'"$(grep '^item' <<<"$page")"
    if [ -n "$detail" ]; then
        grep -qxF "$detail" <<<"$(joined_details "$page")" ||
            fail "$name: the details: expected a line '$detail', got:"$'\n'"$(joined_details "$page")"
    fi
    expect_details_whole "$name" "$page"
    expect_all_fit "$name" "$page"
    screenshot "$shot" "$page"
    pages click "Vorlap was not installed" Close || { fail "$name: could not press Close"; return; }
    finish_setup "$name" 2
    stop_obstacle
    if [ "$kind" = player ] && [ -e "$other_player/Plugins/gen_vorlap.dll" ]; then
        fail "$name: expected no DLL installed, got one"
    elif [ "$kind" = "in use" ] && ! grep -q older "$long_player/Plugins/gen_vorlap.dll"; then
        fail "$name: expected the older DLL kept, got it replaced"
    fi
}
# kind | folder | the prompt | the status line behind it and its detail line | the reason on the end page | title's end | screenshot
rows=(
    "player|C:\\Program Files\\MyPlayer|Winamp is running.\\r\\nClose Winamp, then press Retry.||Winamp is still running. Close it, then run this again.|: Cancelled|installer-cancelled"
    "in use|$long_win|gen_vorlap.dll in $long_win\\Plugins is open in another program.\\r\\nClose the program that has it open, then press Retry.|gen_vorlap.dll in $long_win\\Plugins is open in another program|gen_vorlap.dll is open in another program. Close that program, then run this again.|: Failed|installer-failed"
)
for row in "${rows[@]}"; do
    IFS='|' read -r -a fields <<<"$row"
    run_step end_page_step "${fields[@]}"
    rm -f "$other_player/Plugins/gen_vorlap.dll" "$long_player/Plugins/gen_vorlap.dll"
done

# --- The finish page: a first install, and upgrades --------------------------
# The files page's header says "Vorlap is installed" too, a moment before.
finish_page="Start Winamp now"
options_line="Its options are in Winamp's preferences: General Purpose plug-ins, Vorlap, Configure."
first_start="Vorlap starts remembering where you stop listening the next time Winamp starts; that first start restores nothing."
kept_point="Vorlap kept the settings of the earlier copy and the place it remembered: the next time Winamp starts, Vorlap puts you back where you stopped listening."
kept_off="Vorlap kept the settings of the earlier copy, in which it is switched off: it leaves Winamp alone until you tick \"Enable plugin\" in its options."
point_section=$'[Vorlap]\r\nEnable Plugin=1\r\nWinamp Status=1\r\nPlaylist Position=6\r\nSeek of File=83000\r\nLast Song Name=7. Some Artist - Some Song\r\n'
off_section=$'[Vorlap]\r\nEnable Plugin=0\r\nSeek of File=83000\r\nLast Song Name=7. Some Artist - Some Song\r\n'
# A section from a session that never played: no place in it.
empty_section=$'[Vorlap]\r\nEnable Plugin=1\r\nSeek of File=0\r\nLast Song Name=\r\n'
kept_nothing="Vorlap kept the settings of the earlier copy, which has no place remembered yet: the next start of Winamp restores nothing, and Vorlap starts remembering then."
not_found="Setup found no settings of the earlier copy where it can look; if Winamp keeps them in a folder it names itself, which Setup cannot know, the next start restores what was remembered there."
# WHERE: user (the user's own file), player (the player folder's), noted (a
# settings folder the player names, in the plug-in's note), or older (no
# section anywhere, an earlier copy's DLL in the folder, and no note).
finish_page_step() { # NAME FOLDER SECTION(point|off|empty|none) WHERE TEXT SCREENSHOT
    local name=$1 folder=$2 where=$4 text=$5 shot=$6 page box plugins section
    case $3 in
    point) section=$point_section ;;
    off) section=$off_section ;;
    empty) section=$empty_section ;;
    *) section="" ;;
    esac
    plugins=$drive_c/${folder#C:\\}
    plugins=${plugins//\\//}/Plugins
    rm -f "$plugins/plugin.ini" "$user_plugins/plugin.ini" "$plugins/vorlap.settings"
    rm -rf "$drive_c/Portable"
    if [ -n "$section" ]; then
        mkdir -p "$user_plugins"
        [ "$where" = user ] && printf '%s' "$section" >"$user_plugins/plugin.ini"
        [ "$where" = player ] && printf '%s' "$section" >"$plugins/plugin.ini"
    fi
    if [ "$where" = noted ]; then
        mkdir -p "$drive_c/Portable/Plugins"
        printf '%s' "$section" >"$drive_c/Portable/Plugins/plugin.ini"
        printf 'C:\\Portable\\Plugins\\plugin.ini\r\n' >"$plugins/vorlap.settings"
    fi
    [ "$where" = older ] && printf 'an older gen_vorlap.dll' >"$plugins/gen_vorlap.dll"
    start_setup
    need page "$name" "$folder_page" || return
    if [ "$folder" = 'C:\Program Files\MyPlayer' ]; then
        # From the folder the player registered, with a backslash after it.
        box=$(text_of "$(line_of "$page" 1019)")
        [ "$box" = "$folder" ] ||
            fail "registered folder: the folder box: expected '$folder', got '$box'"
    else
        pages set "$folder_page" 1019 "$folder"
    fi
    pages click "$folder_page" Install || { fail "$name: could not press Install"; return; }
    need page "$name" "$finish_page" || return
    expect_text "$name" "$page" 1201 "Vorlap is installed"
    expect_text "$name" "$page" 1202 "$text\r\n\r\n$options_line"
    expect_control "$name" "$page" 1203 'visible=1 enabled=1 fits=1 checked=1 "Start Winamp now"$'
    expect_control "$name" "$page" 1 'visible=1 enabled=1 .*"&Finish"$'
    expect_all_fit "$name" "$page"
    screenshot "$shot" "$page"
    # The picture is Vorlap's, on its dark blue band: not NSIS's own.
    local pixel
    pixel=$(convert "$shots/$shot.png" -format '%[hex:p{20,250}]' info: 2>/dev/null)
    [ "${pixel:0:6}" = 142E5C ] ||
        fail "$name: the finish page's picture: expected Vorlap's band (142E5C) at 20,250, got '$pixel'"
    # Its winamp.exe is no program: the player is not to start.
    pages click "$finish_page" "Start Winamp now"
    expect_control "$name" "$(show "$finish_page")" 1203 'checked=0 '
    pages click "$finish_page" Finish || { fail "$name: could not press Finish"; return; }
    finish_setup "$name" 0
    cmp -s "$dll" "$plugins/gen_vorlap.dll" ||
        fail "$name: expected the built DLL in $plugins, got none or another file"
}
wine reg add 'HKCU\Software\Winamp' /ve /d 'C:\Program Files\MyPlayer\' /f >/dev/null
# name | folder | the [Vorlap] section there before | in the user's file or the player folder's | the finish page's first paragraph | screenshot
rows=(
    "first install|C:\\Program Files\\MyPlayer|none|user|$first_start|installer-finish"
    "upgrade|$long_win|point|user|$kept_point|installer-finish-upgrade"
    "upgrade, switched off|$long_win|off|player|$kept_off|installer-finish-switched-off"
    "upgrade, nothing remembered|$long_win|empty|user|$kept_nothing|installer-finish-nothing-remembered"
    "upgrade, a settings folder noted|$long_win|point|noted|$kept_point|installer-finish-noted"
    "upgrade, no settings found|$long_win|none|older|$not_found|installer-finish-not-found"
)
for row in "${rows[@]}"; do
    IFS='|' read -r -a fields <<<"$row"
    run_step finish_page_step "${fields[@]}"
done

# --- The uninstaller, over the two copies installed above -------------------
# The user's file and point files, which both copies' players use, stay while
# the other copy does; the copy's own folder loses them at once.
ini_before=$'[gen_other]\r\nkey=1\r\n[Vorlap]\r\nMode=0\r\n[gen_after]\r\nVorlap=kept\r\n'
ini_after=$'[gen_other]\r\nkey=1\r\n[gen_after]\r\nVorlap=kept\r\n'
last_copy="Vorlap will be removed from the Plugins folder below. From each settings file it used (plugin.ini there, in your own Winamp settings folder, and any other it noted) only the [Vorlap] section goes, with its vorlap.point; every other section is kept as it is."
other_copy="Vorlap will be removed from the Plugins folder below, and from its plugin.ini only the [Vorlap] section, with Vorlap's vorlap.point beside it. Vorlap is still installed in another Winamp folder: your own settings folder keeps its section and vorlap.point."
removed="  Removed its [Vorlap] section; kept every other section as it was"
uninstaller_step() { # NAME PLUGINS CONFIRM_TEXT SUBTITLE USER_FILE(removed|kept) CONFIRM_SHOT DONE_SHOT
    local name=$1 plugins_win=$2 confirm=$3 subtitle=$4 user_file=$5 confirm_shot=$6 done_shot=$7
    local plugins page details file said user_ini ignored expected
    plugins=$drive_c/${plugins_win#C:\\}
    plugins=${plugins//\\//}
    if [ ! -f "$plugins/uninstall-vorlap.exe" ]; then
        fail "$name: not run, as the install before it left none"
        return
    fi
    mkdir -p "$user_plugins"
    printf '%s' "$ini_before" >"$plugins/plugin.ini"
    printf 'a point' >"$plugins/vorlap.point"
    [ "$user_file" = kept ] && printf '%s' "$ini_before" >"$user_plugins/plugin.ini"
    for file in vorlap.point vorlap.point.new; do
        printf 'a point' >"$user_plugins/$file"
    done

    # It copies itself away, starts the copy and returns.
    wine "$plugins_win\\uninstall-vorlap.exe"
    need page "$name: confirm page" "Vorlap $version Uninstall" || return
    expect_text "$name: confirm page" "$page" 1006 "$confirm"
    expect_text "$name: confirm page" "$page" 1038 "$subtitle"
    expect_control "$name: confirm page" "$page" 1006 'visible=1 .*fits=1 '
    expect_text "$name: confirm page" "$page" 1029 "Plugins folder:"
    expect_text "$name: confirm page" "$page" 1000 "$plugins_win"
    expect_control "$name: confirm page" "$page" 1000 'visible=1 .*fits=1 '
    expect_text "$name: confirm page" "$page" 1028 "Vorlap $version"
    expect_all_fit "$name: confirm page" "$page"
    screenshot "$confirm_shot" "$page"
    pages click "Vorlap $version Uninstall" Uninstall || { fail "$name: could not press Uninstall"; return; }
    need ignored "$name" "Vorlap is removed" || return
    pages click "Vorlap is removed" "Show details"
    need page "$name" "Vorlap is removed" || return
    head -n1 <<<"$page" | grep -qF "Uninstall: Completed\"" ||
        fail "$name: the title: expected it to end with 'Uninstall: Completed', got '$(head -n1 <<<"$page")'"
    expect_details_whole "$name" "$page"
    details=$(joined_details "$page")
    # Each settings file: its line, then what became of it and of the point
    # files beside it.
    user_ini="$appdata\\Winamp\\Plugins\\plugin.ini"
    expected="Settings file: $plugins_win\\plugin.ini"$'\n'"$removed"$'\n'"  Removed vorlap.point beside it"
    grep -qxF -A2 "Settings file: $plugins_win\\plugin.ini" <<<"$details" &&
        [ "$(grep -xF -A2 "Settings file: $plugins_win\\plugin.ini" <<<"$details")" = "$expected" ] ||
        fail "$name: details: expected these lines:"$'\n'"$expected"$'\n'"got:"$'\n'"$details"
    if [ "$user_file" = kept ]; then
        expected="Settings file: $user_ini"$'\n'"  Kept its [Vorlap] section and vorlap.point: Vorlap is still installed in C:\\Program Files\\MyPlayer\\Plugins"
        said=$(grep -xF -A1 "Settings file: $user_ini" <<<"$details")
    else
        expected="Settings file: $user_ini"$'\n'"$removed"$'\n'"  Removed vorlap.point beside it"$'\n'"  Removed vorlap.point.new beside it"
        said=$(grep -xF -A3 "Settings file: $user_ini" <<<"$details")
    fi
    [ "$said" = "$expected" ] ||
        fail "$name: details: expected these lines:"$'\n'"$expected"$'\n'"got:"$'\n'"$details"
    grep -qiE '^item .*"(Delete file: .*plugin\.ini|Rename)' <<<"$page" &&
        fail "$name: details: expected no settings file deleted or renamed, got:"$'\n'"$details"
    expect_all_fit "$name" "$page"
    screenshot "$done_shot" "$page"
    pages click "Vorlap is removed" Close || { fail "$name: could not press Close"; return; }
    pages gone "Vorlap is removed" || { fail "$name: its window stayed open"; return; }
    cmp -s <(printf '%s' "$ini_after") "$plugins/plugin.ini" ||
        fail "$name: $plugins/plugin.ini: expected $(printf %q "$ini_after"), got $(printf %q "$(cat "$plugins/plugin.ini")")"
    [ -e "$plugins/vorlap.point" ] && fail "$name: expected $plugins/vorlap.point removed, got it kept"
    if [ "$user_file" = kept ]; then
        cmp -s <(printf '%s' "$ini_before") "$user_plugins/plugin.ini" ||
            fail "$name: the user's plugin.ini: expected it kept as it was, got $(printf %q "$(cat "$user_plugins/plugin.ini")")"
        [ -f "$user_plugins/vorlap.point" ] && [ -f "$user_plugins/vorlap.point.new" ] ||
            fail "$name: expected the user's vorlap.point and vorlap.point.new kept, got them removed"
    else
        cmp -s <(printf '%s' "$ini_after") "$user_plugins/plugin.ini" ||
            fail "$name: the user's plugin.ini: expected $(printf %q "$ini_after"), got $(printf %q "$(cat "$user_plugins/plugin.ini")")"
        [ -e "$user_plugins/vorlap.point" ] || [ -e "$user_plugins/vorlap.point.new" ] &&
            fail "$name: expected the user's vorlap.point and vorlap.point.new removed, got one kept"
    fi
    [ -e "$plugins/gen_vorlap.dll" ] && fail "$name: expected the DLL removed, got it kept"
}
# name | its Plugins folder | the confirm page's text and header line | the user's file | screenshots
rows=(
    "the copy in the long folder|$long_win\\Plugins|$other_copy|Remove Vorlap $version from this Winamp folder; the other copy stays.|kept|uninstaller-confirm-other-copy|uninstaller-done-other-copy"
    "the last copy|C:\\Program Files\\MyPlayer\\Plugins|$last_copy|Remove Vorlap $version from your computer.|removed|uninstaller-confirm|uninstaller-done"
)
for row in "${rows[@]}"; do
    IFS='|' read -r -a fields <<<"$row"
    run_step uninstaller_step "${fields[@]}"
done

# --- The uninstaller when a file is held, read-only or in UTF-16 ------------
# A held settings file stays as it was, with its point file: the title, the
# header and the last line say the removal is not complete. A read-only or
# UTF-16 file is edited all the same, in its own form.
my_player='C:\Program Files\MyPlayer'
my_plugins=$other_player/Plugins
utf16_of() { # TEXT: in UTF-16, little-endian, with its byte-order mark
    printf '\xff\xfe'
    printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE
}
left_step() { # NAME PREPARE(held-read|held|read-only|utf16) TITLE_END HEADER REASON DETAIL1 DETAIL2 SHOT
    local name=$1 prepare=$2 title=$3 header=$4 reason=$5 detail=$6$'\n'$7 shot=$8 page ignored details said
    rm -rf "${user_plugins%/Plugins}"
    wine 'C:\vorlap-test\vorlap-setup.exe' /S "/D=$my_player"
    if [ ! -f "$my_plugins/uninstall-vorlap.exe" ]; then
        fail "$name: the silent install before it left no uninstaller"
        return
    fi
    if [ "$prepare" = utf16 ]; then
        utf16_of "$ini_before" >"$my_plugins/plugin.ini"
    else
        printf '%s' "$ini_before" >"$my_plugins/plugin.ini"
    fi
    printf 'a point' >"$my_plugins/vorlap.point"
    case $prepare in
    held-read | held)
        local how=""
        [ "$prepare" = held-read ] && how=read
        wine 'C:\vorlap-test\setup_pages.exe' hold "$my_player\\Plugins\\plugin.ini" \
            'C:\vorlap-test\held.ready' $how &
        obstacle_pid=$!
        for _ in $(seq 600); do
            [ -f "$tools/held.ready" ] && break
            sleep 0.1
        done
        [ -f "$tools/held.ready" ] || { fail "$name: the program holding plugin.ini did not start"; return; }
        ;;
    read-only) wine cmd /c attrib +r "$my_player\\Plugins\\plugin.ini" >/dev/null ;;
    esac
    wine "$my_player\\Plugins\\uninstall-vorlap.exe"
    need page "$name: confirm page" "Vorlap $version Uninstall" || return
    pages click "Vorlap $version Uninstall" Uninstall || { fail "$name: could not press Uninstall"; return; }
    need ignored "$name" "$header" || return
    pages click "$header" "Show details"
    need page "$name" "$header" || return
    head -n1 <<<"$page" | grep -qF "Uninstall$title\"" ||
        fail "$name: the title: expected it to end with 'Uninstall$title', got '$(head -n1 <<<"$page")'"
    expect_text "$name" "$page" 1037 "$header"
    expect_text "$name" "$page" 1038 "$reason"
    expect_details_whole "$name" "$page"
    details=$(joined_details "$page")
    said=$(grep -xF -A2 "Settings file: $my_player\\Plugins\\plugin.ini" <<<"$details" | sed -n 2,3p)
    [ "$said" = "$detail" ] ||
        fail "$name: details: expected after its settings file's line:"$'\n'"$detail"$'\n'"got:"$'\n'"$details"
    expect_all_fit "$name" "$page"
    screenshot "$shot" "$page"
    pages click "$header" Close || { fail "$name: could not press Close"; return; }
    pages gone "$header" || { fail "$name: its window stayed open"; return; }
    if [ -n "$obstacle_pid" ]; then
        rm -f "$tools/held.ready"
        wait "$obstacle_pid"
    fi
    [ -e "$my_plugins/plugin.ini.vorlap-new" ] && fail "$name: expected no plugin.ini.vorlap-new left, got one"
    case $prepare in
    held-read | held)
        cmp -s <(printf '%s' "$ini_before") "$my_plugins/plugin.ini" ||
            fail "$name: expected plugin.ini as it was, got $(printf %q "$(cat "$my_plugins/plugin.ini")")"
        [ -f "$my_plugins/vorlap.point" ] || fail "$name: expected vorlap.point kept with its section, got it removed"
        ;;
    utf16)
        cmp -s <(utf16_of "$ini_after") "$my_plugins/plugin.ini" ||
            fail "$name: expected plugin.ini in UTF-16 without [Vorlap], got $(od -An -c "$my_plugins/plugin.ini" | head -4)"
        ;;
    read-only)
        cmp -s <(printf '%s' "$ini_after") "$my_plugins/plugin.ini" ||
            fail "$name: plugin.ini: expected $(printf %q "$ini_after"), got $(printf %q "$(cat "$my_plugins/plugin.ini")")"
        wine cmd /c attrib "$my_player\\Plugins\\plugin.ini" | cut -c1-12 | grep -q R ||
            fail "$name: expected plugin.ini still read-only, got it writable"
        wine cmd /c attrib -r "$my_player\\Plugins\\plugin.ini" >/dev/null
        ;;
    esac
    [ -e "$my_plugins/gen_vorlap.dll" ] && fail "$name: expected the DLL removed, got it kept"
    rm -f "$my_plugins/plugin.ini" "$my_plugins/vorlap.point"
}
not_complete="Vorlap was not completely removed"
held_reason="A settings file could not be changed: its [Vorlap] section may still be there. See the details below."
kept_point="  Kept vorlap.point beside it, with the section it belongs to"
# name | how plugin.ini is | title's end | header | reason | the two lines after its "Settings file:" line | screenshot
rows=(
    "held, others may read it|held-read|: Not complete|$not_complete|$held_reason|  Could not be replaced by its copy without the section (access denied): left as it was, with its [Vorlap] section|$kept_point|uninstaller-held-read-shared"
    "held unshared|held|: Not complete|$not_complete|$held_reason|  Could not be read (another program has it open): left as it was|$kept_point|uninstaller-held"
    "read-only|read-only|: Completed|Vorlap is removed|Uninstall was completed successfully.|$removed|  Removed vorlap.point beside it|uninstaller-read-only"
    "UTF-16|utf16|: Completed|Vorlap is removed|Uninstall was completed successfully.|$removed|  Removed vorlap.point beside it|uninstaller-utf16"
)
for row in "${rows[@]}"; do
    IFS='|' read -r -a fields <<<"$row"
    run_step left_step "${fields[@]}"
done

ls "$shots"/*.png 2>/dev/null | sed 's|.*/|screenshot: |'
if [ $failures -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "installer pages: all checks passed; screenshots in $shots"
