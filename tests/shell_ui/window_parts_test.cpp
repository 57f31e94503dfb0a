// What every window shares on the screen: its place and size, its focus, its grids' numbers and titles, its fields.
#include "shell/ui/form_base.h"
#include "shell/ui/number_delegate.h"
#include "shell/ui/window_fit.h"
#include "support/locale_for.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLocale>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

namespace windowparts {

// A window of a field below a label, a button and a grid; the size and the
// place are its caller's, as the program's windows set them.
class Tf_demo : public shell::FormBase {
  Q_OBJECT

 public:
  shell::TLabel* Label1;
  shell::TButton* Button1;
  shell::TEdit* Edit1;
  shell::TDBGrid* DBGrid1;

  // The label and the button are added and laid out ahead of the field, so the first widget and
  // the first field differ, which the focus test relies on. created() comes last, when the
  // children exist and are in the layout.
  Tf_demo() {
    Label1 = add<shell::TLabel>("Label1", QStringLiteral("Поставщик:"));
    Button1 = add<shell::TButton>("Button1", QStringLiteral("Показать"));
    Edit1 = add<shell::TEdit>("Edit1");
    // The name column is the middle one, index 1; the column test expects that one to stretch.
    DBGrid1 = add<shell::TDBGrid>("DBGrid1", QStringList{QStringLiteral("Код"), QStringLiteral("Наименование товара"),
                                                         QStringLiteral("Статус проведения")});
    // The layout ties the grid's width to the window's, so resizing the window widens or narrows
    // the grid.
    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, Button1, Edit1, DBGrid1}) layout->addWidget(w);
    created();
  }
};

}  // namespace windowparts

namespace {

using windowparts::Tf_demo;

using testsupport::LocaleFor;

// Calls the calculation with fixed rectangles and an estimated frame, so the results don't depend
// on the machine's screen or window manager. Position, size and result are those of the area
// inside the frame; the margins are added around it.
TEST(WindowFit, AWindowLiesWhollyOnTheScreenNoLargerThanIt) {
  const QMargins frame = shell::kEstimatedFrame;  // 4, 30, 4, 4
  struct Case {
    const char* name;
    QRect available;
    QPoint at;
    QSize size;
    QRect fitted;
  };
  const QRect small(0, 0, 1366, 768);
  const QRect tall(0, 0, 1280, 900);
  // At 1366x768 the list's 814 rows don't fit: the top goes to 30 and the height to 768 - 30 - 4 =
  // 734. At 1280x900 the height fits, so only the top moves, to 900 - 4 - 814 = 82. The right edge
  // works alike: 1366 - 4 - 500 = 862. On the second screen the left limit is 1280 + 4 = 1284,
  // since limits count from that screen's own corner.
  const Case cases[] = {
      {"shipment list below the main window, 1366x768", small, {0, 160}, {876, 814}, {4, 30, 876, 734}},
      {"shipment list below the main window, 1280x900", tall, {0, 160}, {876, 814}, {4, 82, 876, 814}},
      {"title bar above the screen", tall, {120, -25}, {734, 593}, {120, 30, 734, 593}},
      {"past the right edge", small, {1200, 100}, {500, 300}, {862, 100, 500, 300}},
      {"wider than the screen", small, {-50, 10}, {1500, 400}, {4, 30, 1358, 400}},
      {"a small strip stays where it is", tall, {100, 95}, {311, 31}, {100, 95, 311, 31}},
      {"a second screen to the right", QRect(1280, 0, 1366, 768), {100, 100}, {400, 300}, {1284, 100, 400, 300}},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::fitWindowRect(c.at, c.size, frame, c.available), c.fitted) << c.name;
}

TEST(WindowFit, AWindowShownBelowTheScreenComesUpWhollyOnItAndNoTallerThanIt) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  Tf_demo window;
  // Too tall by 200 and starting near the bottom edge, the window must be both shortened and moved
  // up; either alone leaves part of it off the screen.
  window.resize(available.width() / 2, available.height() + 200);
  window.move(available.left() + 10, available.bottom() - 50);
  window.show();
  // The frame is read only after the pending events have run, since a window manager may add it
  // after show() returns.
  QApplication::processEvents();
  const QRect frame = window.frameGeometry();
  EXPECT_TRUE(available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                         << frame.height() << " geometry " << window.geometry().y() << " "
                                         << window.geometry().height();
  EXPECT_LE(window.frameGeometry().height(), available.height());
  EXPECT_GE(window.frameGeometry().left(), available.left());
}

// The whole frame counts, its bottom edge too: a window manager's bottom edge is a grip some pixels high. A window
// whose frame lies on the screen stays where it was put.
TEST(WindowFit, AWindowIsFittedByItsWholeFrameAndOneThatFitsStaysPut) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  Tf_demo window;
  window.resize(400, 300);
  // Shown once only to measure the real frame, whose margins aren't known before a window has been
  // on the screen.
  window.show();
  QApplication::processEvents();
  window.hide();
  const QMargins frame(window.geometry().left() - window.frameGeometry().left(),
                       window.geometry().top() - window.frameGeometry().top(),
                       window.frameGeometry().right() - window.geometry().right(),
                       window.frameGeometry().bottom() - window.geometry().bottom());
  // With no bottom margin the second case below would equal the first and prove nothing, so the
  // test stops here.
  ASSERT_GT(frame.bottom(), 0) << "the platform frames windows";
  // QRect::bottom() is the last row inside, hence the + 1: with rows 0 to 899 and a frame 334
  // high, the top is 899 + 1 - 334 = 566.
  const int flush = available.bottom() + 1 - window.frameGeometry().height();  // the frame's top when it is flush
  struct Case {
    const char* name;
    int frameTop;
    int expectedFrameTop;
  };
  // In the second case only the frame's bottom edge is off the screen, while the area inside still
  // ends on its last row. Fitting by the inner area alone would leave the window there.
  const Case cases[] = {
      {"flush against the bottom", flush, flush},
      {"its bottom edge beyond", flush + frame.bottom(), flush},
      {"higher up", flush - 100, flush - 100},
  };
  for (const Case& c : cases) {
    // move() places a top-level window by its frame's corner, so the check compares the frame's
    // corner, not geometry(). The window is hidden at this point, which makes every case a fresh
    // showing.
    window.move(available.left() + 20, c.frameTop);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(available.left() + 20, c.expectedFrameTop)) << c.name;
    EXPECT_TRUE(available.contains(window.frameGeometry())) << c.name;
    window.hide();
  }
}

