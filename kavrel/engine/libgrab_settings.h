// The settings the front-level option handler keeps for the run loop.
#pragma once

#include <string>

struct libgrab_settings_t {
    int do_sound = 1;
    int msleep = 0;
    int fbs = 32;
    int sleeptime = 0;
    int limit = 0;
    int width = 640;
    int height = 480;
    int do_trace = 0;
    int first_conv = 0;
    int lowdisk = 0;
    std::string grablog;
    std::string convname = "./";
    std::string conv_transport = "file";
    std::string conversion_format;
    int convert_only = 0;
    int conversion_wanted = 0;
    int mpeg_wanted = 0;
};

extern libgrab_settings_t& libgrab_settings;
