/*
 * Turns skin bitmaps into window back buffers and draws on them with the skin font. LoadSkinImage
 * gives the bitmap at skin size, and ScaledSkinCopy enlarges it into a device-pixel buffer made by
 * BlankAtRatio. The fill and text helpers then paint on that buffer in skin coordinates.
 */
#include "ui/SkinPainting.h"

#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <filesystem>

QFont MakeSkinFont(int pixelSize) {
    static const QString kFace = QStringLiteral("ＭＳ Ｐゴシック");
    // The static lambda registers the substitute faces once, on the first call, and every later
    // call reuses the registered list.
    static const bool substituted = [] {
        QFont::insertSubstitutions(kFace, {QStringLiteral("IPAPGothic"), QStringLiteral("IPAPゴシック"),
                                           QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL PGothic")});
        return true;
    }();
    (void)substituted;
    QFont font(kFace);
    // A zero height means the face's default size, as it does for the platform font.
    font.setPixelSize(pixelSize > 0 ? pixelSize : 12);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QImage LoadSkinImage(const QString& path, int width, int height) {
    // The image is at least 1 × 1, so the result is never a null image. The black fill shows
    // wherever the bitmap is smaller than the window or fails to load.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(Qt::black);
    // The format is fixed to BMP, whatever the file's extension.
    QImageReader reader(path, "bmp");
    reader.setAutoTransform(false);
    const QImage loaded = reader.read();
    if (!loaded.isNull()) {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, loaded);
    }
    return image;
}

QImage ScaledSkinCopy(const QImage& skin, qreal ratio) {
    if (ratio <= 1.0) return skin.copy();
    // Device size is rounded up: a 275 × 116 skin at ratio 1.5 gives 413 × 174 pixels.
    QImage scaled = BlankAtRatio(skin.width(), skin.height(), ratio);
    QPainter p(&scaled);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The target rectangle is in skin pixels and the buffer's ratio scales it. With smoothing off,
    // each skin pixel becomes a block of device pixels.
    p.drawImage(QRectF(0, 0, skin.width(), skin.height()), skin);
    return scaled;
}

QImage BlankAtRatio(int width, int height, qreal ratio) {
    const qreal r = std::max<qreal>(ratio, 1.0);
    QImage image(static_cast<int>(std::ceil(std::max(width, 1) * r)), static_cast<int>(std::ceil(std::max(height, 1) * r)),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(r);
    image.fill(Qt::black);
    return image;
}

QString SkinImagePath(const std::string& skinName, const std::string& dataFolder,
                      const char* fileName) {
    // The built-in skin is read from resources, and dataFolder is ignored for it.
    if (skinName == kDefaultSkinName) return QStringLiteral(":/skin/builtin/") + QString::fromLatin1(fileName);
    return Q((std::filesystem::path(SkinFolderPath(dataFolder, skinName)) / fileName).string());
}

void FillInclusive(QPainter& p, int left, int top, int right, int bottom, const QColor& color) {
    if (right < left || bottom < top) return;
    // A QRect built from two points includes both, so left 0 and right 9 fill 10 columns; an
    // inverted box draws nothing.
    p.fillRect(QRect(QPoint(left, top), QPoint(right, bottom)), color);
}

void DrawLineElided(QPainter& p, int left, int top, int right, int bottom, const QString& text) {
    // Here right is exclusive, unlike FillInclusive: left 10 and right 60 give a 50-pixel box.
    const int width = right - left;
    if (width <= 0 || bottom <= top) return;
    const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, width);
    p.drawText(QRect(left, top, width, bottom - top), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               shown);
}
