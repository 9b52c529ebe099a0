#include "ui/MusicButton.h"

#include "ui/SongShopScreen.h"
#include "ui/ViewController.h"

namespace orbitune {

// The button's own action (the click, the banner, the pipe, the switch) is the layout's
// one; this adds the footer's highlight to it, and switches nothing twice.
void MusicButton::OnClickEvent() {
    UIButton::OnClickEvent();
    ViewController* view = ViewController::Instance;
    if (!view) {
        return;
    }
    if (SongShopScreen* screen = view->GetPanel<SongShopScreen>(Screen::SongsShopScreen)) {
        screen->ShowFooterHighlightAnimation();
    }
}

}  // namespace orbitune
