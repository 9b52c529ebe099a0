/*
 * Runs the base button's click handling, then switches to the ball shop screen.
 */
#include "ui/SkinsButton.h"

#include "ui/ViewController.h"

namespace orbitune {

void SkinsButton::OnClickEvent() {
    UIButton::OnClickEvent();
    if (ViewController::Instance) {
        ViewController::Instance->SwitchPanel(Screen::BallShopScreen);
    }
}

}  // namespace orbitune
