#pragma once
// The windows' named colours, as the window layouts store them: 0x00BBGGRR
// (red in the low byte; FromTColor in plat/Colors.h makes the colour). Each
// window names what a colour is for beside its use (kInk = kDarkBlue); a
// colour's number stands here only.
#include <cstdint>

namespace plat {

inline constexpr std::uint32_t kRed = 255;                 // red 255, green 0, blue 0
inline constexpr std::uint32_t kGreen = 32768;             // red 0, green 128, blue 0
inline constexpr std::uint32_t kLime = 65280;              // red 0, green 255, blue 0
inline constexpr std::uint32_t kWhite = 16777215;          // red 255, green 255, blue 255
inline constexpr std::uint32_t kLightGrey = 14671839;      // red 223, green 223, blue 223
inline constexpr std::uint32_t kGrey = 11119017;           // red 169, green 169, blue 169
inline constexpr std::uint32_t kSky = 14732184;            // red 152, green 203, blue 224
inline constexpr std::uint32_t kBlue = 15112960;           // red 0, green 155, blue 230
inline constexpr std::uint32_t kDarkBlue = 9396256;        // red 32, green 96, blue 143
inline constexpr std::uint32_t kSignalRed = 2498529;       // red 225, green 31, blue 38
inline constexpr std::uint32_t kLightYellow = 9630456;     // red 248, green 242, blue 146
inline constexpr std::uint32_t kSystemWindow = 0xFF000005; // the system's colour of a window's field
inline constexpr std::uint32_t kSystemButtonFace = 0xFF00000F; // the system's colour of a button's face

} // namespace plat
