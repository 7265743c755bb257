/*
 * Writes timed event lines to one log file and formats values for them. OpenLog has to come first:
 * it takes the start that Now and NowMicroseconds count from and sets up the lock that LogEvent
 * and CloseLog enter. After CloseLog the lock still works, and LogEvent drops its lines.
 */
#include "player/log.h"

#include <windows.h>
#include <stdio.h>

static CRITICAL_SECTION g_logLock;
static FILE* g_log;
static LARGE_INTEGER g_start;
static LARGE_INTEGER g_frequency;

void OpenLog(const std::string& path) {
    QueryPerformanceFrequency(&g_frequency);
    QueryPerformanceCounter(&g_start);
    InitializeCriticalSection(&g_logLock);
    // Binary mode keeps each line end a single \n. If the file cannot be opened, g_log is null and
    // events are dropped.
    g_log = fopen(path.c_str(), "wb");
}

void CloseLog() {
    EnterCriticalSection(&g_logLock);
    if (g_log) {
        fclose(g_log);
        g_log = nullptr;
    }
    LeaveCriticalSection(&g_logLock);
}

unsigned Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (unsigned)((now.QuadPart - g_start.QuadPart) * 1000 / g_frequency.QuadPart);
}

long long NowMicroseconds() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const long long elapsed = now.QuadPart - g_start.QuadPart;
    // In two parts, so that a fast counter cannot overflow the product.
    return elapsed / g_frequency.QuadPart * 1000000 +
           elapsed % g_frequency.QuadPart * 1000000 / g_frequency.QuadPart;
}

void LogEvent(const std::string& event, const std::string& fields) {
    EnterCriticalSection(&g_logLock);
    if (g_log) {
        // Now is read under the lock, so times do not go backwards from one line to the next.
        fprintf(g_log, "%u %s%s%s\n", Now(), event.c_str(), fields.empty() ? "" : " ",
                fields.c_str());
        fflush(g_log);
    }
    LeaveCriticalSection(&g_logLock);
}

std::string Quote(const std::string& text) {
    std::string out = "\"";
    // Unsigned, so that bytes from 0x80 up compare as large values and not as negative ones.
    for (unsigned char c : text) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                // Room for four characters, such as \x1F, and the closing zero.
                char hex[5];
                snprintf(hex, sizeof(hex), "\\x%02X", c);
                out += hex;
            } else {
                out += (char)c;
            }
        }
    }
    return out + "\"";
}

std::string Hex(uintptr_t value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%X", (unsigned)value);
    return text;
}
