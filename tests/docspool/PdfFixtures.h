#pragma once
// PDF files made by the tests: well-formed ones with cairo, hostile ones by hand.
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace printtest {

// A PDF with one page per text, each text written large on its page.
inline void WriteTextPdf(const std::filesystem::path& file, const std::vector<std::string>& pages,
                         double width = 595.28, double height = 841.89) {
    {
        const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
            cairo_pdf_surface_create(file.c_str(), width, height), cairo_surface_destroy);
        const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()),
                                                                    cairo_destroy);
        for (const auto& text : pages) {
            cairo_select_font_face(cr.get(), "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                                   CAIRO_FONT_WEIGHT_NORMAL);
            cairo_set_font_size(cr.get(), 18);
            cairo_move_to(cr.get(), 50, 100);
            cairo_show_text(cr.get(), text.c_str());
            cairo_show_page(cr.get());
        }
    }
    // Let go of the font caches, so the leak checker sees only real leaks.
    cairo_debug_reset_static_data();
    FcFini();
}

// A hand-made PDF from object bodies (object n is objects[n - 1]); object 1 must be the catalog.
// The cross-reference table is computed, so readers take it as sound.
inline std::string MakePdf(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets) {
        char line[21];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// One page whose drawing multiplies: each of `levels` nested forms draws the next one `fanOut`
// times, so a few hundred bytes ask for fanOut^levels rectangles.
inline std::string ExplodingPdf(int levels, int fanOut) {
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
                      "/Resources << /XObject << /F0 5 0 R >> >> >>");
    const std::string pageContent = "/F0 Do";
    objects.push_back("<< /Length " + std::to_string(pageContent.size()) + " >>\nstream\n" +
                      pageContent + "\nendstream");
    for (int level = 0; level < levels; ++level) {
        std::string content;
        std::string resources;
        if (level + 1 < levels) {
            for (int i = 0; i < fanOut; ++i) {
                content += "q 0.9 0 0 0.9 1 1 cm /F Do Q\n";
            }
            resources = "/Resources << /XObject << /F " + std::to_string(6 + level) + " 0 R >> >>";
        } else {
            content = "0 0 1 1 re f\n";
        }
        objects.push_back("<< /Type /XObject /Subtype /Form /BBox [0 0 595 842] " + resources +
                          " /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                          "endstream");
    }
    return MakePdf(objects);
}

}  // namespace printtest
