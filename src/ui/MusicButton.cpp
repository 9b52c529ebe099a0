/*
 * Runs the base click first, then switches to the shop and starts that panel's highlight; without
 * a ViewController only the base click happens.
 */
#include "ui/MusicButton.h"

#include "ui/SongShopScreen.h"
#include "ui/ViewController.h"

namespace orbitune {

void MusicButton::OnClickEvent() {
    UIButton::OnClickEvent();
    ViewController* view = ViewController::Instance;
    if (!view) {
        return;
    }
    view->SwitchPanel(Screen::SongsShopScreen);
    if (SongShopScreen* screen = view->GetPanel<SongShopScreen>(Screen::SongsShopScreen)) {
        screen->ShowFooterHighlightAnimation();
    }
}

}  // namespace orbitune
