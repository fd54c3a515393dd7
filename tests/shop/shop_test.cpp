// The bonus shop: what it draws, buying at the edges of the balance, the price buttons'
// press rules and looks, the descriptions, the row that sells nothing, and the exit's
// progress save, also reached from the menu.
#include "shop/screen_run.hpp"

#include "platform/storage/ini_store.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace screentest;
using testsupport::entityOf;

namespace {

// Index 0 is a filler, so that the rows' own numbers 1 to 4 index the array directly.
constexpr double kRowY[] = {0, 470, 620, 770, 920};
constexpr double kInfoX = 195, kPriceX = 350;
constexpr double kExitX = 300, kExitY = 1100;

// Entry 0 is the general text and entry n the description of row n, so a value of the info global
// is also an index here. The comparison is exact: the space that ends entry 3 is part of what the
// shop must draw.
const char* const kTexts[] = {
    "здесь можно приобрести бонусы, которые помогут вам в прохождении игры",
    "щит защитит вас от столкновения с любыми объектами. Действие щита длится 5 секунд, следите за таймером",
    "взрыв уничтожит все препятствия на вашем пути. Бонус действует 5 секунд",
    "этот бонус замедлит скорость полета всех объектов, кроме астронавта. Бонус действует 12 секунд ",
    "этот бонус будет доступен позже",
};

// Each string is a name=value global handed to the run as --set. Each call makes a Screen with a
// new save folder, so a test that reads the save file has to keep the Screen in a variable.
Screen shop(std::vector<std::string> sets = {})
{
    return Screen("magaz", std::move(sets));
}
std::string clickPrice(int row)
{
    return click(kPriceX, kRowY[row]);
}
std::string clickInfo(int row)
{
    return click(kInfoX, kRowY[row]);
}

// The texts of a draws line in one font, each once (the outline's four copies dropped).
std::vector<json> textsIn(const json& draws, const std::string& font)
{
    std::vector<json> out;
    // Colour 0 alone marks an outline copy, so a text really drawn in that colour would be dropped
    // too. The type is tested first because a const json object must not be indexed by a key it
    // lacks.
    for (const auto& d : draws["draws"])
        if (d["type"] == "text" && d["font"] == font && d["colour"] != 0) out.push_back(d);
    return out;
}

TEST(Shop, DrawsTheBackdropBalanceDescriptionAndCountsInFrontOfWhichItsButtonsStand)
{
    // With info set to 3, the 0 expected below proves a reset on entry and not a mere default. The
    // half in the balance brings out the two-decimal form.
    const auto run = shop({"info=3", "kolvokriptonit=1234.5", "bonus1=7"}).play("wait 1\ndump\ndraws\n");
    const auto d = run.dumps().at(0);
    EXPECT_EQ(d["globals"]["info"], 0) << "each entry starts with the general text";
    EXPECT_EQ(entityOf(d, "controlmagaz")["depth"], 0);
    for (const char* kind : {"info1", "info2", "info3", "info4", "cena1", "cena2", "cena3", "cena4", "exit_button1"})
        EXPECT_EQ(entityOf(d, kind)["depth"], -2) << kind;
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(entityOf(d, "info" + std::to_string(n))["y"], kRowY[n]);
        EXPECT_EQ(entityOf(d, "cena" + std::to_string(n))["y"], kRowY[n]);
    }
    EXPECT_EQ(entityOf(d, "cena4")["look"], "sprcena4");
    EXPECT_EQ(entityOf(d, "info1")["look"], "sprinfo");
    EXPECT_EQ(entityOf(d, "exit_button1")["look"], "sprbuttonmenu");

