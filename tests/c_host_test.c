/* A host written in C99: the public header compiles as strict C, its record
 * layouts hold there too, and every export can be called from C. */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "kestrova.h"

#define LAYOUT_CHECK(name, cond) typedef char layout_check_##name[(cond) ? 1 : -1]

LAYOUT_CHECK(server_param_size, sizeof(ServerParam) == 496);
LAYOUT_CHECK(name, offsetof(ServerParam, Name) == 0);
LAYOUT_CHECK(camera_number, offsetof(ServerParam, CameraNumber) == 40);
LAYOUT_CHECK(uart_number, offsetof(ServerParam, UartNumber) == 44);
LAYOUT_CHECK(di_number, offsetof(ServerParam, DINumber) == 48);
LAYOUT_CHECK(do_number, offsetof(ServerParam, DONumber) == 52);
LAYOUT_CHECK(video_codec, offsetof(ServerParam, VideoCodec) == 56);
LAYOUT_CHECK(audio_codec, offsetof(ServerParam, AudioCodec) == 60);
LAYOUT_CHECK(video_path, offsetof(ServerParam, VideoPath) == 64);
LAYOUT_CHECK(downstream_path, offsetof(ServerParam, DownstreamPath) == 104);
LAYOUT_CHECK(upstream_path, offsetof(ServerParam, UpstreamPath) == 144);
LAYOUT_CHECK(quad_path, offsetof(ServerParam, QuadPath) == 184);
LAYOUT_CHECK(camera_control_path, offsetof(ServerParam, CameraControlPath) == 224);
LAYOUT_CHECK(recall_path, offsetof(ServerParam, RecallPath) == 264);
LAYOUT_CHECK(preset_path, offsetof(ServerParam, PresetPath) == 304);
LAYOUT_CHECK(get_di_path, offsetof(ServerParam, GetDIPath) == 344);
LAYOUT_CHECK(set_do_path, offsetof(ServerParam, SetDOPath) == 384);
LAYOUT_CHECK(send_data_path, offsetof(ServerParam, SendDataPath) == 424);
LAYOUT_CHECK(family_code, offsetof(ServerParam, FamilyCode) == 464);
LAYOUT_CHECK(family_text, offsetof(ServerParam, FamilyText) == 468);
LAYOUT_CHECK(family_value, offsetof(ServerParam, FamilyValue) == 480);

static int failures = 0;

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
    static SysInfo info;

    check(Kestrova_GetVersionInfo(&v[0], &v[1], &v[2], &v[3]) == KESTROVA_STATUS_OK, "version");
    check(v[0] == 4 && v[1] == 2 && v[2] == 0 && v[3] == 2, "version is 4.2.0.2");
    check(Kestrova_GetMappingFriendlyName("QN5063-4K-R2XY", name) == KESTROVA_STATUS_OK, "map");
    check(strcmp(name, "QN5463-R2XY") == 0, "mapped name");
    check(Kestrova_GetParamForServer("QN5463-0123456789", &param) == KESTROVA_STATUS_OK, "params");
    check(param.CameraNumber == 4, "four cameras");
    check(Kestrova_GetParamForServer("unknown device", &param) < 0, "unsupported is negative");
    check(Kestrova_GetParamForServerByFriendlyName("KD4066", &param) == KESTROVA_STATUS_OK,
          "by friendly name");
    check(strcmp(param.VideoPath, "/live.sdp") == 0, "video path");
    check(Kestrova_EnumerateSupportingMode(&list, &count) == KESTROVA_STATUS_OK, "enumerate");
    check(count == KESTROVA_FRIENDLY_NAME_COUNT && strcmp(list[0], "QN5463") == 0, "list");
    check(Kestrova_FreeFriendlyNameList(&list) == KESTROVA_STATUS_OK && list == NULL, "free");
    check(Kestrova_GetDataFilePath(path) == KESTROVA_STATUS_NOT_FOUND, "no path yet");
    check(Kestrova_SetDataFilePath("C:\\data\\kestrova") == KESTROVA_STATUS_OK, "set path");
    check(Kestrova_GetDataFilePath(path) == KESTROVA_STATUS_OK, "get path");
    check(strcmp(path, "C:\\data\\kestrova") == 0, "path round trip");
    check(Kestrova_ParseSysInfo("Model=QN5463\n", &info) == KESTROVA_STATUS_OK, "parse");
    if (failures == 0) printf("c host: every export answered as expected\n");
    return failures == 0 ? 0 : 1;
}
