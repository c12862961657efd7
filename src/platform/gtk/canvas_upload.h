// How the screenshot window's content reaches the X server when the window is drawn.
#pragma once

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform::gtk {

// Copies the RGB24 image 'canvas' 1:1 into the part of the toolkit's paint target that 'context'
// may draw, with plain PutImage requests. cairo would send a picture this large through a pool of
// shared memory that it keeps for the rest of the process (about 3 MiB after the first capture);
// PutImage keeps nothing. False, with nothing drawn, when the target is not an X drawable of
// 0xRRGGBB pixels or the context scales: the caller then paints with cairo.
bool PutCanvas(cairo_t* context, cairo_surface_t* canvas);

}  // namespace platform::gtk
