// The clip writers' base and their format tables: per kind of clip the
// file extension, the palette the card grabs in, the bytes per pixel and,
// for raw files, the pixel conversion.
#pragma once

#include "MOVIE_PARAMS.h"

#include <memory>
#include <string>

struct clipFormat {
    const char* extension; // null ends a table
    const char* description;
    int palette;                // Video4Linux palette; in the end row: the row count
    int numerator, denominator; // bytes per pixel
    int conversion; // raw files: 0 none, 1 blue-red swap, 2 planar 4:2:2, 3 planar 4:2:0
};

struct clipType {
    int type; // -1 ends the table
    const char* name;
    const clipFormat* formats;
};

extern const clipType clipTypes[];
extern const clipFormat aviFormats[], frameFileFormats[], rawFormats[];

// The format row of a kind, or null when it has none of that number.
const clipFormat* clipFormatRow(int type, int row);

// Bytes of one frame in a format row.
long frameBytes(const clipFormat& f, int width, int height);

class videoClip {
  public:
    virtual ~videoClip() = default;
    // 0, or -1 when the clip cannot be written at all.
    virtual int openClip(const char* name, MOVIE_PARAMS* params) = 0;
    // 0, or -1 when the frame was not written; stopped() tells whether the
    // recording has to end.
    virtual int writeFrame(const unsigned char* frame) = 0;
    virtual void closeClip() = 0;
    virtual int frameCount() const { return frames; }
    virtual bool stopped() const { return false; }
    const std::string& description() const { return descriptionText; }
    const std::string& fileName() const { return file; }
    const MOVIE_PARAMS& movieParams() const { return params; }
    // Why the clip stopped or went without sound, as told on standard
    // error; empty when nothing went wrong.
    const std::string& problem() const { return problemText; }

  protected:
    // Tells standard error "WHAT: OBJECT: the system's reason" and keeps it
    // for the window.
    void report(const char* what, const std::string& object, int err);
    std::string problemText;
    int fd = -1;
    std::string file;
    MOVIE_PARAMS params;
    int frames = 0;
    std::string descriptionText, extensionText;
};

// The writer for a kind of clip; null for an unknown kind.
std::unique_ptr<videoClip> makeVideoClip(int type);

// The name with the extension added unless it already holds it.
std::string withExtension(const char* name, const char* extension);
