#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tavrelpdf {

// What a quick look at a file, without parsing it, says about it.
struct FileAnalysis {
    std::string encryptionKind;  // the text of the encryption item ("0" when not encrypted)
};

// Nothing when the file cannot be read or does not start like a PDF document; `failure` (when given)
// then says which: TavrelPdfErrorOpenFile or TavrelPdfErrorDamaged. A damaged PDF still analyses;
// loading finds the damage.
std::optional<FileAnalysis> AnalyseFile(const std::string& path, int* failure = nullptr);

// The encryption kind of a document given as bytes (exposed for the tests).
std::string EncryptionKindOf(std::string_view bytes);

}  // namespace tavrelpdf
