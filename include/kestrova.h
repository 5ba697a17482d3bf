/* SPDX-License-Identifier: MIT */
/*
 * kestrova.h - device capability tables and system-information parser.
 *
 * A host application loads this library to learn what a networked video
 * device (an IP camera or a video server) can do and how to address it.
 * The library opens no connection, reads no file and starts no thread:
 * every call is synchronous, reads the built-in tables or a text the host
 * passes in, and writes only records and buffers that the host owns.
 *
 * This header is C99 and C++ compatible. Every function returns a 32-bit
 * status (KESTROVA_STATUS_*); on failure no output is written. A null
 * pointer argument is refused with KESTROVA_STATUS_NOT_FOUND.
 *
 * Threads. The library starts no thread, takes no lock and keeps no state
 * between calls, except for the one stored data-file path. Any number of
 * threads may call it at the same time, provided that calls running at the
 * same time do not share an output record or buffer, and that
 * Kestrova_SetDataFilePath runs at the same time as no other
 * Kestrova_SetDataFilePath and no Kestrova_GetDataFilePath (several
 * Kestrova_GetDataFilePath calls may run together).
 *
 * Overlap. As with memcpy, no output record or buffer may overlap an input
 * text of the same call; if they overlap, what is written is undefined,
 * even when the call returns KESTROVA_STATUS_OK. For one,
 * Kestrova_GetMappingFriendlyName with a buffer that lies over the
 * identification string reports success and writes a name made partly of
 * its own bytes.
 *
 * Texts. Every text is NUL-terminated 8-bit text. On Windows, the
 * identification strings and names are read under the process's ANSI code
 * page as it stood when the DLL was loaded (under a double-byte code page a
 * lead byte and the byte after it are one character); the host's setlocale
 * or _setmbcp do not reach it. Elsewhere texts are read byte by byte. The
 * system-information parser's keys, values and flag names are compared and
 * copied as bytes on every platform; only its test for a long model prefix
 * reads characters under the code page.
 */
#ifndef KESTROVA_H
#define KESTROVA_H

/* The version, written once as its four parts; the build, the Windows
 * resource and Kestrova_GetVersionInfo all read it from here, and
 * KESTROVA_VERSION_STRING ("MAJOR.MINOR.PATCH.BUILD") is made from them as
 * one string literal, which the resource compiler also takes. */
#define KESTROVA_VERSION_MAJOR 4
#define KESTROVA_VERSION_MINOR 2
#define KESTROVA_VERSION_PATCH 0
#define KESTROVA_VERSION_BUILD 2
#define KESTROVA_STRINGIZE_(x) #x
#define KESTROVA_VERSION_TEXT_(major, minor, patch, build) \
    KESTROVA_STRINGIZE_(major.minor.patch.build)
#define KESTROVA_VERSION_STRING                                                                    \
    KESTROVA_VERSION_TEXT_(KESTROVA_VERSION_MAJOR, KESTROVA_VERSION_MINOR, KESTROVA_VERSION_PATCH, \
                           KESTROVA_VERSION_BUILD)

#ifndef RC_INVOKED /* the resource compiler reads only the version above */

#include <stdint.h>

/* KESTROVA_CALL: the platform's standard calling convention. */
#if defined(_WIN32) && (defined(_M_IX86) || defined(__i386__))
#define KESTROVA_CALL __stdcall
#else
#define KESTROVA_CALL
#endif

/* KESTROVA_EXPORT: how a declaration is exported or imported. On Windows
 * the module-definition file exports the functions, so the library build
 * adds no attribute (that would export each twice on 32-bit); a host
 * imports them. Elsewhere the library build marks them visible. */
#if defined(_WIN32)
#if defined(KESTROVA_BUILDING)
#define KESTROVA_EXPORT
#else
#define KESTROVA_EXPORT __declspec(dllimport)
#endif
#elif defined(KESTROVA_BUILDING) && defined(__GNUC__)
#define KESTROVA_EXPORT __attribute__((visibility("default")))
#else
#define KESTROVA_EXPORT
#endif

/* Status codes. Both failures are negative. */
#define KESTROVA_STATUS_OK ((int32_t)0)
#define KESTROVA_STATUS_NOT_FOUND ((int32_t)-1)
#define KESTROVA_STATUS_OUT_OF_MEMORY ((int32_t)(-0x7FFFFFFE)) /* 0x80000002 */

