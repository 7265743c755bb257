// setup_pages COMMAND ...: finds the setup's and the uninstaller's windows (any
// visible top-level dialog) and works them as a listener would, for
// installer_pages_test.sh. A dialog is named by a TEXT it shows: its caption or
// the text of one of its visible controls. Commands that wait poll for up to
// two minutes, so a slow machine is only slow.
//
//   show TEXT           waits for the dialog showing TEXT, then prints it:
//                         dialog LEFT TOP WIDTH HEIGHT "CAPTION"   (screen pixels)
//                         control ID CLASS at=X,Y size=WxH visible=V enabled=E fits=F[ checked=C]
//                         "TEXT"
//                         item fits=F "TEXT"   (a list view's lines, after it)
//                         shown ID "TEXT"      (what a line with an ellipsis shows)
//                       at= is in its parent's client area; F is 1 when the
//                       whole text shows (and the control lies inside its
//                       parent), 0 when some of it is cut off without a sign,
//                       e when a one-line text shows an ellipsis instead (the
//                       shown line follows), - for controls that scroll or
//                       show no text of their own.
//   click TEXT BUTTON   presses the visible button labelled BUTTON (without its
//                       "&") in the dialog showing TEXT; fails if it is disabled
//   set TEXT ID VALUE   types VALUE into the edit box ID of that dialog
//   browse TEXT FOLDER  in the folder browser showing TEXT, selects FOLDER
//                       beside the folder it opened on
//   gone TEXT           waits until no visible dialog shows TEXT
//   hold FILE READY [read]
//                       keeps FILE open for reading, unshared (with "read":
//                       others may read it, not write, rename or remove it),
//                       and writes READY; ends when READY is deleted
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace {

const DWORD kPollMs = 100;
const int kPolls = 1200; // two minutes

std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr,
                                   nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), &out[0], size, nullptr,
                        nullptr);
    return out;
}

// Plain "\n" lines for the script: the C runtime's text mode would write "\r\n".
void Print(const std::string& line) {
    std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), (DWORD)text.size(), &written, nullptr);
}

int Fail(const std::string& message) {
    DWORD written = 0;
    std::string text = "setup_pages: " + message + "\n";
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), (DWORD)text.size(), &written, nullptr);
    return 1;
}

// Line breaks as \r and \n, so each control stays on one line of the dump.
std::string Quoted(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\r') {
            out += L"\\r";
        } else if (c == L'\n') {
            out += L"\\n";
        } else {
            out += c;
        }
    }
    return "\"" + Utf8(out) + "\"";
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// GetWindowText reads another process's edit box as it was created, not as
// typed; WM_GETTEXT asks the control itself.
std::wstring TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) {
        return {};
    }
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, length + 1, (LPARAM)&text[0], SMTO_ABORTIFHUNG, 5000,
                        &copied);
    text.resize(copied);
    return text;
}

std::wstring WithoutAmpersands(const std::wstring& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) {
            ++i;
        }
        out += text[i];
    }
    return out;
}

BOOL CALLBACK AddWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> Descendants(HWND dialog) {
    std::vector<HWND> found;
    EnumChildWindows(dialog, AddWindow, (LPARAM)&found);
    return found;
}

std::vector<HWND> VisibleDialogs() {
    std::vector<HWND> all, found;
    EnumWindows(AddWindow, (LPARAM)&all);
    for (HWND window : all) {
        if (IsWindowVisible(window) && ClassOf(window) == L"#32770") {
            found.push_back(window);
        }
    }
    return found;
}

bool Shows(HWND dialog, const std::wstring& text) {
    if (TextOf(dialog).find(text) != std::wstring::npos) {
        return true;
    }
    for (HWND child : Descendants(dialog)) {
        if (IsWindowVisible(child) &&
            WithoutAmpersands(TextOf(child)).find(text) != std::wstring::npos) {
            return true;
        }
    }
    return false;
}

HWND FindShowing(const std::wstring& text) {
    for (HWND dialog : VisibleDialogs()) {
        if (Shows(dialog, text)) {
            return dialog;
        }
    }
    return nullptr;
}

