#include "app/KeptWindowSize.h"

#include "register/KnownFailure.h"
#include "register/SystemFile.h"
#include "shell/MessageDialogs.h"

#include <QScreen>
#include <QSettings>

#include <utility>

namespace {

const QSize DefaultSize(900, 520);
const QSize FrameRoom(16, 48); // a window manager's borders and caption
const char* const SizeKey = "Registro/Dimensioni";

} // namespace

KeptWindowSize::KeptWindowSize(QString path) : path_(std::move(path)) {}

QSize KeptWindowSize::kept(const QScreen* screen) const
{
    QSize kept = DefaultSize;
    if (!path_.isEmpty())
        kept = QSettings(path_, QSettings::IniFormat)
                   .value(QLatin1String(SizeKey), DefaultSize)
                   .toSize();
    kept = kept.isValid() && !kept.isEmpty() ? kept.boundedTo(QSize(4000, 3000)) : DefaultSize;
    // A size kept on a larger screen, or before the screen's scale grew,
    // within this one, with room for a window manager's frame: the buttons
    // under the table stay on the screen.
    if (screen)
        kept = kept.boundedTo(screen->availableGeometry().size() - FrameRoom);
    return kept;
}

void KeptWindowSize::save(const QSize& size)
{
    if (path_.isEmpty())
        return;
    if (IsPlantedLink(path_)) {
        // The size is saved at every resize: the refusal is told once.
        if (!plantedLinkTold_)
            Notice(PlantedLinkNotice(path_));
        plantedLinkTold_ = true;
        return;
    }
    QSettings sizes(path_, QSettings::IniFormat);
    sizes.setValue(QLatin1String(SizeKey), size);
}
