// SPDX-License-Identifier: MIT
/* A host written in C99: the public header compiles as strict C and every
 * export can be called from C. The records' layout as a C compiler sees it
 * is compared with the field tables by layout_test and sysinfo_layout_test
 * (sysinfo_layout_c.c, also strict C99). */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "kestrova.h"

/* Every named flag bit: the line a device writes for it, and the field of
 * the record that its bit lands in. */
enum flag_field { VIDEO, AUDIO, STREAMING };
// A row's field value picks the SysInfo member to read back and also indexes seen in main, so the
// enumerators must stay 0, 1 and 2. A new row needs its bit added to the masks checked after the
// loop.
static const struct {
    const char* line;
    enum flag_field field;
    // The whole value the field must hold when this line alone is parsed into a zeroed record.
    int32_t constant;
} flag_bits[] = {
    {"VideoCodec=JPEG", VIDEO, KESTROVA_VIDEO_CODEC_JPEG},
    {"VideoCodec=H263", VIDEO, KESTROVA_VIDEO_CODEC_H263},
    {"VideoCodec=MP4V", VIDEO, KESTROVA_VIDEO_CODEC_MP4V},
    {"AudioCodec=G722", AUDIO, KESTROVA_AUDIO_CODEC_G722},
    {"AudioCodec=G729", AUDIO, KESTROVA_AUDIO_CODEC_G729},
    {"AudioCodec=AAC4", AUDIO, KESTROVA_AUDIO_CODEC_AAC4},
    {"AudioCodec=GAMR", AUDIO, KESTROVA_AUDIO_CODEC_GAMR},
    {"StreamingProtocol=SG_JPEG_HTTP", STREAMING, KESTROVA_STREAMING_SG_JPEG_HTTP},
    {"StreamingProtocol=MP_MJPEG_HTTP", STREAMING, KESTROVA_STREAMING_MP_MJPEG_HTTP},
    {"StreamingProtocol=3000_V_HTTP", STREAMING, KESTROVA_STREAMING_3000_V_HTTP},
    {"StreamingProtocol=3000_AV_TCP", STREAMING, KESTROVA_STREAMING_3000_AV_TCP},
    {"StreamingProtocol=3000_AV_UDP", STREAMING, KESTROVA_STREAMING_3000_AV_UDP},
    {"StreamingProtocol=6000_AV_HTTP", STREAMING, KESTROVA_STREAMING_6000_AV_HTTP},
    {"StreamingProtocol=6000_AV_UDP", STREAMING, KESTROVA_STREAMING_6000_AV_UDP},
    {"StreamingProtocol=6000_TALK_HTTP", STREAMING, KESTROVA_STREAMING_6000_TALK_HTTP},
    {"StreamingProtocol=RTSP_RTP_UDP", STREAMING, KESTROVA_STREAMING_RTSP_RTP_UDP},
    {"StreamingProtocol=RTSP_RTP_TCP", STREAMING, KESTROVA_STREAMING_RTSP_RTP_TCP},
    {"StreamingProtocol=RTSP_RTP_HTTP", STREAMING, KESTROVA_STREAMING_RTSP_RTP_HTTP},
    {"StreamingProtocol=RTSP_RTP_MCAST", STREAMING, KESTROVA_STREAMING_RTSP_RTP_MCAST},
    {"StreamingProtocol=RTP_MCAST", STREAMING, KESTROVA_STREAMING_RTP_MCAST},
};

// Failures add up instead of stopping the run, and main turns the total into the exit status.
static int failures = 0;

