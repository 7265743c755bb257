/*
 * Puts a wrapper in front of the plug-in's imported file functions, so that a plan can log its
 * calls or make a chosen one wait, fail, leave a shortened file or end the process. A wrapper
 * gives its name and arguments to Begin, which counts the call and settles what the plan wants of
 * it, then hands the real call as a lambda to Around, which carries that out. Plan, counters and
 * real function pointers are shared by all threads that call in. WatchFileCalls stores the plan
 * and the host's thread before it patches the first import, because a wrapper can run from then
 * on.
 */
#include "player/file_watch.h"

#include <map>
#include <mutex>
#include <string>

#include "player/import_redirect.h"
#include "player/log.h"

typedef BOOL(WINAPI* WriteStringFunction)(LPCSTR, LPCSTR, LPCSTR, LPCSTR);
typedef BOOL(WINAPI* WriteSectionFunction)(LPCSTR, LPCSTR, LPCSTR);
typedef HANDLE(WINAPI* CreateFileFunction)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD,
                                           DWORD, HANDLE);
typedef BOOL(WINAPI* WriteFileFunction)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
typedef BOOL(WINAPI* HandleFunction)(HANDLE);
typedef BOOL(WINAPI* MoveFileExFunction)(LPCSTR, LPCSTR, DWORD);
typedef BOOL(WINAPI* ReplaceFileFunction)(LPCSTR, LPCSTR, LPCSTR, DWORD, LPVOID, LPVOID);
typedef BOOL(WINAPI* PathFunction)(LPCSTR);
typedef BOOL(WINAPI* CreateDirectoryFunction)(LPCSTR, LPSECURITY_ATTRIBUTES);
typedef HANDLE(WINAPI* CreateFileWideFunction)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD,
                                               DWORD, HANDLE);
typedef BOOL(WINAPI* MoveFileExWideFunction)(LPCWSTR, LPCWSTR, DWORD);
typedef BOOL(WINAPI* WidePathFunction)(LPCWSTR);

// Written by WatchFileCalls and only read by the wrappers, which take no lock for it.
static FileWatchPlan g_plan;
static DWORD g_hostThread;
// These three are raised with interlocked steps, as wrappers may run on several threads at once.
// Each call raises g_calls and exactly one of the other two.
static volatile LONG g_calls;
static volatile LONG g_hostCalls;
static volatile LONG g_otherCalls;
// Guards both maps, the paths in g_names and the per-name counts in g_named.
static std::mutex g_namesLock;
static std::map<HANDLE, std::string> g_names; // files the plug-in opened to write

// What each import slot held before it was redirected. A pointer stays null when the module does
// not import that function, and no import slot then leads to its wrapper.
static WriteStringFunction g_realWriteString;
static WriteSectionFunction g_realWriteSection;
static CreateFileFunction g_realCreateFile;
static WriteFileFunction g_realWriteFile;
static HandleFunction g_realFlush;
static HandleFunction g_realSetEndOfFile;
static MoveFileExFunction g_realMoveFileEx;
static ReplaceFileFunction g_realReplaceFile;
static PathFunction g_realDeleteFile;
static CreateDirectoryFunction g_realCreateDirectory;
static CreateFileWideFunction g_realCreateFileWide;
static MoveFileExWideFunction g_realMoveFileExWide;
static WidePathFunction g_realDeleteFileWide;
static volatile LONG g_slowBegun; // 1 once the slow call waits, 2 once that was taken

static std::string Text(const char* text) {
    return Quote(text ? text : "");
}

// A wide path in the Windows code page, as the log holds the "A" calls'.
static std::string Text(const wchar_t* text) {
    if (!text) {
        return Quote("");
    }
    // With -1 as the length, the size counts the ending zero: a path of 3 plain letters gives 4,
    // and the resize below drops that zero again. A failed conversion gives 0; one byte is kept
    // even then, so that the resize has something to drop and the result is an empty text.
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(size > 0 ? size : 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, &ansi[0], (int)ansi.size(), nullptr, nullptr);
    ansi.resize(ansi.size() - 1);
    return Quote(ansi);
}

