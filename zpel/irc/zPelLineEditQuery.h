// The one-line question asked before a kick or a quit: its text comes back
// with the typed attribute escapes turned into mIRC control codes.
#pragma once

#include <QByteArray>

#include "xLineEditQuery.h"

class zPelLineEditQuery : public xLineEditQuery {
    Q_OBJECT
  public:
    zPelLineEditQuery(const xWidgetResInfo* path, const char* label, const char* text,
                      QWidget* parent, const char* name, const char* tag, xDefaults* defaults);
    ~zPelLineEditQuery() override;

    // Valid until the next call.
    const char* text();

  private:
    QByteArray translated_;
};
