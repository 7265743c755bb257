// What other programs and faults do to the player while the plug-in runs: a
// kill at any moment, a backup or sync tool that holds a file open, a file
// made read-only.
#pragma once

#include <string>

// Ends the process as a crash would (exit code 99): no DLL is told, nothing
// more is written. Logs "crash" with the reason first.
void CrashNow(const std::string& fields);

// Opens the file (relative to the player's folder) for reading, sharing
// reading and writing but not deletion, as another program would, and keeps
// it open until the player exits. Logs "hold-file path result error".
void HoldFileOpen(const std::string& relative);

// Sets the file's read-only attribute. Logs "read-only path result".
void MakeFileReadOnly(const std::string& relative);
