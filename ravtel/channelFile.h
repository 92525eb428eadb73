// The programs files ("*.ch"): reading every format from 0 to 3 and
// writing format 3.
#pragma once

#include "channel.h"

#include <QString>

class rcfile;

// Set by readChannels to the format being read; writeChannels sets 3.
extern int channelFileVersion;

// Writes the list; false (and a warning) when the file could not be
// replaced.
bool writeChannels(const QString& path, const channelList& list);

// Reads the file into the list and rewrites files of older formats in
// format 3; records made from the settings stand in for an unreadable
// file. Returns false when the file could not be opened.
bool readChannels(const QString& path, bool noHeader, channelList& list, const rcfile& settings);

// A record made from the current settings.
std::unique_ptr<channel> channelFromSettings(const rcfile& settings, const QString& name,
                                             const QString& channelName);
