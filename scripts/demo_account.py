"""Runs the demo's player sessions and prints a short account of each.
Called by scripts/demo with Wine's environment set up."""

import os
import re
import shutil
import subprocess
import sys

BUILD = os.path.abspath(sys.argv[1])
FOLDER = os.path.join(BUILD, "demo")
PLUGINS = os.path.join(FOLDER, "Plugins")
INI = os.path.join(PLUGINS, "plugin.ini")

PLAYLIST = [
    "Miles Davis - So What",
    "Nina Simone - Feeling Good",
    "Thelonious Monk - 'Round Midnight",
    "Dave Brubeck - Take Five",
    "John Coltrane - Naima",
    "Bill Evans - Peace Piece",
    "Chet Baker - Almost Blue",
    "Herbie Hancock - Cantaloupe Island",
    "Ella Fitzgerald - Summertime",
]
CHANGED = PLAYLIST[:7] + ["Sonny Rollins - St. Thomas"] + PLAYLIST[8:]
ENTRY = 7  # counted from 0: the title shows "8. ..."
STATES = {1: "playing", 3: "paused", 0: "stopped"}

LINE = re.compile(r'(\S+)=("(?:[^"\\]|\\.)*"|\S*)')


def wine_path(path):
    return "Z:" + path.replace("/", "\\")


def unquote(value):
    if value.startswith('"'):
        value = value[1:-1]
        value = re.sub(r"\\x([0-9A-Fa-f]{2})", lambda m: chr(int(m.group(1), 16)), value)
        value = value.replace('\\"', '"').replace("\\t", "\t").replace("\\\\", "\\")
    return value


def read_log():
    events = []
    with open(os.path.join(FOLDER, "player.log"), encoding="latin-1") as log:
        for line in log:
            parts = line.rstrip("\n").split(" ", 2)
            if len(parts) < 2:
                continue
            fields = {k: unquote(v) for k, v in LINE.findall(parts[2] if len(parts) > 2 else "")}
            events.append((int(parts[0]), parts[1], fields))
    return events