/* The flag bits. A device names its codecs and streaming protocols in its
 * system-information text ("VideoCodec=JPEG,MP4V"); each name stands for
 * one bit of SysInfo's VideoCodec, AudioCodec or StreamingProtocol, and the
 * codec bits are also those of ServerParam's VideoCodec and AudioCodec.
 * Each constant is the name as a device writes it, after a prefix. */
#define KESTROVA_VIDEO_CODEC_JPEG 1
#define KESTROVA_VIDEO_CODEC_H263 2
#define KESTROVA_VIDEO_CODEC_MP4V 4

#define KESTROVA_AUDIO_CODEC_G722 256
#define KESTROVA_AUDIO_CODEC_G729 512
#define KESTROVA_AUDIO_CODEC_AAC4 1024
#define KESTROVA_AUDIO_CODEC_GAMR 2048

#define KESTROVA_STREAMING_SG_JPEG_HTTP 1
#define KESTROVA_STREAMING_MP_MJPEG_HTTP 2
#define KESTROVA_STREAMING_3000_V_HTTP 4
#define KESTROVA_STREAMING_3000_AV_TCP 8
#define KESTROVA_STREAMING_3000_AV_UDP 16
#define KESTROVA_STREAMING_6000_AV_HTTP 32
#define KESTROVA_STREAMING_6000_AV_UDP 64
#define KESTROVA_STREAMING_6000_TALK_HTTP 128
#define KESTROVA_STREAMING_RTSP_RTP_UDP 256
#define KESTROVA_STREAMING_RTSP_RTP_TCP 512
#define KESTROVA_STREAMING_RTSP_RTP_HTTP 1024
#define KESTROVA_STREAMING_RTSP_RTP_MCAST 2048
#define KESTROVA_STREAMING_RTP_MCAST 4096

/* Buffer sizes the caller provides. */
#define KESTROVA_FRIENDLY_NAME_SIZE 12 /* 11 characters and a NUL */
#define KESTROVA_DATA_FILE_PATH_SIZE 260
#define KESTROVA_FRIENDLY_NAME_COUNT 91

/* A device family's fixed parameters: 496 bytes, no padding. Text fields
 * hold NUL-terminated 8-bit text; an empty path means the family offers no
 * such request. */
typedef struct ServerParam {
    char Name[40];              /*   0: the name that was asked for */
    int32_t CameraNumber;       /*  40: video channels */
    int32_t UartNumber;         /*  44: serial ports */
    int32_t DINumber;           /*  48: digital inputs */
    int32_t DONumber;           /*  52: digital outputs */
    int32_t VideoCodec;         /*  56: 1 JPEG, 2 H263, 4 MP4V */
    int32_t AudioCodec;         /*  60: 256 G722, 512 G729, 1024 AAC4, 2048 GAMR */
    char VideoPath[40];         /*  64 */
    char DownstreamPath[40];    /* 104 */
    char UpstreamPath[40];      /* 144 */
    char QuadPath[40];          /* 184: all channels at once */
    char CameraControlPath[40]; /* 224 */
    char RecallPath[40];        /* 264 */
    char PresetPath[40];        /* 304 */
    char GetDIPath[40];         /* 344 */
    char SetDOPath[40];         /* 384 */
    char SendDataPath[40];      /* 424 */
    int32_t FamilyCode;         /* 464: 1 or 3, passed on as it stands */
    char FamilyText[12];        /* 468: "2" or "0", passed on as it stands */
    int32_t FamilyValue[4];     /* 480: passed on as they stand */
} ServerParam;

#define KESTROVA_SYSINFO_CHANNELS 16
#define KESTROVA_SYSINFO_PRESET_SLOTS 20