    const auto& draws = run.draws().at(0);
    const auto looks = spriteLooks(draws);
    // Fatal on failure, since begin() + 6 below would run past the end of a shorter list.
    ASSERT_GE(looks.size(), 6u);
    EXPECT_EQ(
        std::vector<std::string>(looks.begin(), looks.begin() + 6),
        (std::vector<std::string>{"sprfonmagaz", "sprramka3", "shopbonus1", "shopbonus2", "shopbonus3", "shopbonus4"}));
    const auto balance = textsIn(draws, "font01");
    ASSERT_EQ(balance.size(), 1u);
    EXPECT_EQ(balance[0]["text"], "1234.50");
    EXPECT_EQ(balance[0]["colour"], 16382624);
    EXPECT_EQ(balance[0]["sep"], 35);
    EXPECT_EQ(balance[0]["halign"], "center");
    EXPECT_EQ(balance[0]["valign"], "middle");
    const auto text = textsIn(draws, "font4");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0]["text"], kTexts[0]);
    EXPECT_EQ(text[0]["colour"], 16777215);
    EXPECT_EQ(text[0]["sep"], 30);
    EXPECT_EQ(text[0]["width"], 480);
    const auto counts = textsIn(draws, "font5");
    ASSERT_EQ(counts.size(), 3u) << "row 4 shows no count";
    const char* expected[] = {"7", "4", "5"};
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(counts[n]["text"], expected[n]);
        EXPECT_EQ(counts[n]["y"], kRowY[n + 1]);
        EXPECT_EQ(counts[n]["colour"], 16382624);
    }
    // Every text has its black outline: four copies before it.
    std::size_t outlines = 0;
    for (const auto& t : draws["draws"]) outlines += t["type"] == "text" && t["colour"] == 0;
    // One balance, one description and three counts make five texts, so twenty copies in all.
    EXPECT_EQ(outlines, 4u * 5u);
}

TEST(Shop, BuysAPieceExactlyWhileTheBalanceCoversThePrice)
{
    // Each price is tried at exactly its amount and at one less. At 299.6 the third tag wears its
    // _3 look, yet the purchase is expected to go through and leave -0.4, so look and purchase are
    // checked separately.
    const struct {
        int row;
        double balance;
        bool buys;
        const char* lookBefore;
        const char* count;
        double countBefore;
    } cases[] = {
        {1, 600, true, "sprcena1", "bonus1", 3},     {1, 599, false, "sprcena1_3", "bonus1", 3},
        {2, 500, true, "sprcena2", "bonus2", 4},     {2, 499, false, "sprcena2_3", "bonus2", 4},
        {3, 300, true, "sprcena3", "bonus3", 5},     {3, 299, false, "sprcena3_3", "bonus3", 5},
        {3, 299.6, true, "sprcena3_3", "bonus3", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " with " + std::to_string(c.balance));
        const std::string kind = "cena" + std::to_string(c.row);
        // The script yields two dumps, d[0] before the click and d[1] after it, but a single draws
        // line, taken after the click.
        const auto run = shop({"kolvokriptonit=" + std::to_string(c.balance)})
                             .play("wait 1\ndump\n" + clickPrice(c.row) + "dump\ndraws\n");
        const auto d = run.dumps();
        EXPECT_EQ(entityOf(d[0], kind)["look"], c.lookBefore);
        const double price = c.row == 1 ? 600 : c.row == 2 ? 500 : 300;
        const auto& g = d[1]["globals"];
        EXPECT_NEAR(num(g["kolvokriptonit"]), c.buys ? c.balance - price : c.balance, 1e-9);
        EXPECT_EQ(g[c.count], c.countBefore + (c.buys ? 1 : 0));
        // The new balance and count show in the frame of the purchase.
        const double after = c.buys ? c.balance - price : c.balance;
        char text[32];
        // A whole balance is expected without decimals and a fractional one with two: 600 - 600
        // shows as 0, and 299.6 - 300 as -0.40.
        std::snprintf(text, sizeof text, after == std::floor(after) ? "%.0f" : "%.2f", after);
        EXPECT_EQ(textsIn(run.draws()[0], "font01").at(0)["text"], text);
        EXPECT_EQ(textsIn(run.draws()[0], "font5").at(c.row - 1)["text"],
                  std::to_string(static_cast<int>(c.countBefore) + (c.buys ? 1 : 0)));
        // Only a purchase that empties the balance exactly is checked: sprcena1 at 600 must turn
        // into sprcena1_3. The 299.6 case ends at -0.4 and is passed over, as its look carries the
        // suffix already.
        if (c.buys && after == 0) {
            EXPECT_EQ(entityOf(d[1], kind)["look"], std::string(c.lookBefore) + "_3");
        }
    }
}

