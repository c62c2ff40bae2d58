#pragma once

#include <windows.h>

namespace lansuo::ui {

// The controls that paint themselves, as subclass procedures of static
// controls; the reference data of each is its Win32Window::Control.

// Labels: a plain one on the face's colour, a transparent one over whatever
// lies below it, both in their colour on the text grid.
LRESULT CALLBACK LabelProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                           DWORD_PTR data);

// The picture box: its decoded picture in the middle, scaled down to fit
// when it is larger than the box; the left button released over it while
// enabled is raised.
LRESULT CALLBACK PictureProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                             DWORD_PTR data);

}  // namespace lansuo::ui
