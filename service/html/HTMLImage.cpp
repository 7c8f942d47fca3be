/*
 * Makes an img node. The constructor reads the attributes and loads the picture bytes, either from
 * the parse's image parts or from the web, and LoadPicture decodes them into a picture with its
 * extents. Sizes are kept in HTML pixels and turned into page units through Units at each use, so
 * spacing and border never overflow when summed. Layout calls FitToPage and then stores the area.
 * Draw paints four border bars around the picture and then draws the picture inside them.
 */
#include "service/html/HTMLImage.h"

#include "common/GlobalMemory.h"
#include "common/Log.h"
#include "base/Strings.h"
#include "platform/picture/PictureLoader.h"
#include "service/print/Document.h"
#include "service/html/GlobalStream.h"
#include "service/mail/HttpClient.h"
#include "service/html/HtmlPixelsToUnits.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>

using platform::graphics::Rect;

namespace {

// Units of a sum of pixel values: the sum is taken in 64 bits, so no attribute can overflow it.
int Units(std::int64_t pixels) {
    // Clamped to the 32-bit range before conversion, so huge attribute sums stay representable.
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    return HtmlPixelsToUnits(static_cast<std::int32_t>(std::clamp(pixels, kMin, kMax)));
}

// The size divided by the factor, truncated towards zero, as the single-precision division gives it.
int Shrink(int pixels, float factor) {
    // For example, 1000 pixels with a factor of 2.5 give 400. An infinite or huge quotient is
    // clamped so that the cast to int stays defined.
    const float shrunk = static_cast<float>(pixels) / factor;
    constexpr float kMax = 2147483520.0f;  // the largest float below 2^31
    return static_cast<int>(std::clamp(shrunk, -kMax, kMax));
}

bool StartsWithNoCase(const std::wstring& text, std::wstring_view prefix) {
    // Only the text side is lower-cased, so the prefix must be written in lower case.
    return text.size() >= prefix.size() && ToLower(text.substr(0, prefix.size())) == prefix;
}

void ReadNumber(const HTMLAttributes& attributes, const wchar_t* name, int& field) {
    const auto found = attributes.find(name);
    if (found == attributes.end()) return;
    // A missing attribute, or one that is not a whole number, leaves the field as it was.
    if (const auto value = ReadWholeNumber(found->second)) field = *value;
}

}  // namespace

HTMLImage::HTMLImage(HTMLImageMap* images, const HTMLAttributes& attributes, bool /*closing*/) {
    if (const auto src = attributes.find(L"src"); src != attributes.end()) {
        m_Src = src->second;
        // Failures of the load are logged and swallowed, and the other attributes are still read
        // below.
        try {
            LoadImage(images, m_Src);
        } catch (const Exception&) {
            Log::Instance().SendMsg(L"Unable to load image " + m_Src + L", image ignored.");
        } catch (const std::exception&) {
            Log::Instance().SendMsg(L"Unable to load image " + m_Src + L", image ignored.");
        }
    }
    if (const auto alt = attributes.find(L"alt"); alt != attributes.end()) m_Alt = alt->second;
    if (const auto align = attributes.find(L"align"); align != attributes.end()) m_Align = align->second;
    // Read after the load, so width and height attributes replace the size taken from the picture.
    ReadNumber(attributes, L"border", m_Border);
    ReadNumber(attributes, L"height", m_PixelHeight);
    ReadNumber(attributes, L"width", m_PixelWidth);
    ReadNumber(attributes, L"hspace", m_HSpace);
    ReadNumber(attributes, L"vspace", m_VSpace);
}

void HTMLImage::LoadImage(HTMLImageMap* images, const std::wstring& source) {
    if (StartsWithNoCase(source, L"file://")) return;
    // "cid:" is four characters long; what follows it is looked up as the content id exactly as
    // written.
    if (StartsWithNoCase(source, L"cid:")) return LoadFromImages(images, source.substr(4));
    if (StartsWithNoCase(source, L"https://")) return LoadFromWeb(images, source.substr(8), true);
    if (StartsWithNoCase(source, L"http://")) return LoadFromWeb(images, source.substr(7), false);
    LoadFromWeb(images, source, false);
}

void HTMLImage::LoadFromImages(HTMLImageMap* images, const std::wstring& contentId) {
    if (!images) return;
    const auto found = images->find(contentId);
    // An id that is missing, or stored with a null block, loads nothing.
    if (found != images->end() && found->second) LoadPicture(*found->second);
}

void HTMLImage::LoadFromWeb(HTMLImageMap* images, const std::wstring& address, bool secure) {
    std::shared_ptr<GlobalMemory> block;
    // With a map, downloads go through its shared WebImageDownloads; without one, each image uses
    // its own HttpClient.
    if (images) {
        block = images->Web().Get(address, secure);
    } else {
        HttpClient client;
        block = client.Get(address, secure);
    }
    LoadPicture(*block);
}

void HTMLImage::LoadPicture(const GlobalMemory& block) {
    GlobalStream stream(&block);
    // When the stream yields nothing, an empty view is passed to the loader.
    const auto loaded = platform::picture::LoadPicture(stream.Get().value_or(std::string_view()));
    if (!loaded) return;
    m_Picture = loaded->picture;
    m_ExtentWidth = loaded->width;
    m_ExtentHeight = loaded->height;
    m_PixelWidth = static_cast<int>(m_ExtentWidth / 33.8666);
    m_PixelHeight = static_cast<int>(m_ExtentHeight / 33.866);
}

