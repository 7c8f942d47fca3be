#pragma once
#include "common/IEventHandler.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The child elements of one stored object that this version does not know (written by a newer
// version, or added by hand). They are kept as they were read, each with the number of known
// children before it, and written back at the same place, so that saving loses nothing.
class KeptElements {
public:
    struct Piece {
        // Known child elements in front of it.
        std::size_t position = 0;
        // The element as it stood in the file, from its start tag to its end tag, in UTF-8: a
        // fourth of its wide size, as such elements may be large.
        std::string text;
    };

    KeptElements();
    // Copies the pieces; a recording under way stays with the original.
    KeptElements(const KeptElements& other);
    KeptElements& operator=(const KeptElements& other);
    // Takes the pieces, as a copy does, without copying them.
    KeptElements(KeptElements&& other) noexcept;
    KeptElements& operator=(KeptElements&& other) noexcept;
    ~KeptElements();

    // For every start tag that its owner receives for a child of its own: a known child is
    // counted; an unknown one is recorded whole, the reader's next tags going to the recording
    // until the element ends.
    void Known() { ++seen_; }
    void Keep(const std::wstring& tag, XMLReader& reader);
    // Before the owner reads itself again.
    void Clear();

    const std::vector<Piece>& Pieces() const { return pieces_; }

private:
    class Recorder;

    std::size_t seen_ = 0;
    std::vector<Piece> pieces_;
    std::unique_ptr<Recorder> recorder_;
};
