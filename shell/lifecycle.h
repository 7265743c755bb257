// The three callbacks the player calls, on its user-interface thread, and the
// descriptor that hands them out.
#pragma once

int InitPlugin();
void ConfigPlugin();
void QuitPlugin();
