// The program's own frame: the text screen it runs on, the banner behind everything, framed
// windows with a drop shadow, and the closing animation.
#pragma once

#include <cstdint>
#include <string_view>

// Shadow directions of FramedWindow; any other value draws none.
enum ShadowKind : uint8_t {
  Shadow_Right_Above = 1,
  Shadow_Right_Below = 2,
  Shadow_Left_Below = 3,
  Shadow_Left_Above = 4,
};

// ScreenStart remembers the video mode found at start and sets 80x25 colour; ScreenEnd puts the
// remembered mode back.
void ScreenStart();
void ScreenEnd();
void FramedWindow(int x1, int y1, int x2, int y2, int fg, int bg, int frame, int shadow);
// language 0: the Danish notice line; any other value: the English one.
void DrawBanner(std::string_view title, std::string_view date, std::string_view version,
                std::string_view year, uint8_t language);
void ExitScreen();
