// The script's timed actions, run from a thread timer counted from the moment
// init returned, and the message pump that drives them.
#pragma once

// Starts the timer; the actions run while a pump or a modal loop answers
// messages on this thread.
void StartSchedule();
// Answers messages (and runs the schedule) until Now() reaches until, or
// until *flag turns true when flag is given.
void PumpUntil(unsigned until, volatile bool* flag);
