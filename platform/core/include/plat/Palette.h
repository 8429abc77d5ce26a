#pragma once
// The windows' named colours, as the window layouts store them: 0x00BBGGRR
// (red in the low byte; FromTColor in plat/Colors.h makes the colour). Each
// window names what a colour is for beside its use (kInk = kDarkBlue); a
// colour's number stands here only (the picture generator and the demo wiring
// diagrams draw their artwork's own colours beside these).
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
inline constexpr std::uint32_t kBlack = 0;                 // red 0, green 0, blue 0
inline constexpr std::uint32_t kNavy = 8388608;            // red 0, green 0, blue 128
inline constexpr std::uint32_t kPureBlue = 16711680;       // red 0, green 0, blue 255
inline constexpr std::uint32_t kAzure = 16744448;          // red 0, green 128, blue 255
inline constexpr std::uint32_t kLavender = 16744576;       // red 128, green 128, blue 255
inline constexpr std::uint32_t kSlate = 7820595;           // red 51, green 85, blue 119
inline constexpr std::uint32_t kBlueGrey = 12101785;       // red 153, green 168, blue 184
inline constexpr std::uint32_t kGraphite = 3813416;        // red 40, green 48, blue 58
inline constexpr std::uint32_t kCharcoal = 3355443;        // red 51, green 51, blue 51
inline constexpr std::uint32_t kHalfGrey = 8421504;        // red 128, green 128, blue 128
inline constexpr std::uint32_t kSilver = 13421772;         // red 204, green 204, blue 204
inline constexpr std::uint32_t kPaleGrey = 14935011;       // red 227, green 227, blue 227
inline constexpr std::uint32_t kDarkRed = 192;             // red 192, green 0, blue 0
inline constexpr std::uint32_t kRust = 1859808;            // red 224, green 96, blue 28
inline constexpr std::uint32_t kOrange = 33023;            // red 255, green 128, blue 0
inline constexpr std::uint32_t kYellow = 65535;            // red 255, green 255, blue 0
inline constexpr std::uint32_t kSignalYellow = 848376;     // red 248, green 241, blue 12
inline constexpr std::uint32_t kCream = 11468799;          // red 255, green 255, blue 174
inline constexpr std::uint32_t kChartreuse = 65408;        // red 128, green 255, blue 0
inline constexpr std::uint32_t kMidGreen = 51200;          // red 0, green 200, blue 0
inline constexpr std::uint32_t kLeafGreen = 2541190;       // red 134, green 198, blue 38
inline constexpr std::uint32_t kPaleGreen = 8314043;       // red 187, green 220, blue 126
inline constexpr std::uint32_t kTeal = 8421376;            // red 0, green 128, blue 128
inline constexpr std::uint32_t kCyan = 16776960;           // red 0, green 255, blue 255
inline constexpr std::uint32_t kPurple = 8388736;          // red 128, green 0, blue 128
inline constexpr std::uint32_t kMagenta = 16711935;        // red 255, green 0, blue 255
inline constexpr std::uint32_t kSystemWindow = 0xFF000005; // the system's colour of a window's field
inline constexpr std::uint32_t kSystemButtonFace = 0xFF00000F; // the system's colour of a button's face

// The red, green and blue of a colour number (not of a system colour).
struct Rgb {
    int red, green, blue;
};
constexpr Rgb RgbOf(std::uint32_t colour)
{
    return {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
            static_cast<int>((colour >> 16) & 0xFF)};
}

} // namespace plat