// Gives an empty text for a handle that no watched open recorded, such as one opened only to read.
// The path is copied out under the lock, since another thread may change the entry right after.
static std::string NameOf(HANDLE file) {
    std::lock_guard<std::mutex> lock(g_namesLock);
    auto found = g_names.find(file);
    return found == g_names.end() ? std::string() : found->second;
}

static const char* MomentName(CrashMoment moment) {
    switch (moment) {
    case CrashMoment::Before:
        return "before";
    case CrashMoment::Inside:
        return "inside";
    default:
        return "after";
    }
}

// Compares the word with what MomentName gives for each moment, so the words read here and those
// in the crash line stay the same. An unknown word, the empty one included, leaves *moment as it
// was.
bool ReadCrashMoment(const std::string& word, CrashMoment* moment) {
    for (CrashMoment m : {CrashMoment::Before, CrashMoment::Inside, CrashMoment::After}) {
        if (word == MomentName(m)) {
            *moment = m;
            return true;
        }
    }
    return false;
}

bool ReadCallThread(const std::string& word, CallThread* thread) {
    if (word.empty()) {
        *thread = CallThread::Any;
    } else if (word == "host") {
        *thread = CallThread::Host;
    } else if (word == "other") {
        *thread = CallThread::Other;
    } else {
        return false;
    }
    return true;
}

// ReadCallPick takes a name only if it equals one of these exactly. The wrappers pass the same
// spellings to Begin, so a name changed in one place no longer matches its count in the other.
static const char* const kCountedNames[] = {"WritePrivateProfileStringA",
                                            "WritePrivateProfileSectionA",
                                            "CreateFileA",
                                            "WriteFile",
                                            "FlushFileBuffers",
                                            "SetEndOfFile",
                                            "MoveFileExA",
                                            "ReplaceFileA",
                                            "DeleteFileA",
                                            "CreateDirectoryA"};

// Splits at the first blank. "host WriteFile" gives Host and "WriteFile", "WriteFile" alone gives
// Any and that name, "other" gives Other and an empty name, and an empty text gives Any and an
// empty name.
bool ReadCallPick(const std::string& words, CallThread* thread, std::string* name) {
    const size_t blank = words.find(' ');
    std::string first = words.substr(0, blank);
    std::string rest = blank == std::string::npos ? "" : words.substr(blank + 1);
    // The first word is no thread, so the whole text is taken as a name; the emptied first word
    // makes ReadCallThread answer Any.
    if (first != "host" && first != "other") {
        rest = words;
        first.clear();
    }
    // Cleared ahead of the checks, so the name is empty after a false answer, while *thread may
    // already have been set.
    name->clear();
    if (!ReadCallThread(first, thread)) {
        return false;
    }
    if (rest.empty()) {
        return true;
    }
    for (const char* counted : kCountedNames) {
        if (rest == counted) {
            *name = rest;
            return true;
        }
    }
    return false;
}

// One counted call: its number, and what the plan does at it.
struct CallTurn {
    // Its place among the counted calls of all threads, from 1, whatever thread or name the plan
    // picks.
    int number;
    // One call can have several of these set. They then take effect in this order: crash before,
    // wait, failure, crash inside, and the cut as part of the real call. A call that is both slow
    // and failing thus waits first and fails afterwards.
    bool crash;
    bool fail;
    bool cut;
    bool slow;
    std::string fields; // name=... path=..., for the log
};

// Calls of each name so far: over all threads, on the host's, on the others.
static std::map<std::string, int> g_named[3];

