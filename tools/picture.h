// The start-up picture, drawn from a list of shapes and written as a JPEG.
//
// A picture source is text, one directive per line ('#' starts a comment line);
// coordinates are pixels from the top-left corner, colours #rrggbb:
//   picture <width> <height> <jpeg quality>
//   gradient <top colour> <bottom colour>          fills the whole picture
//   box <x0> <y0> <x1> <y1> <radius> <colour>       a rounded rectangle
//   grid <x0> <y0> <columns> <rows> <width> <height> <pitch x> <pitch y> <radius> <colour>
//   text <centre x> <top y> <scale> <colour> <text>
#pragma once

#include <string>
#include <string_view>

namespace p101data {

std::string DrawPicture(std::string_view source, const std::string& name);

}  // namespace p101data
