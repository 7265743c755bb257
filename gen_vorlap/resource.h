// Resource ids of the options dialog "CONFIG" and the icon group "MAINICON".
#pragma once

#define IDC_SAVE_WHILE_PLAYING 1001
#define IDC_SAVE_ON_EXIT 1002
#define IDC_ENABLE_PLUGIN 1003
#define IDC_FADE_IN 1004
#define IDC_CHECK_SONG_NAME 1005
#define IDC_JUST_START_PLAY 1007
#define IDC_FADE_TIME_LABEL 1010
#define IDC_OK 101
#define IDC_FADE_SHORTER 102
#define IDC_FADE_LONGER 103
#define IDC_ABOUT_LINE 200
#define IDC_ABOUT_LINE2 201
