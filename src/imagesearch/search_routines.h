#pragma once

#include <cstdint>
#include <stop_token>

namespace lansuo {

// The two search routines. Both scan the positions row by row from the top,
// left to right within a row, and report the first one that matches; a match
// only ever compares pixels inside the screen. Screen and picture pixels are
// in the PixelImage layout (3 bytes blue, green, red, rows from the top, no
// padding). The option is accepted and has no effect. Both look at `stop`
// every few milliseconds of work at most, and give "not found" at once when
// it has been requested.

// Plain search: a position (x, y) matches when every picture pixel differs
// from the screen pixel under it by at most tolerance_blue, tolerance_green
// and tolerance_red in its channels. Returns 1 and writes the top-left corner
// into *x, *y when found; 0 (and *x, *y untouched) otherwise.
int32_t SearchPicture(const uint8_t* screen, const uint8_t* picture, int32_t screen_width,
                      int32_t screen_height, int32_t picture_width, int32_t picture_height,
                      int32_t tolerance_blue, int32_t tolerance_green, int32_t tolerance_red,
                      int32_t option, int32_t* x, int32_t* y, std::stop_token stop = {});

// Point-list search: the anchor (anchor_x, anchor_y) of a picture_width by
// picture_height picture must lie within the anchor bounds, and the pixel at
// the anchor moved by (dx[k], dy[k]) within the bounds of entry k (3 bytes
// blue, green, red in `upper` and `lower`), for every k below `count`. Only
// places that put the whole picture inside the screen are tried. Returns 1 and
// writes the screen position of the anchor into *x, *y when found.
int32_t SearchPoints(const uint8_t* screen, int32_t screen_width, int32_t screen_height,
                     int32_t picture_width, int32_t picture_height, int32_t anchor_x,
                     int32_t anchor_y, int32_t upper_blue, int32_t upper_green, int32_t upper_red,
                     int32_t lower_blue, int32_t lower_green, int32_t lower_red, int32_t count,
                     const uint8_t* upper, const uint8_t* lower, const int32_t* dx,
                     const int32_t* dy, int32_t* x, int32_t* y, int32_t option,
                     std::stop_token stop = {});

// Which vector instructions filter the positions (kAvx512: AVX-512BW). kAuto
// takes the widest the processor has; the others exist for tests and benchmarks, and fall back to
// kAuto when the processor lacks them.
enum class SearchVector { kAuto, kScalar, kSse2, kAvx2, kAvx512 };
void SetSearchVector(SearchVector choice);
// The instructions the routines use now (never kAuto).
SearchVector ActiveSearchVector();

}  // namespace lansuo
