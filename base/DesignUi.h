#pragma once

#include <QFont>
#include <QString>
#include <string>

class QLabel;
class QWidget;

namespace corvalen {

// The window design names Japanese system faces; they render with the metric-compatible faces
// installed here while their names stay as stored.
void RegisterFontSubstitutes();

// A font of the named face, rendered with its registered substitute when the face itself is not
// installed; the name stays as given.
QFont FaceFont(const QString& name);

// The design face of every window and dialog, with a character height in pixels.
QFont DesignFont(int pixels);

// The fonts installed here are wider than the design face. Condenses the widget's font (as the
// read-outs are condensed) just enough that `text` fits in `room` pixels; the text, its height
// and the widget's place stay as designed.
void CondenseToFit(QWidget* widget, const QString& text, int room);

// A caption at its design place, sized to its text; with a room, condensed to fit in it.
QLabel* MakeLabel(QWidget* parent, const QString& text, int pixels, int x, int y, int room = 0);

// Where a file dialog starts: the folder given, or the current folder (where a save with an
// empty save folder writes) when it is empty, never the file system's root.
QString StartFolder(const std::string& folder);

// Texts are bytes everywhere but at the widgets. Bytes that are valid UTF-8 show as such; others
// come from the code page 932 (Shift-JIS) files of older systems and show decoded as that.
QString Local(const std::string& bytes);
// What a widget's text is stored as: UTF-8.
std::string Bytes(const QString& text);
// The bytes to store for a field that was filled from `original`: the original bytes, untouched,
// while the field still shows them, else the bytes of what it shows now.
std::string BytesKeeping(const std::string& original, const QString& shown);

}  // namespace corvalen
