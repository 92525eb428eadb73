/* The capture-card interface of Video4Linux 1 as the project's programs use
 * it: the structures at their native size and the usual request numbers.
 * The kernel no longer has it; the zdev entry points answer these requests
 * through a back end (zdev.h). */
#pragma once

#include <linux/ioctl.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Capability type flags. */
#define VID_TYPE_CAPTURE 1
/* The flags add up: the simulated card's type 43 is 1 + 2 + 8 + 32, that is capture, tuner,
   overlay and clipping. */
#define VID_TYPE_TUNER 2
#define VID_TYPE_TELETEXT 4
#define VID_TYPE_OVERLAY 8
#define VID_TYPE_CHROMAKEY 16
#define VID_TYPE_CLIPPING 32
#define VID_TYPE_FRAMERAM 64
#define VID_TYPE_SCALES 128
#define VID_TYPE_MONOCHROME 256
#define VID_TYPE_SUBCAPTURE 512

struct video_capability {
    char name[32];
    int type;
    int channels; /* video inputs */
    int audios;
    int maxwidth, maxheight;
    int minwidth, minheight;
};

#define VIDEO_VC_TUNER 1
#define VIDEO_VC_AUDIO 2
#define VIDEO_TYPE_TV 1
#define VIDEO_TYPE_CAMERA 2

/* The caller fills in channel to say which input it asks about, so reading goes both ways (_IOWR). */
struct video_channel {
    int channel;
    char name[32];
    int tuners;
    uint32_t flags;
    uint16_t type;
    uint16_t norm; /* VIDEO_MODE_* */
};

#define VIDEO_TUNER_PAL 1
#define VIDEO_TUNER_NTSC 2
#define VIDEO_TUNER_SECAM 4
#define VIDEO_TUNER_LOW 8 /* frequencies in 1/16 kHz, not 1/16 MHz */
#define VIDEO_TUNER_NORM 16
#define VIDEO_TUNER_STEREO_ON 128
#define VIDEO_TUNER_RDS_ON 256
#define VIDEO_TUNER_MBS_ON 512

/* Plain numbers, not bits: PAL is 0 here but 1 among the VIDEO_TUNER flags, so the two sets must
   not be mixed. */
#define VIDEO_MODE_PAL 0
#define VIDEO_MODE_NTSC 1
#define VIDEO_MODE_SECAM 2
#define VIDEO_MODE_AUTO 3

/* The range is in 1/16 MHz unless VIDEO_TUNER_LOW is set: 14000 stands for 875 MHz. */
struct video_tuner {
    int tuner;
    char name[32];
    unsigned long rangelow, rangehigh;
    uint32_t flags;
    uint16_t mode;
    uint16_t signal; /* 0..65535 */
};

/* No palette has the number 0, which leaves it free to mean none, as the overlay code uses it. */
#define VIDEO_PALETTE_GREY 1
#define VIDEO_PALETTE_HI240 2
#define VIDEO_PALETTE_RGB565 3
#define VIDEO_PALETTE_RGB24 4
#define VIDEO_PALETTE_RGB32 5
#define VIDEO_PALETTE_RGB555 6
#define VIDEO_PALETTE_YUV422 7
#define VIDEO_PALETTE_YUYV 8
#define VIDEO_PALETTE_UYVY 9
#define VIDEO_PALETTE_YUV420 10
#define VIDEO_PALETTE_YUV411 11
#define VIDEO_PALETTE_RAW 12

/* The levels run from 0 to 65535 with 32768 in the middle; depth is in bits per pixel, 24 for
   RGB24. */
struct video_picture {
    uint16_t brightness, hue, colour, contrast, whiteness;
    uint16_t depth, palette;
};

#define VIDEO_AUDIO_MUTE 1
#define VIDEO_AUDIO_MUTABLE 2
#define VIDEO_AUDIO_VOLUME 4
#define VIDEO_AUDIO_BASS 8
#define VIDEO_AUDIO_TREBLE 16
#define VIDEO_AUDIO_BALANCE 32

/* Single bits, so several sound modes can be reported in one value. */
#define VIDEO_SOUND_MONO 1
#define VIDEO_SOUND_STEREO 2
#define VIDEO_SOUND_LANG1 4
#define VIDEO_SOUND_LANG2 8

struct video_audio {
    int audio;
    uint16_t volume, bass, treble;
    uint32_t flags;
    char name[16];
    uint16_t mode;
    uint16_t balance, step;
};

/* The position counts from the window's corner, not the screen's. */
struct video_clip {
    int32_t x, y, width, height;
    struct video_clip* next;
};

/* The corner is unsigned, so a window partly off the left edge has a wrapped value: 4294967286
   turns back into -10 when cast to int. clips points to clipcount entries in the caller's memory. */
struct video_window {
    uint32_t x, y, width, height, chromakey, flags;
    struct video_clip* clips;
    int clipcount;
};

struct video_buffer {
    void* base;
    int height, width, depth, bytesperline;
};

/* Height stands before width here, unlike in video_window; mind this in brace initialisers. */
struct video_mmap {
    unsigned int frame;
    int height, width;
    unsigned int format; /* VIDEO_PALETTE_* */
};

#define VIDEO_MAX_FRAME 32

/* size covers all frames together and is the length to map; offsets count bytes from the start of
   that mapping, and only the first frames entries count. */
struct video_mbuf {
    int size;
    int frames;
    int offsets[VIDEO_MAX_FRAME];
};

/* Each number packs the direction, the letter, the ordinal and the size of the type. A structure
   that changes its size changes its request number, and programs built with the old one are no
   longer understood. */
#define VIDIOCGCAP _IOR('v', 1, struct video_capability)
#define VIDIOCGCHAN _IOWR('v', 2, struct video_channel)
#define VIDIOCSCHAN _IOW('v', 3, struct video_channel)
#define VIDIOCGTUNER _IOWR('v', 4, struct video_tuner)
#define VIDIOCSTUNER _IOW('v', 5, struct video_tuner)
#define VIDIOCGPICT _IOR('v', 6, struct video_picture)
#define VIDIOCSPICT _IOW('v', 7, struct video_picture)
#define VIDIOCCAPTURE _IOW('v', 8, int)
#define VIDIOCGWIN _IOR('v', 9, struct video_window)
#define VIDIOCSWIN _IOW('v', 10, struct video_window)
#define VIDIOCGFBUF _IOR('v', 11, struct video_buffer)
#define VIDIOCSFBUF _IOW('v', 12, struct video_buffer)
#define VIDIOCGFREQ _IOR('v', 14, unsigned long)
#define VIDIOCSFREQ _IOW('v', 15, unsigned long)
#define VIDIOCGAUDIO _IOR('v', 16, struct video_audio)
#define VIDIOCSAUDIO _IOW('v', 17, struct video_audio)
/* Takes a pointer to the frame number, not the number itself. */
#define VIDIOCSYNC _IOW('v', 18, int)
#define VIDIOCMCAPTURE _IOW('v', 19, struct video_mmap)
#define VIDIOCGMBUF _IOR('v', 20, struct video_mbuf)

#ifdef __cplusplus
}
#endif
