/*
 * Keeps a window where goods are gathered on a list by scanner or by keyboard. Keystrokes in Edit2
 * go through eventFilter into collected_; Enter sends them to SHKOD_V or vibor, which change the
 * ShipmentList, and showList then brings the grid up to date. The ShipmentList holds the rows and
 * the current row, and the model and the hooks are tied to it, so it is made before either. Links
 * to other windows arrive through setNeighbours, and each one called here is tested first, so an
 * unset link is skipped or replaced by a default.
 */
#include "wholesale/ui/otgruz.h"

#include "shell/ui/alarm.h"
#include "shell/ui/lines_grid.h"
#include "wholesale/ui/shipment_list_model.h"
#include "wholesale/ui/vvod_o.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>

namespace shipment {

namespace {

// Window-library colours, written $BBGGRR in the design.
const QColor kEntryFocused(0xC6, 0xD1, 0xC5);  // $C5D1C6
// The byte order is turned round for QColor: $CCD8BE has blue CC, green D8 and red BE, which gives
// red BE, green D8, blue CC.
const QColor kEntryDesign(0xBE, 0xD8, 0xCC);   // $CCD8BE

// Works on a copy of the widget's palette, so the other colour roles keep their values.
void paintBase(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, colour);
  widget->setPalette(palette);
}

}  // namespace

// The context's two callbacks lead back to this window's tell and ask, so messages and questions
// from the list go through the same hooks as the window's own.
Tf_otgruz::Tf_otgruz(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent),
      services_(services),
      context_{services, [this](const QString& text) { tell(text); },
               [this](const QString& text) { return ask(QString(), text); }} {
  setWindowTitle(QStringLiteral("Отгрузка (калькулятор паллеты)"));
  setWindowFlags(Qt::Tool);
  SpeedButton3 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton3"), QStringLiteral("В продажу"));
  SpeedButton4 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton4"), QStringLiteral("В закупку/списание"));
  SpeedButton6 =
      add<shell::TSpeedButton>(QStringLiteral("SpeedButton6"), QStringLiteral("В перемещение/оприходование"));
  SpeedButton5 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton5"), QStringLiteral("В файл обмена"));
  SpeedButton10 =
      add<shell::TSpeedButton>(QStringLiteral("SpeedButton10"), QStringLiteral("Окно ввода  кода /штрих кода >"));
  Edit2 = add<shell::TEdit>(QStringLiteral("Edit2"));
  SpeedButton9 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton9"), QStringLiteral("Префикс сканера"));
  e_prefix = add<shell::TEdit>(QStringLiteral("e_prefix"), QStringLiteral("98"));
  StringGrid2 = add<shell::LinesGrid>(QStringLiteral("StringGrid2"));
  MenuItem1 = add<shell::TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Удалить строку"));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"));
  SaveDialog1 =
      add<shell::TSaveDialog>(QStringLiteral("SaveDialog1"), QStringLiteral("Текстовые файлы отгрузки|*.txo|Все|*"));

  SpeedButton3->setToolTip(QStringLiteral("Копировать таблицу в форму продажи"));
  SpeedButton4->setToolTip(QStringLiteral("Копировать таблицу в форму закупки"));
  SpeedButton6->setToolTip(QStringLiteral("Копировать таблицу в форму закупки"));
  SpeedButton5->setToolTip(QStringLiteral("Копировать таблицу в файл для загрузки в продажу или в закупку"));
  Edit2->setToolTip(QStringLiteral("Ввести со сканера или ввести код товара и нажать Enter"));
  e_prefix->setToolTip(QStringLiteral("Первые цифры штрихкода"));
  SpeedButton7->setText(QStringLiteral("×"));
  QFont entry = Edit2->font();
  entry.setFamily(QStringLiteral("Arial"));
  entry.setPixelSize(27);
  entry.setBold(true);
  Edit2->setFont(entry);
  paintBase(Edit2, kEntryDesign);
  shell::paintsOwnCorners(Edit2);  // emptied at every scan: the window under it is not painted again
  paintBase(e_prefix, kEntryFocused);
  e_prefix->setMaximumWidth(60);

  // The list comes first: setNeighbours calls it at once, and the model takes a reference to it.
  list_ = std::make_unique<ShipmentList>(context_, ShipmentHooks{});
  setNeighbours({});
  model_ = new ShipmentListModel(*list_, this);
  StringGrid2->setModel(model_);
  QFont grid = StringGrid2->font();
  grid.setFamily(QStringLiteral("Arial"));
  grid.setPixelSize(16);
  grid.setBold(true);
  StringGrid2->setFont(grid);
  StringGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid2->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
  // The widths are read with a checked index, so columnWidths has to supply one for each of the
  // ColumnCount columns.
  for (int column = 0; column < ColumnCount; ++column)
    StringGrid2->setColumnWidth(column, columnWidths().at(static_cast<size_t>(column)));
  StringGrid2->verticalHeader()->hide();
  StringGrid2->setContextMenuPolicy(Qt::ActionsContextMenu);
  StringGrid2->addAction(MenuItem1);
  connect(MenuItem1, &QAction::triggered, this, [this] { MenuItem1Click(); });
  // The list's current row is set before StringGrid2Click, which reads it from there.
  connect(StringGrid2, &QTableView::clicked, this, [this](const QModelIndex& index) {
    list_->currentRow = index.row();
    StringGrid2Click();
  });

  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
  connect(SpeedButton7, &QToolButton::clicked, this, [this] { hide(); });
  // The three fields share one eventFilter, which tells them apart by the watched object.
  Edit2->installEventFilter(this);
  e_prefix->installEventFilter(this);
  StringGrid2->installEventFilter(this);

  auto* buttons = new QHBoxLayout;
  for (QWidget* button : std::initializer_list<QWidget*>{SpeedButton3, SpeedButton4, SpeedButton6, SpeedButton5})
    buttons->addWidget(button);
  buttons->addStretch();
  auto* entryRow = new QHBoxLayout;
  entryRow->addWidget(SpeedButton10);
  entryRow->addWidget(Edit2, 1);
  entryRow->addWidget(SpeedButton9);
  entryRow->addWidget(e_prefix);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(SpeedButton7);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addLayout(entryRow);
  layout->addWidget(StringGrid2, 1);
  layout->addLayout(bottom);
  resize(876, 814);

  // Caller code 2 from here writes the own firm into the sale window.
  firmCaller_ = catalog::PostCallers::shared().add(2,
                                                   {.filter = catalog::postListOf(catalog::PostFilter::OwnFirms),
                                                    .writeBack =
                                                        [this](const catalog::PickedFirm& firm) {
                                                          if (neighbours_.applyFirmToSale)
                                                            neighbours_.applyFirmToSale(firm);
                                                        },
                                                    .afterClose = [this] { backToEntry(); }},
                                                   QStringLiteral("Tf_otgruz"));
  created();
}

