#!/bin/bash
# installer_test.sh SETUP DLL PLAYER WORK: runs vorlap-setup.exe and its
# uninstaller silently under Wine (WINEPREFIX from the environment) against
# player folders prepared under WORK.
set -u
setup=$1 dll=$2 player=$3 work=$4

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

winamp_key='HKCU\Software\Winamp'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vorlap'
program_files=$WINEPREFIX/drive_c/Program\ Files/Winamp

# The build tree as Wine sees it: drive Z: is the Unix root.
win_path() { printf 'Z:%s' "${1//\//\\}"; }
unix_path() { # Z: or C: paths only
    local p=${1//\\//}
    case $p in
    [Zz]:*) printf '%s' "${p:2}" ;;
    [Cc]:*) printf '%s' "$WINEPREFIX/drive_c${p:2}" ;;
    esac
}

# Wine's cmd reads a batch file, and reg writes its answers, in the OEM code
# page (437 in Wine's English locale), not in UTF-8: a path with a non-ASCII
# letter is converted on the way in and out.
oem_code_page=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Nls\CodePage' /v OEMCP \
    2>/dev/null | tr -d '\r' | sed -n 's/^ *OEMCP *REG_SZ *//p')
oem_code_page=CP${oem_code_page:-437}

reg_value() { # KEY VALUE: the data of a string value, or nothing
    wine reg query "$1" /v "$2" 2>/dev/null | iconv -f "$oem_code_page" -t UTF-8 | tr -d '\r' |
        sed -n "s/^ *$2 *REG_SZ *//p"
}
reg_has_key() { wine reg query "$1" >/dev/null 2>&1; }

# A player folder as listeners have it: the player, an older copy of the
# plug-in, another plug-in, and a plugin.ini shared with it. Blanks in the
# path, as under Program Files.
ini_before=$'[gen_other]\r\nkey=1\r\n[Vorlap]\r\nEnable Plugin=0\r\nMode=0\r\n[gen_after]\r\nVorlap=kept\r\n'
ini_after=$'[gen_other]\r\nkey=1\r\n[gen_after]\r\nVorlap=kept\r\n'
prepare_folder() {
    rm -rf "$1"
    mkdir -p "$1/Plugins"
    cp "$player" "$1/"
    printf 'an older gen_vorlap.dll' >"$1/Plugins/gen_vorlap.dll"
    printf 'another plug-in' >"$1/Plugins/gen_other.dll"
    printf '%s' "$ini_before" >"$1/Plugins/plugin.ini"
}

# Every file with its checksum, except the ones a player run writes.
snapshot() {
    (cd "$1" && find . -type f ! -name player.log ! -name plugin.ini \
        -exec md5sum {} + | sort -k2)
}

