/*
 * Runs the base button's click handling first, then asks the view controller for the ball shop
 * screen.
 */
#include "ui/SkinsButton.h"

#include "ui/ViewController.h"

namespace orbitune {

void SkinsButton::OnClickEvent() {
    UIButton::OnClickEvent();
    ViewController::Instance->SwitchPanel(Screen::BallShopScreen);
}

}  // namespace orbitune
