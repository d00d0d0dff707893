#pragma once

#include <QString>
#include <string>

namespace corvalen {

// Texts are bytes everywhere but at the widgets. Bytes that are valid UTF-8 show as such; others
// come from the code page 932 (Shift-JIS) files of older systems and show decoded as that.
QString Local(const std::string& bytes);
// What a widget's text is stored as: UTF-8.
std::string Bytes(const QString& text);
// The bytes to store for a field that was filled from `original`: the original bytes, untouched,
// while the field still shows them, else the bytes of what it shows now.
std::string BytesKeeping(const std::string& original, const QString& shown);

}  // namespace corvalen
