// The graphics layer of the phone stand-in: the drawing context, bitmaps
// (decode, encode, scale) and fonts. installGraphics() puts the real image
// loader and text measurement under the view tree.
#pragma once

#include "platform/graphics/bitmap.h"
#include "platform/graphics/fonts.h"
#include "platform/graphics/graphics_context.h"

namespace phone {

// Image::named() then loads bitmaps from the resources folder and
// measureText() measures with the installed fonts. Calling it again does
// nothing more.
void installGraphics();

// Back to the view tree's headless loader and estimate.
void uninstallGraphics();

}  // namespace phone
