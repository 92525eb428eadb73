// Programs taken from the channel sections of an xawtv configuration file.
#pragma once

#include "channel.h"

#include <QString>

class rcfile;

// Replaces the list by the file's programs; the last is current. False
// when the file cannot be opened (an empty list then gets one program
// from the settings).
bool importXawtv(const QString& path, channelList& list, const rcfile& settings);