std::string VisibleTexts() {
    std::string out;
    for (HWND dialog : VisibleDialogs()) {
        out += "\n  " + Quoted(TextOf(dialog)) + ":";
        for (HWND child : Descendants(dialog)) {
            std::wstring text = TextOf(child);
            if (IsWindowVisible(child) && !text.empty()) {
                out += " " + Quoted(text);
            }
        }
    }
    return out.empty() ? " none" : out;
}

HWND WaitShowing(const std::wstring& text) {
    for (int poll = 0; poll < kPolls; ++poll) {
        if (HWND dialog = FindShowing(text)) {
            return dialog;
        }
        Sleep(kPollMs);
    }
    return nullptr;
}

// Memory in the process that owns a control, for the messages whose
// structures Windows does not carry across processes (list and tree views).
class RemoteBuffer {
  public:
    RemoteBuffer(HWND window, size_t size) : size_(size) {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                               processId);
        if (process_) {
            address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
        }
    }
    ~RemoteBuffer() {
        if (address_) {
            VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        }
        if (process_) {
            CloseHandle(process_);
        }
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;
    bool Ok() const { return address_ != nullptr; }
    char* At(size_t offset) const { return static_cast<char*>(address_) + offset; }
    bool Write(const void* data, size_t size) {
        return WriteProcessMemory(process_, address_, data, size, nullptr);
    }
    bool Read(void* data, size_t size) {
        return ReadProcessMemory(process_, address_, data, size, nullptr);
    }
    std::wstring ReadText(size_t offset) {
        std::wstring text((size_ - offset) / sizeof(wchar_t), L'\0');
        if (!ReadProcessMemory(process_, At(offset), &text[0], text.size() * sizeof(wchar_t),
                               nullptr)) {
            return {};
        }
        text.resize(wcsnlen(text.c_str(), text.size()));
        return text;
    }

  private:
    HANDLE process_ = nullptr;
    void* address_ = nullptr;
    size_t size_;
};

const size_t kTextRoom = 1024; // characters
// The list draws a label a few pixels in from either side of its room.
const int kLabelPadding = 6;

struct ListItem {
    std::wstring text;
    bool fits;
};

// Each line of a list view, and whether it shows whole: the list cuts a line
// wider than its label's room with "...".
std::vector<ListItem> ListItems(HWND list) {
    std::vector<ListItem> items;
    RemoteBuffer remote(list, sizeof(LVITEMW) + kTextRoom * sizeof(wchar_t));
    if (!remote.Ok()) {
        return items;
    }
    int count = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
        LVITEMW item = {};
        item.iSubItem = 0;
        item.pszText = reinterpret_cast<wchar_t*>(remote.At(sizeof(LVITEMW)));
        item.cchTextMax = kTextRoom;
        remote.Write(&item, sizeof item);
        SendMessageW(list, LVM_GETITEMTEXTW, i, (LPARAM)remote.At(0));
        std::wstring text = remote.ReadText(sizeof(LVITEMW));
        int width =
            (int)SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, (LPARAM)remote.At(sizeof(LVITEMW)));
        RECT label = {};
        label.left = LVIR_LABEL;
        remote.Write(&label, sizeof label);
        SendMessageW(list, LVM_GETITEMRECT, i, (LPARAM)remote.At(0));
        remote.Read(&label, sizeof label);
        items.push_back({text, width + kLabelPadding <= label.right - label.left});
    }
    return items;
}

std::wstring TreeItemText(HWND tree, RemoteBuffer& remote, HTREEITEM handle) {
    TVITEMW item = {};
    item.mask = TVIF_TEXT;
    item.hItem = handle;
    item.pszText = reinterpret_cast<wchar_t*>(remote.At(sizeof(TVITEMW)));
    item.cchTextMax = kTextRoom;
    remote.Write(&item, sizeof item);
    if (!SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)remote.At(0))) {
        return {};
    }
    return remote.ReadText(sizeof(TVITEMW));
}