Tf_otgruz::~Tf_otgruz() = default;

// Replaces the whole set of links, so a caller passes all it needs at once. The list's hooks are
// rebuilt because chooseStock is handed over directly; playSound is looked up at each call, with
// the shell's alarm as fallback.
void Tf_otgruz::setNeighbours(OtgruzNeighbours neighbours) {
  neighbours_ = std::move(neighbours);
  list_->setHooks({[this](const QString& caption, const QString& text) { return ask(caption, text); },
                   [this](const QString& file) {
                     if (neighbours_.playSound)
                       neighbours_.playSound(file);
                     else
                       shell::Alarm(file);
                   },
                   {},
                   neighbours_.chooseStock});
}

void Tf_otgruz::tell(const QString& text) { say(tellHook, text); }

// A set askHook answers in place of the message box. Without it, closing the box counts as no.
bool Tf_otgruz::ask(const QString& caption, const QString& text) {
  if (askHook) return askHook(caption, text);
  return QMessageBox::question(this, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// The model is refreshed before the row is selected, since a newly added line has no grid row
// until then. A negative current row means there is nothing to select.
void Tf_otgruz::showList() {
  model_->refresh();
  if (list_->currentRow >= 0) StringGrid2->selectRow(list_->currentRow);
  if (services_.settings.avtsize) StringGrid2->resizeColumnsToContents();
}

void Tf_otgruz::backToEntry() {
  // After a scan the list is nearly always the active window already: asking
  // the window system again at every scan costs more than the scan.
  if (!isActiveWindow()) {
    raise();
    activateWindow();
  }
  Edit2->setFocus();
}

// The window is moved and filled before it is shown, so it does not appear in its old place with
// old rows.
void Tf_otgruz::openFromMenu(QPoint place) {
  move(place);
  showList();
  show();
  raise();
  activateWindow();
  SpeedButton3->show();
  Edit2->setFocus();
}

// Handles a whole scanned code and leaves the field and collected_ empty for the next one.
void Tf_otgruz::SHKOD_V(const QString& code) {
  Edit2->setText(code);
  // The prefix is copied from its field at every scan, so a change there counts from the next code
  // on.
  list_->scannerPrefix = e_prefix->text();
  list_->SHKOD_V(code);
  Edit2->clear();
  collected_.clear();
  showList();
}

// Handles a typed goods key. When the list answers NeedsQuantity the line is not finished yet:
// either the dialog completes it, or one piece is added for the goods remembered in the list's
// request.
void Tf_otgruz::vibor(const QString& code) {
  if (list_->vibor(code) == Outcome::NeedsQuantity) {
    Tf_vvod_o* dialog = neighbours_.quantityDialog ? neighbours_.quantityDialog() : nullptr;
    if (dialog) {
      dialog->run(*list_, this);
    } else {
      // Without the dialog a typed key counts one.
      list_->vibor2(Currency::fromInt(1), list_->request().goods);
    }
  }
  showList();
}

void Tf_otgruz::vibor2(Currency qty, int goods) {
  list_->vibor2(qty, goods);
  showList();
}

// Takes one key at a time and decides at Enter by length: 123456, with six characters, is handled
// as a scan, while 12345 goes to vibor as a typed key. The length is measured before trimming, so
// spaces count.
void Tf_otgruz::Edit2UTF8KeyPress(const QString& character) {
  if (character == QStringLiteral("\r") || character == QStringLiteral("\n")) {
    // The code is copied out and the buffer emptied first, so keys that arrive during the handling
    // start a new entry.
    const QString code = collected_;
    collected_.clear();
    if (code.size() >= 6) {
      SHKOD_V(code);
    } else {
      Edit2->clear();
      if (!code.trimmed().isEmpty()) vibor(code.trimmed());
    }
    backToEntry();
    return;
  }
  // Backspace throws away the whole entry, not just its last character, which keeps collected_ and
  // the field in step.
  if (character == QStringLiteral("\b")) {
    collected_.clear();
    Edit2->clear();
    return;
  }
  if (character.startsWith(u'M') || character == QStringLiteral("!")) return;
  collected_ += character;
}

// Returning true tells eventFilter that the key is used up; false lets the grid handle it as
// usual.
bool Tf_otgruz::StringGrid2KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Clear:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Edit2->setFocus();
      return true;
    case Qt::Key_F5:
    case Qt::Key_Plus:
      // Plus counts on the numeric keypad alone. From the main keys it is passed on, so it can
      // still start an edit in a cell.
      if (key == Qt::Key_Plus && !modifiers.testFlag(Qt::KeypadModifier)) return false;
      if (!list_->isEmpty()) {
        Edit2->clear();
        collected_.clear();
        SpeedButton3Click();
      }
      return true;
    case Qt::Key_Delete:
      MenuItem1Click();
      return true;
    default:
      return false;
  }
}