// Eight shields at 600 cost 4800 of the starting 5000 and leave 200. That is also below the prices
// 500 and 300, so after the refused ninth click all three tags must wear their _3 look.
TEST(Shop, EightShieldsFromAFreshBalanceAndTheNinthRefused)
{
    std::string script;
    for (int i = 0; i < 9; ++i) script += clickPrice(1) + "dump\ndraws\n";
    const auto run = shop().play(script);
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 9u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(d[i]["globals"]["kolvokriptonit"], 5000 - 600 * (i + 1)) << "shield " << i + 1;
        EXPECT_EQ(d[i]["globals"]["bonus1"], 3 + i + 1) << "shield " << i + 1;
        EXPECT_EQ(textsIn(run.draws()[i], "font5").at(0)["text"], std::to_string(3 + i + 1));
    }
    EXPECT_EQ(d[8]["globals"]["kolvokriptonit"], 200);
    EXPECT_EQ(d[8]["globals"]["bonus1"], 11);
    EXPECT_EQ(entityOf(d[8], "cena1")["look"], "sprcena1_3");
    EXPECT_EQ(entityOf(d[8], "cena2")["look"], "sprcena2_3");
    EXPECT_EQ(entityOf(d[8], "cena3")["look"], "sprcena3_3");
}

TEST(Shop, PriceButtonsBuyOnAnyReleaseAndKeepThePressedLookUntilOne)
{
    // Both gestures run in one session, so the second starts with the tag still in its pressed
    // look. Only a release over the tag restores it; the release at 100 1000 leaves it as it was.
    const auto run = shop().play(
        // Pressed on the shield's price and slid off: pressed look, nothing bought.
        "press 350 470\nwait 1\ndump\nmove 100 1000\nwait 1\ndump\nrelease 100 1000\nwait 1\ndump\n"
        // A press begun elsewhere and released over it buys and restores the normal look.
        "press 100 1000\nwait 1\nmove 350 470\nwait 1\nrelease 350 470\nwait 1\ndump\n");
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(entityOf(d[0], "cena1")["look"], "sprcena1_2");
    EXPECT_EQ(fieldsOf(d[0], "cena1")["nazatie"], 1);
    EXPECT_EQ(entityOf(d[1], "cena1")["look"], "sprcena1_2");
    EXPECT_EQ(entityOf(d[2], "cena1")["look"], "sprcena1_2");
    EXPECT_EQ(d[2]["globals"]["bonus1"], 3);
    EXPECT_EQ(entityOf(d[3], "cena1")["look"], "sprcena1");
    EXPECT_EQ(fieldsOf(d[3], "cena1")["nazatie"], 0);
    EXPECT_EQ(d[3]["globals"]["bonus1"], 4);
    EXPECT_EQ(d[3]["globals"]["kolvokriptonit"], 4400);
}

TEST(Shop, InfoButtonsShowTheirRowsTextAndAPressOnAnyPriceTheGeneralOne)
{
    for (int row = 1; row <= 4; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        // The balance covers no price: a press on an unaffordable one restores the text too.
        const auto run =
            shop({"kolvokriptonit=10"}).play(clickInfo(row) + "dump\ndraws\npress 350 620\nwait 1\ndump\ndraws\n");
        // The first dump follows the info click, the second a press on row 2's price that is never
        // released: the press alone brings info back to 0.
        EXPECT_EQ(run.dumps()[0]["globals"]["info"], row);
        EXPECT_EQ(textsIn(run.draws()[0], "font4").at(0)["text"], kTexts[row]);
        EXPECT_EQ(run.dumps()[1]["globals"]["info"], 0);
        EXPECT_EQ(textsIn(run.draws()[1], "font4").at(0)["text"], kTexts[0]);
    }

    // An info button acts only after a press that began on it.
    const auto run = shop().play(
        "press 350 1000\nwait 1\nmove 195 620\nwait 1\nrelease 195 620\nwait 1\ndump\n"
        "press 195 620\nwait 1\ndump\nmove 350 1000\nwait 1\nrelease 350 1000\nwait 1\ndump\n");
    const auto d = run.dumps();
    EXPECT_EQ(d[0]["globals"]["info"], 0);
    EXPECT_EQ(entityOf(d[1], "info2")["look"], "sprinfo1");
    // Sliding off and releasing elsewhere puts the normal look back, unlike on a price tag, which
    // keeps its pressed one.
    EXPECT_EQ(entityOf(d[2], "info2")["look"], "sprinfo");
    EXPECT_EQ(d[2]["globals"]["info"], 0);
}

TEST(Shop, TheFourthRowsTagDoesNothing)
{
    // Entering the shop resets info, so the 4 expected below comes from the click on the fourth
    // info button. That it outlasts the click on the fourth tag shows that this tag does not bring
    // back the general text.
    const auto run = shop({"info=4"}).play(clickInfo(4) + clickPrice(4) + "dump\n");
    const auto& g = run.dumps().at(0)["globals"];
    EXPECT_EQ(g["info"], 4);
    EXPECT_EQ(g["kolvokriptonit"], 5000);
    EXPECT_EQ(g["bonus1"], 3);
    EXPECT_EQ(g["bonus2"], 4);
    EXPECT_EQ(g["bonus3"], 5);
    EXPECT_EQ(entityOf(run.dumps()[0], "cena4")["look"], "sprcena4");
}

