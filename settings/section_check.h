// What a write of the settings file left there. The profile functions
// answer success for a write that a full disk cut short (under Wine the
// file then ends at 4,096 bytes), and the system may keep the written data
// in its cache for a while after they return: until the section is known to
// be there and on the disk, the point file is the only whole copy.
#pragma once

// Whether the settings file's bytes, read now, hold the plug-in's section
// exactly as sectionText ("key=value\0...\0\0") was written.
bool SectionReadsBack(const char* iniPath, const char* sectionText);

// Sends the settings file's data to the disk. False when the file cannot be
// opened for it or the flush fails.
bool FlushSettingsFile(const char* iniPath);
