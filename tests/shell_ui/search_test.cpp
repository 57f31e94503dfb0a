/*
 * Checks the goods search from the bare name matching up to the window around it, and the size,
 * look and position of a wait window. The matching is tried on a small fixed list first; the
 * window tests then load that same list, submit texts, and read the outcome from the grid's model
 * and from the goodsChosen and backToCaller signals. What Enter in the grid does depends on the
 * caller last given to showFor and on whether the grid has rows. Where the names come late or fail
 * to come, a separate window is used that has not been given any yet.
 */
#include "shell/ui/search.h"
#include "shell/ui/please_wait.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <ostream>

using namespace shell;

namespace {

// Names as the goods table holds them: mixed case, blanks around.
GoodsNames sampleNames() {
  // The order of adding matters, since results come in list order: "молоко" gives 1 and then 3.
  // Each name also has a blank between its words, which the blank-only case relies on.
  GoodsNames names;
  names.add(QStringLiteral("1"), QStringLiteral("  Молоко 3,2% "));
  names.add(QStringLiteral("2"), QStringLiteral("Хлеб бородинский"));
  names.add(QStringLiteral("3"), QStringLiteral("МОЛОКО топлёное"));
  names.add(QStringLiteral("4"), QStringLiteral("Milk shake"));
  names.add(QStringLiteral("5"), QStringLiteral("Ёлочная игрушка"));
  return names;
}

struct SearchCase {
  const char* name;
  const char* text;
  std::vector<const char*> keys;
};
// GoogleTest finds this by the argument's type and prints the case name in a failure instead of
// the struct's raw bytes.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class SearchGoodsNames : public testing::TestWithParam<SearchCase> {};

TEST_P(SearchGoodsNames, FindsKeysInListOrder) {
  const QList<GoodsFound> found = searchGoodsNames(sampleNames(), QString::fromUtf8(GetParam().text));
  QStringList keys;
  for (const GoodsFound& item : found) keys << item.fid;
  QStringList expected;
  for (const char* key : GetParam().keys) expected << QString::fromUtf8(key);
  EXPECT_EQ(keys, expected);
}

// Matching ignores case, so "ОРОД" is found inside "Хлеб бородинский". The text searched for is
// not trimmed: one blank matches all five names, while "% " finds nothing, because the blank after
// "3,2%" was cut from the name. An empty text is contained in every string, yet it must find
// nothing. The case names become part of the test names, where GoogleTest accepts just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, SearchGoodsNames,
                         testing::Values(SearchCase{"lower_case_cyrillic_any_case_in_name", "молоко", {"1", "3"}},
                                         SearchCase{"middle_of_name", "ОРОД", {"2"}},
                                         SearchCase{"yo_upper_cased", "ёлоч", {"5"}},
                                         SearchCase{"yo_inside_word", "тОплЁн", {"3"}},
                                         SearchCase{"latin", "shake", {"4"}},
                                         SearchCase{"digits_and_signs", "3,2%", {"1"}},
                                         SearchCase{"blank_matches_inner_blanks", " ", {"1", "2", "3", "4", "5"}},
                                         SearchCase{"empty_finds_nothing", "", {}}, SearchCase{"no_match", "сыр", {}},
                                         SearchCase{"trimmed_names_have_no_outer_blank", "% ", {}}),
                         [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST(SearchGoodsNames, ShowsNamesTrimmedAndUpperCased) {
  const QList<GoodsFound> found = searchGoodsNames(sampleNames(), QStringLiteral("молоко"));
  ASSERT_EQ(found.size(), 2);
  EXPECT_EQ(found[0], (GoodsFound{QStringLiteral("1"), QStringLiteral("МОЛОКО 3,2%")}));
  EXPECT_EQ(found[1], (GoodsFound{QStringLiteral("3"), QStringLiteral("МОЛОКО ТОПЛЁНОЕ")}));
}

TEST(SearchGoodsNames, NameWithoutKeyIsNotOffered) {
  GoodsNames names = sampleNames();
  // Appending to ls_descr directly bypasses add, so this sixth name matches the text but has no
  // key to go with it. The result must stay at the two names that have one.
  names.ls_descr << QStringLiteral("МОЛОКО БЕЗ КЛЮЧА");
  const QList<GoodsFound> found = searchGoodsNames(names, QStringLiteral("молоко"));
  EXPECT_EQ(found.size(), 2);
}

// Each test starts with the names already loaded and the window shown for the goods list, so a
// search runs at once.
class SearchWindow : public testing::Test {
 protected:
  void SetUp() override {
    window_.setGoodsNames(sampleNames());
    window_.showFor(kSearchGoodsList, {10, 20});
  }

  void search(const QString& text) {
    window_.cb_search->setEditText(text);
    // The combo box has the focus: the window system hands it the key.
    QTest::keyClick(window_.cb_search, Qt::Key_Return);
  }
  // Column 0 of the grid holds the key and column 1 the name; the keys are read from the model,
  // top row first.
  QStringList gridKeys() const {
    QStringList keys;
    const QAbstractItemModel* grid = window_.StringGrid1->model();
    for (int row = 0; row < grid->rowCount(); ++row) keys << grid->index(row, 0).data().toString();
    return keys;
  }

  // The order of these members matters: services_ is built on db_ and window_ on services_, and
  // they are destroyed in reverse, so the window goes first.
  Db db_;
  ShellServices services_{db_};
  Tf_search window_{FormEnvironment{}, services_};
};

TEST_F(SearchWindow, EnterSearchesFillsGridAndKeepsEveryTextInHistory) {
  EXPECT_EQ(services_.session.search_caller, kSearchGoodsList);
  // The window opens 250 pixels below the point it is given, at the same x: 20 + 250 = 270.
  EXPECT_EQ(window_.pos(), QPoint(10, 270));

  search(QStringLiteral("молоко"));
  EXPECT_EQ(gridKeys(), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
  EXPECT_EQ(window_.StringGrid1->model()->index(1, 1).data().toString(), QStringLiteral("МОЛОКО ТОПЛЁНОЕ"));
  // Filling the grid makes its first row current, so a key is ready without a click.
  EXPECT_EQ(window_.currentKey(), QStringLiteral("1"));
  EXPECT_EQ(window_.cb_search->currentText(), QStringLiteral("молоко"));

  search(QStringLiteral("молоко"));
  search(QStringLiteral("сыр"));
  EXPECT_TRUE(gridKeys().isEmpty());
  search(QString());
  // Four texts were submitted and three are kept: the repeated one is stored twice, the one
  // without hits is stored too, and the empty one is not.
  EXPECT_EQ(window_.cb_search->items(),
            (QStringList{QStringLiteral("молоко"), QStringLiteral("молоко"), QStringLiteral("сыр")}));
}

TEST_F(SearchWindow, ReopeningKeepsTextAndResults) {
  search(QStringLiteral("хлеб"));
  window_.hide();
  window_.showFor(kSearchReceipt, {0, 0});
  EXPECT_EQ(services_.session.search_caller, kSearchReceipt);
  EXPECT_EQ(window_.cb_search->currentText(), QStringLiteral("хлеб"));
  EXPECT_EQ(gridKeys(), QStringList{QStringLiteral("2")});
}

TEST_F(SearchWindow, ClickOnResultMovesGoodsListWhateverCaller) {
  search(QStringLiteral("молоко"));
  window_.showFor(kSearchSale, {0, 0});
  QSignalSpy chosen(&window_, &Tf_search::goodsChosen);
  QSignalSpy back(&window_, &Tf_search::backToCaller);
  // Row 1 is the second hit, key 3. A click sends goodsChosen and leaves the window open even for
  // the sale, whereas Enter for that caller sends backToCaller and hides the window.
  window_.StringGrid1Click(1);
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0][0].toString(), QStringLiteral("3"));
  EXPECT_TRUE(back.isEmpty());
  EXPECT_TRUE(window_.isVisible());
}

// The names come later than the first search on a big catalogue.
TEST_F(SearchWindow, NamesAreAskedForOnceAndASearchAskedMeanwhileRunsOnArrival) {
  // The fixture's window_ got its names in SetUp, so the loading state needs a fresh window.
  Tf_search window(FormEnvironment{}, services_);
  int requests = 0;
  window.setGoodsNamesRequest([&requests] { ++requests; });
  const QString caption = window.windowTitle();

  window.showFor(kSearchGoodsList, {0, 0});
  EXPECT_EQ(requests, 1);
  EXPECT_TRUE(window.goodsNamesLoading());
  EXPECT_EQ(window.windowTitle(), caption + QStringLiteral(" - Загрузка списка товаров..."));
  window.cb_search->setEditText(QStringLiteral("молоко"));
  QTest::keyClick(window.cb_search, Qt::Key_Return);
  window.cb_search->setEditText(QStringLiteral("хлеб"));
  QTest::keyClick(window.cb_search, Qt::Key_Return);
  // While the first request is open, a search neither asks again nor fills the grid, but its text
  // goes into the history straight away.
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(window.StringGrid1->model()->rowCount(), 0);
  EXPECT_EQ(window.cb_search->items(), (QStringList{QStringLiteral("молоко"), QStringLiteral("хлеб")}));

  // The last text asked for is searched when the names arrive.
  window.setGoodsNames(sampleNames());
  EXPECT_FALSE(window.goodsNamesLoading());
  EXPECT_EQ(window.windowTitle(), caption);
  ASSERT_EQ(window.StringGrid1->model()->rowCount(), 1);
  EXPECT_EQ(window.currentKey(), QStringLiteral("2"));
  // The postponed search does not store its text a second time.
  EXPECT_EQ(window.cb_search->items().size(), 2);

  window.cb_search->setEditText(QStringLiteral("молоко"));
  QTest::keyClick(window.cb_search, Qt::Key_Return);
  EXPECT_EQ(window.StringGrid1->model()->rowCount(), 2);
  EXPECT_EQ(requests, 1);
}

TEST_F(SearchWindow, AFailedReadIsShownAndTheNextSearchAsksAgain) {
  Tf_search window(FormEnvironment{}, services_);
  int requests = 0;
  window.setGoodsNamesRequest([&requests] { ++requests; });
  const QString caption = window.windowTitle();
  window.cb_search->setEditText(QStringLiteral("молоко"));
  // The window was not shown here, so it is the search itself that asks for the names.
  window.btn_searchClick();
  ASSERT_EQ(requests, 1);
  window.goodsNamesFailed(QStringLiteral("нет связи с сервером"));
  EXPECT_FALSE(window.goodsNamesLoading());
  EXPECT_EQ(window.windowTitle(), caption + QStringLiteral(" - Список товаров не загружен"));
  EXPECT_EQ(window.toolTip(), QStringLiteral("нет связи с сервером"));
  EXPECT_EQ(window.StringGrid1->model()->rowCount(), 0);

  // This time the answer comes at once, as it does without a connection.
  window.setGoodsNamesRequest([&] {
    ++requests;
    // The names arrive while btn_searchClick is still running. That one click must therefore end
    // with the rows filled, the caption restored and the earlier failure's tooltip gone. The text
    // is still "молоко", hence two rows.
    window.setGoodsNames(sampleNames());
  });
  window.btn_searchClick();
  EXPECT_EQ(requests, 2);
  EXPECT_EQ(window.windowTitle(), caption);
  EXPECT_TRUE(window.toolTip().isEmpty());
  EXPECT_EQ(window.StringGrid1->model()->rowCount(), 2);
}

struct EnterCase {
  const char* name;
  int caller;
  bool withResults;
  const char* chosenKey;  // nullptr: the goods list is not moved
  int backTo;             // 0: no caller brought forward
  bool staysOpen;
};
void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

// SearchWindow already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SearchEnter : public SearchWindow, public testing::WithParamInterface<EnterCase> {};

TEST_P(SearchEnter, ActsByCaller) {
  const EnterCase& c = GetParam();
  window_.showFor(c.caller, {0, 0});
  search(c.withResults ? QStringLiteral("хлеб") : QStringLiteral("сыр"));
  // The spies are set up after the search, so they count just what Enter in the grid sends.
  QSignalSpy chosen(&window_, &Tf_search::goodsChosen);
  QSignalSpy back(&window_, &Tf_search::backToCaller);

  QTest::keyClick(window_.StringGrid1, Qt::Key_Return);

  if (c.chosenKey) {
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toString(), QString::fromUtf8(c.chosenKey));
  } else {
    EXPECT_TRUE(chosen.isEmpty());
  }
  if (c.backTo) {
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0][0].toInt(), c.backTo);
  } else {
    EXPECT_TRUE(back.isEmpty());
  }
  EXPECT_EQ(window_.isVisible(), c.staysOpen);
}