// Unlike assert, this evaluates cond in every build, so the library calls written inside it still
// run under NDEBUG.
static void check(int cond, const char* what) {
    if (!cond) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

int main(void) {
    uint8_t v[4] = {0, 0, 0, 0};
    char name[KESTROVA_FRIENDLY_NAME_SIZE];
    char path[KESTROVA_DATA_FILE_PATH_SIZE];
    char** list = NULL;
    int32_t count = 0;
    ServerParam param;
    // Static because the record is about 11 KiB, and so it is already zero at the first parse.
    static SysInfo info;

    check(Kestrova_GetVersionInfo(&v[0], &v[1], &v[2], &v[3]) == KESTROVA_STATUS_OK, "version");
    check(v[0] == KESTROVA_VERSION_MAJOR && v[1] == KESTROVA_VERSION_MINOR &&
              v[2] == KESTROVA_VERSION_PATCH && v[3] == KESTROVA_VERSION_BUILD,
          "version is the header's");
    {
        char text[32];
        snprintf(text, sizeof text, "%d.%d.%d.%d", v[0], v[1], v[2], v[3]);
        check(strcmp(text, KESTROVA_VERSION_STRING) == 0, "KESTROVA_VERSION_STRING is the version");
    }
    check(Kestrova_GetMappingFriendlyName("QN5063-4K-R2XY", name) == KESTROVA_STATUS_OK, "map");
    check(strcmp(name, "QN5463-R2XY") == 0, "mapped name");
    check(Kestrova_GetParamForServer("QN5463-0123456789", &param) == KESTROVA_STATUS_OK, "params");
    check(param.CameraNumber == 4, "four cameras");
    check(Kestrova_GetParamForServer("unknown device", &param) < 0, "unsupported is negative");
    check(Kestrova_GetParamForServerByFriendlyName("KD4066", &param) == KESTROVA_STATUS_OK,
          "by friendly name");
    check(strcmp(param.VideoPath, "/live.sdp") == 0, "video path");
    check(Kestrova_EnumerateSupportingMode(&list, &count) == KESTROVA_STATUS_OK, "enumerate");
    // The entry is read before the list is freed, and only if the count matches.
    check(count == KESTROVA_FRIENDLY_NAME_COUNT && strcmp(list[0], "QN5463") == 0, "list");
    check(Kestrova_FreeFriendlyNameList(&list) == KESTROVA_STATUS_OK && list == NULL, "free");
    // The stored path is library-wide state, so this must run before the first set in the process.
    check(Kestrova_GetDataFilePath(path) == KESTROVA_STATUS_NOT_FOUND, "no path yet");
    check(Kestrova_SetDataFilePath("C:\\data\\kestrova") == KESTROVA_STATUS_OK, "set path");
    check(Kestrova_GetDataFilePath(path) == KESTROVA_STATUS_OK, "get path");
    check(strcmp(path, "C:\\data\\kestrova") == 0, "path round trip");
    check(Kestrova_ParseSysInfo("Model=QN5463\n", &info) == KESTROVA_STATUS_OK, "parse");

    /* Each named bit is the one the parser sets for its name, and the bits
     * of one field are distinct. */
    {
        int32_t seen[3] = {0, 0, 0};
        size_t i;
        for (i = 0; i < sizeof flag_bits / sizeof flag_bits[0]; ++i) {
            int32_t got;
            // Without this, a name the parser ignored could show the bit left by the previous row.
            memset(&info, 0, sizeof info);
            Kestrova_ParseSysInfo(flag_bits[i].line, &info);
            got = flag_bits[i].field == VIDEO   ? info.VideoCodec
                  : flag_bits[i].field == AUDIO ? info.AudioCodec
                                                : info.StreamingProtocol;
            // Equality rather than a bit test, so a stray extra bit fails too.
            if (got != flag_bits[i].constant) {
                fprintf(stderr, "FAILED: %s sets %ld, the header says %ld\n", flag_bits[i].line,
                        (long)got, (long)flag_bits[i].constant);
                ++failures;
            }
            // Tested before the bit is added to seen; after that, every row would look like a
            // duplicate.
            check((seen[flag_bits[i].field] & flag_bits[i].constant) == 0, "distinct flag bits");
            seen[flag_bits[i].field] |= flag_bits[i].constant;
        }
        // Three video names fill bits 0 to 2 (7), four audio names bits 8 to 11 (0xF00), and
        // thirteen streaming names bits 0 to 12 (0x1FFF).
        check(seen[VIDEO] == 7 && seen[AUDIO] == 0xF00 && seen[STREAMING] == 0x1FFF,
              "every flag bit named");
    }
    /* A preset or access name that fills its field has no NUL in it; the
     * bounded reads that the header shows give exactly its characters. */
    {
        // The text before the access name is 69 characters, so with 260 more and the NUL it uses
        // 330 bytes.
        char line[400];
        char shown[40];
        const char* nul;
        size_t n;
        // Starting from zero, a preset cut short would leave a NUL to find, and a write into
        // Reserved[0] would show.
        memset(&info, 0, sizeof info);
        strcpy(line, "Model=QN5163\nPreset3=ABCDEFGHIJKLMNOPQRSTUVWXYZ012345\nRTSPAccessName=");
        n = strlen(line);
        // Four characters more than the 256 that are expected to be kept. This also overwrites the
        // NUL that strcpy wrote, hence the new one below.
        memset(line + n, 'a', 260);
        line[n + 260] = '\0';
        Kestrova_ParseSysInfo(line, &info);
        check(memchr(info.Preset[0][3], 0, sizeof info.Preset[0][3]) == NULL, "full preset");
        // The precision stops the read at the field's 32 bytes, where a plain %s would run on
        // looking for a NUL. It must be an int, hence the cast.
        snprintf(shown, sizeof shown, "%.*s", (int)sizeof info.Preset[0][3], info.Preset[0][3]);
        check(strcmp(shown, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345") == 0, "full preset read bounded");
        nul = memchr(info.RTSPAccessName, 0, sizeof info.RTSPAccessName);
        // No NUL found means that the text is the whole array.
        n = nul ? (size_t)(nul - info.RTSPAccessName) : sizeof info.RTSPAccessName;
        check(n == 256 && info.Reserved[0] == 0, "full access name read bounded");
    }
    /* A family's codec masks are in the same bits. */
    check(Kestrova_GetParamForServerByFriendlyName("KD91x8", &param) == KESTROVA_STATUS_OK &&
              param.VideoCodec == (KESTROVA_VIDEO_CODEC_JPEG | KESTROVA_VIDEO_CODEC_MP4V) &&
              param.AudioCodec == (KESTROVA_AUDIO_CODEC_G722 | KESTROVA_AUDIO_CODEC_G729 |
                                   KESTROVA_AUDIO_CODEC_AAC4),
          "ServerParam codec masks in the named bits");
    if (failures == 0) printf("c host: every export answered as expected\n");
    // The count itself is not returned, since a host that keeps only the low 8 bits of the status
    // would see 256 failures as success.
    return failures == 0 ? 0 : 1;
}
