#pragma once
#include "service/print/IDeviceContext.h"
#include "service/html/parser/HTMLAttributes.h"
#include "service/html/HTMLImageMap.h"
#include "service/html/IHTMLInlineNode.h"

#include <string>

class GlobalMemory;

// An img tag. The picture is loaded once, when the node is made: from an inline part of the
// message ("cid:" and the content id) or over HTTP or HTTPS. A picture that cannot be loaded or
// drawn is logged and left out; the node keeps its place on the line and its border. Sizes are in
// HTML pixels: the picture's own or those of the width and height attributes; an image taller or
// wider than the page is shrunk to fit it once, at its first layout.
class HTMLImage : public IHTMLInlineNode {
public:
    // Reads src (and loads it), alt, align, then border, height, width, hspace and vspace as whole
    // numbers (a value that is not one is ignored). `images` may be null: then no cid: image is
    // found and web images are downloaded without a shared budget. The closing flag is not used.
    HTMLImage(HTMLImageMap* images, const HTMLAttributes& attributes, bool closing);

    // Fits the image to the page, then takes the area; the line places it later.
    platform::graphics::Rect Layout(Document* document, const platform::graphics::Rect* area, int pageHeight,
                                    int pageWidth) override;
    // The border bars, then the picture inside them. A failing picture is logged and skipped.
    void Draw(Document* document) override;
    // The image with its horizontal spacing, without the border.
    int GetMinWidth(Document* document) override;

    // With spacing and border on both sides.
    int GetWidth(Document* document) override;
    int GetHeight(Document* document) override;
    // No space follows an image, and it stays at the top of its line.
    int GetSpaceWidth(Document*) override { return 0; }
    int GetAscent(Document*) override { return 0; }

    // By the source's beginning, in any letter case: "file://" loads nothing, "cid:" the image part,
    // "https://" and "http://" the web image, anything else is requested over HTTP as it stands.
    // Download failures throw.
    void LoadImage(HTMLImageMap* images, const std::wstring& source);
    // The image part stored under exactly this id; nothing when there is none.
    void LoadFromImages(HTMLImageMap* images, const std::wstring& contentId);
    void LoadFromWeb(HTMLImageMap* images, const std::wstring& address, bool secure);
    // Takes the picture and its size from an image file's bytes; data that is no picture the
    // renderer takes leaves everything as it was, quietly.
    void LoadPicture(const GlobalMemory& block);
    // Shrinks the image, keeping its aspect ratio, to fit the page height and then the page width
    // (each only when above 0); spacing and border keep their size. When spacing and border leave
    // no room, or the picture has no size to scale, the picture is left out.
    void FitToPage(Document* document, int pageHeight, int pageWidth);

    const std::wstring& GetSrc() const { return m_Src; }
    const std::wstring& GetAlt() const { return m_Alt; }
    const std::wstring& GetAlign() const { return m_Align; }
    int GetPixelWidth() const { return m_PixelWidth; }
    int GetPixelHeight() const { return m_PixelHeight; }
    int GetBorder() const { return m_Border; }
    int GetHSpace() const { return m_HSpace; }
    int GetVSpace() const { return m_VSpace; }
    int GetExtentWidth() const { return m_ExtentWidth; }
    int GetExtentHeight() const { return m_ExtentHeight; }
    const PicturePtr& GetPicture() const { return m_Picture; }

private:
    std::wstring m_Align;
    std::wstring m_Alt;
    std::wstring m_Src;
    int m_HSpace = 0;
    int m_VSpace = 0;
    int m_Border = 0;
    int m_PixelWidth = 0;
    int m_PixelHeight = 0;
    PicturePtr m_Picture;
    int m_ExtentWidth = 0;
    int m_ExtentHeight = 0;
};