int HTMLImage::GetWidth(Document*) {
    // For example, width 100, hspace 5 and border 2 give 100 + 10 + 4 = 114 pixels before
    // conversion.
    return Units(std::int64_t{m_PixelWidth} + 2 * std::int64_t{m_HSpace} + 2 * std::int64_t{m_Border});
}

int HTMLImage::GetHeight(Document*) {
    return Units(std::int64_t{m_PixelHeight} + 2 * std::int64_t{m_VSpace} + 2 * std::int64_t{m_Border});
}

// Unlike GetWidth, this leaves out the border.
int HTMLImage::GetMinWidth(Document*) { return Units(std::int64_t{m_PixelWidth} + 2 * std::int64_t{m_HSpace}); }

void HTMLImage::FitToPage(Document* document, int pageHeight, int pageWidth) {
    // Returns false when the image cannot be fitted: no room, or nothing to scale.
    const auto fit = [this](int& along, int& across, std::int64_t page, int spacing) {
        // Room is the page size minus spacing and border on both sides, in units. For example, a
        // size of 30000 units and room of 20000 give a factor of 1.5, and both pixel sizes are
        // divided by 1.5.
        const std::int64_t room = page - 2 * std::int64_t{Units(spacing)} - 2 * std::int64_t{Units(m_Border)};
        const int size = Units(along);
        if (room <= 0 || size <= 0) return false;
        const auto factor = static_cast<float>(static_cast<double>(size) / static_cast<double>(room));
        along = Shrink(along, factor);
        across = Shrink(across, factor);
        return true;
    };
    bool fitted = true;
    // Height is fitted first; the width check then uses the already shrunk size and runs only if
    // the height step succeeded.
    if (pageHeight > 0 && GetHeight(document) > pageHeight) {
        fitted = fit(m_PixelHeight, m_PixelWidth, pageHeight, m_VSpace);
    }
    if (fitted && pageWidth > 0 && GetWidth(document) > pageWidth) {
        fitted = fit(m_PixelWidth, m_PixelHeight, pageWidth, m_HSpace);
    }
    if (!fitted) {
        // The picture is dropped and its size zeroed, but spacing and border stay, so the border
        // bars are still drawn.
        m_Picture.reset();
        m_PixelWidth = 0;
        m_PixelHeight = 0;
    }
}

Rect HTMLImage::Layout(Document* document, const Rect* area, int pageHeight, int pageWidth) {
    FitToPage(document, pageHeight, pageWidth);
    // The area is taken as it is; no size is added here.
    m_Rect = *area;
    return m_Rect;
}

void HTMLImage::Draw(Document* document) {
    // All edges are computed in 64 bits, and the rect helper clamps each edge back to 32 bits.
    const std::int64_t x0 = m_Rect.left;
    const std::int64_t y0 = m_Rect.top;
    const std::int64_t hs = Units(m_HSpace);
    const std::int64_t vs = Units(m_VSpace);
    const std::int64_t bd = Units(m_Border);
    const std::int64_t w = Units(m_PixelWidth);
    const std::int64_t h = Units(m_PixelHeight);
    const auto rect = [](std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
        constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
        return Rect{static_cast<std::int32_t>(std::clamp(left, kMin, kMax)), static_cast<std::int32_t>(std::clamp(top, kMin, kMax)),
                    static_cast<std::int32_t>(std::clamp(right, kMin, kMax)),
                    static_cast<std::int32_t>(std::clamp(bottom, kMin, kMax))};
    };
    // Top, bottom, left, right; without a border they would be empty.
    if (bd != 0) {
        const Brush black = Brush::Black();
        // The top and bottom bars span the full outer width and are bd high; the left and right
        // bars span the full outer height. For example, hs 10, w 100 and bd 2 give a top bar from
        // x0 + 10 to x0 + 114.
        document->FillRect(rect(x0 + hs, y0 + vs, x0 + hs + w + 2 * bd, y0 + vs + bd), black);
        document->FillRect(rect(x0 + hs, y0 + vs + h + bd, x0 + hs + w + 2 * bd, y0 + vs + h + 2 * bd), black);
        document->FillRect(rect(x0 + hs, y0 + vs, x0 + hs + bd, y0 + vs + h + 2 * bd), black);
        document->FillRect(rect(x0 + hs + w + bd, y0 + vs, x0 + hs + w + 2 * bd, y0 + vs + h + 2 * bd), black);
    }
    // The border is drawn even when there is no picture.
    if (!m_Picture) return;
    try {
        // The picture sits inside the border and spacing and is scaled to w by h from its own
        // extents.
        document->DrawPicture(m_Picture, rect(x0 + hs + bd, y0 + vs + bd, x0 + hs + bd + w, y0 + vs + bd + h), m_ExtentWidth,
                              m_ExtentHeight);
    } catch (const Exception& e) {
        // Only Exception is caught here; other exceptions pass to the caller.
        Log::Instance().SendMsg(L"Unable to render image, error " + std::to_wstring(e.GetCode()) + L" , image ignored.");
        Log::Instance().SendMsg(L"Image: " + m_Src);
    }
}