// Each wrapper calls this once for a counted call, before any work is done, so a call that then
// fails or is cut has still used up its number.
static CallTurn Begin(const char* name, const std::string& fields) {
    CallTurn turn;
    const bool host = GetCurrentThreadId() == g_hostThread;
    turn.number = (int)InterlockedIncrement(&g_calls);
    const int ofThread = (int)InterlockedIncrement(host ? &g_hostCalls : &g_otherCalls);
    int named = 0, namedOfThread = 0;
    {
        std::lock_guard<std::mutex> lock(g_namesLock);
        // The step and the read are one act under the lock, so two threads calling the same
        // function get different places. A name not seen before starts at 0 and becomes 1 here.
        named = ++g_named[0][name];
        namedOfThread = ++g_named[host ? 1 : 2][name];
    }
    // Gives this call's place in the count that a plan entry looks at, or 0 if it does not belong
    // to that count. Say other threads made calls 1 to 3 and this WriteFile is the host's first
    // call: without a name, Any gives 4, Host gives 1 and Other gives 0, while the name
    // "CreateFileA" gives 0 for each.
    const auto counted = [&](CallThread thread, const std::string& only) {
        if (!only.empty() && only != name) {
            return 0;
        }
        const int all = only.empty() ? turn.number : named;
        const int own = only.empty() ? ofThread : namedOfThread;
        // The comparison holds when Host is asked for on the host's thread, or Other on a
        // different one.
        return thread == CallThread::Any ? all : (thread == CallThread::Host) == host ? own : 0;
    };
    // A plan number of 0 means off and has to be tested first: counted also gives 0 for a call
    // outside the count, and 0 == 0 would otherwise set the flag. Being a test for equality, it
    // picks the n-th call and none after it.
    turn.crash = g_plan.crashAt && counted(g_plan.crashThread, g_plan.crashName) == g_plan.crashAt;
    turn.fail = g_plan.failAt && counted(g_plan.failThread, g_plan.failName) == g_plan.failAt;
    // The cut counts calls of every kind, not profile writes alone. It has an effect only when the
    // n-th call is a profile write, as only those two wrappers go through CutShort.
    turn.cut = g_plan.cutAt && counted(g_plan.cutThread, std::string()) == g_plan.cutAt;
    turn.slow = g_plan.slowAt && counted(g_plan.slowThread, std::string()) == g_plan.slowAt;
    turn.fields = "n=" + std::to_string(turn.number) + " of-thread=" + std::to_string(ofThread) +
                  " name=" + name + " " + fields + " thread=" + (host ? "host" : "other");
    return turn;
}

// Ends the process as a crash would: no DLL is told, no buffer is written.
static void Crash(const CallTurn& turn, CrashMoment moment) {
    // The line must come first, since this process runs nothing more once it is terminated. The
    // exit code 99 differs from the 0 and 2 that WinMain returns.
    LogEvent("crash", turn.fields + " when=" + MomentName(moment));
    TerminateProcess(GetCurrentProcess(), 99);
}

// Runs the plan's crash or failure around one call, made by doCall. A call
// with a middle (hasMiddle) does its part way by inside before a crash
// there; one that does its work in one step has none, and a crash inside it
// comes once it is done.
template <typename Result, typename Call, typename Part>
static Result Around(const CallTurn& turn, Result failed, Call doCall, Part inside,
                     bool hasMiddle) {
    if (turn.crash && g_plan.moment == CrashMoment::Before) {
        Crash(turn, CrashMoment::Before);
    }
    if (turn.slow) {
        // A slow disk: the call waits before it does anything.
        LogEvent("file-slow", turn.fields + " ms=" + std::to_string(g_plan.slowMs));
        // Set before the sleep, so that another thread can see it while this call still waits. It
        // moves only from 0 to 1, so a state of 2, already taken, is never brought back.
        InterlockedCompareExchange(&g_slowBegun, 1, 0);
        Sleep(g_plan.slowMs);
        LogEvent("file-slow-end", turn.fields);
    }
    if (turn.fail) {
        LogEvent("file-failed", turn.fields);
        // Set after the log line, so that nothing the logging does can replace the error the
        // plug-in is to read.
        SetLastError(ERROR_ACCESS_DENIED);
        return failed;
    }
    // The part done by inside stands in for the whole call here, so doCall never runs. Without a
    // middle, the crash is left to the test after doCall.
    if (turn.crash && g_plan.moment == CrashMoment::Inside && hasMiddle) {
        inside();
        Crash(turn, CrashMoment::Inside);
    }
    Result result = doCall();
    if (g_plan.log) {
        // Going through intptr_t lets one line serve both result types: INVALID_HANDLE_VALUE is
        // logged as -1, a FALSE as 0.
        LogEvent("file-call",
                 turn.fields + " result=" + std::to_string((long long)(intptr_t)result));
    }
    // Reached for After, and for Inside when the call has no middle. The work is done by then, and
    // the crash line still names the moment the plan asked for.
    if (turn.crash) {
        Crash(turn, g_plan.moment);
    }
    return result;
}

