// The file operations the menus, the popup menu, the tool bar and the
// double-clicks open on one pane's selection.
#pragma once

#include <string>

struct MainState;

void ViewFile(MainState& state, bool remote);
void DeleteFiles(MainState& state, bool remote);
void MakeDirCommand(MainState& state, bool remote);
void RenameCommand(MainState& state, bool remote);
void SiteCommand(MainState& state);
// The Deleting box's path: names over 40 characters show their last 40.
std::string DeletePathText(const std::string& name);