/* What the parser understood of a device's system-information text:
 * 11208 bytes, no padding beyond Reserved. system-information.md
 * describes the text itself: on Linux installed in share/doc/kestrova/ of
 * the library's prefix (/usr/share/doc/kestrova/ from the Debian
 * packages), in docs/ of the source.
 *
 * What a parse writes. Every parse first resets these fields, also for an
 * empty text:
 *     PTZEnabled[0..15]      -1   (no accepted line for the channel)
 *     CapVersion             -1   (no accepted line)
 *     Event                  -1   (no accepted line)
 *     CameraNumber            1
 *     MotionDetectionMethod   1
 *     VideoCodec              0
 *     AudioCodec              0
 *     StreamingProtocol       0
 * Every other field (Model, HostName, Location, Preset, RTSPAccessName,
 * RTSPPort, UartNumber, DINumber, DONumber) is written only when the text
 * has an accepted line for it, and otherwise keeps what the caller put
 * there: clear the record first for defined values. That holds for Model
 * too, and the channel count follows it: a Model line of more than 40
 * characters that begins with no long prefix leaves the Model that the
 * record already held (the caller's, or an earlier line's), and the channel
 * count is read from the Model that the record holds after the last Model
 * line. Reserved and preset
 * slots 10 to 19 of each channel are never written. A number the parser
 * stores is never negative, so -1 after a parse always means "not sent".
 *
 * Limits, as rules of the text:
 *   - A line ends at CR, at LF and at the NUL. A line of more than 298
 *     characters is skipped whole; a value therefore has at most 297.
 *   - A key (trimmed of spaces and tabs) of more than 24 characters matches
 *     nothing. Keys are case-sensitive.
 *   - Model takes at most 40 characters: a longer value is ignored, unless
 *     it begins with a long prefix (QN5063-4K, KD5063-1K, KD5063-1T), whose
 *     6-character model code is stored with the first 34 characters after
 *     the prefix.
 *   - HostName and Location[c] take the first 32 bytes of the value and
 *     never write their 33rd byte, so they stay NUL-terminated in a cleared
 *     record. Preset[c][p] (32 bytes) and RTSPAccessName (256 bytes) take
 *     the first 32 and 256 bytes: a value that fills one completely leaves
 *     no NUL inside it. Read them bounded:
 *         printf("%.*s\n", (int)sizeof info.Preset[c][p], info.Preset[c][p]);
 *         const char* nul = memchr(info.RTSPAccessName, 0, sizeof info.RTSPAccessName);
 *         size_t n = nul ? (size_t)(nul - info.RTSPAccessName) : sizeof info.RTSPAccessName;
 *     (POSIX's strnlen gives the same n.)
 *     Text limits count bytes: a double-byte character at the limit is cut
 *     after its first byte.
 *   - The model decides the channel count: the fourth character of Model as
 *     a hex digit (a to f count as A to F), 1 when it is none, 0 when there
 *     is no Model line. A
 *     single-channel device sends the bare per-channel keys (Location,
 *     PTZEnabled) and Preset0 to Preset9; a device with several channels
 *     sends Location0 to LocationF and Preset0-0 to PresetF-9; with 0
 *     channels no per-channel or preset key is taken.
 *   - Channels are one hex digit, 0 to F, whatever the device's channel
 *     count; a to f are taken as A to F (Locationb is Location[11]).
 *     Presets are one decimal digit, 0 to 9.
 *   - A number is decimal digits only (no sign, no blanks inside; an empty
 *     value is 0); above 2147483647 it is stored as 2147483647.
 *   - CapVersion is at most four digits: major from the first two, minor
 *     from the next two (0102 is 1.2, stored as major << 16 | minor).
 *   - A flag list is comma-separated names, each trimmed of spaces and
 *     tabs and compared whole and case-sensitively; unknown names are
 *     skipped, and a name listed twice or on two lines sets its bit once.
 * A line or value that breaks a rule is skipped without a trace; the parse
 * never fails. */
typedef struct SysInfo {
    char Model[41];                                                            /*     0 */
    char HostName[33];                                                         /*    41 */
    char Location[KESTROVA_SYSINFO_CHANNELS][33];                              /*    74 */
    char Preset[KESTROVA_SYSINFO_CHANNELS][KESTROVA_SYSINFO_PRESET_SLOTS][32]; /* 602 */
    char RTSPAccessName[256];                                                  /* 10842 */
    char Reserved[2];                              /* 11098: never written */
    int32_t PTZEnabled[KESTROVA_SYSINFO_CHANNELS]; /* 11100 */
    int32_t CapVersion;            /* 11164: major << 16 | minor; -1 when not sent */
    int32_t Event;                 /* 11168 */
    int32_t RTSPPort;              /* 11172 */
    int32_t CameraNumber;          /* 11176 */
    int32_t UartNumber;            /* 11180 */
    int32_t DINumber;              /* 11184 */
    int32_t DONumber;              /* 11188 */
    int32_t VideoCodec;            /* 11192 */
    int32_t AudioCodec;            /* 11196 */
    int32_t MotionDetectionMethod; /* 11200 */
    int32_t StreamingProtocol;     /* 11204 */
} SysInfo;