TEST(Shop, PurchasesReachTheFileOnlyThroughTheExitWhichWritesTheProgressAlone)
{
    // The value of stepen2 must turn up in the file as star2, while muz and colorvsp are set so
    // that the run has values the exit must leave out.
    Screen s = shop({"stepen2=3", "muz=0", "colorvsp=6"});
    const auto run = s.play(clickPrice(2) + clickPrice(3) + "dump\n" + click(kExitX, kExitY) + "dump\n");
    EXPECT_EQ(run.dumps()[0]["room"], "magaz");
    EXPECT_EQ(run.dumps()[1]["room"], "menu");
    rt::IniStore store(s.saveDir);
    // The fallback -1 tells a key that was not written from one that holds 0, as star16 does. The
    // balance is 5000 - 500 - 300 = 4200, and bonus1 is written although none was bought.
    EXPECT_EQ(store.readReal("stars", "kriptonit", "kript", -1), 4200);
    EXPECT_EQ(store.readReal("stars", "bonus1", "bonus1", -1), 3);
    EXPECT_EQ(store.readReal("stars", "bonus1", "bonus2", -1), 5);
    EXPECT_EQ(store.readReal("stars", "bonus1", "bonus3", -1), 6);
    EXPECT_EQ(store.readReal("stars", "star1", "star2", -1), 3);
    EXPECT_EQ(store.readReal("stars", "star1", "star16", -1), 0);
    EXPECT_EQ(store.readReal("stars", "zvuk", "muz", -1), -1);
    EXPECT_EQ(store.readReal("stars", "color", "color", -1), -1);
    EXPECT_EQ(store.readReal("stars", "obuch", "obuch", -1), -1);
}

TEST(Shop, ExitNeedsAPressThatBeganOnItOrTheBackKey)
{
    // Both runs share this Screen's save folder, so the check that there is no stars file has to
    // come before the second run, whose back key writes one.
    Screen s = shop();
    const auto slid = s.play(
        "press 100 1000\nwait 1\nmove 300 1100\nwait 1\nrelease 300 1100\nwait 1\ndump\n"
        "press 300 1100\nwait 1\nmove 100 1000\nwait 1\nmove 300 1100\nwait 1\n"
        "release 300 1100\nwait 1\ndump\n");
    // The first gesture only ends on the exit; the second begins there, slides off and returns
    // before the release. Both stay in the shop, so sliding off cancels the press.
    EXPECT_EQ(slid.dumps()[0]["room"], "magaz");
    EXPECT_EQ(slid.dumps()[1]["room"], "magaz");
    EXPECT_FALSE(std::filesystem::exists(s.saveDir / "stars"));

    const auto back = s.play(clickPrice(1) + "key back\nwait 1\ndump\n");
    EXPECT_EQ(back.dumps()[0]["room"], "menu");
    rt::IniStore store(s.saveDir);
    // The first run saved nothing, so the count starts from 3 again and one shield makes it 4.
    EXPECT_EQ(store.readReal("stars", "bonus1", "bonus1", -1), 4);
}

TEST(Shop, FromTheMenuAndBack)
{
    // The menu's shop button, a purchase, the exit, and the menu's balance.
    Screen s("menu", {"obuchenie=1", "dostup1=1"});
    // The only draws line is taken after the return to the menu, so the 4400 looked for below,
    // 5000 - 600, is a text drawn there and not the shop's balance.
    const auto run = s.play("wait 45\ntap 105 925\nwait 1\ndump\n" + clickPrice(1) + click(kExitX, kExitY) +
                            "wait 1\ndump\ndraws\n");
    EXPECT_EQ(run.dumps()[0]["room"], "magaz");
    EXPECT_EQ(run.dumps()[1]["room"], "menu");
    EXPECT_EQ(run.dumps()[1]["globals"]["kolvokriptonit"], 4400);
    bool shown = false;
    for (const auto& t : run.draws()[0]["draws"]) shown |= t["type"] == "text" && t["text"] == "4400";
    EXPECT_TRUE(shown);
}

}  // namespace
