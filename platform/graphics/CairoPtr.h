/*
 * Gives unique_ptr owners for cairo contexts, surfaces, font options and scaled fonts, which share
 * one deleter.
 */
#pragma once
// Inside platform/ only: owners of cairo objects.
#include <cairo.h>

#include <memory>

namespace platform::graphics {

// One stateless deleter serves all four owners: overload resolution on the pointer type picks the
// matching cairo destroy call when an owner lets go.
struct CairoDestroy {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
    void operator()(cairo_scaled_font_t* font) const { cairo_scaled_font_destroy(font); }
};

using CairoPtr = std::unique_ptr<cairo_t, CairoDestroy>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoDestroy>;
using FontOptionsPtr = std::unique_ptr<cairo_font_options_t, CairoDestroy>;
using ScaledFontPtr = std::unique_ptr<cairo_scaled_font_t, CairoDestroy>;

// Shares an owner's surface.
inline SurfacePtr ShareSurface(cairo_surface_t* surface) { return SurfacePtr(cairo_surface_reference(surface)); }

}  // namespace platform::graphics
