#pragma once
#include <QString>

#include <string>
#include <string_view>

// Texts cross between the model (wide strings) and Qt here, whole: nothing is cut.
inline QString ToQt(std::wstring_view text) {
    return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::wstring FromQt(const QString& text) { return text.toStdWString(); }