def run(playlist, start, actions, quit_at, files=None, volume=52000, lines=(), crashes=False):
    script = []
    for i, e in enumerate(playlist):
        script.append(f"entry {e}")
        if files:
            script.append(f"file {i} " + files[i].replace("\\", "\\\\"))
    script += [f"current {start[0]}", f"state {start[1]}", f"position {start[2]}", f"volume {volume}"]
    script += [f"at {t} {a}" for t, a in actions]
    script += list(lines)
    script.append(f"quit {quit_at}")
    with open(os.path.join(FOLDER, "script.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(script) + "\n")
    done = subprocess.run(
        ["wine", wine_path(os.path.join(FOLDER, "player.exe")), wine_path(os.path.join(FOLDER, "script.txt"))],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # A crash ends the player with exit code 99.
    if done.returncode != (99 if crashes else 0):
        raise SystemExit(f"the player ended with exit code {done.returncode}")
    return read_log()


def first(events, name, **match):
    for e in events:
        if e[1] == name and all(e[2].get(k) == v for k, v in match.items()):
            return e
    return None


def section():
    if not os.path.exists(INI):
        return ["    (no file)"]
    lines, inside = [], False
    with open(INI, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.startswith("["):
                inside = line == "[Vorlap]"
            if inside and line:
                lines.append("    " + line)
    return lines


def boxes(events):
    for _, _, f in (e for e in events if e[1] == "box"):
        print(f'  The plug-in said: "{f.get("text")}" (box captioned "{f.get("caption")}")')


def where(events):
    p = first(events, "playback", when="after-init")
    if not p:
        return "?"
    f = p[2]
    index, pos = int(f["current"]), int(f["position"])
    seconds = f"{pos / 1000:.1f} s" if pos >= 0 else "no position"
    return f'entry {index} ("{index + 1}. {CURRENT[index]}"), {STATES.get(int(f["state"]), "stopped")}, {seconds}'


def ramp(events, top=None, cells_count=30):
    volumes = [(t, int(e["value"])) for t, n, e in events if n == "volume"]
    init_return = first(events, "init-return")[0]
    if top is None:
        top = first(events, "volume-at", when="before-init")
        top = int(top[2]["value"]) if top else 0
    if top <= 0 or not volumes:
        return "  (no speakers volume to show)"
    bars = " ▁▂▃▄▅▆▇█"
    cells, last = [], volumes[0][1]
    samples = iter(volumes)
    pending = next(samples, None)
    for step in range(cells_count):
        t = init_return + step * 100
        while pending and pending[0] <= t:
            last = pending[1]
            pending = next(samples, None)
        cells.append(bars[min(8, round(8 * last / top))])
    return f"  Speakers over the first {cells_count / 10:g} s, 0.1 s a cell: |{''.join(cells)}| (0 to {top})"


def restore_calls(events):
    start = first(events, "init-call")[0]
    end = first(events, "init-return")[0]
    calls = [e[2] for e in events if e[1] == "msg" and start <= e[0] <= end and e[2].get("from") == "host"]
    jump = [c for c in calls if c.get("call") == "U106"]
    files = [c for c in calls if c.get("call") == "U214"]
    entries = f"{len(files)} entr{'y' if len(files) == 1 else 'ies'}"
    said = f"  It asked the player for the file of {entries}, in Unicode, "
    if jump:
        return said + f"then jumped to {int(jump[0]['w']) / 1000:.1f} s."
    return said + "and did not jump: a stream has no position to go back to."


def tracked(events):
    other = [e for e in events if e[1] == "msg" and e[2].get("from") == "other"]
    polls = [e for e in other if e[2].get("call") == "U105"]
    return f"  The worker asked the player for its position {len(polls)} times, every 2 s, from its own thread."


def main():
    global CURRENT
    shutil.rmtree(FOLDER, ignore_errors=True)
    os.makedirs(PLUGINS)
    shutil.copy(os.path.join(BUILD, "bin", "player.exe"), FOLDER)
    shutil.copy(os.path.join(BUILD, "bin", "gen_vorlap.dll"), PLUGINS)
    size = os.path.getsize(os.path.join(PLUGINS, "gen_vorlap.dll"))

    print(f"Vorlap demo: gen_vorlap.dll ({size} bytes) in the simulated player under Wine\n")

    CURRENT = PLAYLIST
    print("1. First start, no settings yet. The player is playing entry 7 when it starts.")
    events = run(PLAYLIST, (ENTRY, 1, 80000), [(300, "seek 80300")], 3500)
    d = first(events, "descriptor")
    print(f'  The player loaded the plug-in: version {d[2].get("version")}, "{d[2].get("description")}".')
    boxes(events)
    print("  Nothing was remembered yet, so there was nothing to restore or to check: Vorlap said")
    print("  nothing, left the player playing and began remembering this session with its default")
    print("  options (save on exit).")
    print(tracked(events))
    print("  The player quits 83 seconds into the song; quit stores the point of the worker's last")
    print("  poll. The settings file now holds:")
    print("\n".join(section()))

    print("\n2. Next start: the same playlist; the player comes up stopped on entry 0.")
    events = run(PLAYLIST, (0, 0, 0), [], 5000)
    print(f"  Vorlap restored: {where(events)}.")
    print(ramp(events))
    print(tracked(events))
    print("  What quit wrote:")
    print("\n".join(section()))

    CURRENT = CHANGED
    print("\n3. A start after the playlist changed: entry 7 now holds another song.")
    events = run(CHANGED, (2, 3, 15000), [], 1500)
    boxes(events)
    print(f"  The player was put back as it was: {where(events)}.")
    print("  Vorlap is now switched off until it is enabled again in its options:")
    print("\n".join(l for l in section() if "Enable Plugin" in l))

    # Songs known by their files: a fresh settings file.
    os.remove(INI)
    library = ["02 track", "Nina Simone - Feeling Good", "Chet Baker - Almost Blue",
               "Radio Swiss Jazz - Live"]
    files = ["C:\\Music\\02 track.mp3", "C:\\Music\\Feeling Good.mp3",
             "C:\\Music\\Almost Blue.mp3", "http://stream.example.org:8000/jazz"]
    CURRENT = library
    print("\n4. A fresh start with a playlist whose entries have files. Entry 0 is \"02 track\": the player")
    print("   shows the file's name until it has read the tags. The player plays it, 40 s in, and quits.")
    run(library, (0, 1, 40000), [], 2500, files)
    print("\n".join(l for l in section() if "Last" in l or "Seek" in l))

    tagged = ["Artist Y - Title Y"] + library[1:]
    CURRENT = tagged
    print("\n5. Next start: the player has read the tags, so entry 0's title is now \"Artist Y - Title Y\".")
    events = run(tagged, (0, 0, 0), [], 1500, files)
    boxes(events)
    print(f"  Same file, so the same song, whatever its title: Vorlap restored {where(events)}.")
    print(restore_calls(events))
    print("  The name remembered now is the title's:")
    print("\n".join(l for l in section() if "Last Song" in l))

    print("\n6. The listener switches to the internet radio stream (entry 3) and quits a while later.")
    run(tagged, (0, 1, 60000), [(300, "select 3"), (300, "play")], 4500, files)
    print("\n".join(l for l in section() if "Last" in l or "Seek" in l or "Position" in l))
    print("  A stream's position grows without end and names no place: the point keeps the first one")
    print("  seen on the stream, so it is saved once when the stream starts, not every two seconds.")

    radio = tagged[:3] + ["Radio Swiss Jazz - Now: Some Other Tune"]
    playlist = [radio[3]] + radio[:3]
    moved = [files[3]] + files[:3]
    CURRENT = playlist
    print("\n7. Next start: the stream's title shows another song, and the listener sorted it to the top.")
    events = run(playlist, (1, 0, 0), [], 1500, moved)
    boxes(events)
    print(f"  Vorlap found the stream by its file and started it: {where(events)}.")
    print(restore_calls(events))

    CURRENT = PLAYLIST
    print("\n8. Switched on again, with a 4 s fade: the player crashes halfway through the fade.")
    with open(INI, "w", newline="\r\n") as f:
        f.write("[Vorlap]\nEnable Plugin=1\nMode=0\nWinamp Status=1\nPlaylist Position=7\n"
                f"Seek of File=83000\nFade time=4\nLast Song Name=8. {PLAYLIST[ENTRY]}\n")
    events = run(PLAYLIST, (0, 0, 0), [], 6000, lines=["kill-at-volume 51"], crashes=True)
    crash = first(events, "crash")
    left = int(crash[2]["value"])
    print(f"  The player was killed at step 51 of the fade's 101: the speakers stay at {left} of 52000.")
    print("  On Windows Vista and later that level is the player's own volume, which Windows keeps")
    print("  for its next start (Wine does not, so the demo starts the next player at that level).")
    print("\n9. The next start after the crash.")
    events = run(PLAYLIST, (0, 0, 0), [], 5000, volume=left)
    print(f"  Vorlap restored: {where(events)}.")
    print(f"  The speakers came up at {left}; the point file said the last fade was going to 52000,")
    print("  so Vorlap set that back first, then faded in to it:")
    print(ramp(events, top=52000, cells_count=45))
    end = [int(e["value"]) for _, n, e in events if n == "volume"]
    print(f"  The volume at the end: {end[-1] if end else '?'} (the listener's, not {left}).")


if __name__ == "__main__":
    main()
