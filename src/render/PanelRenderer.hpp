#pragma once

#include "sim/SimPanels.hpp"

#include <cairo.h>

namespace gridmere::render {

// Draws one of Gridmere's panels as the window server composites it: the content view
// drawn through a Cairo canvas (its material blurring what is already on the surface
// behind the panel), scaled about the layer's anchor as its transform shows now, a soft
// shadow taken from the shape the content actually covers, and the whole at the panel's
// alpha. `cr`'s user space is accessibility points.
void drawPanel(cairo_t* cr, const sim::PanelLook& look);

} // namespace gridmere::render
