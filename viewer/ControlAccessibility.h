#pragma once

namespace viewer {

// Makes the window's controls readable by assistive technology (over AT-SPI on Linux), each
// with its role, name and text, in German: the path label's text is the whole path, also where
// the painted text is cut; the count label's text the count; the picture selector's value and
// range; the button's name; the picture's name and description are the name of the file shown,
// or the placard's sentence while the placard is shown. Safe to call more than once.
void installControlAccessibility();

} // namespace viewer
