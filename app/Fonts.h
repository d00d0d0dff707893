#pragma once

namespace corvalen {

// The window design names Japanese system faces; they render with the metric-compatible faces
// installed here while their names stay as stored.
void RegisterFontSubstitutes();

}  // namespace corvalen

#include <QFont>

namespace corvalen {

// A font of the named face, rendered with its registered substitute when the face itself is not
// installed; the name stays as given.
QFont FaceFont(const QString& name);

}  // namespace corvalen