INT_PTR CALLBACK PlainDialog(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// The font NSIS's pages and Wine's message boxes lay their text out with:
// their templates name MS Shell Dlg at 8 points. Another process's font
// handle is of no use here (and Wine answers WM_GETFONT from another process
// with nothing), so a dialog of this program's own, made from a template
// naming the same font, gets the same font from the same prefix. The titles
// NSIS sets in bold are measured in it too, a little short.
HFONT DialogFont() {
    static HFONT font = [] {
        alignas(4) BYTE memory[256] = {};
        auto* header = reinterpret_cast<DLGTEMPLATE*>(memory);
        header->style = DS_SETFONT | WS_POPUP;
        auto* words = reinterpret_cast<WORD*>(header + 1);
        *words++ = 0; // no menu
        *words++ = 0; // the standard class
        *words++ = 0; // no caption
        *words++ = 8; // points
        for (const wchar_t* c = L"MS Shell Dlg"; *c; ++c) {
            *words++ = *c;
        }
        *words = 0;
        HWND dialog =
            CreateDialogIndirectW(GetModuleHandleW(nullptr), header, nullptr, PlainDialog);
        return dialog ? (HFONT)SendMessageW(dialog, WM_GETFONT, 0, 0) : nullptr;
    }();
    return font;
}

// The line a one-line static with an ellipsis style shows, as it draws it.
std::wstring ShownWithEllipsis(HWND control, const std::wstring& text, int room, UINT format) {
    std::wstring shown = text + std::wstring(8, L'\0'); // room for the ellipsis
    RECT rect = {0, 0, room, 1000};
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, DialogFont());
    DrawTextW(dc, &shown[0], (int)text.size(), &rect, format | DT_MODIFYSTRING);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    shown.resize(wcsnlen(shown.c_str(), shown.size()));
    return shown;
}

// A read-only box of several lines shows its whole text when its first line
// is at the top and its last line lies inside it.
const char* MultilineEditFits(HWND control) {
    DWORD_PTR first = 0, last = 0;
    int length = (int)TextOf(control).size();
    SendMessageTimeoutW(control, EM_GETFIRSTVISIBLELINE, 0, 0, SMTO_ABORTIFHUNG, 5000, &first);
    if (length == 0) {
        return "-";
    }
    SendMessageTimeoutW(control, EM_POSFROMCHAR, length - 1, 0, SMTO_ABORTIFHUNG, 5000, &last);
    TEXTMETRICW metrics = {};
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, DialogFont());
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    RECT client = {};
    GetClientRect(control, &client);
    int top = (short)HIWORD(last), left = (short)LOWORD(last);
    bool inside =
        left >= 0 && left < client.right && top >= 0 && top + metrics.tmHeight <= client.bottom;
    return first == 0 && last != (DWORD_PTR)-1 && inside ? "1" : "0";
}

// Whether the whole text shows: measured as the control draws it (wrapped or
// on one line, with the dialogs' font) inside its client area; and the
// control inside its parent's client area. "-" for controls that scroll or
// draw no text of their own. A one-line static with an ellipsis style that
// does not fit sets *shown to what it shows.
const char* Fits(HWND control, std::wstring* shown) {
    std::wstring kind = ClassOf(control);
    LONG style = GetWindowLongW(control, GWL_STYLE);
    std::wstring text = TextOf(control);
    RECT client = {};
    GetClientRect(control, &client);
    int room = client.right - client.left;
    UINT format = DT_CALCRECT | DT_EXPANDTABS;
    UINT ellipsis = 0;
    if (kind == L"Static") {
        LONG type = style & SS_TYPEMASK;
        if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) {
            format |= DT_WORDBREAK;
        } else if (type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE) {
            format |= DT_SINGLELINE;
            LONG mask = style & SS_ELLIPSISMASK;
            ellipsis = mask == SS_PATHELLIPSIS   ? DT_PATH_ELLIPSIS
                       : mask == SS_ENDELLIPSIS  ? DT_END_ELLIPSIS
                       : mask == SS_WORDELLIPSIS ? DT_WORD_ELLIPSIS
                                                 : 0;
        } else {
            return "-";
        }
        if (style & SS_NOPREFIX) {
            format |= DT_NOPREFIX;
        }
    } else if (kind == L"Edit" && (style & ES_MULTILINE)) {
        return MultilineEditFits(control);
    } else if (kind == L"Button") {
        LONG type = style & BS_TYPEMASK;
        format |= DT_SINGLELINE;
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
            type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE) {
            room -= GetSystemMetrics(SM_CXMENUCHECK) + 4; // the box and the gap after it
        } else if (type == BS_GROUPBOX) {
            room -= 2 * GetSystemMetrics(SM_CXEDGE) + 8; // the frame's corner on either side
        } else if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
            room -= 2 * GetSystemMetrics(SM_CXEDGE);
        }
        if (style & BS_MULTILINE) {
            format = (format & ~DT_SINGLELINE) | DT_WORDBREAK;
        }
    } else {
        return "-";
    }
    if (text.empty()) {
        return "-";
    }
    RECT parentClient = {}, rect = {};
    HWND parent = GetParent(control);
    GetClientRect(parent, &parentClient);
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    if (rect.left < 0 || rect.top < 0 || rect.right > parentClient.right ||
        rect.bottom > parentClient.bottom) {
        return "0";
    }
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, DialogFont());
    RECT needed = {0, 0, room, 0};
    DrawTextW(dc, text.c_str(), (int)text.size(), &needed, format);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    int height = client.bottom - client.top;
    if (needed.bottom > height) {
        return "0";
    }
    if (needed.right <= room) {
        return "1";
    }
    if (!ellipsis) {
        return "0";
    }
    *shown = ShownWithEllipsis(control, text, room, (format & ~DT_CALCRECT) | ellipsis);
    return "e";
}

