// The creator of a front-end that lives in a module beside the program
// ("qt", "ncurses").  The creator is built in; the module is loaded the first
// time its front-end is asked for, so that a run with another front-end maps
// none of the libraries under it.
#pragma once

#include "Z2Component.h"

struct Z2FrontEndModule {
    const char* component; // the server's name, and the log's component
    const char* file;      // the module's file name beside the program
    const char* entry;     // the module's function that makes the component
    const char* title;     // the front-end as the log names it
    int firstMessage;      // the log's numbers: this one and the next
};

class Z2ModuleCreator : public Z2ComponentCreator {
  public:
    explicit Z2ModuleCreator(const Z2FrontEndModule& module)
        : Z2ComponentCreator(0), module_(module) {}
    Z2Component* create(const char* name) override;
    bool isServerCreator() override { return true; }

  private:
    using Factory = Z2Component* (*)();
    Factory load();

    Z2FrontEndModule module_;
    Factory factory_ = nullptr;
};