void Tf_otgruz::StringGrid2Click() {
  if (services_.settings.y_pokup && neighbours_.showCustomerRow && list_->currentRow >= 0)
    neighbours_.showCustomerRow(list_->currentRow);
}

// The grid's current row is copied to the list first, because deletion works on the list's own
// current row, which keyboard movement in the grid does not set here.
void Tf_otgruz::MenuItem1Click() {
  if (list_->isEmpty()) return;
  const QModelIndex current = StringGrid2->currentIndex();
  if (current.isValid()) list_->currentRow = current.row();
  list_->deleteCurrentRow();
  showList();
}

void Tf_otgruz::e_firm1Click() {
  if (!services_.settings.msklad || !neighbours_.showFirmPicker) return;
  // The picker is placed 50 pixels below the window's top: a window at 100, 200 gives 100, 250.
  neighbours_.showFirmPicker(QPoint(x(), y() + 50));
}

// Events not used up here go on to the base class. Ordinary characters are both collected and
// passed on, so the field shows them while Enter works from collected_ and not from the field's
// text.
bool Tf_otgruz::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit2) {
    if (event->type() == QEvent::FocusIn) paintBase(Edit2, kEntryFocused);
    // Leaving the field greys and empties it, which shows that scans would not land there now.
    if (event->type() == QEvent::FocusOut) {
      paintBase(Edit2, QGuiApplication::palette().color(QPalette::Button));
      Edit2->clear();
    }
    if (event->type() == QEvent::MouseButtonPress) {
      paintBase(Edit2, kEntryFocused);
      collected_.clear();
    }
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Escape drops the keys collected so far and is used up here, so neither the field nor the
      // window sees it.
      if (key->key() == Qt::Key_Escape) {
        collected_.clear();
        return true;
      }
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        Edit2UTF8KeyPress(QStringLiteral("\r"));
        return true;
      }
      if (key->key() == Qt::Key_Backspace) {
        Edit2UTF8KeyPress(QStringLiteral("\b"));
        return true;
      }
      if (!key->text().isEmpty()) Edit2UTF8KeyPress(key->text());
    }
  } else if (watched == e_prefix && event->type() == QEvent::MouseButtonPress) {
    e_firm1Click();
  } else if (watched == StringGrid2 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (StringGrid2KeyDown(key->key(), key->modifiers())) return true;
  }
  return FormBase::eventFilter(watched, event);
}

// Closing brings the main window back. SpeedButton7 merely hides this window, which sends no close
// event, so it does not pass through here.
void Tf_otgruz::closeEvent(QCloseEvent* event) {
  FormBase::closeEvent(event);
  if (neighbours_.mainWindow)
    if (QWidget* main = neighbours_.mainWindow()) main->show();
}

}  // namespace shipment
