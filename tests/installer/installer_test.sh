#!/bin/bash
# installer_test.sh SETUP DLL PLAYER WORK RUNNING_PLAYER VERSION_INFO VERSION_H NSIS_STRINGS ICON SETUP_PAGES:
# runs vorlap-setup.exe and its uninstaller silently under Wine (WINEPREFIX
# from the environment) against player folders prepared under WORK, and reads
# the version information and the pages' text out of the built setup program.
set -u
setup=$1 dll=$2 player=$3 work=$4 running_player=$5 version_info=$6 version_h=$7 nsis_strings=$8 icon=$9
setup_pages=${10}
version=$(sed -n 's/^#define VORLAP_VERSION "\(.*\)"$/\1/p' "$version_h")

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

winamp_key='HKCU\Software\Winamp'
uninstall_root='Software\Microsoft\Windows\CurrentVersion\Uninstall'
# The first copy's entry; others get "Vorlap 2" and on.
user_entry="HKCU\\$uninstall_root\\Vorlap"
machine_entry="HKLM\\$uninstall_root\\Vorlap"
program_files=$WINEPREFIX/drive_c/Program\ Files/Winamp

# The build tree as Wine sees it: drive Z: is the Unix root, drive C: the
# prefix's drive_c.
win_path() {
    local p=$1
    case $p in
    "$WINEPREFIX/drive_c"/*) p=${p#"$WINEPREFIX/drive_c"} && printf 'C:%s' "${p//\//\\}" ;;
    *) printf 'Z:%s' "${p//\//\\}" ;;
    esac
}
unix_path() { # Z: or C: paths only
    local p=${1//\\//}
    case $p in
    [Zz]:*) printf '%s' "${p:2}" ;;
    [Cc]:*) printf '%s' "$WINEPREFIX/drive_c${p:2}" ;;
    esac
}

# Wine's console programs write, and its cmd reads a batch file, in the OEM
# code page.
oem_code_page=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v OEMCP 2>/dev/null |
    tr -d '\r' | sed -n 's/^ *OEMCP *REG_SZ *//p')
oem_code_page=CP${oem_code_page:-437}

reg_value() { # KEY VALUE: the data of a string or number value, or nothing
    wine reg query "$1" /v "$2" 2>/dev/null | iconv -f "$oem_code_page" -t UTF-8 | tr -d '\r' |
        sed -n "s/^ *$2 *REG_\(SZ\|DWORD\) *//p"
}
reg_has_key() { wine reg query "$1" >/dev/null 2>&1; }

entry_hive_of() { # FOLDER: where an install into FOLDER puts its entry
    case $1 in
    "$program_files") echo "$machine_entry" ;;
    *) echo "$user_entry" ;;
    esac
}
# Every Vorlap entry in both hives, one key a line.
vorlap_entries() {
    local hive
    for hive in HKCU HKLM; do
        wine reg query "$hive\\$uninstall_root" 2>/dev/null | iconv -f "$oem_code_page" -t UTF-8 |
            tr -d '\r' | grep -E '\\Vorlap( [0-9]+)?$' | sed "s|^HKEY_CURRENT_USER|HKCU|;s|^HKEY_LOCAL_MACHINE|HKLM|"
    done
}
drop_entries() {
    local key
    vorlap_entries | while read -r key; do
        wine reg delete "$key" /f >/dev/null 2>&1
    done
}
entry_of() { # FOLDER: the key of the entry whose InstallLocation is FOLDER's Plugins folder
    local key plugins
    plugins="$(win_path "$1")\\Plugins"
    vorlap_entries | while read -r key; do
        [ "$(reg_value "$key" InstallLocation)" = "$plugins" ] && echo "$key"
    done
}

# A player folder as listeners have it: the player, an older copy of the
# plug-in, another plug-in, and a plugin.ini shared with it. Blanks in the
# path, as under Program Files.
ini_before=$'[gen_other]\r\nkey=1\r\n[Vorlap]\r\nEnable Plugin=0\r\nMode=0\r\n[gen_after]\r\nVorlap=kept\r\n'
ini_after=$'[gen_other]\r\nkey=1\r\n[gen_after]\r\nVorlap=kept\r\n'
# The user's own file, which no player run rewrites: the layout of the other
# sections kept to the byte, however the profile functions would write them,
# and every [Vorlap] section gone, whatever its case.
user_ini_before=$'; settings\r\n[gen_other]\r\n key = 1 \r\n\r\n[Vorlap]\r\nSeek of File=83000\r\nLast Song Name=[not a section]\r\n[gen_mid]\r\n\xe9t\xe9=\xe9\r\n  [vorlap]  \r\nMode=1\r\n[gen_last]\r\nend=1'
user_ini_after=$'; settings\r\n[gen_other]\r\n key = 1 \r\n\r\n[gen_mid]\r\n\xe9t\xe9=\xe9\r\n[gen_last]\r\nend=1'
player_folder() { # FOLDER: a player and an empty Plugins folder
    rm -rf "$1"
    mkdir -p "$1/Plugins"
    cp "$player" "$1/winamp.exe"
}
prepare_folder() {
    player_folder "$1"
    printf 'an older gen_vorlap.dll' >"$1/Plugins/gen_vorlap.dll"
    printf 'another plug-in' >"$1/Plugins/gen_other.dll"
    printf '%s' "$ini_before" >"$1/Plugins/plugin.ini"
}

# Every file with its checksum, except the ones a player run writes.
snapshot() {
    (cd "$1" && find . -type f ! -name player.log ! -name plugin.ini \
        -exec md5sum {} + | sort -k2)
}
# Every file and folder with its checksum.
full_snapshot() { # except the files the test itself writes into WORK
    (cd "$1" && find . -mindepth 1 ! -name run-line.bat ! -name running.ready ! -name 'uninstall-vorlap.exe' ! -name running.exe \
        -printf '%y %p\n' | sort &&
        find . -type f ! -name run-line.bat ! -name running.exe -exec md5sum {} + | sort -k2)
}

