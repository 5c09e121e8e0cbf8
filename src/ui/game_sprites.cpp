// The game's own pictures, drawn through the engine's recipe API in the toolkit's style: the gold
// coin, the treasure boxes, level badges, the chip and the menu's shop, garage, battle, gift and
// trophy icons.
#include "ui/game_sprites.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/sprite_atlas.h"

namespace td {

namespace {

// Plain function pointers under short names. Default arguments do not carry through a pointer, so
// each call spells out all of them, and an overload added to one of these functions would make its
// line ambiguous.
constexpr auto Shade = &SpriteCanvas::Shade;
constexpr auto Tint = &SpriteCanvas::Tint;
constexpr auto Star = &SpriteCanvas::Star;
constexpr auto Add = &SpriteFactory::RegisterDrawn;

// One drawing for the four boxes; the body and lid shades derive from the base colour, while the
// metal stays gold. Shapes are laid back to front, so the order of the calls decides what covers
// what.
void Chest(const std::string& name, Color base) {
    // The colour is captured by value, so the recipe does not depend on this call's parameter
    // still existing when it is drawn.
    Add(name, 128, 112, {}, [base](SpriteCanvas& c) {
        Color dark = Shade(base, 0.45f), gold = Color::Hex("#ffd23f"), goldDark = Color::Hex("#b7791f");
        // Body, then the lid on top, a metal band and the lock plate.
        c.FillRoundRect(8, 44, 120, 108, 12, Paint::Solid(dark));
        // Left, top, right, bottom, radius: 13 to 115 inside the dark 8 to 120 leaves a rim of 5
        // at each side. The gradient repeats the face's top and bottom, 48 and 103, so move them
        // together.
        c.FillRoundRect(13, 48, 115, 103, 9, Paint::Vertical(base, Shade(base, 0.75f), 48, 103));
        c.FillRoundRect(4, 10, 124, 56, 20, Paint::Solid(dark));
        c.FillRoundRect(9, 14, 119, 52, 16, Paint::Vertical(Tint(base, 0.35f), base, 14, 52));
        c.FillRoundRect(14, 17, 114, 27, 5, Paint::Solid({1, 1, 1, 0.3f}));
        c.FillRoundRect(4, 50, 124, 60, 3, Paint::Solid(goldDark));
        c.FillRoundRect(6, 51, 122, 58, 3, Paint::Solid(gold));
        // The plate runs from 40 to 76, across the whole band at 50 to 60, and is centred on 64,
        // half the canvas width.
        c.FillRoundRect(50, 40, 78, 76, 7, Paint::Solid(goldDark));
        c.FillRoundRect(53, 43, 75, 73, 5, Paint::Vertical(Tint(gold, 0.4f), gold, 43, 73));
        c.FillCircle(64, 55, 5, Paint::Solid(dark));
        c.FillPolygon({{61, 56}, {67, 56}, {68, 66}, {60, 66}}, Paint::Solid(dark));
    });
}

void Badge(const std::string& name, Color base) {
    Add(name, 96, 108, {}, [base](SpriteCanvas& c) {
        std::vector<Vector2> shield{{48, 4}, {90, 16}, {86, 64}, {48, 104}, {10, 64}, {6, 16}};
        // Drawn before the fill, which then covers any of the outline that falls inside the
        // shield. The points mirror around x 48, half the width of 96.
        c.OutlinePolygon(shield, 3, Paint::Solid(Shade(base, 0.45f)));
        c.FillPolygon(shield, Paint::Vertical(Tint(base, 0.4f), Shade(base, 0.85f), 4, 104));
        std::vector<Vector2> inner{{48, 16}, {78, 25}, {75, 60}, {48, 90}, {21, 60}, {18, 25}};
        c.FillPolygon(inner, Paint::Solid({1, 1, 1, 0.18f}));
        c.FillPolygon(Star(48, 50, 22, 9), Paint::Solid({1, 1, 1, 0.9f}));
    });
}

void DrawGameSprites() {
    const Color kBlue = Color::Hex("#2f8cff"), kRed = Color::Hex("#f2473f"), kPurple = Color::Hex("#a05cff"),
                kYellow = Color::Hex("#ffd21f"), kCyan = Color::Hex("#22c7e0");

    Add("coin", 64, 64, {}, [](SpriteCanvas& c) {
        Color gold = Color::Hex("#ffc629"), dark = Color::Hex("#b8740e");
        c.FillCircle(32, 33, 30, Paint::Solid(dark));
        // The face is smaller and sits 2 higher than the dark disc: its edge runs from 4 to 58
        // against 3 to 63, leaving a rim of 1 at the top and 5 at the bottom, which reads as
        // thickness.
        c.FillCircle(32, 31, 27, Paint::Vertical(Color::Hex("#ffe27a"), gold, 4, 58));
        c.StrokeCircle(32, 31, 19, 3, Paint::Solid(dark));
        c.FillPolygon(Star(32, 32, 13, 5.5f), Paint::Solid(dark));
        c.FillRoundRect(17, 10, 36, 17, 3, Paint::Solid({1, 1, 1, 0.5f}));
    });
    Add("icon_shop", 64, 64, {}, [](SpriteCanvas& c) {
        // One stroke makes the handle and the basket. It ends at (16, 18), almost on the slanted
        // side it came down, and so closes the basket.
        c.StrokePolyline({{4, 10}, {14, 10}, {20, 42}, {52, 42}, {58, 18}, {16, 18}}, 6, Paint::Solid(Color::White()));
        c.FillCircle(24, 52, 6, Paint::Solid(Color::White()));
        c.FillCircle(48, 52, 6, Paint::Solid(Color::White()));
    });
    Add("icon_garage", 64, 64, {}, [](SpriteCanvas& c) {
        // A little car seen from the side.
        c.FillRoundRect(4, 28, 60, 48, 8, Paint::Solid(Color::White()));
        c.FillPolygon({{16, 30}, {22, 14}, {44, 14}, {52, 30}}, Paint::Solid(Color::White()));
        c.FillCircle(18, 48, 8, Paint::Solid(Color::Hex("#1b2a4a")));
        c.FillCircle(46, 48, 8, Paint::Solid(Color::Hex("#1b2a4a")));
        c.FillCircle(18, 48, 4, Paint::Solid(Color::White()));
        c.FillCircle(46, 48, 4, Paint::Solid(Color::White()));
    });
    Add("icon_battle", 64, 64, {}, [](SpriteCanvas& c) {
        c.StrokeCircle(32, 32, 20, 6, Paint::Solid(Color::White()));
        // Each bar crosses the ring and stops 12 short of the centre, leaving a gap of 7 around
        // the dot of radius 5.
        c.StrokePolyline({{32, 2}, {32, 20}}, 6, Paint::Solid(Color::White()));
        c.StrokePolyline({{32, 44}, {32, 62}}, 6, Paint::Solid(Color::White()));
        c.StrokePolyline({{2, 32}, {20, 32}}, 6, Paint::Solid(Color::White()));
        c.StrokePolyline({{44, 32}, {62, 32}}, 6, Paint::Solid(Color::White()));
        c.FillCircle(32, 32, 5, Paint::Solid(Color::White()));
    });
    Add("icon_gift", 64, 64, {}, [](SpriteCanvas& c) {
        c.FillRoundRect(8, 26, 56, 60, 5, Paint::Solid(Color::White()));
        c.FillRoundRect(4, 16, 60, 28, 4, Paint::Solid(Color::White()));
        c.StrokeCircle(24, 12, 7, 5, Paint::Solid(Color::White()));
        c.StrokeCircle(40, 12, 7, 5, Paint::Solid(Color::White()));
        // Edits the pixels directly, so it has to follow the shapes it cuts into. There are four
        // bytes a pixel with alpha last, and the 64 in the index is the canvas width given to Add.
        auto& px = c.rgba();  // the ribbon gap down the middle
        // Columns 29 to 34. In the lid's rows and the two edge columns alpha is halved, 255 to
        // 127, which leaves empty pixels empty; the middle four columns below the lid are set to
        // 90.
        for (int y = 16; y < 62; ++y)
            for (int x = 29; x < 35; ++x) px[(y * 64 + x) * 4 + 3] = y < 28 || x == 29 || x == 34 ? px[(y * 64 + x) * 4 + 3] / 2 : 90;
    });
    Add("icon_chip", 64, 64, {}, [kCyan](SpriteCanvas& c) {
        c.FillRoundRect(10, 4, 54, 60, 8, Paint::Solid(Shade(kCyan, 0.45f)));
        c.FillRoundRect(13, 7, 51, 57, 6, Paint::Vertical(Tint(kCyan, 0.4f), kCyan, 7, 57));
        c.StrokeRoundRect(20, 18, 44, 46, 4, 4, Paint::Solid({1, 1, 1, 0.85f}));
        c.FillRoundRect(26, 24, 38, 40, 2, Paint::Solid({1, 1, 1, 0.85f}));
    });
    Add("icon_trophy", 64, 64, {}, [kYellow](SpriteCanvas& c) {
        Color g = kYellow, d = Shade(kYellow, 0.55f);
        // The handles go first so the cup covers their inner halves and only the outer loops show.
        c.StrokeCircle(14, 22, 8, 5, Paint::Solid(d));
        c.StrokeCircle(50, 22, 8, 5, Paint::Solid(d));
        c.FillPolygon({{12, 6}, {52, 6}, {46, 34}, {36, 42}, {28, 42}, {18, 34}}, Paint::Vertical(Tint(g, 0.4f), g, 6, 42));
        // The stem starts at 40, inside the cup that ends at 42, so no gap can open between them;
        // the foot begins at 50, where the stem ends.
        c.FillRoundRect(28, 40, 36, 50, 1, Paint::Solid(d));
        c.FillRoundRect(18, 50, 46, 60, 3, Paint::Solid(d));
    });

    // Level badges and treasure boxes.
    Badge("badge_bronze", Color::Hex("#d98a4e"));
    Badge("badge_silver", Color::Hex("#b8c6d9"));
    Badge("badge_gold", Color::Hex("#ffc629"));
    Badge("badge_blue", kBlue);
    Badge("badge_purple", kPurple);
    Badge("badge_red", kRed);
    Chest("treasure_green", Color::Hex("#3fbf3a"));
    Chest("treasure_purple", Color::Hex("#9b4dff"));
    Chest("treasure_orange", Color::Hex("#ff8a1f"));
    Chest("treasure_gray", Color::Hex("#7d8799"));

}

}  // namespace

// Hands over the function itself and draws nothing here. The set can be run more than once, so
// DrawGameSprites should keep no state between runs.
void RegisterGameSprites() { SpriteFactory::AddRecipeSet(&DrawGameSprites); }

}  // namespace td
