// The ignore window: the people whose messages the main window keeps out of
// the conversation windows, kept in a people table and a list file.
#pragma once

#include "zPelPeopleQuery.h"

class zPelIgnoreQuery : public zPelPeopleQuery {
    Q_OBJECT
  public:
    zPelIgnoreQuery(const xWidgetResInfo* path, QWidget* parent = nullptr,
                    const char* caption = nullptr);

  signals:
    void msgToSocket(const char* text);
};
