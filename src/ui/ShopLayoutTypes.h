#pragma once

namespace orbitune {

class Scene;
class UiLayoutBuilder;

// The layout's component types of the shops and the interface animations, and the
// actions "Shop.Open", "Shop.Close" (show and hide the older ball shop's sheet, the
// parent of its list) and "Shop.OnBack".
void RegisterShopLayoutTypes(UiLayoutBuilder& builder, Scene& scene);

}  // namespace orbitune
