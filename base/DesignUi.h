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

// A caption at its design place, sized to its text.
QLabel* MakeLabel(QWidget* parent, const QString& text, int pixels, int x, int y);

// Texts are bytes in the locale's encoding everywhere but at the widgets.
QString Local(const std::string& bytes);
std::string Bytes(const QString& text);

}  // namespace corvalen
