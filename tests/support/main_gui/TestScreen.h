#pragma once
// The screen a widget test binary runs on when QZ_TEST_SCREEN names none. A
// binary made for a screen of one size (qz_test's SCREEN) carries that size
// in an object of its own, so that started by hand, or by
// tools/run-test-binaries.sh, it runs on the screen ctest gives it; any other
// binary runs on Qt's offscreen screen (800 x 800).
namespace qztest {

struct DefaultScreen {
    // size: "WxH"; kept, not copied (a literal).
    explicit DefaultScreen(const char* size);
};

} // namespace qztest
