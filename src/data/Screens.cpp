#include "data/Screens.h"

namespace orbitune {

std::string ScreenName(Screen screen) {
    switch (screen) {
        case Screen::SplashScreen:
            return "SplashScreen";
        case Screen::PlayScreen:
            return "PlayScreen";
        case Screen::GamePlayScreen:
            return "GamePlayScreen";
        case Screen::SongsShopScreen:
            return "SongsShopScreen";
        case Screen::GameOverScreen:
            return "GameOverScreen";
        case Screen::GameFinishScreen:
            return "GameFinishScreen";
        case Screen::BallShopScreen:
            return "BallShopScreen";
    }
    return "Screen(" + std::to_string(static_cast<int32_t>(screen)) + ")";
}

std::string PopUpName(PopUp popUp) {
    switch (popUp) {
        case PopUp::BallShopPopUp:
            return "BallShopPopUp";
        case PopUp::FreeRewardPopUp:
            return "FreeRewardPopUp";
        case PopUp::PausePopUp:
            return "PausePopUp";
        case PopUp::RewardFailedToLoadPopUp:
            return "RewardFailedToLoadPopUp";
        case PopUp::CheckConnectionPopUp:
            return "CheckConnectionPopUp";
    }
    return "PopUp(" + std::to_string(static_cast<int32_t>(popUp)) + ")";
}

}  // namespace orbitune
