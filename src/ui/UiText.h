#pragma once
// Texts of the Qt-free parts of the windows (the skin checks, the window arithmetic).
// In the program they are translated like every other text; the fuzz targets, which
// build these files without Qt, keep the Japanese source texts.
//
// Mark a text for lupdate where it is written, and name the same context twice:
//   UiText("WindowMath", QT_TRANSLATE_NOOP("WindowMath", "総曲数 %1 …"))

#include <initializer_list>
#include <string>

#ifdef QT_CORE_LIB
#include <QCoreApplication>
inline std::string UiText(const char* context, const char* text) {
    return QCoreApplication::translate(context, text).toStdString();
}
#else
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, text) text
#endif
inline std::string UiText(const char*, const char* text) { return text; }
#endif

// Replaces %1 … %9 by the arguments in one pass (an argument's own "%2" stays as it is);
// a marker without an argument stays.
inline std::string FillArgs(const std::string& text, std::initializer_list<std::string> args) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const size_t n = static_cast<size_t>(text[i + 1] - '1');
            if (n < args.size()) {
                out += *(args.begin() + n);
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}