template <typename Result, typename Call>
static Result AroundWhole(const CallTurn& turn, Result failed, Call doCall) {
    // The empty part only fills the parameter; with hasMiddle false it is never run.
    return Around(
        turn, failed, doCall, []() {}, false);
}

// The profile functions rewrite a file in place: it is cut to nothing first.
static void CutFile(const char* path) {
    // TRUNCATE_EXISTING fails when there is no such file, so a crash inside the very first write
    // leaves no file rather than an empty one. The call goes through the player's own import,
    // which is not redirected, so it is neither counted nor logged.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, 0,
                              TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
}

// A full disk under Wine: the profile write lays the file out anew, stops
// where the disk has no room, and still answers success. The cut is part of
// that one write, so the file keeps the time the write gave it: the profile
// functions, which know a file they wrote by its time, still hold the whole
// text they meant to write.
static BOOL CutShort(const CallTurn& turn, const char* path, BOOL result) {
    // A write that failed is passed on untouched, even if the plan's cut falls on it.
    if (!turn.cut || !result) {
        return result;
    }
    // GetFileTime needs the right to read attributes, which GENERIC_WRITE does not include.
    HANDLE file =
        CreateFileA(path, GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    if (file != INVALID_HANDLE_VALUE) {
        FILETIME written = {};
        const bool timed = GetFileTime(file, nullptr, nullptr, &written) != 0;
        // Only ever shortens: with cutBytes at 50, a file of 120 bytes ends at 50, while one of 30
        // stays as it is, since setting the end at 50 would make it longer.
        if (GetFileSize(file, nullptr) > (DWORD)g_plan.cutBytes) {
            SetFilePointer(file, g_plan.cutBytes, nullptr, FILE_BEGIN);
            SetEndOfFile(file);
        }
        // Put back after the cut, because changing the file's end can give it a new write time.
        if (timed) {
            SetFileTime(file, nullptr, nullptr, &written);
        }
        CloseHandle(file);
    }
    LogEvent("file-cut", turn.fields + " bytes=" + std::to_string(g_plan.cutBytes));
    return result;
}

static BOOL WINAPI WatchedWriteString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    const CallTurn turn =
        Begin("WritePrivateProfileStringA",
              "path=" + Text(file) + " section=" + Text(section) + " key=" + Text(key));
    // CutShort runs as part of the real call, so the file is already cut when Around logs the
    // result or crashes after it. A crash inside leaves an existing file empty, with the new text
    // never written.
    return Around(
        turn, FALSE,
        [&]() { return CutShort(turn, file, g_realWriteString(section, key, value, file)); },
        [&]() { CutFile(file); }, true);
}

static BOOL WINAPI WatchedWriteSection(LPCSTR section, LPCSTR lines, LPCSTR file) {
    const CallTurn turn =
        Begin("WritePrivateProfileSectionA", "path=" + Text(file) + " section=" + Text(section));
    return Around(
        turn, FALSE,
        [&]() { return CutShort(turn, file, g_realWriteSection(section, lines, file)); },
        [&]() { CutFile(file); }, true);
}

