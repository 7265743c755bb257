// The script's timed actions, run from a thread timer counted from the moment
// init returned, and the message pump that drives them.
#pragma once

#include "player/script.h"

// Runs one of the script's actions now, on this thread, and logs it.
void RunAction(const ScriptAction& action);

// Starts the timer; the actions run while a pump or a modal loop answers
// messages on this thread.
void StartSchedule();
// Answers messages (and runs the schedule) until Now() reaches until, or
// until *flag turns true when flag is given.
void PumpUntil(unsigned until, volatile bool* flag);
