#pragma once
// Drawing helpers shared by the two skinned windows: skin images, fonts, colours and
// the single-line text drawing with an ellipsis.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <string>

#include "ui/SkinLayout.h"

class QPainter;

inline QColor ToQColor(const SkinColor& c) { return QColor(c.r, c.g, c.b); }

// The windows' font face at `pixelSize` pixels (cell height), with the Japanese
// fonts Debian ships as substitutes. Drawn without antialiasing, like the skins.
QFont MakeSkinFont(int pixelSize);

// An image of width × height holding the BMP at `path` (a file or a ":/" resource)
// at its top-left corner, unscaled. An image that cannot be read leaves the window
// black: there is no fallback.
QImage LoadSkinImage(const QString& path, int width, int height);

// The back buffer of a skinned window on a screen of device pixel ratio `ratio`: the skin
// bitmap enlarged pixel by pixel (nearest neighbour) to the device pixels, tagged with the
// ratio. Painting on it uses skin pixels as coordinates, while text lands on device pixels.
// At ratio 1 it is a plain copy of the skin image.
QImage ScaledSkinCopy(const QImage& skin, qreal ratio);

// A blank image of width × height skin pixels at the ratio.
QImage BlankAtRatio(int width, int height, qreal ratio);

// The path of a skin's image: the resource of the built-in skin, or the file in the
// skin folder.
QString SkinImagePath(const std::string& skinName, const std::string& dataFolder,
                      const char* fileName);

// Fills left..right × top..bottom, both corners included.
void FillInclusive(QPainter& p, int left, int top, int right, int bottom, const QColor& color);

// One line of text in the box (left, top, right, bottom), left and top aligned; text
// wider than the box is cut and ends in an ellipsis.
void DrawLineElided(QPainter& p, int left, int top, int right, int bottom, const QString& text);

// UTF-8 std::string to QString and back.
inline QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
inline std::string S(const QString& s) { return s.toUtf8().toStdString(); }