// A dialog of our own (the print preview) fitted on each showing as the program's windows are.
TEST(WindowFit, ADialogFittedOnShowComesUpWhollyOnTheScreen) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  QDialog dialog;
  dialog.resize(available.width() + 100, available.height() + 100);
  // Called once, before the first showing; the loop checks that it works for the second one too.
  shell::fitOnShow(&dialog);
  for (int showing = 0; showing < 2; ++showing) {
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(available.contains(dialog.frameGeometry()))
        << showing << ": " << dialog.frameGeometry().y() << "+" << dialog.frameGeometry().height();
    dialog.hide();
    // Made too large again, or the second showing would start from the size already fitted and
    // pass without any fitting.
    dialog.resize(available.width() + 100, available.height() + 100);
  }
}

TEST(WindowFocus, AWindowShownTakesTheFocusInItsFirstFieldUnlessItsCallerFocusedOne) {
  Tf_demo window;
  window.show();
  QApplication::processEvents();
  // The window's own focusWidget() is asked, not the application's, so the check holds even if the
  // window never becomes active.
  EXPECT_EQ(window.focusWidget(), window.Edit1);  // the field, not the label or the button before it

  Tf_demo other;
  other.show();
  // Set after show() but before the events run, so work queued by the show comes later and must
  // leave this choice alone.
  other.Button1->setFocus();  // the caller's choice stands
  QApplication::processEvents();
  EXPECT_EQ(other.focusWidget(), other.Button1);
}

TEST(WindowFocus, HiddenIsSentWhenTheWindowLeavesTheScreen) {
  Tf_demo window;
  int hidden = 0;
  // No events are processed between the calls and the checks, so the signal must arrive during
  // hide() or close() itself. Closing also hides the window, yet must count once: 1 becomes 2, not
  // 3.
  QObject::connect(&window, &shell::FormBase::hidden, [&hidden] { ++hidden; });
  window.show();
  window.hide();
  EXPECT_EQ(hidden, 1);
  window.show();
  window.close();
  EXPECT_EQ(hidden, 2);
}

