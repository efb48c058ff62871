#pragma once
// The painted textures, each returned as its level 0 (sRGB colours, row 0 = texture v 0).
#include "font_rasterizer.h"
#include "image.h"

// Wood grain that tiles in both directions, 512 x 512, for the power-ups.
Image paintWoodTexture();

// Glazed floor tiles, 8 x 8 to the texture, 512 x 512.
Image paintTilesTexture();

// The markings of a 120 x 53 yard field, 512 wide (across the field) by 1024 long: column 0 is the
// left sideline, row 0 the far end line behind the end zone that the runner heads for, row 1023 the
// end line behind the start; goal lines at 10 and 110 yards, yard lines every 5 yards, numbers every 10.
Image paintFieldMarkingsTexture(const Font& boldFont);

// The touchdown and tackle pictures, 1024 x 256, shown across a strip of five to one; a transparent
// border takes the banner colour, and the right half keeps a plain panel where the game writes its word.
Image paintWinPicture(const Font& boldFont);
Image paintLosePicture(const Font& boldFont);
