// The help window, contextual help, the About dialog, the start-up picture
// and the banner of the log.
#pragma once
#include "help_texts.h"

#include <string>

namespace tarvo {

void show_help(const std::string& topic, const HelpLines& lines);
// The topic's own text (help_texts).
void show_help_topic(const char* topic);
// A text given by the caller (the preferences' own help).
void show_help_text(const char* topic, const char* text);
void create_help_window();
void pick_context_help();

void show_about();
void show_splash();
void end_splash();
void log_banner();

} // namespace tarvo
