// A headless world with a 1280×720 screen and one canvas root (1 unit = 1 pixel, origin at the
// centre), and helpers to press and release the pointer at canvas points.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "support/headless_world.h"

namespace td::testing {

class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        hw_ = std::make_unique<HeadlessWorld>();
        UIScreen::SetSize(1280, 720);
        GameObject& r = hw_->Create("UIRoot");
        root = &r.AddComponent<UIRoot>();
        ui = &UISystem::Get(hw_->world());
    }
    void TearDown() override { hw_.reset(); }

    HeadlessWorld& hw() { return *hw_; }

    GameObject& Make(const std::string& name, Transform* parent = nullptr) {
        return hw_->Create(name, parent ? parent : &root->transform());
    }
    UISprite& Sprite(const std::string& name, Vector2 pos, Vector2 size, int depth = 0, Transform* parent = nullptr) {
        GameObject& go = Make(name, parent);
        go.transform().SetLocalPosition({pos.x, pos.y, 0.f});
        auto& s = go.AddComponent<UISprite>();
        s.spriteName = "button_blue";
        s.type = UISprite::Type::Sliced;
        s.SetDimensions(size.x, size.y);
        s.depth = depth;
        return s;
    }
    // Canvas point → screen pixel.
    static Vector2 Px(Vector2 canvas) { return canvas + Vector2{640.f, 360.f}; }

    // The engine's pointer, one frame per call.
    void Press(Vector2 canvas) {
        Input::InjectPointer(Px(canvas), true);
        hw_->StepFrame();
    }
    void Move(Vector2 canvas) {
        Input::InjectPointerMove(Px(canvas));
        hw_->StepFrame();
    }
    void Release(Vector2 canvas) {
        Input::InjectPointer(Px(canvas), false);
        hw_->StepFrame();
    }
    void Tap(Vector2 canvas) {
        Press(canvas);
        Release(canvas);
    }

    UIRoot* root = nullptr;
    UISystem* ui = nullptr;

private:
    std::unique_ptr<HeadlessWorld> hw_;
};

}  // namespace td::testing