# /D= and _?= take the rest of the command line unquoted, blanks and all;
# wine quotes an argument with blanks, and cmd /c then escapes those quotes
# before it runs the line. A batch file passes the line on as written.
run_line() { # PROGRAM ARGUMENTS: the program's exit code
    run_windows_line "\"$(win_path "$1")\" $2"
}
run_windows_line() { # COMMAND_LINE: its program's exit code
    printf '@%s\r\n@exit /b %%ERRORLEVEL%%\r\n' "$1" |
        iconv -f UTF-8 -t "$oem_code_page" >"$work/run-line.bat"
    wine cmd /c "$(win_path "$work/run-line.bat")"
}

install() { # FOLDER or "" (no /D=): the installer's exit code
    if [ -n "$1" ]; then
        run_line "$setup" "/S /D=$(win_path "$1")"
    else
        wine "$setup" /S
    fi
}
# The forms of /D= an administrator writes; FOLDER stands for the folder.
install_with() { # FORM FOLDER: the installer's exit code
    local form=$1
    run_line "$setup" "/S ${form//FOLDER/$(win_path "$2")}"
}

# Runs the entry's QuietUninstallString as an administrator's script does,
# and expects its exit code. The work is done once it returns: with 0 the
# DLL is gone by then. Its own file goes a moment after it has ended.
uninstall_from_entry() { # ENTRY_KEY [EXPECTED_EXIT_CODE]
    local command exe plugins rc expected=${2:-0}
    command=$(reg_value "$1" QuietUninstallString)
    exe=${command#\"}
    exe=${exe%%\"*}
    plugins=${exe%\\uninstall-vorlap.exe}
    if [ "$command" != "\"$plugins\\uninstall-vorlap.exe\" /S _?=$plugins" ]; then
        fail "QuietUninstallString in $1: expected '\"<Plugins>\\uninstall-vorlap.exe\" /S _?=<Plugins>', got '$command'"
        return 1
    fi
    if [ ! -f "$(unix_path "$exe")" ]; then
        fail "QuietUninstallString names $exe, which does not exist"
        return 1
    fi
    run_windows_line "$command"
    rc=$?
    if [ $rc -ne "$expected" ]; then
        fail "QuietUninstallString in $1: exit code: expected $expected, got $rc"
        return 1
    fi
    [ "$expected" -eq 0 ] || return 0
    [ -e "$(unix_path "$plugins")/gen_vorlap.dll" ] &&
        fail "QuietUninstallString in $1: expected the DLL gone once it returned, got it still there"
    for _ in $(seq 100); do
        [ -f "$(unix_path "$exe")" ] || return 0
        sleep 0.2
    done
    fail "uninstaller $exe still there 20 s after it returned"
    return 1
}
# Runs the uninstaller of FOLDER in place and waits for it: _?= makes it work
# on that folder; it runs from a copy, as it would delete itself otherwise.
uninstall_in_place() { # FOLDER: the uninstaller's exit code
    cp "$1/Plugins/uninstall-vorlap.exe" "$work/uninstall-vorlap.exe"
    run_line "$work/uninstall-vorlap.exe" "/S _?=$(win_path "$1")\Plugins"
}

# A window of the player's class, as a running player shows, its program in
# FOLDER (a player's folder: that copy's player; by default the test's own);
# stop it with stop_running_player.
start_running_player() { # [FOLDER]
    local folder=${1:-$work}
    rm -f "$work/running.ready"
    cp "$running_player" "$folder/running.exe"
    wine "$folder/running.exe" "$(win_path "$work/running.ready")" &
    running_pid=$!
    for _ in $(seq 100); do
        [ -f "$work/running.ready" ] && return 0
        sleep 0.2
    done
    fail "the stand-in player window did not appear within 20 s"
    return 1
}
stop_running_player() {
    rm -f "$work/running.ready"
    wait "$running_pid"
    rm -f "$work"/*/running.exe "$work/running.exe"
}

check_entry() { # NAME KEY FOLDER: the entry names FOLDER's uninstaller, and says what it is
    local got expected
    local plugins
    plugins="$(win_path "$3")\\Plugins"
    for pair in \
        "DisplayName|Vorlap $version in ${3##*/} (Winamp plug-in in $(win_path "$3"))" \
        "DisplayVersion|$version" \
        "Publisher|$dll_company" \
        "DisplayIcon|$plugins\\gen_vorlap.dll,0" \
        "InstallLocation|$plugins" \
        "UninstallString|\"$plugins\\uninstall-vorlap.exe\"" \
        "QuietUninstallString|\"$plugins\\uninstall-vorlap.exe\" /S _?=$plugins"; do
        expected=${pair#*|}
        got=$(reg_value "$2" "${pair%%|*}")
        [ "$got" = "$expected" ] || fail "$1: ${pair%%|*} in $2: expected '$expected', got '$got'"
    done
    # NSIS counts each file in whole KB, rounded up: the DLL and the uninstaller.
    local kb=0 file
    for file in gen_vorlap.dll uninstall-vorlap.exe; do
        kb=$((kb + ($(stat -c %s "$3/Plugins/$file") + 1023) / 1024))
    done
    got=$(reg_value "$2" EstimatedSize)
    [[ $got =~ ^0x[0-9a-f]+$ ]] && [ $((got)) -eq $kb ] ||
        fail "$1: EstimatedSize in $2: expected $kb (KB of the DLL and the uninstaller), got '$got'"
}

mkdir -p "$work"

# --- What the built programs say ----------------------------------------------
version_lines() { wine "$version_info" "$(win_path "$1")" | tr -d '\r'; }
# The setup and its uninstaller carry the DLL's company, copyright and
# versions, and each names its own task.
dll_info=$(version_lines "$dll")
dll_company=$(sed -n 's/^CompanyName=//p' <<<"$dll_info")
[ -n "$dll_company" ] || fail "the DLL's version information: expected a CompanyName, got none"
check_version_info() { # NAME FILE KIND
    local info line key
    info=$(version_lines "$2")
    for key in ProductName ProductVersion FileVersion CompanyName LegalCopyright \
        "fixed FileVersion" "fixed ProductVersion"; do
        line=$(grep -m1 "^$key=" <<<"$dll_info")
        [ -n "$line" ] || fail "the DLL's version information: expected a line '$key=...', got:"$'\n'"$dll_info"
        grep -qxF "$line" <<<"$info" ||
            fail "$1 version information: expected the DLL's '$line', got:"$'\n'"$info"
    done
    for line in "ProductVersion=$version" "FileDescription=Vorlap $version $3: .*"; do
        grep -qx "$line" <<<"$info" ||
            fail "$1 version information: expected a line '$line', got:"$'\n'"$info"
    done
}
check_version_info setup "$setup" setup
# The setup's and the uninstaller's icon is the DLL's: each image of its
# icon file is in the program's resources as it is.
icon_images_in() { # FILE: the count of the icon's images missing from FILE
    python3 - "$icon" "$1" <<'EOF'
import struct, sys
ico = open(sys.argv[1], "rb").read()
exe = open(sys.argv[2], "rb").read()
count = struct.unpack_from("<H", ico, 4)[0]
missing = 0
for i in range(count):
    size, offset = struct.unpack_from("<II", ico, 6 + 16 * i + 8)
    missing += ico[offset:offset + size] not in exe
print(missing)
EOF
}
check_icon() { # PROGRAM
    local missing
    missing=$(icon_images_in "$1")
    [ "$missing" = 0 ] || fail "the icon of $1: expected every image of $icon, got $missing missing"
}
check_icon "$setup"
# The finish page's texts for a first install and for an upgrade, the
# folder page's reasons, and the end of the title bar on every way out.
pages=$(python3 "$nsis_strings" "$setup")
for text in \
    "Vorlap starts remembering where you stop listening the next time Winamp starts; that first start restores nothing." \
    "Vorlap kept the settings of the earlier copy and the place it remembered: the next time Winamp starts, Vorlap puts you back where you stopped listening." \
    "\$\\r\\n\\r\\nIts options are in Winamp's preferences: General Purpose plug-ins, Vorlap, Configure." \
    "Start Winamp now" \
    '$\winamp.exe' \
    "There is no winamp.exe in this folder: choose the Winamp folder, the one that holds winamp.exe." \
    "This is a Plugins folder: choose the folder above it, the Winamp folder that holds winamp.exe." \
    "This is winamp.exe itself: choose the folder that holds it, the Winamp folder." \
    ": Completed" ": Cancelled" ": Failed"; do
    grep -qxF "$text" <<<"$pages" ||
        fail "setup pages: expected the text '$text', got:"$'\n'"$pages"
done

# --- Which folder receives the DLL, and where its entry goes ----------------
# name | player folder registered in HKCU | /D= folder | its form | folder expected
registered="$work/registered player"
given="$work/given player"
rows=(
    "registered folder|$registered|||$registered"
    "/D= over the registered folder|$registered|$given|/D=FOLDER|$given"
    "quoted \"/D=\" over the registered folder|$registered|$given|\"/D=FOLDER\"|$given"
    "/D=\"quoted\" over the registered folder|$registered|$given|/D=\"FOLDER\"|$given"
    "quoted \"/D=\" with a backslash after it|$registered|$given|\"/D=FOLDER\\\"|$given"
    "nothing registered, under Program Files|||/D=FOLDER|$program_files"
)
for row in "${rows[@]}"; do
    IFS='|' read -r name reg_folder d_folder form expected <<<"$row"
    player_folder "$registered"
    player_folder "$given"
    player_folder "$program_files"
    drop_entries
    wine reg delete "$winamp_key" /f >/dev/null 2>&1
    if [ -n "$reg_folder" ]; then
        wine reg add "$winamp_key" /ve /d "$(win_path "$reg_folder")" /f >/dev/null
    fi
    if [ -n "$d_folder" ]; then
        install_with "$form" "$d_folder"
    else
        install ""
    fi
    rc=$?
    if [ $rc -ne 0 ]; then
        fail "$name: installer exit code: expected 0, got $rc"
        continue
    fi
    for folder in "$registered" "$given" "$program_files"; do
        if [ "$folder" = "$expected" ]; then
            cmp -s "$dll" "$folder/Plugins/gen_vorlap.dll" ||
                fail "$name: expected the built DLL in $folder/Plugins, got none or another file"
        elif [ -e "$folder/Plugins/gen_vorlap.dll" ]; then
            fail "$name: expected the DLL in $expected only, got one in $folder too"
        fi
    done
    hive=$(entry_hive_of "$expected")
    # Wine's account is an administrator: Program Files gets a machine entry.
    for key in "$user_entry" "$machine_entry"; do
        if [ "$key" = "$hive" ]; then
            check_entry "$name" "$key" "$expected"
        elif reg_has_key "$key"; then
            fail "$name: expected the entry in $hive only, got one in $key too"
        fi
    done
    uninstall_from_entry "$hive" &&
        [ -e "$expected/Plugins/gen_vorlap.dll" ] &&
        fail "$name: expected the uninstaller to remove $expected/Plugins/gen_vorlap.dll"
    reg_has_key "$hive" && fail "$name: after uninstall: expected no $hive, got one"
done
wine reg delete "$winamp_key" /f >/dev/null 2>&1
rm -rf "$registered" "$given"

# --- Refused installs write nothing -------------------------------------------
# name | /D= folder | its form | whether a player window is up. The player
# folder registered in HKCU must not receive the DLL either.
refused="$work/refused player"
rows=(
    "the Plugins folder chosen|$refused/Plugins|/D=FOLDER|no"
    "a folder without the player|$work/no player here|/D=FOLDER|no"
    "winamp.exe itself|$refused/winamp.exe|/D=FOLDER|no"
    "the player running, first install|$refused|/D=FOLDER|yes"
    "quoted \"/D=\" without the closing quote|$refused|\"/D=FOLDER|no"
    "/D=\"quoted\" without the closing quote|$refused|/D=\"FOLDER|no"
    "/D= with a relative folder|refused player|\"/D=FOLDER\"|no"
    "/D= with nothing after it||/D=|no"
)
for row in "${rows[@]}"; do
    IFS='|' read -r name d_folder form running <<<"$row"
    player_folder "$refused"
    player_folder "$registered"
    wine reg add "$winamp_key" /ve /d "$(win_path "$registered")" /f >/dev/null
    rm -rf "$work/no player here"
    mkdir -p "$work/no player here"
    drop_entries
    before=$(full_snapshot "$work")
    if [ "$running" = yes ]; then
        start_running_player "$refused" || continue
    fi
    case $d_folder in
    /*) install_with "$form" "$d_folder" ;;
    *) run_line "$setup" "/S ${form//FOLDER/$d_folder}" ;;
    esac
    rc=$?
    [ "$running" = yes ] && stop_running_player
    [ $rc -eq 2 ] || fail "$name: installer exit code: expected 2, got $rc"
    after=$(full_snapshot "$work")
    [ "$after" = "$before" ] ||
        fail "$name: expected nothing written, got:"$'\n'"$(diff <(echo "$before") <(echo "$after"))"
    for key in "$user_entry" "$machine_entry"; do
        reg_has_key "$key" && fail "$name: expected no $key, got one"
    done
done
wine reg delete "$winamp_key" /f >/dev/null 2>&1
rm -rf "$refused" "$registered" "$given" "$work/no player here"

# NAME D_FOLDER PLAYER_FOLDER: installs (no /D= when D_FOLDER is empty) over
# an older DLL and expects exit code 0 and the built DLL in its place.
replaces_older_copy() {
    install "$2"
    local rc=$?
    [ $rc -eq 0 ] || fail "$1: installer exit code: expected 0, got $rc"
    cmp -s "$dll" "$3/Plugins/gen_vorlap.dll" ||
        fail "$1: expected the built DLL in Plugins, got the older copy"
}

# --- Upgrade under Program Files over an entry an earlier version wrote -----
player_folder "$program_files"
drop_entries
old_plugins="$(win_path "$program_files")\\Plugins"
wine reg add "$user_entry" /v InstallLocation /d "$old_plugins" /f >/dev/null
wine reg add "$user_entry" /v DisplayVersion /d "2.0" /f >/dev/null
printf 'an older gen_vorlap.dll' >"$program_files/Plugins/gen_vorlap.dll"
replaces_older_copy "upgrade" "" "$program_files"
check_entry "upgrade" "$machine_entry" "$program_files"
reg_has_key "$user_entry" && fail "upgrade: expected the earlier entry in $user_entry gone, got it kept"
uninstall_from_entry "$machine_entry"
rm -rf "$program_files"

# The player as the listener starts it, from its folder; its log lands there.
# "Enable Plugin" is 0 in the fixture, so init leaves the player alone.
start_player() { # FOLDER QUIT_MS: runs the player in the background
    rm -f "$1/player.log"
    printf 'quit %s\n' "$2" >"$work/load.script"
    wine "$1/winamp.exe" "$(win_path "$work/load.script")" &
    player_pid=$!
}
wait_for_log() { # FOLDER PATTERN: true once player.log has a matching line
    for _ in $(seq 100); do
        grep -qE "$2" "$1/player.log" 2>/dev/null && return 0
        sleep 0.2
    done
    return 1
}
check_loaded() { # FOLDER
    local pattern
    for pattern in \
        '^[0-9]+ load path=".*Plugins.{1,2}gen_vorlap\.dll"' \
        "^[0-9]+ descriptor .*description=\"Vorlap v${version//./\\.} - " \
        '^[0-9]+ init-return value=0' \
        '^[0-9]+ quit-return' \
        '^[0-9]+ exit code=0'; do
        grep -qE "$pattern" "$1/player.log" 2>/dev/null ||
            fail "player.log: expected a line matching '$pattern', got:"$'\n'"$(cat "$1/player.log" 2>/dev/null)"
    done
}
ini_has_section() { grep -q '^\[Vorlap\]' "$1"; }

# The user's own copy of the player's settings, in the application data folder.
appdata=$(unix_path "$(wine cmd /c echo %APPDATA% | tr -d '\r')")
user_ini="$appdata/Winamp/Plugins/plugin.ini"
rm -rf "$appdata/Winamp"

# --- Install over an older copy, load, uninstall ----------------------------
folder="$work/player folder"
prepare_folder "$folder"
drop_entries
before=$(snapshot "$folder" | grep -v ' ./Plugins/gen_vorlap.dll$')

replaces_older_copy "install over an older copy" "$folder" "$folder"
check_entry "install over an older copy" "$user_entry" "$folder"
check_version_info "the installed uninstaller" "$folder/Plugins/uninstall-vorlap.exe" uninstaller
check_icon "$folder/Plugins/uninstall-vorlap.exe"

if [ ! -f "$player" ]; then
    fail "no simulated player at $player: the load steps did not run"
else
    start_player "$folder" 300
    wait "$player_pid"
    check_loaded "$folder"
    # Quit writes the whole section, so the uninstaller below removes a real one.
    grep -q '^Fade time=2' "$folder/Plugins/plugin.ini" ||
        fail "after the player quit: expected \"Fade time=2\" in plugin.ini, got:"$'\n'"$(cat "$folder/Plugins/plugin.ini")"

    # A running player holds the DLL: the silent install gives up on it, and
    # the uninstaller removes nothing while it cannot remove the DLL.
    start_player "$folder" 8000
    if ! wait_for_log "$folder" '^[0-9]+ init-return'; then
        fail "in use: expected the player to have loaded the DLL within 20 s, got no init-return"
    else
        install "$folder"
        rc=$?
        [ $rc -eq 2 ] || fail "install while the DLL is in use: exit code: expected 2, got $rc"
        uninstall_in_place "$folder"
        rc=$?
        [ $rc -eq 2 ] || fail "uninstall while the DLL is in use: exit code: expected 2, got $rc"
        cmp -s "$dll" "$folder/Plugins/gen_vorlap.dll" ||
            fail "uninstall while the DLL is in use: expected the DLL kept, got it gone or changed"
        ini_has_section "$folder/Plugins/plugin.ini" ||
            fail "uninstall while the DLL is in use: expected [Vorlap] kept, got it removed"
        reg_has_key "$user_entry" ||
            fail "uninstall while the DLL is in use: expected the uninstall entry kept, got it removed"
    fi
    wait "$player_pid"
    check_loaded "$folder"
fi

# The plug-in's own files beside each plugin.ini it uses.
plant_point_files() { # FOLDER (a Plugins folder)
    printf 'a point' >"$1/vorlap.point"
    printf 'a point being saved' >"$1/vorlap.point.new"
}
expect_point_files() { # NAME FOLDER kept|gone
    local file
    for file in vorlap.point vorlap.point.new; do
        if [ "$3" = kept ] && [ ! -f "$2/$file" ]; then
            fail "$1: expected $2/$file kept, got it removed"
        elif [ "$3" = gone ] && [ -e "$2/$file" ]; then
            fail "$1: expected $2/$file removed, got it kept"
        fi
    done
}

# A window of the player's class: the registered quiet uninstall waits,
# touches nothing (the user's file included) and says so with exit code 2.
mkdir -p "$appdata/Winamp/Plugins"
printf '%s' "$user_ini_before" >"$user_ini"
plant_point_files "$folder/Plugins"
plant_point_files "$appdata/Winamp/Plugins"
before_running=$(full_snapshot "$folder")
if start_running_player "$folder"; then
    uninstall_from_entry "$user_entry" 2
    stop_running_player
    after_running=$(full_snapshot "$folder")
    [ "$after_running" = "$before_running" ] ||
        fail "uninstall while the player runs: expected nothing removed, got:"$'\n'"$(diff <(echo "$before_running") <(echo "$after_running"))"
    cmp -s <(printf '%s' "$user_ini_before") "$user_ini" ||
        fail "uninstall while the player runs: expected the user's plugin.ini untouched, got $(printf %q "$(cat "$user_ini")")"
    reg_has_key "$user_entry" ||
        fail "uninstall while the player runs: expected the uninstall entry kept, got it removed"
fi

# With the user's file: both lose [Vorlap] and the point files, and keep the rest.
uninstall_from_entry "$user_entry"
expect_point_files "after uninstall" "$folder/Plugins" gone
expect_point_files "after uninstall" "$appdata/Winamp/Plugins" gone
after=$(snapshot "$folder")
[ "$after" = "$before" ] ||
    fail "after uninstall: expected the folder as it was before install, got:"$'\n'"$(diff <(echo "$before") <(echo "$after"))"
cmp -s <(printf '%s' "$ini_after") "$folder/Plugins/plugin.ini" ||
    fail "plugin.ini after uninstall: expected $(printf %q "$ini_after"), got $(printf %q "$(cat "$folder/Plugins/plugin.ini")")"
cmp -s <(printf '%s' "$user_ini_after") "$user_ini" ||
    fail "the user's plugin.ini after uninstall: expected $(printf %q "$user_ini_after"), got $(printf %q "$(cat "$user_ini")")"
reg_has_key "$user_entry" && fail "after uninstall: expected no $user_entry, got one"

# Without the user's file: none is made, and the player folder's is cleaned.
prepare_folder "$folder"
rm -rf "$appdata/Winamp"
install "$folder" || fail "install for the uninstall without the user's file: exit code: expected 0, got $?"
uninstall_in_place "$folder"
rc=$?
[ $rc -eq 0 ] || fail "uninstall without the user's file: exit code: expected 0, got $rc"
[ -e "$appdata/Winamp" ] && fail "uninstall without the user's file: expected no $appdata/Winamp, got one"
cmp -s <(printf '%s' "$ini_after") "$folder/Plugins/plugin.ini" ||
    fail "uninstall without the user's file: plugin.ini: expected $(printf %q "$ini_after"), got $(printf %q "$(cat "$folder/Plugins/plugin.ini")")"
[ -e "$folder/Plugins/gen_vorlap.dll" ] && fail "uninstall without the user's file: expected the DLL removed, got it kept"
reg_has_key "$user_entry" && fail "uninstall without the user's file: expected no $user_entry, got one"

# --- Two copies: one for all users under Program Files, one for this user ----
# Both players share the user's settings folder; each folder's own file and
# point files are its copy's alone. A file whose only section is [Vorlap]
# goes with it.
second="$work/second player"
only_vorlap=$'[Vorlap]\r\nMode=0\r\n\r\n'
drop_entries
for copy in "$program_files" "$second"; do
    player_folder "$copy"
    printf '%s' "$ini_before" >"$copy/Plugins/plugin.ini"
    plant_point_files "$copy/Plugins"
    install "$copy" || fail "two copies: install into $copy: exit code: expected 0, got $?"
done
printf '%s' "$only_vorlap" >"$second/Plugins/plugin.ini"
mkdir -p "$appdata/Winamp/Plugins"
printf '%s' "$user_ini_before" >"$user_ini"
plant_point_files "$appdata/Winamp/Plugins"
first_key=$(entry_of "$program_files")
second_key=$(entry_of "$second")
[ "$first_key" = "$machine_entry" ] ||
    fail "two copies: Program Files' entry: expected $machine_entry, got '$first_key'"
[ "$second_key" = "HKCU\\$uninstall_root\\Vorlap 2" ] ||
    fail "two copies: the second copy's entry: expected HKCU\\$uninstall_root\\Vorlap 2, got '$second_key'"
check_entry "two copies, the first" "$first_key" "$program_files"
check_entry "two copies, the second" "$second_key" "$second"
entries=$(vorlap_entries | sort | tr '\n' ' ')
[ "$entries" = "HKCU\\$uninstall_root\\Vorlap 2 HKLM\\$uninstall_root\\Vorlap " ] ||
    fail "two copies: expected two entries, got '$entries'"

# Removing one copy keeps the shared file's section while the other stays.
uninstall_from_entry "$second_key"
[ -e "$second/Plugins/plugin.ini" ] &&
    fail "two copies: expected the second copy's plugin.ini, [Vorlap] only, removed, got $(printf %q "$(cat "$second/Plugins/plugin.ini")")"
expect_point_files "two copies, the second removed" "$second/Plugins" gone
cmp -s <(printf '%s' "$user_ini_before") "$user_ini" ||
    fail "two copies, the second removed: expected the user's plugin.ini untouched, got $(printf %q "$(cat "$user_ini")")"
expect_point_files "two copies, the second removed" "$appdata/Winamp/Plugins" kept
cmp -s <(printf '%s' "$ini_before") "$program_files/Plugins/plugin.ini" ||
    fail "two copies, the second removed: expected the first copy's plugin.ini untouched"
expect_point_files "two copies, the second removed" "$program_files/Plugins" kept
reg_has_key "$first_key" || fail "two copies, the second removed: expected $first_key kept, got it removed"
reg_has_key "$second_key" && fail "two copies, the second removed: expected no $second_key, got one"

# The last copy takes the shared file's section with it.
uninstall_from_entry "$first_key"
cmp -s <(printf '%s' "$user_ini_after") "$user_ini" ||
    fail "two copies, both removed: the user's plugin.ini: expected $(printf %q "$user_ini_after"), got $(printf %q "$(cat "$user_ini")")"
expect_point_files "two copies, both removed" "$appdata/Winamp/Plugins" gone
cmp -s <(printf '%s' "$ini_after") "$program_files/Plugins/plugin.ini" ||
    fail "two copies, both removed: the first copy's plugin.ini: expected $(printf %q "$ini_after"), got $(printf %q "$(cat "$program_files/Plugins/plugin.ini")")"
expect_point_files "two copies, both removed" "$program_files/Plugins" gone
entries=$(vorlap_entries)
[ -z "$entries" ] || fail "two copies, both removed: expected no entries, got '$entries'"
rm -rf "$second" "$program_files"

# --- What an uninstall could not do -------------------------------------------
# Another program holds a file: the rest goes, the held file and what belongs
# with it stay, nothing of the uninstaller's own is left, and the exit code
# is 3. A file held with read sharing can be read and copied, but not
# replaced.
hold_file() { # FILE [read]: keeps FILE open in another program until release_file
    rm -f "$work/held.ready"
    wine "$setup_pages" hold "$(win_path "$1")" "$(win_path "$work/held.ready")" ${2:-} &
    holder_pid=$!
    for _ in $(seq 100); do
        [ -f "$work/held.ready" ] && return 0
        sleep 0.2
    done
    fail "the program holding $1 did not start within 20 s"
    return 1
}
release_file() {
    rm -f "$work/held.ready"
    wait "$holder_pid"
}
rm -rf "$appdata/Winamp"
# name | file held | how | plugin.ini after (kept|cleaned) | vorlap.point after (kept|gone)
rows=(
    "plugin.ini held, others may read it|plugin.ini|read|kept|kept"
    "plugin.ini held unshared|plugin.ini||kept|kept"
    "vorlap.point held|vorlap.point||cleaned|kept"
)
for row in "${rows[@]}"; do
    IFS='|' read -r name held how ini_left point_left <<<"$row"
    prepare_folder "$folder"
    drop_entries
    install "$folder" || fail "$name: install: exit code: expected 0, got $?"
    plant_point_files "$folder/Plugins"
    hold_file "$folder/Plugins/$held" $how || continue
    uninstall_from_entry "$user_entry" 3
    release_file
    if [ "$ini_left" = kept ]; then
        cmp -s <(printf '%s' "$ini_before") "$folder/Plugins/plugin.ini" ||
            fail "$name: expected plugin.ini as it was, got $(printf %q "$(cat "$folder/Plugins/plugin.ini")")"
    else
        cmp -s <(printf '%s' "$ini_after") "$folder/Plugins/plugin.ini" ||
            fail "$name: plugin.ini: expected $(printf %q "$ini_after"), got $(printf %q "$(cat "$folder/Plugins/plugin.ini")")"
    fi
    [ "$point_left" = kept ] && [ ! -f "$folder/Plugins/vorlap.point" ] &&
        fail "$name: expected vorlap.point kept, got it removed"
    [ "$point_left" = gone ] && [ -e "$folder/Plugins/vorlap.point" ] &&
        fail "$name: expected vorlap.point removed, got it kept"
    [ -e "$folder/Plugins/plugin.ini.vorlap-new" ] &&
        fail "$name: expected no plugin.ini.vorlap-new left, got one"
    [ -e "$folder/Plugins/gen_vorlap.dll" ] && fail "$name: expected the DLL removed, got it kept"
    reg_has_key "$user_entry" && fail "$name: expected the entry removed, got it kept"
done

# --- The settings file as the player keeps it ----------------------------------
# In UTF-16 with its byte-order mark (either byte order), in UTF-8 with its
# mark before the first section, and read-only:
# edited all the same, in its own form, its attributes kept.
utf16() { # ENCODING TEXT: the text with its byte-order mark
    case $1 in
    UTF-16LE) printf '\xff\xfe' ;;
    UTF-16BE) printf '\xfe\xff' ;;
    UTF-8) printf '\xef\xbb\xbf' ;;
    esac
    printf '%s' "$2" | iconv -f UTF-8 -t "$1"
}
readonly_of() { # FILE: "R" when Windows sees it read-only
    wine cmd /c attrib "$(win_path "$1")" | tr -d '\r' | cut -c1-12 | grep -o R
}
# name | encoding (UTF-16LE, UTF-16BE or plain) | read-only
rows=(
    "UTF-16, little-endian|UTF-16LE|no"
    "UTF-16, big-endian|UTF-16BE|no"
    "UTF-8 with its mark|UTF-8|no"
    "read-only|plain|yes"
    "UTF-16, read-only|UTF-16LE|yes"
)
for row in "${rows[@]}"; do
    IFS='|' read -r name encoding readonly <<<"$row"
    prepare_folder "$folder"
    drop_entries
    install "$folder" || fail "$name: install: exit code: expected 0, got $?"
    ini=$folder/Plugins/plugin.ini
    before_text=$ini_before after_text=$ini_after
    # UTF-8's mark stands right before the first section's "[".
    [ "$encoding" = UTF-8 ] && before_text=$'[Vorlap]\r\nMode=0\r\n[gen_after]\r\nVorlap=kept\r\n' &&
        after_text=$'[gen_after]\r\nVorlap=kept\r\n'
    if [ "$encoding" = plain ]; then
        printf '%s' "$before_text" >"$ini"
    else
        utf16 "$encoding" "$before_text" >"$ini"
    fi
    [ "$readonly" = yes ] && wine cmd /c attrib +r "$(win_path "$ini")" >/dev/null
    uninstall_from_entry "$user_entry"
    if [ "$encoding" = plain ]; then
        cmp -s <(printf '%s' "$ini_after") "$ini" ||
            fail "$name: plugin.ini: expected $(printf %q "$ini_after"), got $(printf %q "$(cat "$ini")")"
    else
        cmp -s <(utf16 "$encoding" "$after_text") "$ini" ||
            fail "$name: plugin.ini: expected $(utf16 "$encoding" "$after_text" | od -An -c | head -3), got $(od -An -c "$ini" | head -3)"
    fi
    got=$(readonly_of "$ini")
    [ "$readonly" = yes ] && [ "$got" != R ] && fail "$name: expected plugin.ini still read-only, got it writable"
    [ "$readonly" = no ] && [ -n "$got" ] && fail "$name: expected plugin.ini writable, got it read-only"
    [ "$readonly" = yes ] && wine cmd /c attrib -r "$(win_path "$ini")" >/dev/null
done

# --- The settings folder the player names --------------------------------------
# The installed DLL, run in a player that names a settings folder of its own,
# notes that folder's file beside itself; the uninstaller removes [Vorlap]
# and the point files there, and the note.
portable="$folder/Portable"
prepare_folder "$folder"
drop_entries
install "$folder" || fail "settings folder: install: exit code: expected 0, got $?"
mkdir -p "$portable/Plugins"
printf '[gen_other]\r\nkey=portable\r\n' >"$portable/Plugins/plugin.ini"
printf 'settings-folder in Portable\nquit 300\n' >"$work/load.script"
rm -f "$folder/player.log"
wine "$folder/winamp.exe" "$(win_path "$work/load.script")"
check_loaded "$folder"
note=$folder/Plugins/vorlap.settings
noted="$(win_path "$portable")\\Plugins\\plugin.ini"
# The DLL writes the note in the code page, as the ANSI functions name its
# files (1252 here: the tests run Wine with LC_ALL=C.UTF-8).
got_note=$(tr -d '\r' <"$note" 2>/dev/null | iconv -f CP1252 -t UTF-8)
[ "$got_note" = "$noted" ] ||
    fail "settings folder: the note: expected '$noted', got '$got_note'"
ini_has_section "$portable/Plugins/plugin.ini" ||
    fail "settings folder: expected the player's run to save [Vorlap] there, got $(printf %q "$(cat "$portable/Plugins/plugin.ini")")"
plant_point_files "$portable/Plugins"
uninstall_from_entry "$user_entry"
ini_has_section "$portable/Plugins/plugin.ini" &&
    fail "settings folder: expected [Vorlap] removed there, got $(printf %q "$(cat "$portable/Plugins/plugin.ini")")"
grep -q '^key=portable' "$portable/Plugins/plugin.ini" ||
    fail "settings folder: expected the other section kept there, got $(printf %q "$(cat "$portable/Plugins/plugin.ini")")"
expect_point_files "settings folder" "$portable/Plugins" gone
[ -e "$note" ] && fail "settings folder: expected the note removed, got it kept"

# The note is anyone's to write: its lines reach nothing but a plugin.ini in
# a Plugins folder and Vorlap's point files beside it.
victim="$work/victim"
rm -rf "$victim"
mkdir -p "$victim/Plugins" "$victim/Other"
printf '[Vorlap]\r\nMode=0\r\n[gen_other]\r\nkey=1\r\n' >"$victim/secret.ini"
printf 'a secret' >"$victim/Plugins/secret.txt"
printf '%s' "$ini_before" >"$victim/Other/plugin.ini"
plant_point_files "$victim/Other"
printf 'another file' >"$victim/Plugins/vorlap.point.old"
printf '%s' "$ini_before" >"$victim/Plugins/plugin.ini"
plant_point_files "$victim/Plugins"
prepare_folder "$folder"
drop_entries
install "$folder" || fail "hostile note: install: exit code: expected 0, got $?"
v=$(win_path "$victim")
printf '%s\r\n' "$v\\secret.ini" "$v\\Plugins\\secret.txt" "$v\\Other\\plugin.ini" \
    "$v\\Plugins\\*" "$v\\Plugins\\plugin.ini\\..\\..\\secret.ini" "victim\\Plugins\\plugin.ini" \
    "$v\\Plugins\\plugin.ini:stream" "\"$v\\Plugins\\plugin.ini\"" \
    "$v\\Other\\..\\Plugins\\plugin.ini" | iconv -f UTF-8 -t CP1252 >"$folder/Plugins/vorlap.settings"
before=$(full_snapshot "$victim" | grep -v ' ./Plugins/\(plugin.ini\|vorlap.point\|vorlap.point.new\)$')
uninstall_from_entry "$user_entry"
after=$(full_snapshot "$victim" | grep -v ' ./Plugins/plugin.ini$')
[ "$after" = "$before" ] ||
    fail "hostile note: expected only victim/Plugins/plugin.ini changed and its point files removed, got:"$'\n'"$(diff <(echo "$before") <(echo "$after"))"
cmp -s <(printf '%s' "$ini_after") "$victim/Plugins/plugin.ini" ||
    fail "hostile note: the one plugin.ini in a Plugins folder: expected [Vorlap] removed, got $(printf %q "$(cat "$victim/Plugins/plugin.ini")")"
rm -rf "$victim"

# --- Which copy the uninstaller is ---------------------------------------------
# A folder that is no copy of Vorlap (a wrong _?=): nothing happens, exit 2.
nowhere="$work/no copy here"
rm -rf "$nowhere"
mkdir -p "$nowhere/Plugins"
printf '%s' "$ini_before" >"$nowhere/Plugins/plugin.ini"
prepare_folder "$folder"
drop_entries
install "$folder" || fail "wrong _?=: install: exit code: expected 0, got $?"
mkdir -p "$appdata/Winamp/Plugins"
printf '%s' "$user_ini_before" >"$user_ini"
before=$(full_snapshot "$nowhere")
cp "$folder/Plugins/uninstall-vorlap.exe" "$work/uninstall-vorlap.exe"
run_line "$work/uninstall-vorlap.exe" "/S _?=$(win_path "$nowhere")\\Plugins"
rc=$?
[ $rc -eq 2 ] || fail "wrong _?=: exit code: expected 2, got $rc"
[ "$(full_snapshot "$nowhere")" = "$before" ] || fail "wrong _?=: expected nothing changed there"
cmp -s <(printf '%s' "$user_ini_before") "$user_ini" || fail "wrong _?=: expected the user's plugin.ini untouched"
rm -rf "$nowhere"

# "_?=...\.\Plugins" names this copy all the same: the last copy takes the
# user's section with it. Another folder's player in the way holds nothing.
other="$work/other player"
player_folder "$other"
start_running_player "$other" || true
cp "$folder/Plugins/uninstall-vorlap.exe" "$work/uninstall-vorlap.exe"
run_line "$work/uninstall-vorlap.exe" "/S _?=$(win_path "$folder")\\.\\Plugins"
rc=$?
stop_running_player
[ $rc -eq 0 ] || fail "_?= with \\.\\ in it: exit code: expected 0, got $rc"
cmp -s <(printf '%s' "$user_ini_after") "$user_ini" ||
    fail "_?= with \\.\\ in it: expected the user's section removed, got $(printf %q "$(cat "$user_ini")")"
reg_has_key "$user_entry" && fail "_?= with \\.\\ in it: expected the entry removed, got it kept"

# Another folder's player running does not stop an install either; the
# install drops the entry of a copy whose folder was deleted by hand.
gone_key="HKCU\\$uninstall_root\\Vorlap 7"
wine reg add "$gone_key" /v InstallLocation /d "$(win_path "$work/deleted player")\\Plugins" /f >/dev/null
start_running_player "$other" || true
prepare_folder "$folder"
install "$folder"
rc=$?
stop_running_player
[ $rc -eq 0 ] || fail "another folder's player running: install: exit code: expected 0, got $rc"
reg_has_key "$gone_key" && fail "a copy deleted by hand: expected its entry $gone_key dropped, got it kept"
# A DLL deleted by hand: the rest goes, and that is a whole removal.
rm -f "$folder/Plugins/gen_vorlap.dll"
uninstall_from_entry "$user_entry"
cmp -s <(printf '%s' "$ini_after") "$folder/Plugins/plugin.ini" ||
    fail "the DLL deleted by hand: plugin.ini: expected $(printf %q "$ini_after"), got $(printf %q "$(cat "$folder/Plugins/plugin.ini")")"
reg_has_key "$user_entry" && fail "the DLL deleted by hand: expected the entry removed, got it kept"
rm -rf "$other"

if [ $failures -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "installer: all checks passed"
