#pragma once

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <string>

#include "text/LocalText.h"

class QKeyEvent;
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
QFont WindowFont(int pixels);

// The fonts installed here are wider than the design face. Condenses the widget's font (as the
// read-outs are condensed) just enough that `text` fits in `room` pixels; the text, its height
// and the widget's place stay as designed.
void CondenseToFit(QWidget* widget, const QString& text, int room);

// The program's own pictures, PNGs in its resources (":/icons/..."), read by Qt's own PNG decoder:
// a picture read the usual way has Qt load and ask every image format plugin first, a cost at
// every start.
QPixmap PngPicture(const QString& resource);
QIcon PngIcon(const QString& resource);

// A caption at its design place, sized to its text; with a room, condensed to fit in it.
QLabel* MakeLabel(QWidget* parent, const QString& text, int pixels, int x, int y, int room = 0);

// Places a dialog or window centred over another (the main window), on that window's screen and
// wholly inside its free area: with or without a window manager, never at the screen's corner.
void PlaceOver(QWidget* window, const QWidget* over);

// Escape, or the platform's close-window keys (Ctrl+W, Ctrl+F4): what closes a tool window.
bool IsCloseKey(const QKeyEvent* event);

// True when most of the rectangle lies on one of the screens now attached: a place kept from a
// screen since unplugged is not used.
bool IsOnAScreen(const QRect& place);

// Where a file dialog starts: the folder given, or the current folder (where a save with an
// empty save folder writes) when it is empty, never the file system's root.
QString StartFolder(const std::string& folder);

}  // namespace corvalen