// " checked=0" or " checked=1" for a check box, nothing for other controls.
std::string Checked(HWND control) {
    LONG type = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    if (ClassOf(control) != L"Button" || (type != BS_CHECKBOX && type != BS_AUTOCHECKBOX)) {
        return {};
    }
    DWORD_PTR state = 0;
    SendMessageTimeoutW(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
    return state == BST_CHECKED ? " checked=1" : " checked=0";
}

void Dump(HWND dialog) {
    RECT rect = {};
    GetWindowRect(dialog, &rect);
    Print("dialog " + std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
          std::to_string(rect.right - rect.left) + " " + std::to_string(rect.bottom - rect.top) +
          " " + Quoted(TextOf(dialog)));
    for (HWND child : Descendants(dialog)) {
        std::wstring kind = ClassOf(child);
        std::wstring shown;
        RECT box = {};
        GetWindowRect(child, &box);
        MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&box), 2);
        Print("control " + std::to_string(GetDlgCtrlID(child)) + " " + Utf8(kind) +
              " at=" + std::to_string(box.left) + "," + std::to_string(box.top) + " size=" +
              std::to_string(box.right - box.left) + "x" + std::to_string(box.bottom - box.top) +
              " visible=" + (IsWindowVisible(child) ? "1" : "0") +
              " enabled=" + (IsWindowEnabled(child) ? "1" : "0") + " fits=" + Fits(child, &shown) +
              Checked(child) + " " + Quoted(TextOf(child)));
        if (!shown.empty()) {
            Print("shown " + std::to_string(GetDlgCtrlID(child)) + " " + Quoted(shown));
        }
        if (kind == L"SysListView32") {
            for (const ListItem& item : ListItems(child)) {
                Print(std::string("item fits=") + (item.fits ? "1" : "0") + " " +
                      Quoted(item.text));
            }
        }
    }
}

HWND FindButton(HWND dialog, const std::wstring& label) {
    for (HWND child : Descendants(dialog)) {
        if (ClassOf(child) == L"Button" && IsWindowVisible(child) &&
            WithoutAmpersands(TextOf(child)) == label) {
            return child;
        }
    }
    return nullptr;
}

// Posted, not sent: the press may open a modal box, and a sent message would
// wait for it to close.
int Click(const std::wstring& shown, const std::wstring& label) {
    HWND dialog = WaitShowing(shown);
    if (!dialog) {
        return Fail("expected a dialog showing '" + Utf8(shown) + "', got:" + VisibleTexts());
    }
    HWND button = FindButton(dialog, label);
    if (!button) {
        return Fail("expected a visible button '" + Utf8(label) + "' in the dialog showing '" +
                    Utf8(shown) + "', got:" + VisibleTexts());
    }
    if (!IsWindowEnabled(button)) {
        return Fail("expected the button '" + Utf8(label) + "' enabled, got it disabled");
    }
    PostMessageW(button, BM_CLICK, 0, 0);
    return 0;
}

