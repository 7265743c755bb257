// The plug-in's calls that change files, seen through its KERNEL32 imports:
// logged one by one, and any one of them can end the player's process (a
// crash at that step of a save) or fail (a full disk, a file held open).
#pragma once

#include <windows.h>

#include <string>

// When a crash at a call ends the process: before the call does anything,
// part way through it, or once it has returned.
enum class CrashMoment { Before, Inside, After };

// Which of the plug-in's threads a count counts: any, the player's own (the
// one that calls init and quit), or the others (the worker).
enum class CallThread { Any, Host, Other };

// A name (crashName, failName) makes a count count only the
// calls of that function: "WriteFile" 2 is the second save's write, however
// many calls of other kinds a save makes or skips.
struct FileWatchPlan {
    bool log = false; // files watch: a file-call line for each call
    int crashAt = 0;  // crash-at: the n-th call (from 1) of crashThread ends the process...
    CrashMoment moment = CrashMoment::Before; // ...at this moment of it
    CallThread crashThread = CallThread::Any;
    std::string crashName;
    int failAt = 0; // file-fail: the n-th call of failThread fails without doing anything
    CallThread failThread = CallThread::Any;
    std::string failName;
    int cutAt = 0;     // file-cut: the n-th call of cutThread, a profile write, leaves its file...
    long cutBytes = 0; // ...cut to this many bytes, and still answers success
    CallThread cutThread = CallThread::Any;
    int slowAt = 0;      // file-slow: the n-th call of slowThread waits...
    unsigned slowMs = 0; // ...this long before it does its work
    CallThread slowThread = CallThread::Any;
};

// Counted calls: WritePrivateProfileStringA, WritePrivateProfileSectionA,
// CreateFileA and CreateFileW asked to write, WriteFile, FlushFileBuffers,
// MoveFileExA, MoveFileExW, ReplaceFileA, DeleteFileA, DeleteFileW,
// CreateDirectoryA, SetEndOfFile. False when the module imports none of them.
bool WatchFileCalls(HMODULE plugin, DWORD hostThread, const FileWatchPlan& plan);

// True once, on the first look after the file-slow call has begun its wait:
// the player's thread then runs the during-slow action.
bool TakeSlowCallBegun();

// "before", "inside", "after".
bool ReadCrashMoment(const std::string& word, CrashMoment* moment);
// "" (any), "host", "other".
bool ReadCallThread(const std::string& word, CallThread* thread);
// "[host|other] [NAME]": the thread as ReadCallThread reads it, then a
// counted function's name ("" for every kind).
bool ReadCallPick(const std::string& words, CallThread* thread, std::string* name);