// True for write access, or for a disposition that empties an existing file whatever the access.
// GENERIC_READ with OPEN_EXISTING is false, GENERIC_READ with CREATE_ALWAYS is true.
static bool Writes(DWORD access, DWORD disposition) {
    return (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0 ||
           disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
}

static HANDLE WINAPI WatchedCreateFile(LPCSTR path, DWORD access, DWORD share,
                                       LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                       DWORD flags, HANDLE model) {
    auto open = [&]() {
        return g_realCreateFile(path, access, share, security, disposition, flags, model);
    };
    // Opening a file to read takes no number and no log line, so a plan's counts do not shift with
    // how often the plug-in reads.
    if (!Writes(access, disposition)) {
        return open();
    }
    const CallTurn turn =
        Begin("CreateFileA", "path=" + Text(path) + " disposition=" + std::to_string(disposition));
    HANDLE file = AroundWhole(turn, INVALID_HANDLE_VALUE, open);
    // An open that failed, by plan or for real, has no handle to record. Windows reuses handle
    // values, so this may replace the path of an earlier file.
    if (file != INVALID_HANDLE_VALUE) {
        std::lock_guard<std::mutex> lock(g_namesLock);
        g_names[file] = path ? path : "";
    }
    return file;
}

static HANDLE WINAPI WatchedCreateFileWide(LPCWSTR path, DWORD access, DWORD share,
                                           LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                           DWORD flags, HANDLE model) {
    auto open = [&]() {
        return g_realCreateFileWide(path, access, share, security, disposition, flags, model);
    };
    if (!Writes(access, disposition)) {
        return open();
    }
    const std::string name = Text(path);
    const CallTurn turn =
        Begin("CreateFileW", "path=" + name + " disposition=" + std::to_string(disposition));
    HANDLE file = AroundWhole(turn, INVALID_HANDLE_VALUE, open);
    if (file != INVALID_HANDLE_VALUE) {
        std::lock_guard<std::mutex> lock(g_namesLock);
        // Unquoted, as NameOf hands out the "A" calls' paths.
        g_names[file] = name.substr(1, name.size() - 2);
    }
    return file;
}

static BOOL WINAPI WatchedWriteFile(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written,
                                    LPOVERLAPPED overlapped) {
    // The length comes from count, not from an ending zero, so zero bytes within the data reach
    // the log too.
    const CallTurn turn =
        Begin("WriteFile", "path=" + Quote(NameOf(file)) + " bytes=" + std::to_string(count) +
                               " text=" + Quote(std::string((const char*)bytes, count)));
    return Around(
        turn, FALSE, [&]() { return g_realWriteFile(file, bytes, count, written, overlapped); },
        [&]() {
            // Half the bytes reach the file; the rest never come.
            DWORD half = 0;
            // The half is rounded down: 5 bytes give 2, and a single byte gives none. Calling the
            // real function directly keeps this from counting as a second WriteFile.
            g_realWriteFile(file, bytes, count / 2, &half, overlapped);
        },
        true);
}

static BOOL WINAPI WatchedFlush(HANDLE file) {
    const CallTurn turn = Begin("FlushFileBuffers", "path=" + Quote(NameOf(file)));
    return AroundWhole(turn, FALSE, [&]() { return g_realFlush(file); });
}

static BOOL WINAPI WatchedSetEndOfFile(HANDLE file) {
    const CallTurn turn = Begin("SetEndOfFile", "path=" + Quote(NameOf(file)));
    return AroundWhole(turn, FALSE, [&]() { return g_realSetEndOfFile(file); });
}

// Windows refuses to delete a read-only file, or to move another file onto
// it, with ERROR_ACCESS_DENIED; Wine does both.
static bool ReadOnly(LPCSTR path) {
    // A null path or a missing file counts as not read-only, so the real function gets the call
    // and sets its own error.
    const DWORD attributes = path ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

static BOOL RefusedAsReadOnly() {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

static BOOL WINAPI WatchedMoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) {
    const CallTurn turn = Begin("MoveFileExA", "path=" + Text(to) + " from=" + Text(from) +
                                                   " flags=" + std::to_string(flags));
    return AroundWhole(turn, FALSE, [&]() {
        // The target is what would be overwritten, so it is the one looked at. The check is part
        // of the call: a planned failure comes before it, and a refusal is logged as a call with
        // result=0.
        return ReadOnly(to) ? RefusedAsReadOnly() : g_realMoveFileEx(from, to, flags);
    });
}

static BOOL WINAPI WatchedReplaceFile(LPCSTR replaced, LPCSTR replacement, LPCSTR backup,
                                      DWORD flags, LPVOID exclude, LPVOID reserved) {
    const CallTurn turn =
        Begin("ReplaceFileA", "path=" + Text(replaced) + " from=" + Text(replacement));
    return AroundWhole(turn, FALSE, [&]() {
        return g_realReplaceFile(replaced, replacement, backup, flags, exclude, reserved);
    });
}

static BOOL WINAPI WatchedDeleteFile(LPCSTR path) {
    const CallTurn turn = Begin("DeleteFileA", "path=" + Text(path));
    return AroundWhole(turn, FALSE, [&]() {
        return ReadOnly(path) ? RefusedAsReadOnly() : g_realDeleteFile(path);
    });
}

static BOOL WINAPI WatchedMoveFileExWide(LPCWSTR from, LPCWSTR to, DWORD flags) {
    const CallTurn turn = Begin("MoveFileExW", "path=" + Text(to) + " from=" + Text(from) +
                                                   " flags=" + std::to_string(flags));
    return AroundWhole(turn, FALSE, [&]() { return g_realMoveFileExWide(from, to, flags); });
}

static BOOL WINAPI WatchedDeleteFileWide(LPCWSTR path) {
    const CallTurn turn = Begin("DeleteFileW", "path=" + Text(path));
    return AroundWhole(turn, FALSE, [&]() { return g_realDeleteFileWide(path); });
}

static BOOL WINAPI WatchedCreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES security) {
    const CallTurn turn = Begin("CreateDirectoryA", "path=" + Text(path));
    return AroundWhole(turn, FALSE, [&]() { return g_realCreateDirectory(path, security); });
}

// One Function type for both pointers makes the compiler turn down a wrapper whose signature
// differs from the real function's. RedirectImport has already patched the slot when *real is
// stored, so the plug-in must not call that function in between.
template <typename Function>
static bool Redirect(HMODULE plugin, const char* name, Function replacement, Function* real) {
    *real = (Function)RedirectImport(plugin, "KERNEL32.dll", name, (void*)replacement);
    return *real != nullptr;
}

bool WatchFileCalls(HMODULE plugin, DWORD hostThread, const FileWatchPlan& plan) {
    g_plan = plan;
    g_hostThread = hostThread;
    bool any = false;
    // Redirect stands to the left of || here and below so that it always runs. With any in front,
    // the first import found would end the patching, and the later functions would go unwatched.
    any = Redirect(plugin, "WritePrivateProfileStringA", WatchedWriteString, &g_realWriteString) ||
          any;
    any =
        Redirect(plugin, "WritePrivateProfileSectionA", WatchedWriteSection, &g_realWriteSection) ||
        any;
    any = Redirect(plugin, "CreateFileA", WatchedCreateFile, &g_realCreateFile) || any;
    any = Redirect(plugin, "WriteFile", WatchedWriteFile, &g_realWriteFile) || any;
    any = Redirect(plugin, "FlushFileBuffers", WatchedFlush, &g_realFlush) || any;
    any = Redirect(plugin, "SetEndOfFile", WatchedSetEndOfFile, &g_realSetEndOfFile) || any;
    any = Redirect(plugin, "MoveFileExA", WatchedMoveFileEx, &g_realMoveFileEx) || any;
    any = Redirect(plugin, "ReplaceFileA", WatchedReplaceFile, &g_realReplaceFile) || any;
    any = Redirect(plugin, "DeleteFileA", WatchedDeleteFile, &g_realDeleteFile) || any;
    any =
        Redirect(plugin, "CreateDirectoryA", WatchedCreateDirectory, &g_realCreateDirectory) || any;
    any = Redirect(plugin, "CreateFileW", WatchedCreateFileWide, &g_realCreateFileWide) || any;
    any = Redirect(plugin, "MoveFileExW", WatchedMoveFileExWide, &g_realMoveFileExWide) || any;
    any = Redirect(plugin, "DeleteFileW", WatchedDeleteFileWide, &g_realDeleteFileWide) || any;
    return any;
}

bool TakeSlowCallBegun() {
    // Swaps 1 for 2 in one step and looks at the old value: 0 (no wait begun) and 2 (already
    // taken) both give false, and two threads asking at once cannot both get true.
    return InterlockedCompareExchange(&g_slowBegun, 2, 1) == 1;
}
