// The Site Manager: the dialog that lists the kept sites, the Add/Edit Site
// dialog, the password prompt and the connect to a kept site.
#pragma once

#include "site_manager.h"

#include <string>

struct MainState;

void SiteManager(MainState& state);
bool ConnectToSite(MainState& state, SiteRecord& record);
void AskSitePassword(MainState& state, const SiteRecord& record);

struct SiteFields {
    std::string host, login, password, comment, nickname, port;
};
// The message that keeps the Add/Edit Site dialog open, or none; an empty
// login becomes the anonymous one first.
const char* CheckSiteFields(SiteFields& fields);
