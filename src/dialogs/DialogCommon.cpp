#include "dialogs/DialogCommon.h"

#include <QFont>
#include <QWidget>

namespace dialogs {

void ApplyDialogFont(QWidget* widget) {
    static const bool substituted = [] {
        QFont::insertSubstitutions(QString::fromUtf8(kDialogFontFace),
                                   {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
        return true;
    }();
    (void)substituted;
    QFont font(QString::fromUtf8(kDialogFontFace));
    font.setPointSize(10);
    widget->setFont(font);
}

}  // namespace dialogs
