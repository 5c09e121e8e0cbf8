// The toolkit's own sprites: bright, chunky, rounded. White shapes are meant to be tinted. The
// game's own pictures (boxes, badges, chips, the menu's icons) are the game's recipe set.
#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/sprite_atlas.h"

namespace td {

namespace {

constexpr auto Shade = &SpriteCanvas::Shade;
constexpr auto Tint = &SpriteCanvas::Tint;
constexpr auto Star = &SpriteCanvas::Star;

// Add stores a recipe whose lambda runs later, after the registering function has returned.
// Captures therefore have to be by value.
constexpr auto Add = &SpriteFactory::RegisterDrawn;

// A chunky button: dark rim, a lip at the bottom, a gradient face and a glossy top.
void Button(const std::string& name, Color base) {
    // The borders are wider than the reach of the rim's rounded corners, at most 32 pixels in from
    // an edge (top 2 + radius 30), so 9-slice stretching leaves the curves alone.
    Add(name, 96, 96, {34, 34, 34, 40}, [base](SpriteCanvas& c) {
        Color rim = Shade(base, 0.5f), lip = Shade(base, 0.72f);
        c.FillRoundRect(1, 2, 95, 95, 30, Paint::Solid(rim));
        c.FillRoundRect(5, 6, 91, 91, 26, Paint::Solid(lip));
        // The face stops at row 82 while the lip beneath runs to 91, which leaves a 9-pixel band
        // showing at the bottom. The layers must stay in back-to-front order.
        c.FillRoundRect(5, 5, 91, 82, 26, Paint::Vertical(Tint(base, 0.25f), base, 5, 82));
        // The gloss is 31 pixels high, so its radius of 16 is capped at 15.5 and the ends become
        // half circles.
        c.FillRoundRect(12, 9, 84, 40, 16, Paint::Vertical({1, 1, 1, 0.45f}, {1, 1, 1, 0.08f}, 9, 40));
    });
}

void Panel(const std::string& name, Color face, Color edge, Color top) {
    // The last parameter, top, is where the gradient starts; it reaches face at row 60, exactly
    // where the lower 36-pixel border begins (96 - 36).
    Add(name, 96, 96, {36, 36, 36, 36}, [=](SpriteCanvas& c) {
        c.FillRoundRect(1, 1, 95, 95, 28, Paint::Solid(edge));
        c.FillRoundRect(6, 6, 90, 90, 23, Paint::Vertical(top, face, 6, 60));
    });
}

void BarFill(const std::string& name, Color base) {
    // Borders of 15 leave a stretchable middle of 34 by 2 pixels. The half-pixel inset puts the
    // straight edges on the outermost pixel centres, which get half coverage, so the softening
    // stays inside the canvas.
    Add(name, 64, 32, {15, 15, 15, 15}, [base](SpriteCanvas& c) {
        c.FillRoundRect(0.5f, 0.5f, 63.5f, 31.5f, 15, Paint::Vertical(Tint(base, 0.3f), Shade(base, 0.85f), 0, 32));
        c.FillRoundRect(5, 3, 59, 13, 5, Paint::Solid({1, 1, 1, 0.35f}));
    });
}

}  // namespace

// Registers the recipes without drawing anything. Within a recipe the calls run back to front, and
// 9-slice sprites need borders that suit their corner radius, so change the two together.
void RegisterBuiltinSprites() {
    const Color kBlue = Color::Hex("#2f8cff"), kGreen = Color::Hex("#4cc92c"), kOrange = Color::Hex("#ff9a1f"),
                kRed = Color::Hex("#f2473f"), kPurple = Color::Hex("#a05cff"), kYellow = Color::Hex("#ffd21f"),
                kGray = Color::Hex("#a3acba"), kCyan = Color::Hex("#22c7e0"), kPink = Color::Hex("#ff5fa8");
    const Color kInk = Color::Hex("#1b2a4a"), kWhite = Color::White();

    // Plain shapes to tint.
    Add("white", 8, 8, {3, 3, 3, 3}, [](SpriteCanvas& c) { c.Clear(Color::White()); });
    // Radius 31 in a 64-pixel square leaves one pixel free for the soft edge.
    Add("circle", 64, 64, {}, [](SpriteCanvas& c) { c.FillCircle(32, 32, 31, Paint::Solid(Color::White())); });
    // A 6-pixel stroke on radius 28 covers 25 to 31, so the outer edge matches "circle".
    Add("ring", 64, 64, {}, [](SpriteCanvas& c) { c.StrokeCircle(32, 32, 28, 6, Paint::Solid(Color::White())); });
    Add("round_rect", 64, 64, {24, 24, 24, 24},
        [](SpriteCanvas& c) { c.FillRoundRect(1, 1, 63, 63, 22, Paint::Solid(Color::White())); });
    Add("outline_rect", 64, 64, {24, 24, 24, 24},
        [](SpriteCanvas& c) { c.StrokeRoundRect(4, 4, 60, 60, 18, 5, Paint::Solid(Color::White())); });
    Add("shadow", 64, 64, {28, 28, 28, 28}, [](SpriteCanvas& c) {
        // Eight nested boxes build the soft falloff: the outermost ring has alpha 0.07 and the
        // core, where they overlap, about 1 - 0.93^8 = 0.44. The radius shrinks with the inset,
        // which keeps the corners concentric.
        for (int i = 0; i < 8; ++i) c.FillRoundRect(4.f + i, 4.f + i, 60.f - i, 60.f - i, 26.f - i, Paint::Solid({0, 0, 0, 0.07f}));
    });

    // Buttons.
    Button("button_blue", kBlue);
    Button("button_green", kGreen);
    Button("button_orange", kOrange);
    Button("button_red", kRed);
    Button("button_purple", kPurple);
    Button("button_yellow", kYellow);
    Button("button_gray", kGray);
    Button("button_cyan", kCyan);
    Button("button_pink", kPink);
    Add("button_round", 96, 96, {}, [kBlue](SpriteCanvas& c) {
        // The dark disc spans rows 3 to 95 and the face 5 to 87, so the rim is 2 pixels at the top
        // and 8 at the bottom.
        c.FillCircle(48, 49, 46, Paint::Solid(Shade(kBlue, 0.5f)));
        c.FillCircle(48, 46, 41, Paint::Vertical(Tint(kBlue, 0.3f), kBlue, 5, 87));
        c.FillRoundRect(24, 11, 72, 38, 14, Paint::Solid({1, 1, 1, 0.35f}));
    });

    // Panels and frames.
    Panel("panel", Color::Hex("#eef3fb"), Color::Hex("#3a5a8c"), kWhite);
    Panel("panel_dark", Color::Hex("#17233fe8"), Color::Hex("#0b1226f0"), Color::Hex("#25365ee8"));
    Panel("panel_blue", Color::Hex("#2a64c6"), Color::Hex("#173a7a"), Color::Hex("#4a8cf0"));
    Panel("panel_orange", Color::Hex("#f08a17"), Color::Hex("#8f4a08"), Color::Hex("#ffb347"));
    // The borders add up to 72 of 96 and 48 of 64 pixels, leaving a middle to stretch; the corners
    // reach 23 pixels in, just under the smaller border of 24.
    Add("panel_header", 96, 64, {36, 36, 24, 24}, [kBlue](SpriteCanvas& c) {
        c.FillRoundRect(1, 1, 95, 63, 22, Paint::Solid(Shade(kBlue, 0.5f)));
        c.FillRoundRect(5, 5, 91, 57, 18, Paint::Vertical(Tint(kBlue, 0.3f), kBlue, 5, 57));
    });
    Add("frame_select", 96, 96, {36, 36, 36, 36}, [kYellow](SpriteCanvas& c) {
        // Both strokes follow the same outline: the dark one covers 1 to 9 pixels from the edge,
        // the bright one 3 to 7, which leaves a 2-pixel dark line on either side.
        c.StrokeRoundRect(5, 5, 91, 91, 26, 8, Paint::Solid(Shade(kYellow, 0.7f)));
        c.StrokeRoundRect(5, 5, 91, 91, 26, 4, Paint::Solid(Tint(kYellow, 0.3f)));
    });
    // The keyboard and gamepad focus: a bright ring with a dark rim, readable on any panel.
    Add("focus_ring", 96, 96, {36, 36, 36, 36}, [](SpriteCanvas& c) {
        // Centred 2 pixels in and 20 wide, this stroke runs past the canvas, where Fill clips it.
        // On the straight sides the white stroke covers it up to pixel 11, leaving one dark pixel
        // inside; outside the rounded corners more of it shows.
        c.StrokeRoundRect(2, 2, 94, 94, 30, 20, Paint::Solid({0.04f, 0.07f, 0.16f, 0.85f}));
        c.StrokeRoundRect(5, 5, 91, 91, 27, 12, Paint::Solid(Color::White()));
    });
    Add("slot", 96, 96, {36, 36, 36, 36}, [](SpriteCanvas& c) {
        c.FillRoundRect(1, 1, 95, 95, 26, Paint::Solid(Color::Hex("#0f1a33b0")));
        c.StrokeRoundRect(4, 4, 92, 92, 23, 3, Paint::Solid({1, 1, 1, 0.35f}));
    });

    // Progress bars.
    Add("bar_bg", 64, 32, {15, 15, 15, 15}, [](SpriteCanvas& c) {
        // Same outline as BarFill, so a fill drawn at the same size lines up with its background.
        c.FillRoundRect(0.5f, 0.5f, 63.5f, 31.5f, 15, Paint::Solid(Color::Hex("#0d1428")));
        c.FillRoundRect(3, 3, 61, 29, 12, Paint::Solid(Color::Hex("#2a3555")));
    });
    BarFill("bar_fill_green", kGreen);
    BarFill("bar_fill_orange", kOrange);
    BarFill("bar_fill_red", kRed);
    BarFill("bar_fill_blue", kBlue);
    BarFill("bar_fill_yellow", kYellow);
    BarFill("bar_fill_purple", kPurple);
    Add("tick", 8, 32, {}, [](SpriteCanvas& c) { c.FillRoundRect(2, 0, 6, 32, 2, Paint::Solid({0, 0, 0, 0.55f})); });

    // Icons.
    Add("star", 64, 64, {}, [](SpriteCanvas& c) {
        // The centre is 2 pixels below the middle because the lower points reach only about 24
        // pixels down while the top one reaches 30. The star spans rows 4 to 58, leaving room for
        // the outline.
        auto s = Star(32, 34, 30, 13);
        c.OutlinePolygon(s, 2.5f, Paint::Solid(Color::Hex("#a8610a")));
        c.FillPolygon(s, Paint::Vertical(Color::Hex("#fff08a"), Color::Hex("#ffb400"), 4, 60));
    });
    Add("star_empty", 64, 64, {}, [](SpriteCanvas& c) {
        // Same points as "star", so swapping one for the other does not shift the picture.
        auto s = Star(32, 34, 30, 13);
        c.OutlinePolygon(s, 2.5f, Paint::Solid(Color::Hex("#1b2a4a")));
        c.FillPolygon(s, Paint::Solid(Color::Hex("#55627d")));
    });
    Add("lock", 64, 64, {}, [](SpriteCanvas& c) {
        Color body = Color::Hex("#ffc629"), dark = Color::Hex("#6b4a12");
        // The shackle is a whole rounded ring; the body drawn later hides it from row 26 down.
        // Stroking 8 wide in dark and then 4 in light leaves a 2-pixel rim on both sides.
        c.StrokeRoundRect(18, 6, 46, 40, 13, 8, Paint::Solid(dark));
        c.StrokeRoundRect(18, 6, 46, 40, 13, 4, Paint::Solid(Color::Hex("#c9ced8")));
        c.FillRoundRect(9, 26, 55, 61, 8, Paint::Solid(dark));
        c.FillRoundRect(12, 29, 52, 58, 6, Paint::Vertical(Color::Hex("#ffe27a"), body, 29, 58));
        c.FillCircle(32, 41, 5, Paint::Solid(dark));
        c.FillRoundRect(30, 42, 34, 51, 2, Paint::Solid(dark));
    });
    Add("flag", 64, 64, {}, [](SpriteCanvas& c) {
        c.FillRoundRect(8, 4, 14, 62, 3, Paint::Solid(Color::Hex("#3b3f4a")));
        std::vector<Vector2> cloth;
        for (int i = 0; i <= 12; ++i) cloth.push_back({14.f + i * 3.8f, 8.f + std::sin(i * 0.55f) * 4.f});
        // The lower edge is walked backwards so the points go once round the cloth; in forward
        // order the outline would cross itself. Using the same sine as the upper edge keeps the
        // height at 28 pixels throughout.
        for (int i = 12; i >= 0; --i) cloth.push_back({14.f + i * 3.8f, 36.f + std::sin(i * 0.55f) * 4.f});
        c.OutlinePolygon(cloth, 2, Paint::Solid({0, 0, 0, 0.5f}));
        c.FillPolygon(cloth, Paint::Solid(Color::White()));
    });
    Add("arrow", 64, 64, {}, [](SpriteCanvas& c) {
        // Points up; the edge tips rotate it toward their car. White so it takes the car's colour.
        std::vector<Vector2> a{{32, 3}, {60, 40}, {42, 40}, {42, 61}, {22, 61}, {22, 40}, {4, 40}};
        // The 3-pixel outline just fits: the tip at row 3 grows to 0 and the base at 61 to 64, so
        // a wider one would be cut off.
        c.OutlinePolygon(a, 3, Paint::Solid({0, 0, 0, 0.7f}));
        c.FillPolygon(a, Paint::Solid(Color::White()));
    });
    Add("chevron_left", 64, 64, {}, [](SpriteCanvas& c) {
        c.StrokePolyline({{40, 10}, {20, 32}, {40, 54}}, 12, Paint::Solid(Color::White()));
    });
    // The mirror image of "chevron_left", with x replaced by 64 - x.
    Add("chevron_right", 64, 64, {}, [](SpriteCanvas& c) {
        c.StrokePolyline({{24, 10}, {44, 32}, {24, 54}}, 12, Paint::Solid(Color::White()));
    });
    // Turn the model: an arc round a point with its head, left (anticlockwise) and right.
    for (bool left : {true, false}) {
        Add(left ? "icon_turn_left" : "icon_turn_right", 64, 64, {}, [left](SpriteCanvas& c) {
            std::vector<Vector2> arc;
            for (int i = 0; i <= 20; ++i) {
                // Sweeps 225 degrees, from 27 to 252. Subtracting the sine in y makes growing
                // angles run anticlockwise on screen.
                const float a = Mathf::PI * (0.15f + 1.25f * float(i) / 20.f);
                const float x = 32.f + std::cos(a) * 20.f, y = 36.f - std::sin(a) * 20.f;
                arc.push_back({left ? x : 64.f - x, y});
            }
            c.StrokePolyline(arc, 8, Paint::Solid(Color::White()));
            // The head sits on the arc's first point, at about (50, 27) for the left icon. sx
            // flips the head's horizontal offsets, so the right icon is an exact mirror.
            const Vector2 tip = arc.front();
            const float sx = left ? 1.f : -1.f;
            c.FillPolygon({{tip.x - sx * 12.f, tip.y - 10.f}, {tip.x + sx * 10.f, tip.y - 2.f}, {tip.x - sx * 4.f, tip.y + 14.f}},
                          Paint::Solid(Color::White()));
            c.FillCircle(32, 36, 4, Paint::Solid(Color::White()));
        });
    }
    Add("icon_close", 64, 64, {}, [](SpriteCanvas& c) {
        c.StrokePolyline({{14, 14}, {50, 50}}, 11, Paint::Solid(Color::White()));
        c.StrokePolyline({{50, 14}, {14, 50}}, 11, Paint::Solid(Color::White()));
    });
    Add("icon_check", 64, 64, {}, [](SpriteCanvas& c) {
        c.StrokePolyline({{10, 34}, {26, 50}, {54, 16}}, 11, Paint::Solid(Color::White()));
    });
    Add("icon_gear", 64, 64, {}, [](SpriteCanvas& c) {
        std::vector<Vector2> g;
        for (int i = 0; i < 48; ++i) {
            float a = i * Mathf::PI * 2 / 48;
            // Points come in threes at alternating radii, 29 for a tooth and 22 for a gap, so 48
            // points make 8 teeth.
            float r = ((i / 3) % 2) ? 22.f : 29.f;
            g.push_back({32 + std::cos(a) * r, 32 + std::sin(a) * r});
        }
        c.FillPolygon(g, Paint::Solid(Color::White()));
        // Punch the axle hole out of the alpha.
        auto& px = c.rgba();
        // Written straight into the buffer because blending can only keep or raise alpha. The
        // loops and the index assume a 64 by 64 canvas, so they must change with the registered
        // size.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                float d = std::hypot(x + 0.5f - 32, y + 0.5f - 32) - 9;
                // Fill's coverage ramp turned round: zero inside the 9-pixel radius, one outside,
                // a half on the edge itself.
                float keep = Mathf::Clamp01(0.5f + d);
                px[(y * 64 + x) * 4 + 3] = uint8_t(px[(y * 64 + x) * 4 + 3] * keep);
            }
    });
    Add("icon_sound_on", 64, 64, {}, [](SpriteCanvas& c) {
        c.FillPolygon({{6, 24}, {18, 24}, {32, 10}, {32, 54}, {18, 40}, {6, 40}}, Paint::Solid(Color::White()));
        c.StrokePolyline({{40, 22}, {44, 32}, {40, 42}}, 5, Paint::Solid(Color::White()));
        c.StrokePolyline({{48, 14}, {55, 32}, {48, 50}}, 5, Paint::Solid(Color::White()));
    });
    Add("icon_sound_off", 64, 64, {}, [](SpriteCanvas& c) {
        // Same speaker outline as "icon_sound_on", so only the marks beside it change when the two
        // are swapped.
        c.FillPolygon({{6, 24}, {18, 24}, {32, 10}, {32, 54}, {18, 40}, {6, 40}}, Paint::Solid(Color::White()));
        c.StrokePolyline({{40, 22}, {56, 42}}, 6, Paint::Solid(Color::White()));
        c.StrokePolyline({{56, 22}, {40, 42}}, 6, Paint::Solid(Color::White()));
    });
    Add("icon_vibrate", 64, 64, {}, [](SpriteCanvas& c) {
        c.StrokeRoundRect(20, 8, 44, 56, 6, 5, Paint::Solid(Color::White()));
        c.StrokePolyline({{10, 20}, {6, 26}, {12, 32}, {6, 38}, {10, 44}}, 4, Paint::Solid(Color::White()));
        // Mirrors the left zigzag about x = 32, for example 6 becomes 58.
        c.StrokePolyline({{54, 20}, {58, 26}, {52, 32}, {58, 38}, {54, 44}}, 4, Paint::Solid(Color::White()));
    });
    Add("icon_stats", 64, 64, {}, [](SpriteCanvas& c) {
        // A small bar chart on its axis.
        c.FillRoundRect(10, 34, 20, 54, 2, Paint::Solid(Color::White()));
        c.FillRoundRect(27, 20, 37, 54, 2, Paint::Solid(Color::White()));
        c.FillRoundRect(44, 8, 54, 54, 2, Paint::Solid(Color::White()));
        // The bars share a baseline at row 54 and this line covers 56 to 60, so a 2-pixel gap
        // separates them.
        c.StrokePolyline({{4, 58}, {60, 58}}, 4, Paint::Solid(Color::White()));
    });
    Add("icon_screen", 64, 64, {}, [](SpriteCanvas& c) {
        // A monitor on its foot.
        c.StrokeRoundRect(6, 10, 58, 44, 4, 5, Paint::Solid(Color::White()));
        // The neck starts on the centre line of the screen's stroke, which reaches down to 46.5,
        // so the two join without a gap.
        c.FillRoundRect(28, 44, 36, 52, 1, Paint::Solid(Color::White()));
        c.FillRoundRect(18, 52, 46, 57, 2, Paint::Solid(Color::White()));
    });
    Add("icon_vsync", 64, 64, {}, [](SpriteCanvas& c) {
        // Two frames in step, one behind the other.
        c.StrokeRoundRect(4, 8, 44, 38, 3, 4, Paint::Solid(Color::White()));
        // Same 40 by 30 size as the first frame, moved 16 right and 18 down; as both are outlines,
        // neither hides the other.
        c.StrokeRoundRect(20, 26, 60, 56, 3, 4, Paint::Solid(Color::White()));
    });
    // The face is a 44-pixel square with radius 22, which makes it a circle centred on (32, 36),
    // where the hand starts.
    Add("icon_timer", 64, 64, {}, [](SpriteCanvas& c) {
        // A stopwatch: its face, the crown and one hand.
        c.StrokeRoundRect(10, 14, 54, 58, 22, 5, Paint::Solid(Color::White()));
        c.FillRoundRect(27, 4, 37, 10, 1, Paint::Solid(Color::White()));
        c.StrokePolyline({{32, 36}, {42, 26}}, 5, Paint::Solid(Color::White()));
    });
    Add("icon_heart", 64, 64, {}, [kRed](SpriteCanvas& c) {
        auto sdf = [](float x, float y) {
            float d1 = std::hypot(x - 22, y - 24) - 14, d2 = std::hypot(x - 42, y - 24) - 14;
            float tri = SpriteCanvas::PolygonSdf(x, y, {{9, 30}, {55, 30}, {32, 56}});
            // The minimum of the distances joins two round lobes and a triangle into one shape, so
            // no seams show between them.
            return std::min(std::min(d1, d2), tri);
        };
        // Subtracting 2.5 grows the heart into its dark rim, so this pass needs the larger box;
        // Fill does not paint beyond the box it is given. The normal-sized heart then covers the
        // middle.
        c.Fill([&](float x, float y) { return sdf(x, y) - 2.5f; }, Paint::Solid(Shade(kRed, 0.5f)), 4, 6, 60, 60);
        c.Fill(sdf, Paint::Vertical(Tint(kRed, 0.35f), kRed, 10, 56), 6, 8, 58, 58);
    });
    // The on-screen joystick.
    Add("joystick_base", 128, 128, {}, [](SpriteCanvas& c) {
        c.FillCircle(64, 64, 62, Paint::Solid({0.05f, 0.08f, 0.16f, 0.35f}));
        c.StrokeCircle(64, 64, 58, 5, Paint::Solid({1, 1, 1, 0.55f}));
        for (int i = 0; i < 4; ++i) {
            float a = i * Mathf::PI / 2;
            // d points outward and n is perpendicular to it. For i = 0 the tip is (114, 64) and
            // the base corners are (104, 71) and (104, 57), short of the ring's inner edge at
            // radius 55.5.
            Vector2 d{std::cos(a), std::sin(a)}, n{-d.y, d.x};
            Vector2 tip = Vector2{64, 64} + d * 50.f, b = Vector2{64, 64} + d * 40.f;
            c.FillPolygon({tip, b + n * 7.f, b - n * 7.f}, Paint::Solid({1, 1, 1, 0.6f}));
        }
    });
    Add("joystick_knob", 96, 96, {}, [kBlue](SpriteCanvas& c) {
        c.FillCircle(48, 50, 44, Paint::Solid(Shade(kBlue, 0.45f)));
        // The gradient rows 7 and 87 are the face's own top and bottom (47 - 40 and 47 + 40); move
        // them along with the circle. The dark disc reaches row 94, so 7 pixels show below.
        c.FillCircle(48, 47, 40, Paint::Vertical(Tint(kBlue, 0.55f), kBlue, 7, 87));
        c.FillRoundRect(26, 14, 70, 40, 13, Paint::Solid({1, 1, 1, 0.4f}));
    });

    // Caret and selection for text input.
    Add("caret", 4, 32, {}, [kInk](SpriteCanvas& c) { c.Clear(kInk); });
}

}  // namespace td
