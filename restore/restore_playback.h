// Puts the player back where listening stopped, after checking that the
// playlist is still the remembered one; otherwise puts the player back as it
// was, disables the plug-in and says so.
#pragma once

void RestorePlayback();
