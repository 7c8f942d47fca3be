#include "common/KeptElements.h"

#include "base/Utf8.h"
#include "common/XMLReader.h"

namespace {

// Declarations, comments and self-closing tags open no element.
bool OpensNothing(const std::wstring& tag) {
    return tag.empty() || tag.front() == L'?' || tag.front() == L'!' || tag.back() == L'/';
}

// Pieces are kept in UTF-8, as the reader holds the text between tags.
void AppendTag(std::string& text, std::string_view open, const std::wstring& tag) {
    text += open;
    text += utf8::FromWide(tag);
    text += '>';
}

}  // namespace

class KeptElements::Recorder : public IEventHandler {
public:
    Recorder(std::vector<Piece>& pieces, std::size_t position, const std::wstring& tag)
        : pieces_(pieces), position_(position) {
        AppendTag(text_, "<", tag);
    }

    void StartElement(const std::wstring& tag, XMLReader& reader) override {
        text_ += reader.RawText();
        AppendTag(text_, "<", tag);
        if (!OpensNothing(tag)) ++depth_;
    }
    void EndElement(const std::wstring& name, XMLReader& reader) override {
        text_ += reader.RawText();
        AppendTag(text_, "</", name);
        if (depth_ > 0) {
            --depth_;
            return;
        }
        pieces_.push_back({position_, std::move(text_)});
        reader.Pop();
    }
    void Write(XMLStream&) const override {}

private:
    std::vector<Piece>& pieces_;
    std::size_t position_;
    std::string text_;
    int depth_ = 0;
};

KeptElements::KeptElements() = default;

KeptElements::KeptElements(const KeptElements& other) : pieces_(other.pieces_) {}

KeptElements& KeptElements::operator=(const KeptElements& other) {
    if (this != &other) pieces_ = other.pieces_;
    return *this;
}

KeptElements::KeptElements(KeptElements&& other) noexcept : pieces_(std::move(other.pieces_)) {}

KeptElements& KeptElements::operator=(KeptElements&& other) noexcept {
    if (this != &other) pieces_ = std::move(other.pieces_);
    return *this;
}

KeptElements::~KeptElements() = default;

void KeptElements::Keep(const std::wstring& tag, XMLReader& reader) {
    // A declaration belongs in front of the root, where nothing is kept.
    if (!tag.empty() && tag.front() == L'?') return;
    if (OpensNothing(tag)) {
        std::string text;
        AppendTag(text, "<", tag);
        pieces_.push_back({seen_, std::move(text)});
        return;
    }
    // The previous recording, if any, has ended: only one runs at a time for one owner.
    recorder_ = std::make_unique<Recorder>(pieces_, seen_, tag);
    reader.Push(recorder_.get());
}

void KeptElements::Clear() {
    seen_ = 0;
    pieces_.clear();
}
