// The plug-in's options and the remembered playback point.
#pragma once

#include <stdint.h>

#include "host/song_file.h"
#include "host/song_name.h"

// Any stored value other than 0 acts as SaveOnExit.
enum SaveMode : int32_t {
    SaveWhilePlaying = 0,
    SaveOnExit = 1,
};

// The player's play-state numbers; anything else counts as stopped.
enum PlayState : int32_t {
    PlayStateStopped = 0,
    PlayStatePlaying = 1,
    PlayStatePaused = 3,
};

// Room for a song name, as the player's title gives it.
const int kSongNameSize = kHostTitleSize;

struct PluginSettings {
    uint8_t Enabled;
    uint8_t JustStartPlay;
    uint8_t CheckSongName;
    uint8_t FadeIn;
    int32_t Mode;     // SaveMode
    uint8_t FadeTime; // seconds
};

struct PlaybackMark {
    int32_t Status; // PlayState
    int32_t PlaylistPosition;
    int32_t SeekOfFile;               // milliseconds
    char LastSongName[kSongNameSize]; // untrimmed
    // The entry's file as the player named it with the point, in the form
    // the settings keep it (FileFormOf); empty when it named none, or none
    // whole.
    char LastFile[kSongFileSize];
};

// Owned by settings_file.cpp and shared by the player's thread and the worker
// without a lock. Who writes what, and when:
// - g_pluginSettings: only the player's thread. LoadSettings at init and at a
//   config before init; the dialog's OK (Enabled, CheckSongName, FadeIn,
//   Mode, JustStartPlay) and its arrows (FadeTime); a refused restore clears
//   Enabled. The worker reads the fields at every step; each is a byte or a
//   32-bit word stored whole, so it sees the old value or the new one.
// - g_playbackMark: LoadSettings on the player's thread at init, before the
//   worker first runs; then only the worker, through UpdatePlaybackMark after
//   each poll (also one answered while quit waits for it, so quit saves the
//   newest point). The player's thread reads it at init before the worker
//   runs and at quit once the worker has ended. The 2 KB song name and file
//   are not written whole; what makes them safe is that the two threads
//   never touch them at the same time (the dialog's write of a changed
//   option holds the worker's gate). After a stop that gave up on a player
//   that stopped answering, the worker is still waiting for that answer, and
//   it copies into the mark only once it comes.
extern PluginSettings g_pluginSettings;
extern PlaybackMark g_playbackMark;
