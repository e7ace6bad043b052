// Draws the program's Windows icon, packaging/windows/korvelin.ico: the main menu's look at 16,
// 32 and 48 pixels, a white double frame on DOS blue around a yellow K. The icon is committed;
// this is how it was made, and how to make it again after a change here:
//   g++ -std=c++20 tools/make_icon.cpp -o /tmp/make_icon && /tmp/make_icon
//   packaging/windows/korvelin.ico
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Colour {
  uint8_t b, g, r, a;
};
constexpr Colour Blue = {0xAA, 0x00, 0x00, 0xFF};
constexpr Colour White = {0xFF, 0xFF, 0xFF, 0xFF};
constexpr Colour Yellow = {0x55, 0xFF, 0xFF, 0xFF};

// The K on the 16-pixel grid, from column 5, row 5.
constexpr const char* Letter[] = {"XX..XX", "XX.XX.", "XXXX..", "XXXX..", "XX.XX.", "XX..XX"};

// One image on a 16 x 16 grid of cells, each `scale` pixels square, top row first.
std::vector<Colour> Draw(int scale) {
  const int size = 16 * scale;
  std::vector<Colour> pixels(static_cast<size_t>(size * size), Blue);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // The double line: the frame's cells 1 and 3 in from each edge, between rows 1 and 14.
      const auto on_line = [](int a, int b) {
        return (a == 1 || a == 3 || a == 12 || a == 14) && b >= (a == 1 || a == 14 ? 1 : 3) &&
               b <= (a == 1 || a == 14 ? 14 : 12);
      };
      Colour c = Blue;
      if (on_line(x, y) || on_line(y, x)) c = White;
      if (y >= 5 && y < 11 && x >= 5 && x < 11 && Letter[y - 5][x - 5] == 'X') c = Yellow;
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          pixels[static_cast<size_t>((y * scale + dy) * size + x * scale + dx)] = c;
    }
  }
  return pixels;
}

void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8 & 0xFF);
}
void Put32(std::string& out, unsigned v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// An icon image as the .ico holds it: a BITMAPINFOHEADER of twice the height, the 32-bit
// pixels bottom row first, then the AND mask (all shown), each row padded to 4 bytes.
std::string Image(int scale) {
  const int size = 16 * scale;
  const std::vector<Colour> pixels = Draw(scale);
  std::string out;
  Put32(out, 40);
  Put32(out, static_cast<unsigned>(size));
  Put32(out, static_cast<unsigned>(size * 2));
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits a pixel
  Put32(out, 0);   // BI_RGB
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = size - 1; y >= 0; --y)
    for (int x = 0; x < size; ++x) {
      const Colour c = pixels[static_cast<size_t>(y * size + x)];
      out += static_cast<char>(c.b);
      out += static_cast<char>(c.g);
      out += static_cast<char>(c.r);
      out += static_cast<char>(c.a);
    }
  const int mask_row = (size + 31) / 32 * 4;
  out.append(static_cast<size_t>(mask_row * size), '\0');
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon FILE.ico\n");
    return 64;
  }
  const int scales[] = {1, 2, 3};
  std::vector<std::string> images;
  for (int s : scales) images.push_back(Image(s));
  std::string ico;
  Put16(ico, 0);
  Put16(ico, 1);  // an icon
  Put16(ico, static_cast<unsigned>(images.size()));
  unsigned offset = 6 + 16 * static_cast<unsigned>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const int size = 16 * scales[i];
    ico += static_cast<char>(size);
    ico += static_cast<char>(size);
    ico += '\0';  // no palette
    ico += '\0';
    Put16(ico, 1);
    Put16(ico, 32);
    Put32(ico, static_cast<unsigned>(images[i].size()));
    Put32(ico, offset);
    offset += static_cast<unsigned>(images[i].size());
  }
  for (const std::string& image : images) ico += image;
  FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr || std::fwrite(ico.data(), 1, ico.size(), f) != ico.size() ||
      std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