# /D= and _?= take the rest of the command line unquoted, blanks and all;
# wine quotes an argument with blanks, and cmd /c then escapes those quotes
# before it runs the line. A batch file passes the line on as written.
run_line() { # PROGRAM ARGUMENTS: the program's exit code
    printf '@"%s" %s\r\n@exit /b %%ERRORLEVEL%%\r\n' "$(win_path "$1")" "$2" |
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

# Runs the uninstaller the way Add/Remove Programs does, from the entry's
# QuietUninstallString. It copies itself away and returns at once, so this
# waits for the original to be gone, the last thing it deletes.
uninstall_from_entry() {
    local command exe
    command=$(reg_value "$uninstall_key" QuietUninstallString)
    if [[ $command != \"*\"\ /S ]]; then
        fail "QuietUninstallString: expected '\"<path>\" /S', got '$command'"
        return 1
    fi
    exe=${command#\"}
    exe=${exe%%\"*}
    if [ ! -f "$(unix_path "$exe")" ]; then
        fail "QuietUninstallString names $exe, which does not exist"
        return 1
    fi
    wine "$exe" /S
    for _ in $(seq 100); do
        [ -f "$(unix_path "$exe")" ] || return 0
        sleep 0.2
    done
    fail "uninstaller $exe still there 20 s after it started"
    return 1
}

# --- Which folder receives the DLL ------------------------------------------
# name | player folder registered in HKCU | /D= folder | folder expected
registered="$work/registered player"
given="$work/given player"
rows=(
    "registered folder|$registered||$registered"
    "/D= over the registered folder|$registered|$given|$given"
    "nothing registered|||$program_files"
)
for row in "${rows[@]}"; do
    IFS='|' read -r name reg_folder d_folder expected <<<"$row"
    rm -rf "$registered" "$given" "$program_files"
    mkdir -p "$registered" "$given"
    wine reg delete "$winamp_key" /f >/dev/null 2>&1
    if [ -n "$reg_folder" ]; then
        wine reg add "$winamp_key" /ve /d "$(win_path "$reg_folder")" /f >/dev/null
    fi
    install "$d_folder"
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
    uninstall_from_entry &&
        [ -e "$expected/Plugins/gen_vorlap.dll" ] &&
        fail "$name: expected the uninstaller to remove $expected/Plugins/gen_vorlap.dll"
done
wine reg delete "$winamp_key" /f >/dev/null 2>&1
rm -rf "$program_files"

# The player as the listener starts it, from its folder; its log lands there.
# "Enable Plugin" is 0 in the fixture, so init leaves the player alone.
start_player() { # FOLDER QUIT_MS: runs the player in the background
    rm -f "$1/player.log"
    printf 'quit %s\n' "$2" >"$work/load.script"
    wine "$1/player.exe" "$(win_path "$work/load.script")" &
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
        '^[0-9]+ descriptor .*description="Vorlap v2\.1' \
        '^[0-9]+ init-return value=0' \
        '^[0-9]+ quit-return' \
        '^[0-9]+ exit code=0'; do
        grep -qE "$pattern" "$1/player.log" 2>/dev/null ||
            fail "player.log: expected a line matching '$pattern', got:"$'\n'"$(cat "$1/player.log" 2>/dev/null)"
    done
}
ini_has_section() { grep -q '^\[Vorlap\]' "$1/Plugins/plugin.ini"; }

# --- Install over an older copy, load, uninstall ----------------------------
folder="$work/player folder"
prepare_folder "$folder"
before=$(snapshot "$folder" | grep -v ' ./Plugins/gen_vorlap.dll$')

install "$folder"
rc=$?
[ $rc -eq 0 ] || fail "install over an older copy: exit code: expected 0, got $rc"
cmp -s "$dll" "$folder/Plugins/gen_vorlap.dll" ||
    fail "install over an older copy: expected the built DLL in Plugins, got the older copy"
uninstaller=$(reg_value "$uninstall_key" UninstallString)
expected_uninstaller="\"$(win_path "$folder")\\Plugins\\uninstall-vorlap.exe\""
[ "$uninstaller" = "$expected_uninstaller" ] ||
    fail "UninstallString: expected $expected_uninstaller, got '$uninstaller'"
display=$(reg_value "$uninstall_key" DisplayName)
[[ $display == Vorlap* ]] || fail "DisplayName: expected Vorlap..., got '$display'"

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
        # _?= makes the uninstaller work on that folder in place and wait;
        # it runs from a copy, as it would delete itself otherwise.
        cp "$folder/Plugins/uninstall-vorlap.exe" "$work/uninstall-vorlap.exe"
        run_line "$work/uninstall-vorlap.exe" "/S _?=$(win_path "$folder")\Plugins"
        rc=$?
        [ $rc -eq 2 ] || fail "uninstall while the DLL is in use: exit code: expected 2, got $rc"
        cmp -s "$dll" "$folder/Plugins/gen_vorlap.dll" ||
            fail "uninstall while the DLL is in use: expected the DLL kept, got it gone or changed"
        ini_has_section "$folder" ||
            fail "uninstall while the DLL is in use: expected [Vorlap] kept, got it removed"
        reg_has_key "$uninstall_key" ||
            fail "uninstall while the DLL is in use: expected the uninstall entry kept, got it removed"
    fi
    wait "$player_pid"
    check_loaded "$folder"
fi

uninstall_from_entry
after=$(snapshot "$folder")
[ "$after" = "$before" ] ||
    fail "after uninstall: expected the folder as it was before install, got:"$'\n'"$(diff <(echo "$before") <(echo "$after"))"
cmp -s <(printf '%s' "$ini_after") "$folder/Plugins/plugin.ini" ||
    fail "plugin.ini after uninstall: expected $(printf %q "$ini_after"), got $(printf %q "$(cat "$folder/Plugins/plugin.ini")")"
reg_has_key "$uninstall_key" && fail "after uninstall: expected no $uninstall_key, got one"

if [ $failures -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "installer: all checks passed"
