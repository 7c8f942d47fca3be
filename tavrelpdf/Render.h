#pragma once
#include <string>

namespace tavrelpdf {

// Size of the paper in points.
struct PaperSize {
    double width = 595.28;
    double height = 841.89;
};

struct PageLayout {
    int scaling = 0;             // TavrelPdfScale*
    bool autoRotateCenter = false;
};

// Where one page of a document goes on the paper.
struct PagePlacement {
    bool rotate = false;  // a quarter turn, so the page's long side runs along the paper's
    double scale = 1.0;
    double x = 0.0;       // offset of the placed page's top-left corner on the paper
    double y = 0.0;
};

PagePlacement PlacePage(double pageWidth, double pageHeight, const PaperSize& paper,
                        const PageLayout& layout);

// The child side of loading and printing; both run in an isolated process (Isolated.h) and write
// "ok ..." or "error CODE" to `report`.

// Opens the document and reports "ok PAGES".
int ReportPageCount(const std::string& path, const std::string& password, int report);

// Renders pages first..last (1-based) as a PDF stream of the given paper size into `output`,
// reporting progress per page, then "ok".
int RenderPages(const std::string& path, const std::string& password, int first, int last,
                const PaperSize& paper, const PageLayout& layout, const std::string& title,
                int output, int report);

}  // namespace tavrelpdf
