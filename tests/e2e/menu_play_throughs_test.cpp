// Play-throughs of the menus in the headless runner, seeded and scripted, each checked by its trace (the
// scenes shown, sounds, volumes, host calls, stored settings) and by scene dumps where the trace cannot
// tell: the language chooser closed and picked, the picker's pages turned both ways, the piece-count
// chooser confirmed and cancelled, the back key in every menu view, and the settings panels' music,
// effects and share on the home screen and in the play scene. A picked language is also held against a
// device of that language: the same captions, and the cheers in its voice.
#include "runner_process.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace runner_test;

// The common way in: English device, one seed, 512 x 384 (the design area is stretched to it).
constexpr const char* kOptions = "--seed 7 --lang en ";

Played play(const std::string& name, const std::string& script, const std::string& options = "") {
    return runRunner(fs::path(JIGSAW_E2E_OUT) / "menus" / name, JIGSAW_RUNNER, kOptions + options, script);
}

// A script of tests/e2e/menus (the runner plays it alone too: `jigsaw --headless --seed 7 --lang en --script
// FILE`); "" when it cannot be read.
std::string scriptFile(const std::string& name) {
    std::ifstream in(fs::path(JIGSAW_E2E_SCRIPTS) / (name + ".txt"));
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : "";
}

// A trace line a run must show (or must not): the fields it has, and the game times it may come at.
struct Line {
    json fields;
    double from = 0, to = 1e9;
    int times = -1; // -1: at least once
};

int count(const Played& r, const Line& l) {
    int n = 0;
    for (const json& e : r.trace) {
        const double t = e.value("t", 0.0);
        if (t < l.from || t > l.to) continue;
        bool all = true;
        for (const auto& [key, value] : l.fields.items())
            all = all && e.contains(key) && e[key] == value;
        n += all;
    }
    return n;
}

json effect(const std::string& file) {
    return {{"kind", "effect"}, {"op", "play"}, {"file", file}};
}
json volume(const std::string& which, double value) {
    return {{"kind", "volume"}, {which, value}};
}
json host(const std::string& method) {
    return {{"kind", "host"}, {"method", method}};
}
json log(const std::string& text) {
    return {{"kind", "log"}, {"text", text}};
}
json store(const std::string& key) {
    return {{"kind", "store"}, {"key", key}};
}
json screen(const std::string& name) {
    return {{"kind", "host"}, {"method", "sendScreen"}, {"args", {name}}};
}

// Dump checks.
bool hasClass(const json& dump, const std::string& cls) {
    return findNode(dump, [&](const json& n) { return n.value("class", "") == cls; }) != nullptr;
}
std::string buttonImage(const json& dump, int tag) {
    const json* b = findNode(dump, [&](const json& n) {
        return n.value("type", "") == "MenuItemImage" && n.value("tag", -2) == tag;
    });
    return b ? b->value("file", "") : "";
}
// The picker's thumbnails a child can see: at full size and inside the window.
std::set<int> thumbnailsShown(const json& dump) {
    std::vector<const json*> nodes;
    collect(
        dump, [](const json& n) { return n.value("file", "").rfind("Level_", 0) == 0; }, nodes);
    std::set<int> shown;
    for (const json* n : nodes) {
        const std::string f = n->value("file", "");
        const int k = std::atoi(f.c_str() + 6);
        const auto& b = (*n)["bbox"];
        const double x = b[0], y = b[1], w = b[2], h = b[3];
        if (k > 0 && w > 100 && h > 100 && x >= 0 && y >= 0 && x + w <= 1024 && y + h <= 768) shown.insert(k);
    }
    return shown;
}
std::set<int> range(int from, int to) {
    std::set<int> s;
    for (int i = from; i <= to; ++i)
        s.insert(i);
    return s;
}
int pieces(const json& dump, const std::string& prefix) {
    std::vector<const json*> nodes;
    collect(
        dump,
        [&](const json& n) {
            return n.value("type", "") == "JigsawSprite" &&
                   n.value("file", "").find(prefix) != std::string::npos;
        },
        nodes);
    return int(nodes.size());
}

// A way through the menus: its script is tests/e2e/menus/<name>.txt, on the runner's clock (the home screen
// takes touch 3 s after it comes up at 0.2 s, the picker's thumbnails answer 4.5 s after it is built, the
// piece-count chooser 1 s after).
struct MenuWay {
    const char* name;
    std::vector<std::string> screens; // shown in this order, the fades left out
    std::vector<Line> shows;
    std::vector<Line> never;
    std::function<void(const Played&)> dumps; // what the trace cannot tell
    std::string options = "";
};

