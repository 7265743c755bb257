// running_player READY_FILE: stands in for a running player as setup sees it,
// a top-level window of the player's class. Writes READY_FILE once the window
// exists and quits when READY_FILE is deleted.
#include <windows.h>

static const wchar_t* g_readyFile;

static void CALLBACK CheckReadyFile(HWND, UINT, UINT_PTR, DWORD) {
    if (GetFileAttributesW(g_readyFile) == INVALID_FILE_ATTRIBUTES) {
        PostQuitMessage(0);
    }
}

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        return 2;
    }
    g_readyFile = argv[1];
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"Winamp v1.x";
    if (!RegisterClassW(&windowClass)) {
        return 3;
    }
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Winamp", WS_OVERLAPPEDWINDOW, 0,
                                  0, 100, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) {
        return 4;
    }
    HANDLE ready = CreateFileW(g_readyFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE) {
        return 5;
    }
    CloseHandle(ready);
    SetTimer(nullptr, 0, 50, CheckReadyFile);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    DestroyWindow(window);
    return 0;
}
