// Host status codes: what every export and every host-interface operation
// returns. 0 is success. These numbers cross the host boundary.
#pragma once

#include <cstdint>

using HostStatus = int32_t;

inline constexpr HostStatus kStatusOk = 0;
// A generic failure, for hosts (and tests) that need one.
inline constexpr HostStatus kStatusFailed = static_cast<HostStatus>(0x80040001u);
inline constexpr HostStatus kStatusOutOfMemory = static_cast<HostStatus>(0x80040002u);
inline constexpr HostStatus kStatusObjectsAlive = static_cast<HostStatus>(0x80040003u);
inline constexpr HostStatus kStatusNoInterface = static_cast<HostStatus>(0x80040004u);
inline constexpr HostStatus kStatusNoClass = static_cast<HostStatus>(0x80040005u);
// The pathname check's answer when the path's folder does not exist.
inline constexpr HostStatus kStatusFileNotFound = static_cast<HostStatus>(0x80040006u);
