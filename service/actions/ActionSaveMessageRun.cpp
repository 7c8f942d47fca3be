#include "common/actions/ActionSaveMessage.h"

#include "base/Exception.h"
#include "common/Files.h"
#include "common/Log.h"
#include "platform/fs/FileSystem.h"
#include "platform/fs/NewFile.h"
#include "service/template/BuildTemplateVariables.h"
#include "service/mail/Message.h"
#include "service/template/Template.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

[[noreturn]] void ThrowPathFormat() { throw Exception(L"Error in path format in Write File action", 28, L"../common/path"); }

// A value from the message names no folder: separators become "_", control characters go, and a
// value of dots alone ("." or "..") becomes underscores.
std::wstring HarmlessValue(const std::wstring& value) {
    std::wstring harmless;
    for (const wchar_t c : value) {
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) continue;
        harmless += (c == L'/' || c == L'\\') ? L'_' : c;
    }
    if (!harmless.empty() && harmless.find_first_not_of(L'.') == std::wstring::npos) harmless.assign(harmless.size(), L'_');
    return harmless;
}

// The elements of the path with "." and ".." resolved, without the empty one of a trailing slash.
std::vector<std::filesystem::path> Elements(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> elements;
    for (const auto& element : path.lexically_normal()) {
        if (!element.empty()) elements.push_back(element);
    }
    return elements;
}

// Every element of the path cut to a length that the file system takes (a long subject), the file
// name before its extension.
std::wstring FittingPath(const std::wstring& path) {
    const std::filesystem::path whole = PathFromWide(path);
    std::filesystem::path fitted;
    for (auto element = whole.begin(); element != whole.end(); ++element) {
        fitted /= platform::fs::FittingName(*element);
    }
    return WideFromPath(fitted);
}

// The file to write: the template's own text with "\" turned into "/" (a date format's separators
// included), values from the message made harmless. Only an absolute path is taken (a relative one
// would depend on the service's working folder; drive and network forms, "C:\" and
// "\\server\share", have no meaning here: a share is mounted), and the file must lie below the
// folder that the template's text names before the first value.
std::wstring MakeFilePath(const TextPieces& pieces) {
    std::wstring path;
    std::size_t firstValue = std::wstring::npos;
    std::vector<std::size_t> valueStarts;
    for (const TextPiece& piece : pieces) {
        if (piece.literal || piece.shapedByTemplate) {
            std::wstring text = piece.text;
            std::replace(text.begin(), text.end(), L'\\', L'/');
            path += text;
        } else {
            if (firstValue == std::wstring::npos) firstValue = path.size();
            valueStarts.push_back(path.size());
            path += HarmlessValue(piece.text);
        }
    }
    if (path.size() < 2 || path[0] != L'/' || path[1] == L'/') ThrowPathFormat();
    // A value, empty or starting with a dot, would make the file hidden (".eml"), or leave it no
    // name at all when the value is the whole name.
    const std::size_t name = path.rfind(L'/') + 1;
    if ((name == path.size() || path[name] == L'.') &&
        std::find(valueStarts.begin(), valueStarts.end(), name) != valueStarts.end()) {
        path.insert(name, 1, L'_');
    }
    if (path.back() == L'/') ThrowPathFormat();
    const std::wstring literal = path.substr(0, std::min(firstValue, path.size()));
    const auto folder = Elements(PathFromWide(literal.substr(0, literal.rfind(L'/') + 1)));
    const auto file = Elements(PathFromWide(path));
    if (file.size() <= folder.size() || !std::equal(folder.begin(), folder.end(), file.begin()) || file.back() == "..") {
        ThrowPathFormat();
    }
    return FittingPath(path);
}

// Makes the folders of the path from the top down; one that exists is fine.
void CreateFolders(const std::wstring& path) {
    for (std::size_t separator = path.find(L'/', 1); separator != std::wstring::npos; separator = path.find(L'/', separator + 1)) {
        if (auto made = platform::fs::MakeFolder(PathFromWide(path.substr(0, separator)), 0777); !made) {
            throw Exception(L"Problem creating folder " + path + L"error: " + std::to_wstring(made.GetError().code))
                .SetKind(made.GetError().kind);
        }
    }
}

}  // namespace

void SaveMessage::Perform(std::shared_ptr<Message>& message, std::shared_ptr<MailProtocol>&, Config&) {
    const Template path(settings_.path);
    // A path in the data folder (the default's) follows the folder under a private root.
    const std::wstring file = PlaceInDataFolder(MakeFilePath(path.EvaluatePieces(BuildTemplateVariables(*message))));
    CreateFolders(file);
    Log::Instance().SendMsg(L"Writing file: " + file);
    const std::filesystem::path target = PathFromWide(file);
    // Written straight from the parsed message: a large one is not held a second time.
    auto written = platform::fs::WriteNewFile(target.parent_path(), target.filename(),
                                              [&message](int fd) { return message->ExportTo(fd); });
    if (!written) {
        const platform::Error& error = written.GetError();
        throw Exception(platform::Error{error.code, "Cannot write the file " + target.string() + ": " + error.text, error.kind},
                        TV_HERE);
    }
    // A taken name gets a number: the line above named the file that was meant.
    if (*written != target) Log::Instance().SendMsg(L"The name was taken; written as: " + WideFromPath(*written));
}