std::vector<std::string> way(std::initializer_list<const char*> after) {
    std::vector<std::string> w{"SplashActivity", "Main_Screen"};
    w.insert(w.end(), after.begin(), after.end());
    return w;
}
std::vector<Line> plus(std::vector<Line> lines, std::initializer_list<Line> more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// The stored language and the host's language call (made once at launch) stay as they were.
const std::vector<Line> kLanguageUntouched{
    {store("IsLocalAppLanguage")}, {store("MyMultiLanguageID")}, {host("call_multilang"), 0.1}};

std::vector<Line> switches(double off, double effectsOff, double on, double effectsOn, double share) {
    return {
        {volume("music", 0.0), off, off + 0.1, 1},
        {volume("effects", 0.0), effectsOff, effectsOff + 0.1, 1},
        {volume("music", 1.0), on, on + 0.1, 1},
        {volume("effects", 1.0), effectsOn, effectsOn + 0.1, 1},
        {effect("Other button.mp3"), off, off + 0.1, 1},
        {host("SaveImageAndroidJNI"), share, share + 0.1, 1},
        {log("shared picture saved to data/Image_Save.png"), share, share + 0.1, 1},
    };
}

void switchImages(const Played& r) {
    const json off = r.dump("off.json"), on = r.dump("on.json");
    EXPECT_EQ(buttonImage(off, 1002), "Setting_Soundoff.png");
    EXPECT_EQ(buttonImage(off, 1003), "Setting_Mic-ff.png");
    EXPECT_EQ(buttonImage(on, 1002), "Setting_Soundon.png");
    EXPECT_EQ(buttonImage(on, 1003), "Setting_Micon.png");
    EXPECT_TRUE(fs::exists(r.dir / "data" / "Image_Save.png")) << "the shared picture";
}

void noChooser(const Played& r) {
    EXPECT_FALSE(hasClass(r.dump("after.json"), "LanguageSelection")) << "the chooser is gone";
}

std::vector<MenuWay> ways() {
    return {
        // The language chooser, left without a pick: by its close button or the back key, over the home
        // screen and over the picker. Nothing is stored, and the screen below answers again.
        {"ChooserClosedOnHome",
         way({"Level_Screen"}),
         {{effect("Other button.mp3"), 4.5, 4.6},
          {host("showMore"), 4.5, 4.6},
          {host("mainScreenTrue"), 4.5, 4.6}},
         kLanguageUntouched,
         noChooser},
        {"ChooserClosedByTheBackKeyOnHome",
         way({"Level_Screen"}),
         {{log("Back Key Click"), 4.5, 4.6, 1},
          {host("showMore"), 4.5, 4.6},
          {host("mainScreenTrue"), 4.5, 4.6}},
         plus(kLanguageUntouched, {{log("Open Web View......")}, {host("getInstance")}}),
         noChooser},
        {"ChooserClosedOnThePicker",
         way({"Level_Screen", "selectionConfirm"}),
         {{effect("Other button.mp3"), 7.5, 7.6},
          {host("showMore"), 7.5, 7.6},
          {effect("Selected_Animal_1.mp3"), 9.0, 9.1}},
         plus(kLanguageUntouched, {{host("mainScreenTrue"), 4.0}}),
         noChooser},
        {"ChooserClosedByTheBackKeyOnThePicker",
         way({"Level_Screen", "selectionConfirm"}),
         {{host("showMore"), 7.5, 7.6}, {effect("Selected_Animal_1.mp3"), 9.0, 9.1}},
         plus(kLanguageUntouched, {{host("mainScreenTrue"), 4.0}}),
         noChooser},
        // A pick from the picker also ends on a new home screen, at once.
        {"LanguagePickedOnThePicker",
         way({"Level_Screen", "Main_Screen"}),
         {{{{"kind", "store"}, {"key", "IsLocalAppLanguage"}, {"value", true}}, 7.5, 7.6, 1},
          {{{"kind", "store"}, {"key", "MyMultiLanguageID"}, {"value", 3}}, 7.5, 7.6, 1},
          {{{"kind", "host"}, {"method", "call_multilang"}, {"args", {"3"}}}, 7.5, 7.6, 1},
          {{{"kind", "scene"}, {"name", "Main_Screen"}}, 7.6, 7.7, 1}},
         {{{{"kind", "scene"}, {"name", "CCTransitionRoundFade"}}, 7.5}},
         nullptr},

        // The picker's pages: the dimmed arrow does nothing, next shows page 2, previous page 1 again.
        {"PickerPagesTurnedBothWays",
         way({"Level_Screen"}),
         {{effect("tap button.mp3"), 9.5, 9.6, 1},
          {effect("tap button.mp3"), 11.6, 11.7, 1},
          {effect("sheet Swoosh.mp3"), 9.0, 13.5, 2}},
         {{effect("tap button.mp3"), 9.0, 9.1}},
         [](const Played& r) {
             EXPECT_EQ(thumbnailsShown(r.dump("page1.json")), range(1, 12));
             EXPECT_EQ(thumbnailsShown(r.dump("page2.json")), range(13, 24));
             EXPECT_EQ(thumbnailsShown(r.dump("again.json")), range(1, 12));
         }},

        // The page last shown survives the picker: left for home on page 2, it opens on page 2 again.
        {"PickerReopensOnTheLastPage",
         way({"Level_Screen", "Main_Screen", "Level_Screen"}),
         {{effect("sheet Swoosh.mp3"), 9.0, 23.5, 1}},
         {},
         [](const Played& r) {
             const json d = r.dump("again.json");
             EXPECT_EQ(thumbnailsShown(d), range(13, 24));
             const json* next = findFile(d, "Level_next.png");
             const json* previous = findFile(d, "Level_pre.png");
             ASSERT_TRUE(next && previous);
             EXPECT_EQ(next->value("opacity", 0), 150) << "next is the dimmed arrow on page 2";
             EXPECT_EQ(previous->value("opacity", 0), 255);
         }},

        // The piece-count chooser: continue, 3 rows, start: a play scene of 3 x 2 pieces; or cancel.
        {"ChooserConfirmedStartsThatGrid",
         way({"Level_Screen", "selectionConfirm", "selectionConfirm", "RND"}),
         {{effect("CHOOSE THE NUMBER OF PIECES.mp3")}, {screen("TWK_PlayArea"), 16.2}},
         {},
         [](const Played& r) {
             const json d = r.dump("play.json");
             EXPECT_EQ(pieces(d, "Puzzle_3B2_"), 6) << "3 rows of 2";
             EXPECT_EQ(pieces(d, "Original_Image_1.png"), 6) << "of animal 1";
         }},
        {"ChooserCancelledBackToThePicker",
         way({"Level_Screen", "selectionConfirm", "Level_Screen"}),
         {{effect("Other button.mp3"), 12.5, 12.6, 1}},
         {{screen("TWK_PlayArea")}, {{{"kind", "scene"}, {"name", "RND"}}}},
         nullptr},

        // The back key in each menu view.
        {"BackKeyOnHome",
         way({}),
         {{log("Open Web View......"), 3.5, 3.6, 1},
          {{{"kind", "host"}, {"class", "com/example/jigsaw/tumblewick"}, {"method", "getInstance"}},
           3.5,
           3.6,
           1},
          {log("Back Key Click"), 3.5, 3.6, 1}},
         {{log("Back Key Click"), 0, 3.4}},
         nullptr},
        {"BackKeyOnThePicker", way({"Level_Screen", "Main_Screen"}), {}, {}, nullptr},
        {"BackKeyOnTheConfirmation",
         way({"Level_Screen", "selectionConfirm", "Level_Screen"}),
         {},
         {},
         nullptr},
        {"BackKeyOnTheChoice",
         way({"Level_Screen", "selectionConfirm", "selectionConfirm", "selectionConfirm"}),
         {},
         {},
         [](const Played& r) {
             const json d = r.dump("after.json");
             std::vector<const json*> buttons;
             collect(
                 d, [](const json& n) { return n.value("file", "") == "button.png"; }, buttons);
             EXPECT_EQ(buttons.size(), 2u) << "continue and cancel: the confirmation view";
             EXPECT_EQ(findFile(d, "white.png"), nullptr) << "no drop-down boxes";
         }},
        // Back from the choice view to the confirmation and on again: the boxes show 2 and 2 once more, but
        // the 3 rows chosen before still hold; the back key after start does nothing.
        {"ChoiceKeptOverTheBackKey",
         way({"Level_Screen", "selectionConfirm", "selectionConfirm", "selectionConfirm", "selectionConfirm",
              "RND"}),
         {},
         {},
         [](const Played& r) { EXPECT_EQ(pieces(r.dump("play.json"), "Puzzle_3B2_"), 6); }},
        {"BackButtonOnTheChoice",
         way({"Level_Screen", "selectionConfirm", "selectionConfirm", "Level_Screen"}),
         {},
         {},
         nullptr},

        // The settings bars: music and effects off and on again (their volumes and pictures), and share.
        {"HomePanelSwitchesAndShare",
         way({}),
         plus(switches(5.7, 6.0, 7.0, 7.3, 8.0),
              {{host("SaveImageAndroidJNI"), 8.5, 10.4, 0}, {host("SaveImageAndroidJNI"), 10.5, 10.6, 1}}),
         {{{{"kind", "store"}}, 0.1}, {{{"kind", "music"}}, 0.3}},
         switchImages},
        // The play scene's bar stands outside the window (a child never meets it); the runner's touches
        // reach it there all the same: settings, then back, music, effects, share to its left.
        {"PlayPanelSwitchesShareAndBack",
         {"SplashActivity", "RND", "Level_Screen"},
         plus(switches(6.2, 6.5, 7.0, 7.3, 8.0),
              {{{{"kind", "scene"}, {"name", "CCTransitionRoundFade"}}, 9.5, 9.6, 1}}),
         {{{{"kind", "store"}}, 0.1}, {{{"kind", "music"}}, 0.1, 9.4}},
         switchImages,
         "--scene play --picture 2 --grid 2x2"},
    };
}

// gtest names a failing case by this rather than by its bytes.
void PrintTo(const MenuWay& w, std::ostream* os) {
    *os << w.name;
}

class MenuWays : public testing::TestWithParam<MenuWay> {};

TEST_P(MenuWays, GoWhereTheyLead) {
    const MenuWay& w = GetParam();
    const std::string script = scriptFile(w.name);
    ASSERT_FALSE(script.empty()) << "no script " << w.name << ".txt in " << JIGSAW_E2E_SCRIPTS;
    const Played r = play(w.name, script, w.options);
    EXPECT_EQ(r.screens(), w.screens);
    for (const Line& l : w.shows) {
        const int n = count(r, l);
        if (l.times < 0)
            EXPECT_GE(n, 1) << l.fields.dump() << " in [" << l.from << ", " << l.to << "]";
        else
            EXPECT_EQ(n, l.times) << l.fields.dump() << " in [" << l.from << ", " << l.to << "]";
    }
    for (const Line& l : w.never)
        EXPECT_EQ(count(r, l), 0) << "unexpected " << l.fields.dump() << " in [" << l.from << ", " << l.to
                                  << "]";
    if (w.dumps) w.dumps(r);
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuWays, testing::ValuesIn(ways()),
                         [](const testing::TestParamInfo<MenuWay>& i) { return std::string(i.param.name); });

// A language picked in the chooser: stored, told to the host, and from then on the screens read and speak
// as on a device of that language. Belarusian (row 3) is picked on the home screen; the captions of the new
// home screen, the confirmation and the choice view must be those that a Belarusian device shows (and not
// the English ones), and a join in the puzzle that follows must be cheered in language 3's voice.
std::vector<std::string> texts(const json& dump) {
    std::vector<const json*> labels;
    collect(
        dump, [](const json& n) { return n.contains("text"); }, labels);
    std::vector<std::string> out;
    for (const json* l : labels)
        out.push_back((*l)["text"].get<std::string>());
    return out;
}

// The voice files of the twelve cheers, by the language number in their name.
bool isCheer(const std::string& file, int language) {
    static const char* const kCheers[] = {"CLEVER",    "CORRECT",   "EXCELLENT", "FABULOUS",
                                          "FANTASTIC", "lovely",    "superb",    "tarrific",
                                          "too_good",  "very_good", "very_nice", "wow"};
    for (const char* c : kCheers)
        if (file == std::string(c) + "_" + std::to_string(language) + ".mp3") return true;
    return false;
}

// A drag that joins the first piece's layer to a neighbour's: the layer moves by the difference of the two
// layers' places (their pieces then stand as in the picture), grabbed where only the first piece is hit
// first (it is the first layer the play scene tests) and where the whole way stays in the drag band.
std::string joinDrag(const json& dump, double at) {
    struct Piece {
        std::string file;
        json layer, bbox;
    };
    std::vector<Piece> found;
    std::function<void(const json&, const json&)> walk = [&](const json& n, const json& parent) {
        if (n.value("type", "") == "JigsawSprite") found.push_back({n.value("file", ""), parent, n["bbox"]});
        if (n.contains("children"))
            for (const json& c : n["children"])
                walk(c, n);
    };
    walk(dump, json());
    auto piece = [&](const std::string& name) -> const Piece* {
        for (const Piece& p : found)
            if (p.file.find(name) != std::string::npos) return &p;
        return nullptr;
    };
    const Piece* first = piece("_r_1_c_1.png");
    if (!first) return "";
    auto inBand = [](double x, double y) { return x >= 150 && x <= 900 && y >= 150 && y <= 648; };
    for (const char* neighbour : {"_r_1_c_2.png", "_r_2_c_1.png"}) {
        const Piece* other = piece(neighbour);
        if (!other) continue;
        const double dx =
            other->layer["position"][0].get<double>() - first->layer["position"][0].get<double>();
        const double dy =
            other->layer["position"][1].get<double>() - first->layer["position"][1].get<double>();
        const auto& b = first->bbox;
        for (double x = b[0].get<double>() + 10; x < b[0].get<double>() + b[2].get<double>() - 10; x += 10)
            for (double y = b[1].get<double>() + 10; y < b[1].get<double>() + b[3].get<double>() - 10;
                 y += 10)
                if (inBand(x, y) && inBand(x + dx, y + dy))
                    return "at " + std::to_string(at) + " drag " + std::to_string(x) + " " +
                           std::to_string(y) + " " + std::to_string(x + dx) + " " + std::to_string(y + dy) +
                           " 0.5\n";
    }
    return "";
}

TEST(LanguagePicked, ScreensReadAndSpeakAsOnADeviceOfThatLanguage) {
    // Home, the chooser, row 3; then the new home screen's play, animal 1, continue, start (2 x 2).
    const std::string pick = scriptFile("LanguagePickedOnHome");
    const std::string device = scriptFile("LanguageOfTheDevice");
    ASSERT_FALSE(pick.empty() || device.empty()) << "the language scripts in " << JIGSAW_E2E_SCRIPTS;
    const Played planned = play("language-picked", pick + "at 24.1 quit\n");
    EXPECT_EQ(planned.screens(),
              way({"Main_Screen", "Level_Screen", "selectionConfirm", "selectionConfirm", "RND"}));
    const std::string drag = joinDrag(planned.dump("play.json"), 24.1);
    ASSERT_FALSE(drag.empty()) << "no drag found that joins the first piece";
    const Played picked = play("language-picked", pick + drag + "at 27 quit\n");

    EXPECT_EQ(count(picked, {{{"kind", "store"}, {"key", "IsLocalAppLanguage"}, {"value", true}}, 4.5, 4.6}),
              1);
    EXPECT_EQ(count(picked, {{{"kind", "store"}, {"key", "MyMultiLanguageID"}, {"value", 3}}, 4.5, 4.6}), 1);
    EXPECT_EQ(count(picked, {{{"kind", "host"}, {"method", "call_multilang"}, {"args", {"3"}}}, 4.5, 4.6}),
              1);
    EXPECT_EQ(picked.scenes("Main_Screen").size(), 2u) << "a new home screen after the pick";

    // The same screens on a device of that language and on an English one.
    const Played belarusian = play("language-device-be", device, "--lang be");
    const Played english = play("language-device-en", device);
    EXPECT_TRUE(texts(picked.dump("before.json")).empty()) << "English: the title is a picture";
    for (const char* screen : {"home.json", "confirm.json", "choice.json"}) {
        const auto shown = texts(picked.dump(screen));
        EXPECT_FALSE(shown.empty()) << screen;
        EXPECT_EQ(shown, texts(belarusian.dump(screen))) << screen;
        EXPECT_NE(shown, texts(english.dump(screen))) << screen;
    }

    // The join is cheered in the picked language's voice.
    int cheers = 0, otherVoices = 0;
    for (const json& e : picked.events("effect")) {
        if (e.value("op", "") != "play") continue;
        const std::string f = e.value("file", "");
        cheers += isCheer(f, 3);
        otherVoices += isCheer(f, 13);
    }
    EXPECT_EQ(picked.played("put sound.mp3").size(), 1u) << "the drag joined two pieces";
    EXPECT_EQ(cheers, 1);
    EXPECT_EQ(otherVoices, 0);
}

} // namespace
