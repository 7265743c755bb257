// The plug-in's options and the remembered playback point.
#pragma once

#include <stdint.h>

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

// Room for a song name: the player's title is read with a buffer this size.
const int kSongNameSize = 2048;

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
};

// Owned by settings_file.cpp; shared by the player's thread and the worker,
// each field written whole.
extern PluginSettings g_pluginSettings;
extern PlaybackMark g_playbackMark;