int SetText(const std::wstring& shown, int id, const std::wstring& value) {
    HWND dialog = WaitShowing(shown);
    if (!dialog) {
        return Fail("expected a dialog showing '" + Utf8(shown) + "', got:" + VisibleTexts());
    }
    for (HWND child : Descendants(dialog)) {
        if (GetDlgCtrlID(child) == id && ClassOf(child) == L"Edit" && IsWindowVisible(child)) {
            // WM_SETTEXT carries its text across processes; the box then
            // tells its dialog of the change as typing would.
            SendMessageTimeoutW(child, WM_SETTEXT, 0, (LPARAM)value.c_str(), SMTO_ABORTIFHUNG, 5000,
                                nullptr);
            return 0;
        }
    }
    return Fail("expected a visible edit box " + std::to_string(id) + " in the dialog showing '" +
                Utf8(shown) + "'");
}

int Browse(const std::wstring& shown, const std::wstring& folder) {
    HWND dialog = WaitShowing(shown);
    if (!dialog) {
        return Fail("expected a folder browser showing '" + Utf8(shown) +
                    "', got:" + VisibleTexts());
    }
    HWND tree = nullptr;
    for (HWND child : Descendants(dialog)) {
        if (ClassOf(child) == L"SysTreeView32") {
            tree = child;
        }
    }
    if (!tree) {
        return Fail("expected a folder tree in the dialog showing '" + Utf8(shown) + "'");
    }
    RemoteBuffer remote(tree, sizeof(TVITEMW) + kTextRoom * sizeof(wchar_t));
    if (!remote.Ok()) {
        return Fail("could not reach the folder browser's memory");
    }
    // The browser opens on the folder in the box a moment after it shows; the
    // folders beside that one include FOLDER.
    std::string seen;
    for (int poll = 0; poll < kPolls; ++poll) {
        HTREEITEM selected = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
        HTREEITEM parent =
            (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, (LPARAM)selected);
        seen = Quoted(TreeItemText(tree, remote, selected)) + ", beside it:";
        HTREEITEM item =
            parent ? (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)parent)
                   : nullptr;
        for (; item;
             item = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)item)) {
            std::wstring name = TreeItemText(tree, remote, item);
            if (lstrcmpiW(name.c_str(), folder.c_str()) == 0) {
                SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)item);
                return 0;
            }
            seen += " " + Quoted(name);
        }
        Sleep(kPollMs);
    }
    return Fail("expected the browser open on a folder with '" + Utf8(folder) +
                "' beside it, got it on " + seen);
}

int Gone(const std::wstring& shown) {
    for (int poll = 0; poll < kPolls; ++poll) {
        if (!FindShowing(shown)) {
            return 0;
        }
        Sleep(kPollMs);
    }
    return Fail("expected the dialog showing '" + Utf8(shown) + "' to close, got it still open");
}

int Hold(const wchar_t* file, const wchar_t* ready, DWORD share) {
    HANDLE held = CreateFileW(file, GENERIC_READ, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        return Fail("could not open the file to hold");
    }
    HANDLE marker = CreateFileW(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker == INVALID_HANDLE_VALUE) {
        return Fail("could not write the ready file");
    }
    CloseHandle(marker);
    while (GetFileAttributesW(ready) != INVALID_FILE_ATTRIBUTES) {
        Sleep(kPollMs);
    }
    CloseHandle(held);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"show" && argc == 3) {
        HWND dialog = WaitShowing(argv[2]);
        if (!dialog) {
            return Fail("expected a dialog showing '" + Utf8(argv[2]) +
                        "' within two minutes, got:" + VisibleTexts());
        }
        Dump(dialog);
        return 0;
    }
    if (command == L"click" && argc == 4) {
        return Click(argv[2], argv[3]);
    }
    if (command == L"set" && argc == 5) {
        return SetText(argv[2], _wtoi(argv[3]), argv[4]);
    }
    if (command == L"browse" && argc == 4) {
        return Browse(argv[2], argv[3]);
    }
    if (command == L"gone" && argc == 3) {
        return Gone(argv[2]);
    }
    if (command == L"hold" && (argc == 4 || (argc == 5 && std::wstring(argv[4]) == L"read"))) {
        return Hold(argv[2], argv[3], argc == 5 ? FILE_SHARE_READ : 0);
    }
    return Fail("usage: setup_pages show|click|set|browse|gone|hold ...");
}