TEST(GridColumns, AColumnIsAtLeastAsWideAsItsTitleAndTheNameColumnTakesTheRoomLeft) {
  Tf_demo window;
  QStandardItemModel model(2, 3);
  model.setItem(0, 1, new QStandardItem(QStringLiteral("Сыр Российский 45% весовой")));
  window.DBGrid1->setModel(&model);
  window.resize(760, 400);
  // 20 pixels is meant to be narrower than the titles, so the widths checked below must come from
  // the grid's own adjustment.
  for (int column = 0; column < 3; ++column) window.DBGrid1->setColumnWidth(column, 20);
  window.show();
  QApplication::processEvents();
  QHeaderView* header = window.DBGrid1->horizontalHeader();
  for (int column = 0; column < 3; ++column)
    EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << column;
  // The room the grid has beyond its columns goes to the name.
  EXPECT_EQ(header->length(), window.DBGrid1->viewport()->width());
  EXPECT_GT(header->sectionSize(1), header->sectionSize(2));
  // The grid narrowed: the name gives the room back, down to its own width.
  const int wide = header->sectionSize(1);
  // The window loses 160 pixels. The name column must shrink, but not below what its title needs.
  window.resize(600, 400);
  QApplication::processEvents();
  EXPECT_LT(header->sectionSize(1), wide);
  EXPECT_GE(header->sectionSize(1), header->sectionSizeHint(1));
}

TEST(GridNumbers, ACellThatIsANumberShowsTheRegionalSeparatorInTheCellAndItsEditor) {
  // A named object lives to the end of the test; an unnamed one would be destroyed on this line,
  // before any cell is formatted.
  const LocaleFor russian(QLocale(QLocale::Russian, QLocale::Russia));
  QStandardItemModel model(1, 4);
  const QString texts[] = {QStringLiteral("55.5"), QStringLiteral("55,5"), QStringLiteral("16.12.2026"),
                           QStringLiteral("Молоко 3.2%")};
  for (int column = 0; column < 4; ++column) model.setItem(0, column, new QStandardItem(texts[column]));
  Tf_demo window;
  window.DBGrid1->setModel(&model);
  window.show();
  const QAbstractItemDelegate* delegate = window.DBGrid1->itemDelegate();
  // The assertion leaves the test when the type differs, so the static_cast below is reached only
  // with the right delegate.
  ASSERT_TRUE(dynamic_cast<const shell::RegionalNumberDelegate*>(delegate));
  const auto* shown = static_cast<const shell::RegionalNumberDelegate*>(delegate);
  // Only the first text changes, its point becoming a comma. A date has two points and so is no
  // number, and a name that merely contains a number is left whole.
  const QString expected[] = {QStringLiteral("55,5"), QStringLiteral("55,5"), QStringLiteral("16.12.2026"),
                              QStringLiteral("Молоко 3.2%")};
  for (int column = 0; column < 4; ++column)
    EXPECT_EQ(shown->displayText(model.index(0, column).data(), QLocale()), expected[column]) << column;
  QLineEdit editor;
  // The model still holds "55.5"; the comma is put in on the way to the editor.
  shown->setEditorData(&editor, model.index(0, 0));
  EXPECT_EQ(editor.text(), QStringLiteral("55,5"));
}

TEST(Fields, AReadOnlyFieldNotBeingEditedShowsTheStartOfItsTextAndATypedFieldItsEnd) {
  Tf_demo window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Takes the focus away from Edit1, which gets it when the window is shown; otherwise the field
  // would count as being edited.
  window.Button1->setFocus();
  const QString name = QStringLiteral("ООО Молзавод «Северное сияние», поставщик молочной продукции");
  window.Edit1->setReadOnly(true);
  window.Edit1->setText(name);
  // QLineEdit's setText() leaves the cursor at the end, which would scroll a long name's start out
  // of view.
  EXPECT_EQ(window.Edit1->cursorPosition(), 0);
  // A field one types into keeps its end in view: the next key goes there.
  window.Edit1->setReadOnly(false);
  window.Edit1->setText(QStringLiteral("12"));
  EXPECT_EQ(window.Edit1->cursorPosition(), 2);
  // The keys go straight to Edit1 although the button has the focus. With the cursor at 0 instead
  // of 2 the result would be "312".
  QTest::keyClicks(window.Edit1, QStringLiteral("3"));
  EXPECT_EQ(window.Edit1->text(), QStringLiteral("123"));
}

}  // namespace

#include "window_parts_test.moc"
