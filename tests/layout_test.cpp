// The record layouts hosts read by position, as a C++ compiler sees the
// public header.
#include <cstddef>
#include <cstdint>

#include "kestrova.h"

static_assert(sizeof(ServerParam) == 496);
static_assert(offsetof(ServerParam, Name) == 0);
static_assert(offsetof(ServerParam, CameraNumber) == 40);
static_assert(offsetof(ServerParam, UartNumber) == 44);
static_assert(offsetof(ServerParam, DINumber) == 48);
static_assert(offsetof(ServerParam, DONumber) == 52);
static_assert(offsetof(ServerParam, VideoCodec) == 56);
static_assert(offsetof(ServerParam, AudioCodec) == 60);
static_assert(offsetof(ServerParam, VideoPath) == 64);
static_assert(offsetof(ServerParam, DownstreamPath) == 104);
static_assert(offsetof(ServerParam, UpstreamPath) == 144);
static_assert(offsetof(ServerParam, QuadPath) == 184);
static_assert(offsetof(ServerParam, CameraControlPath) == 224);
static_assert(offsetof(ServerParam, RecallPath) == 264);
static_assert(offsetof(ServerParam, PresetPath) == 304);
static_assert(offsetof(ServerParam, GetDIPath) == 344);
static_assert(offsetof(ServerParam, SetDOPath) == 384);
static_assert(offsetof(ServerParam, SendDataPath) == 424);
static_assert(offsetof(ServerParam, FamilyCode) == 464);
static_assert(offsetof(ServerParam, FamilyText) == 468);
static_assert(offsetof(ServerParam, FamilyValue) == 480);

static_assert(KESTROVA_STATUS_OK == 0);
static_assert(KESTROVA_STATUS_NOT_FOUND == -1);
static_assert(static_cast<uint32_t>(KESTROVA_STATUS_OUT_OF_MEMORY) == 0x80000002u);
