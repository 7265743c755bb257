// Puts the player back where listening stopped, after checking that the
// playlist is still the remembered one; otherwise puts the player back as it
// was, disables the plug-in and says so.
#pragma once

// True when the player stands at the remembered point; false when the
// restore was refused, the plug-in disabled and the user told.
bool RestorePlayback();