#ifdef __cplusplus
extern "C" {
#endif

/* Allocates the list of every supported friendly name, in table order
 * (KESTROVA_FRIENDLY_NAME_COUNT entries, one name listed twice). *list
 * receives an array of that many pointers, each to a 20-byte NUL-padded
 * block, and *count receives their number. The
 * list belongs to the caller until it is passed to
 * Kestrova_FreeFriendlyNameList, the only way to release it.
 * Returns OK, or OUT_OF_MEMORY with nothing allocated and nothing written. */
KESTROVA_EXPORT int32_t KESTROVA_CALL Kestrova_EnumerateSupportingMode(char*** list,
                                                                       int32_t* count);

/* Releases a list from Kestrova_EnumerateSupportingMode and sets *list to
 * null. A *list that is already null is left alone. Returns OK. */
KESTROVA_EXPORT int32_t KESTROVA_CALL Kestrova_FreeFriendlyNameList(char*** list);

/* Copies the stored data-file path and its terminator into buffer, which
 * must hold KESTROVA_DATA_FILE_PATH_SIZE (260) bytes; nothing past the
 * terminator is written. Returns NOT_FOUND, writing nothing, when no path
 * or only an empty one was stored. */
KESTROVA_EXPORT int32_t KESTROVA_CALL Kestrova_GetDataFilePath(char* buffer);

/* Maps a device's identification string to its 11-character friendly
 * name. friendly_name must hold KESTROVA_FRIENDLY_NAME_SIZE (12) bytes;
 * on success bytes 0 to 11 are written (11 is the NUL), nothing beyond.
 * friendly_name must not overlap id. Returns NOT_FOUND, writing nothing,
 * for an unsupported device. */
KESTROVA_EXPORT int32_t KESTROVA_CALL Kestrova_GetMappingFriendlyName(const char* id,
                                                                      char* friendly_name);

/* Maps an identification string as Kestrova_GetMappingFriendlyName does
 * and fills *param with its family's parameters, Name holding the mapped
 * name. Returns NOT_FOUND, with *param untouched, for an unsupported
 * device. */
KESTROVA_EXPORT int32_t KESTROVA_CALL Kestrova_GetParamForServer(const char* id,
                                                                 ServerParam* param);

/* Fills *param with the parameters of the family of the first friendly
 * name that begins name. Name receives name itself, at most 39 bytes and a
 * NUL. Each text field is written up to and including its terminator; the
 * bytes after it keep what the caller had there. Returns NOT_FOUND, with
 * *param untouched, when no friendly name begins name. */
KESTROVA_EXPORT int32_t KESTROVA_CALL Kestrova_GetParamForServerByFriendlyName(const char* name,
                                                                               ServerParam* param);

/* Stores the version, KESTROVA_VERSION_MAJOR to KESTROVA_VERSION_BUILD, one
 * byte through each pointer. Returns OK. */
KESTROVA_EXPORT int32_t KESTROVA_CALL Kestrova_GetVersionInfo(uint8_t* major, uint8_t* minor,
                                                              uint8_t* patch, uint8_t* build);

/* Parses a NUL-terminated system-information text (key=value lines) into
 * *info, as the comment on SysInfo says: the defaulted fields are always
 * reset, every other field is written only when the text sets it. A codec
 * or protocol name sets its bit (KESTROVA_VIDEO_CODEC_*,
 * KESTROVA_AUDIO_CODEC_*, KESTROVA_STREAMING_*), so a name listed twice
 * counts once. text is read only and must not overlap *info. Uses no heap
 * memory. Returns OK for every text. */
KESTROVA_EXPORT int32_t KESTROVA_CALL Kestrova_ParseSysInfo(const char* text, SysInfo* info);

/* Stores a copy of path (at most 259 bytes; a longer path is cut) for
 * Kestrova_GetDataFilePath. The path is never opened or interpreted.
 * Must not run at the same time as another call of this function or of
 * Kestrova_GetDataFilePath. Returns OK. */
KESTROVA_EXPORT int32_t KESTROVA_CALL Kestrova_SetDataFilePath(const char* path);

#ifdef __cplusplus
}
#endif

#endif /* RC_INVOKED */
#endif /* KESTROVA_H */
