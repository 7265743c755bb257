#include "config/config_dialog.h"

#include "config/dialog_helpers.h"
#include "config/fade_time_label.h"
#include "gen_vorlap/resource.h"
#include "settings/settings.h"
#include "host/host_player.h"
#include "host/plugin_module.h"
#include "tracking/tracker_worker.h"
#include "vorlap_version.h"

static const char kAboutLine[] = "Resumes where you left off";

static HWND g_fadeLabel;
static HWND g_dialog; // the open dialog, from its WM_INITDIALOG on
static uint8_t g_dialogOpen;

void RunConfigDialog() {
    // The player's menus stay live under the modal dialog, so config can be
    // asked for again while it is open; a second dialog would take the fade
    // label over from the first. The open one may sit behind the player's
    // preferences, where the user who asked again cannot see it.
    if (g_dialogOpen) {
        if (g_dialog != 0) {
            // Activating it does not lift it over its sibling under Wine.
            BringWindowToTop(g_dialog);
            SetForegroundWindow(g_dialog);
        }
        return;
    }
    g_dialogOpen = 1;
    DialogBoxParamA(PluginModule(), "CONFIG", HostWindow(), ConfigDialogProc, 0);
    g_dialogOpen = 0;
    g_dialog = 0;
}

bool ConfigDialogOpen() {
    return g_dialogOpen != 0;
}

void ShowFadeTime() {
    char text[kFadeTimeLabelSize];
    FadeTimeLabelText(g_pluginSettings.FadeTime, text);
    SetWindowTextA(g_fadeLabel, text);
}

static UINT CheckState(uint8_t flag) {
    return flag ? BST_CHECKED : BST_UNCHECKED;
}

static uint8_t IsChecked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
}

static void InitDialog(HWND dialog) {
    g_dialog = dialog;
    const PluginSettings& settings = g_pluginSettings;
    CheckRadioButton(dialog, IDC_SAVE_WHILE_PLAYING, IDC_SAVE_ON_EXIT,
                     settings.Mode == SaveWhilePlaying ? IDC_SAVE_WHILE_PLAYING : IDC_SAVE_ON_EXIT);
    CheckDlgButton(dialog, IDC_ENABLE_PLUGIN, CheckState(settings.Enabled));
    CheckDlgButton(dialog, IDC_CHECK_SONG_NAME, CheckState(settings.CheckSongName));
    CheckDlgButton(dialog, IDC_FADE_IN, CheckState(settings.FadeIn));
    CheckDlgButton(dialog, IDC_JUST_START_PLAY, CheckState(settings.JustStartPlay));
    HICON icon = LoadIconA(PluginModule(), "MAINICON");
    SendMessageA(dialog, WM_SETICON, ICON_BIG, (LPARAM)icon);
    CenterOnScreen(dialog);
    SetWindowTextA(dialog, VORLAP_TITLE);
    SetWindowTextA(FindDialogChild(dialog, IDC_ABOUT_LINE), kAboutLine);
    g_fadeLabel = FindDialogChild(dialog, IDC_FADE_TIME_LABEL);
    ShowFadeTime();
}

static void ApplyOptions(HWND dialog) {
    PluginSettings& settings = g_pluginSettings;
    settings.Enabled = IsChecked(dialog, IDC_ENABLE_PLUGIN);
    settings.CheckSongName = IsChecked(dialog, IDC_CHECK_SONG_NAME);
    settings.FadeIn = IsChecked(dialog, IDC_FADE_IN);
    settings.Mode = IsChecked(dialog, IDC_SAVE_WHILE_PLAYING) ? SaveWhilePlaying : SaveOnExit;
    settings.JustStartPlay = IsChecked(dialog, IDC_JUST_START_PLAY);
    if (settings.Mode == SaveOnExit) {
        PauseTrackerWorker();
    } else {
        ContinueTrackerWorker();
    }
    EndDialog(dialog, 1);
}

static void OnCommand(HWND dialog, int id) {
    switch (id) {
    case IDC_OK:
        ApplyOptions(dialog);
        return;
    case IDC_FADE_LONGER:
        g_pluginSettings.FadeTime = FadeTimeLonger(g_pluginSettings.FadeTime);
        ShowFadeTime();
        return;
    case IDC_FADE_SHORTER:
        g_pluginSettings.FadeTime = FadeTimeShorter(g_pluginSettings.FadeTime);
        ShowFadeTime();
        return;
    default:
        // Esc arrives here as IDCANCEL and, like the buttons' own
        // notifications, changes nothing.
        return;
    }
}

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        InitDialog(dialog);
        return 0;
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam));
        return 1;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return 1;
    default:
        return 0;
    }
}