// The goods list gets the current row's key, "2" for "хлеб", and nothing from an empty grid. The
// sale needs a hit before it is brought back, and its case is the one that hides the window. The
// receipt is brought back even with an empty grid. Number 7 stands for no known caller, so Enter
// has no effect.
INSTANTIATE_TEST_SUITE_P(Callers, SearchEnter,
                         testing::Values(EnterCase{"goods_list", 1, true, "2", 0, true},
                                         EnterCase{"goods_list_empty_grid", 1, false, nullptr, 0, true},
                                         EnterCase{"sale_hides", 2, true, nullptr, 2, false},
                                         EnterCase{"sale_empty_grid_does_nothing", 2, false, nullptr, 0, true},
                                         EnterCase{"repricing", 3, true, nullptr, 3, true},
                                         EnterCase{"receipt_empty_grid", 4, false, nullptr, 4, true},
                                         EnterCase{"posting", 5, true, nullptr, 5, true},
                                         EnterCase{"unknown_caller", 7, true, nullptr, 0, true}),
                         [](const testing::TestParamInfo<EnterCase>& info) { return std::string(info.param.name); });

struct PlacementCase {
  QRect screen;
  QPoint expected;
};
// These cases have no name of their own, so the screen's position and size tell them apart in a
// failure.
void PrintTo(const PlacementCase& c, std::ostream* os) {
  *os << c.screen.x() << ',' << c.screen.y() << ' ' << c.screen.width() << 'x' << c.screen.height();
}

class PleaseWaitPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(PleaseWaitPlacement, CentredAcrossAndEightyBelowMiddle) {
  EXPECT_EQ(pleaseWaitPosition(GetParam().screen, QSize(598, 186)), GetParam().expected);
}

// The top edge, not the centre, lies 80 below the screen's middle: for 1920x1080, x = (1920 - 598)
// / 2 = 661 and y = 1080 / 2 + 80 = 620. Odd sizes round down: 1023 gives 212 and 767 gives 383 +
// 80 = 463. The last screen starts at x = 1920, which is added to the 341 of centring to make
// 2261.
INSTANTIATE_TEST_SUITE_P(Screens, PleaseWaitPlacement,
                         testing::Values(PlacementCase{QRect(0, 0, 1920, 1080), QPoint(661, 620)},
                                         PlacementCase{QRect(0, 0, 1366, 768), QPoint(384, 464)},
                                         PlacementCase{QRect(0, 0, 1023, 767), QPoint(212, 463)},
                                         PlacementCase{QRect(1920, 0, 1280, 1024), QPoint(2261, 592)}));

// The window is not shown at any point here, so its size, colours and position must all be in
// place once it is constructed.
TEST(PleaseWait, DesignAndPlacementAtCreation) {
  Tf_red window;
  EXPECT_EQ(window.size(), QSize(598, 186));
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0x80, 0, 0));
  const std::vector<std::pair<TLabel*, int>> lines{
      {window.Label1, 32}, {window.Label2, 32}, {window.Label3, 21}, {window.Label4, 21}, {window.Label5, 13}};
  for (const auto& [label, pixels] : lines) {
    EXPECT_EQ(label->font().family(), QStringLiteral("Arial")) << label->objectName().toStdString();
    EXPECT_EQ(label->font().pixelSize(), pixels) << label->objectName().toStdString();
  }
  EXPECT_EQ(window.Label1->text(), QStringLiteral("МИНУТОЧКУ!!"));
  EXPECT_TRUE(window.Label5->wordWrap());
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Stops the test before the pointer is used, as Qt returns null when there is no screen.
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(window.pos(), pleaseWaitPosition(screen->geometry(), window.size()));
}

}  // namespace
