#include "ColorChooser.h"

#include <QColorDialog>

#include "platform/qt/QtTypes.h"

bool TColorChooser::Execute() {
    // The toolkit's own dialog everywhere, so that it looks and behaves the same on every
    // desktop.
    QColorDialog dialog(ToQColor(Color), FOwner);
    dialog.setOption(QColorDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    Color = ToTColor(dialog.selectedColor());
    return true;
}
