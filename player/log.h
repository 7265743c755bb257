// player.log: one line per event, "<ms> <event> key=value ...", written and
// flushed at once so a crash of the plug-in still leaves the story so far.
#pragma once

#include <stdint.h>
#include <string>

void OpenLog(const std::string& path);
void CloseLog();

// Milliseconds since the player started.
unsigned Now();
// Microseconds since the player started, on the same clock.
long long NowMicroseconds();

// Safe from any thread; lines keep the order in which they were logged.
void LogEvent(const std::string& event, const std::string& fields = std::string());

// A text in double quotes with C escapes: \t \n \r \\ \" and \xNN for every
// other byte below 0x20 or from 0x7F up.
std::string Quote(const std::string& text);
std::string Hex(uintptr_t value);
